#include "ui/ValueSlider.h"

#include "ui/MenuPageStack.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vost {

namespace {

// Beyond the range the finger's position shows at this share of its distance.
constexpr float kRubberShare = 0.3f;
// Outside the range the spring pulls back at this many times the distance
// per second.
constexpr float kSpring = 5.0f;
// Momentum below this does not move the value; after friction, below the
// stop speed it ends.
constexpr float kCoastSpeed = 0.1f;
constexpr float kStopSpeed = 0.2f;
// Friction per update at 60 updates per second.
constexpr float kFriction = 0.96f;
// A glide this close to its target lands.
constexpr float kLanding = 1.0f;
// Moves smaller than this are finger jitter.
constexpr float kDeadZone = 0.05f;
// A rubber drag is damped once the target is this far beyond the range.
constexpr float kRubberFree = 10.0f;
constexpr float kMaxFling = 200.0f;
// A release slower than this snaps to the nearest item.
constexpr float kSnapFling = 1.0f;
// A downward fling looks this much further ahead for its item.
constexpr float kDownwardReach = 100.0f;

}  // namespace

float CValueSlider::GetGlideWeight() {
  // From the single-precision constants, not from pi: the glides' update
  // counts follow from this exact value.
  static const float weight = (1.0f - std::cos(0.35f * 3.1415f)) / 2.0f;
  return weight;
}

float CValueSlider::Ease(float current, float target, float) {
  const float w = GetGlideWeight();
  return w * target + (1.0f - w) * current;
}

float CValueSlider::ClampToRange(float value) const { return std::min(std::max(value, m_fMin), m_fMax); }

void CValueSlider::Reset() {
  m_fMin = m_fMax = 0.0f;
  m_fValue = m_fTarget = 0.0f;
  m_fVelocity = 0.0f;
  m_fRequested = 0.0f;
  m_bGliding = false;
  m_bDragging = false;
}

void CValueSlider::SetRange(float a, float b) {
  m_fMin = std::min(a, b);
  m_fMax = std::max(a, b);
}

void CValueSlider::SetItems(i32 count, i32 size, bool snap) {
  m_iItemCount = count;
  m_fItemSize = static_cast<float>(size);
  m_bSnapping = snap;
}

void CValueSlider::SetTarget(i32, bool jump, float value) {
  m_fTarget = value;
  m_fRequested = value;
  m_bGliding = true;
  if (jump) m_fValue = m_fTarget = ClampToRange(value);
}

void CValueSlider::Drag(bool rubber, float delta, float scale) {
  float move = delta * scale;
  if (rubber) {
    float overshoot = 1.0f;
    if (m_fTarget > m_fMax) {
      overshoot = m_fTarget - m_fMax;
    } else if (m_fTarget < m_fMin) {
      overshoot = m_fTarget - m_fMin;
    }
    const float distance = std::fabs(overshoot);
    if (distance > kRubberFree) move *= std::clamp(1.0f / (distance * 0.1f), 0.0f, 1.0f);
  }
  if (std::fabs(move) < kDeadZone) move = 0.0f;
  m_fTarget += move;
  m_bDragging = true;
  m_fLastMove = move;
}

void CValueSlider::Release(i32, float velocity) {
  m_fVelocity = velocity;
  if (m_bFlingFromDrag) {
    m_fVelocity = std::min(std::max(m_fLastMove, -kMaxFling), kMaxFling);
    m_fLastMove = 0.0f;
  }
  m_bDragging = false;
  m_fReleaseVelocity = m_fVelocity;
  if (!m_bSnapping) return;
  if (std::fabs(m_fVelocity) <= kSnapFling) {
    SnapTo(kSnapNearest);
  } else {
    SnapTo(m_fVelocity > 0.0f ? kSnapUp : kSnapDown);
  }
}

void CValueSlider::Update(bool held, float dt) {
  if (m_bGliding) {
    m_fVelocity = 0.0f;
    m_fTarget = ClampToRange(m_fRequested);
    m_fValue = Ease(m_fValue, m_fTarget, dt);
    if (std::fabs(m_fValue - m_fTarget) < kLanding) {
      m_fValue = m_fTarget;
      m_bGliding = false;
      m_fVelocity = 0.0f;
    }
    return;
  }
  if (held) m_fVelocity = 0.0f;
  if (m_bDragging) {
    // The band shows only in the value; the target keeps the finger's place.
    if (m_fTarget < m_fMin) {
      m_fValue = m_fMin + (m_fTarget - m_fMin) * kRubberShare;
    } else if (m_fTarget > m_fMax) {
      m_fValue = m_fMax + (m_fTarget - m_fMax) * kRubberShare;
    } else {
      m_fValue = m_fTarget;
    }
    if (!held) m_bDragging = false;
    return;
  }
  // Momentum moves the target once per update, unscaled by dt; the friction
  // is scaled to 60 updates a second.
  const float before = m_fValue;
  if (std::fabs(m_fVelocity) > kCoastSpeed) {
    m_fTarget += m_fVelocity;
    m_fVelocity *= std::pow(kFriction, dt * 60.0f);
    if (std::fabs(m_fVelocity) < kStopSpeed) m_fVelocity = 0.0f;
  }
  float spring = 0.0f;
  if (before < m_fMin) {
    spring = (m_fMin - before) * kSpring;
  } else if (before > m_fMax) {
    spring = (m_fMax - before) * kSpring;
  }
  if (spring != 0.0f) {
    // Out of range the spring replaces the momentum's target.
    m_fVelocity = 0.0f;
    m_fTarget = before + spring * dt;
  }
  m_fValue = m_fTarget;
}

void CValueSlider::SnapTo(i32 mode) {
  m_iSnapMode = mode;
  if (mode <= kSnapNone) return;
  if (mode > kSnapNearest) {
    m_bGliding = true;
    return;
  }
  float probe = m_fTarget;
  if (mode == kSnapUp) {
    probe = m_fTarget + m_fItemSize / 2.0f;
  } else if (mode == kSnapDown) {
    probe = m_fTarget - kDownwardReach - m_fItemSize / 2.0f;
  }
  // The first of equally near items wins: the lower index.
  i32 chosen = -1;
  float nearest = FLT_MAX;
  for (i32 i = 0; i < m_iItemCount; ++i) {
    const float distance = std::fabs(probe - (-static_cast<float>(i) * m_fItemSize));
    if (distance < nearest) {
      nearest = distance;
      chosen = i;
    }
  }
  // Without items the index stays -1 and the request is +item size, which
  // the next update clamps into the range.
  m_fRequested = -(static_cast<float>(chosen) * m_fItemSize);
  if (mode != kSnapNearest && m_pOwner) m_pOwner->NotifyEvent(kSnapEvent);
  m_bGliding = true;
}

}  // namespace vost
