#include "cameras/UICameraChase.h"

#include "characters/GameCharacter.h"
#include "foundation/FastMath.h"
#include "foundation/Random.h"
#include "gameworld/GameInstance.h"
#include "items/DBGameWeaponDef.h"
#include "platform/Platform.h"
#include "scenegraph/SGSpatialBlock.h"
#include "world/WorldObject.h"

#include <algorithm>
#include <cmath>

namespace vost {

VOST_DEFINE_RTTI(CUICameraChase, "CUICameraChase", CCamera);

namespace {

/// The step SetTarget ticks with.
constexpr float kSetTargetStep = 1.0f / 60.0f;
constexpr float kTargetNear = 1.0f;
constexpr float kTargetFar = 100.0f;

/// The game's own pi and half pi, which the glide's easings are tuned to.
constexpr float kPi = 3.1415f;
constexpr float kHalfPi = 1.57075f;
/// A glide looks down at the focus from this far out and this high above.
constexpr float kGlideReach = 15.0f * 0.35f;
constexpr float kGlideHeight = 8.75f;

/// How far a fully deflected scoped aim shifts the followed point, per unit
/// of "sniper_scope".
constexpr float kAimReach = 7.0f;
/// Seconds of aiming before the look-ahead starts, and of released aim
/// before it has to arm again.
constexpr float kAimArmTime = 0.4f;
constexpr float kAimReleaseTime = 0.6f;
/// The pan: top speed (less per "weight_factor"), acceleration, and the
/// braking distance at a speed of kPanBrakeSpeed.
constexpr float kPanTopSpeed = 20.0f;
constexpr float kPanWeightSlow = 10.0f;
constexpr float kPanAcceleration = 30.0f;
constexpr float kPanBrakeSpeed = 30.0f;
constexpr float kPanBrakeDistance = 15.0f;

/// A shake jitters the eye by up to this share of its strength, and fades by
/// this factor every tick.
constexpr float kShakeReach = 0.5f;
constexpr float kShakeDecay = 0.9f;

float GlideEase(i32 mode, float t) {
  switch (mode) {
    case CUICameraChase::kGlideEaseIn:
      return std::cos(t * kHalfPi + kPi) + 1.0f;
    case CUICameraChase::kGlideEaseOut:
      return std::cos(t * kHalfPi + (kPi + kHalfPi));
    case CUICameraChase::kGlideEaseInOut:
      return (std::cos(t * kPi + kPi) + 1.0f) * 0.5f;
    case CUICameraChase::kGlideSmoothstep:
      return t * t * (3.0f - 2.0f * t);
    default:
      return t;
  }
}

}  // namespace

CUICameraChase::CUICameraChase() { m_vView = Vec3{1, -1, 0}; }

void CUICameraChase::SetFov(float fov, float scale) {
  CSGCamera::SetFov(fov * scale);
  SetAspect(GetScreenAspect());
  SetOrthographic(false);
  MarkProjectionDirty();
}

void CUICameraChase::SetTarget(CRefObject* object) {
  m_Target = object;
  SetAspect(GetScreenAspect());
  SetNear(kTargetNear);
  SetFar(kTargetFar);
  MarkProjectionDirty();
  m_bSnap = true;
  Animate(kSetTargetStep);
  // The tick used the request up: ask again so the apply stands behind the
  // target now.
  m_bSnap = true;
  Apply();
  m_bSnap = false;
}

CSGObject* CUICameraChase::GetTargetNode() const {
  const CWorldObject* object = KindCast<CWorldObject>(m_Target.Get());
  CSGObject* node = object ? object->GetSceneNode() : nullptr;
  return node && node->GetSpatial() ? node : nullptr;
}

Vec3 CUICameraChase::GetTargetPosition() const {
  if (const CSGObject* node = GetTargetNode()) return node->GetSpatial()->m_Local.m_Transform.Translation();
  if (IDBGameInstance* instance = KindCast<IDBGameInstance>(m_Target.Get())) return instance->GetPosition();
  return Vec3{};
}

Vec3 CUICameraChase::GetTargetForward() const {
  if (const CSGObject* node = GetTargetNode()) return node->GetSpatial()->m_World.m_Transform[2];
  return Vec3{0, 1, 0};
}

bool CUICameraChase::IsFollowable(CRefObject* object) {
  if (const CWorldObject* world = KindCast<CWorldObject>(object)) return world->GetSceneNode() != nullptr;
  return KindCast<IDBGameInstance>(object) != nullptr;
}

void CUICameraChase::SwitchTarget(CRefObject* object) {
  if (!IsFollowable(object) || object == m_Target.Get()) return;
  m_Target = object;
  m_bSnap = true;
}

void CUICameraChase::GlideTo(CRefObject* object, i32 mode, float speed) {
  SwitchTarget(object);
  if (!object || object != m_Target.Get() || !(speed > 0.0f)) return;
  m_iGlideMode = mode;
  m_fGlideElapsed = 0.0f;
  m_vGlideStart = m_vFocus;
  // A zero distance gives a zero duration: no glide runs.
  m_fGlideDuration = (GetTargetPosition() + m_vAimOffset - m_vGlideStart).Length() / speed;
}

void CUICameraChase::SetLeadPoint(const Vec3& point) { m_vLeadPoint = point; }

void CUICameraChase::TakeOver(CCamera*) { m_bSnap = true; }

void CUICameraChase::Recenter() { m_bSnap = true; }

void CUICameraChase::Animate(float dt) {
  CCamera::Animate(dt);
  m_fLastStep = dt;
  if (!m_Target.Get()) return;
  if (IsGliding()) {
    GlideStep(dt);
  } else {
    m_fSwingTimer = std::max(0.0f, m_fSwingTimer - dt);
  }
  AimLookAhead(dt);
  if (m_fShakeStrength > 0.0001f) {
    CPlatform* platform = CPlatform::Get();
    IRandom* random = platform ? platform->GetRandom() : nullptr;
    if (random) {
      const float x = random->RandRangeF(-m_fShakeStrength, m_fShakeStrength);
      const float z = random->RandRangeF(-m_fShakeStrength, m_fShakeStrength);
      m_vShakeOffset = Vec3{x * kShakeReach, 0, z * kShakeReach};
    }
    m_fShakeStrength *= kShakeDecay;
  }
}

void CUICameraChase::Apply() {
  // A running glide places the camera itself.
  if (!IsGliding()) Follow();
  // Only an apply uses the snap request up, so one made during the world's
  // update still places the camera; during a glide it is overtaken by it.
  m_bSnap = false;
  CCamera::Apply();
}

void CUICameraChase::GlideStep(float dt) {
  // The goal is read every tick: the glide follows a moving target.
  const Vec3 goal = GetTargetPosition() + m_vAimOffset;
  m_fGlideElapsed = std::min(m_fGlideElapsed + dt, m_fGlideDuration);
  const float f = GlideEase(m_iGlideMode, m_fGlideElapsed / m_fGlideDuration);
  m_vFocus = m_vGlideStart + (goal - m_vGlideStart) * f;
  m_vView = Vec3{std::sin(m_fGlideAngle) * kGlideReach, -kGlideHeight, -std::cos(m_fGlideAngle) * kGlideReach};
  m_vEye = m_vFocus - m_vView;
}

void CUICameraChase::AimLookAhead(float dt) {
  const CGameCharacter* character = KindCast<CGameCharacter>(m_Target.Get());
  const CDBGameWeaponDef* weapon = character ? character->GetGear().GetCurrentWeaponDef() : nullptr;
  if (!weapon) return;
  const Vec3 aim = *character->GetMotion().GetLookTarget();
  const float a = aim.Length();
  const bool aiming = character->IsAiming() && a > 0.0001f;
  const float reach = weapon->m_fSniperScope * kAimReach;
  switch (m_iAimState) {
    case kAimIdle:
      m_vAimGoal = Vec3{};
      m_fAimArming = 0.0f;
      if (aiming) m_iAimState = kAimArming;
      break;
    case kAimArming:
      if (!aiming) {
        m_iAimState = kAimIdle;
        break;
      }
      m_fAimArming += dt;
      if (m_fAimArming >= kAimArmTime) {
        m_iAimState = kAimTracking;
        if (m_vAimGoal.LengthSquared() < 0.0001f) m_vAimGoal = aim * reach;
      }
      break;
    case kAimTracking: {
      if (!aiming) {
        m_iAimState = kAimReleasing;
        m_fAimRelease = 0.0f;
        break;
      }
      // The goal moves only when the aim has turned away from the offset,
      // more readily the further the stick is out.
      const Vec3 u = aim * (1.0f / a);
      const float held = m_vAimOffset.LengthSquared();
      const Vec3 c = held > 0.0001f ? m_vAimOffset * (1.0f / std::sqrt(held)) : u;
      if (Dot(u, c) < 0.3f * a + 0.5f) m_vAimGoal = aim * reach;
      m_fAimRelease = 0.0f;
      break;
    }
    case kAimReleasing:
      // The arming timer kept its value: tracking resumes on the next tick.
      if (aiming) {
        m_iAimState = kAimArming;
        break;
      }
      m_fAimRelease += dt;
      if (m_fAimRelease >= kAimReleaseTime) m_iAimState = kAimIdle;
      break;
    default:
      break;
  }
  PanAimOffset(dt, weapon->m_fWeightFactor);
}

void CUICameraChase::PanAimOffset(float dt, float weight) {
  const Vec3 delta = m_vAimGoal - m_vAimOffset;
  const float d = delta.Length();
  if (d <= 0.0001f) {
    m_vAimOffset = m_vAimGoal;
    m_fPanSpeed = 0.0f;
    return;
  }
  // A tick without time moves nothing.
  if (!(dt > 0.0f)) return;
  float limit = kPanTopSpeed - kPanWeightSlow * weight;
  const float ratio = m_fPanSpeed / kPanBrakeSpeed;
  const float brake = kPanBrakeDistance * ratio * ratio;
  if (d < brake) limit *= d / brake;
  float wanted = std::min(d / dt, limit);
  if (wanted > m_fPanSpeed) wanted = std::min(m_fPanSpeed + kPanAcceleration * dt, wanted);
  m_fPanSpeed = wanted;
  m_vAimOffset += delta * (m_fPanSpeed * dt / d);
}

void CUICameraChase::Follow() {
  CRefObject* target = m_Target.Get();
  if (!target) return;
  const Vec3 point = GetTargetPosition() + m_vAimOffset;
  if (m_bSnap) {
    const Vec3 forward = GetTargetForward();
    m_vFocus = point;
    m_vEye = Vec3{m_vFocus.x - kSnapDistance * forward.x, kEyeHeight, m_vFocus.z - kSnapDistance * forward.z};
    m_vView = Vec3{m_vFocus.x - m_vEye.x, m_vFocus.y - kEyeHeight, m_vFocus.z - m_vEye.z};
  }
  bool nudge = false;
  if (const CGameCharacter* character = KindCast<CGameCharacter>(target)) {
    // At the floor's exit the camera stays where it is.
    if (character->IsExitReached()) return;
    m_vFocus = point + Vec3{0, kCharacterLift, 0};
    if (character->IsAiming() || (m_bHoldBearing && m_fSwingTimer <= 0.0f)) {
      // The camera moves with the character and keeps its direction.
      m_vEye = m_vFocus - m_vView;
      return;
    }
    nudge = true;
  } else {
    m_vFocus = m_vFocus + (point - m_vFocus) * (m_fLastStep * 60.0f * kApproach);
  }
  m_vEye.y = kEyeHeight;
  Vec3 d = m_vFocus - m_vEye;
  if (nudge && m_fSwingTimer > 0) {
    // Toward the character's back, round the side the camera is on.
    float s = -Dot(d, m_vSwingForward);
    s = (s < 0 ? 0 : (s > 1 ? 1 : s)) * (Dot(d, m_vSwingRight) >= 0 ? 1.0f : -1.0f);
    d.x += 0.25f * m_vSwingForward.x + s * m_vSwingRight.x;
    d.z += 0.25f * m_vSwingForward.z + s * m_vSwingRight.z;
  }
  const float squared = d.x * d.x + d.z * d.z;
  const float h = squared < 0.0001f ? 0.0f : squared * FastRSqrt(squared);
  if (h > 0.0001f) {
    // Only the bearing carries over: the distance is always the same.
    m_vEye.x = m_vFocus.x - d.x * kFollowDistance / h;
    m_vEye.z = m_vFocus.z - d.z * kFollowDistance / h;
  }
  m_vEye.y = kEyeHeight;
  m_vView = Vec3{m_vFocus.x - m_vEye.x, m_vFocus.y - kEyeHeight, m_vFocus.z - m_vEye.z};
}

void CUICameraChase::AddShake(float strength, const Vec3& point) {
  float fall = (m_vFocus - point).LengthSquared() * 0.0009f;
  fall = fall < 0.0f ? 0.0f : (fall > 1.0f ? 1.0f : fall);
  const float candidate = (1.0f - fall) * strength;
  if (candidate > m_fShakeStrength) m_fShakeStrength = candidate;
}

void CUICameraChase::SwingBehind(float duration) {
  const CGameCharacter* character = KindCast<CGameCharacter>(m_Target.Get());
  if (!character) return;
  m_fSwingTimer = duration;
  m_vSwingForward = character->GetForward();
  m_vSwingRight = character->GetRight();
}

}  // namespace vost
