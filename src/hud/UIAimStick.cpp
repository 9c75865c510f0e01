#include "hud/UIAimStick.h"

#include "characters/GameCharacter.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "files/LocString.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIContext.h"
#include "frontend/UIInputHelpers.h"
#include "frontend/UISetup.h"

#include <algorithm>

namespace vost {

namespace {

constexpr i32 kHintFont = 2;

}  // namespace

UIAimStick::UIAimStick() { m_Stick.SetGamepadStick(kPadStick); }

bool UIAimStick::DrawHint(const Vec2& position, SUIDrawContext& context) {
  if (!(m_Stick.m_fDeflection < m_fFireThreshold)) return false;
  if (!context.m_pDraw || !context.m_pSetup) return true;
  CDraw2D& draw = *context.m_pDraw;
  draw.m_iAlign = kAlignCentre;
  draw.SetFont(kHintFont);
  draw.m_uColor0 = PackColor(context.m_pSetup->RGB_SATURATED, context.m_fAlpha);
  CLocString text(kCancelShot);
  draw.GetTextBuilder().Start(text.c_str()).Write(position.x, position.y, 0);
  return true;
}

void UIAimStick::OnFired(SUIUpdateContext& context) {
  (void)context;
  m_uFireRequest = 0;
}

void UIAimStick::OnFiring(SUIUpdateContext& context, float holdTime, float dt) {
  (void)context;
  (void)holdTime;
  (void)dt;
}

void UIAimStick::OnTouch(CGameCharacter& character, const CTrackedTouch& touch) {
  if (touch.m_bDown) return;
  if (m_Stick.m_fDeflection < m_fFireThreshold) {
    character.StopAiming();
  } else {
    m_uFireRequest = 1;
  }
  m_Stick.SetActive(false);
  m_Touch.Release();
}

bool UIAimStick::OnPadFire(const Event_Key& event, SUIInputContext& context) {
  if (!IsActionBound(context, kActionFire, event)) return false;
  m_uFireRequest = 1;
  return true;
}

void UIAimStick::Reset() {
  m_Stick.SetActive(false);
  m_Stick.m_bMovedOrSmoothing = 0;
  m_Touch.Release();
  CGameCharacter* character = m_Character.Get();
  if (character && !character->IsDead()) character->StopAiming();
  m_Character.Reset();
}

}  // namespace vost
