/*
 * Varies the aim stick for sustained fire: OnFiring raises the request while the stick is held,
 * and LetGo leaves a raised request standing.
 */
#include "hud/UIAutoAimStick.h"

#include "characters/GameCharacter.h"
#include "frontend/TrackedTouch.h"

namespace vost {

bool UIAutoAimStick::DrawHint(const Vec2& position, SUIDrawContext& context) {
  (void)position;
  (void)context;
  return m_Stick.m_fDeflection < m_fFireThreshold;
}

void UIAutoAimStick::OnFiring(SUIUpdateContext& context, float holdTime, float dt) {
  (void)context;
  (void)holdTime;
  (void)dt;
  // Lowered before the comparison, so even a deflection of 0.1 requests fire at once.
  m_fFireThreshold = 0.0f;
  m_uFireRequest = m_Stick.m_fDeflection >= m_fFireThreshold ? 1 : 0;
}

void UIAutoAimStick::LetGo(CGameCharacter& character) {
  if (m_Stick.m_fDeflection < m_fFireThreshold) {
    if (!m_uFireRequest) character.GetMotion().StopAiming();
  } else {
    m_uFireRequest = 1;
  }
  m_Stick.SetActive(false);
  m_Touch.Release();
}

}  // namespace vost
