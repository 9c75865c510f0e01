/*
 * Runs a button's touch test and animations, and the timer of its gleam. HitTest decides from the
 * tracked touch whether the button is held or tapped and leaves that in flags; Update turns the
 * flags into press, selection and visibility values that move at fixed rates between 0 and 1. A
 * page has to read m_bActivated before it calls HitTest again, because that call clears it first.
 */
#include "frontend/UIButton.h"

#include "files/LocString.h"
#include "foundation/Random.h"
#include "frontend/RectMath.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIContext.h"
#include "platform/Platform.h"
#include "sound/UISoundBank.h"

#include <algorithm>

namespace vost {

namespace {

constexpr float kGleamMin = 5.0f;
constexpr float kGleamMax = 15.0f;

IRandom* PlatformRandom() {
  CPlatform* platform = CPlatform::Get();
  return platform ? platform->GetRandom() : nullptr;
}

/// `value` moved by `step` toward `target`, kept in [0, 1].
float Approach(float value, bool up, float step) { return std::clamp(up ? value + step : value - step, 0.0f, 1.0f); }

}  // namespace

// --- UIGleamTimer --------------------------------------------------------------------------

UIGleamTimer::UIGleamTimer() {
  IRandom* random = PlatformRandom();
  SetPeriod(random ? random->RandRangeF(kGleamMin, kGleamMax) : kGleamMin);
}

void UIGleamTimer::Update(float dt) {
  // The countdown stands still while a gleam fades, which takes half a second at a decay of 2 per
  // second, so a period of 5 seconds starts gleams about 5.5 seconds apart.
  if (m_fGleam > 0.0f) {
    m_fGleam = std::max(m_fGleam - kDecay * dt, 0.0f);
    return;
  }
  m_fCountdown -= dt;
  if (m_fCountdown <= 0.0f) {
    m_fGleam = 1.0f;
    m_fCountdown = m_fPeriod;
  }
}

void UIGleamTimer::SetPeriod(float seconds) {
  m_fPeriod = seconds;
  m_fCountdown = seconds;
}

// --- UIButton ------------------------------------------------------------------------------

bool UIButton::HitTest(const SUIInputContext& context) {
  m_bActivated = false;
  const CTrackedTouch* touch = context.m_pTouch;
  if (!touch || !Contains(m_Rect, touch->m_Start.m_vScreen)) return false;
  // The touch is the button's from here on; a drag never activates it.
  if (touch->m_iState == CTrackedTouch::kDrag || !Contains(m_Rect, touch->m_Current.m_vScreen)) {
    m_bInside = false;
    return true;
  }
  if (m_bLocked) {
    m_bInside = false;
    if (context.m_pSounds) context.m_pSounds->Play("MENU_locked", 1.0f);
    return false;
  }
  m_bInside = true;
  if (touch->m_bDown) return true;
  m_bActivated = true;
  m_bInside = false;
  // A tap can end before the press shows; the hold lets m_fPress climb to 1, at most 0.125 seconds
  // at 8 per second, before it falls again.
  m_bPressHold = true;
  return true;
}

void UIButton::Update(const SUIUpdateContext& context) { Update(context.m_fDt); }

void UIButton::Update(float dt) {
  if (m_bInside || m_bPressHold) {
    m_fPress = std::min(m_fPress + kPressRate * dt, 1.0f);
    if (m_fPress >= 1.0f) m_bPressHold = false;
  } else {
    m_fPress = std::max(m_fPress - kPressRate * dt, 0.0f);
  }
  m_fSelection = Approach(m_fSelection, m_bSelected, kPressRate * dt);
  m_fVisibility = Approach(m_fVisibility, IsShown(), kVisibilityRate * dt);
  m_Reveal.Update(dt);
  m_Gleam.Update(dt);
}

void UIButton::SetCaption(const char* key) {
  m_sCaption = key ? key : "";
  CLocString text(m_sCaption);
  m_Reveal.SetText(StringW(text.c_str()));
}

}  // namespace vost
