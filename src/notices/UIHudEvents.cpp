/*
 * Keeps the HUD's event records in static storage: writers set a glow or flash to 1, Update wears
 * it down and the getters read it. A slot's name outlives its glow, so a named slot becomes free
 * again through ClearWeaponHighlights and not by fading.
 */
#include "notices/UIHudEvents.h"

#include <algorithm>

namespace vost {

UIHudEvents::SWeaponSlot UIHudEvents::ms_aWeaponSlots[UIHudEvents::kWeaponSlots];
float UIHudEvents::ms_fKillBonusFlash = 0.0f;
i32 UIHudEvents::ms_iKillBonusValue = 0;

void UIHudEvents::OnWeaponUpgraded(const String& name) {
  for (SWeaponSlot& slot : ms_aWeaponSlots) {
    if (slot.m_sName == name) {
      slot.m_fGlow = 1.0f;
      return;
    }
  }
  for (SWeaponSlot& slot : ms_aWeaponSlots) {
    if (slot.m_sName.IsEmpty()) {
      slot.m_sName = name;
      slot.m_fGlow = 1.0f;
      return;
    }
  }
}

void UIHudEvents::ClearWeaponHighlights() {
  for (SWeaponSlot& slot : ms_aWeaponSlots) slot.m_sName = String();
}

float UIHudEvents::GetWeaponHighlight(const String& name) {
  for (const SWeaponSlot& slot : ms_aWeaponSlots) {
    if (slot.m_sName == name) return std::clamp(slot.m_fGlow, 0.0f, 1.0f);
  }
  return 0.0f;
}

void UIHudEvents::OnKillBonus(i32 value) {
  ms_fKillBonusFlash = 1.0f;
  ms_iKillBonusValue = value;
}

void UIHudEvents::Update(float dt) {
  // A step of 0.1 s takes a full glow from 1 to 0.6; the clamp stops a long step from going below
  // 0.
  for (SWeaponSlot& slot : ms_aWeaponSlots) slot.m_fGlow = std::clamp(slot.m_fGlow - 4.0f * dt, 0.0f, 1.0f);
  ms_fKillBonusFlash = std::clamp(ms_fKillBonusFlash - dt, 0.0f, 1.0f);
}

}  // namespace vost
