/*
 * Gives the stick its starting radius and gamepad stick, and resets stick and touch together so
 * neither stays engaged alone.
 */
#include "hud/UIMoveStick.h"

namespace vost {

UIMoveStick::UIMoveStick() {
  m_Stick.m_fRadius = kRadius;
  m_Stick.SetGamepadStick(kPadStick);
}

bool UIMoveStick::DrawHint(const Vec2& position, SUIDrawContext& context) {
  (void)position;
  (void)context;
  return false;
}

void UIMoveStick::Release() {
  m_Stick.SetActive(false);
  m_Stick.m_bMovedOrSmoothing = 0;
  m_Touch.Release();
}

}  // namespace vost
