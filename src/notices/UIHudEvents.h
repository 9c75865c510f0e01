#pragma once

// UIHudEvents: the HUD's process-wide event records that code outside the
// HUD writes to: the two weapon-highlight slots and the kill bonus. A
// weapon that gains a whole upgrade level makes its slot glow (1, fading at
// 4 a second with Update), the weapon panel reads the glow by the
// definition's name; the stage score tracker's streak bonus flashes (1,
// fading at 1 a second) with its points.
//
// One record for the whole program, empty at start; no allocation beyond the
// names. Main thread only.

#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class UIHudEvents {
 public:
  static constexpr u32 kWeaponSlots = 2;

  /// The slot holding `name` glows again; else the first unnamed slot takes
  /// the name and glows; with both slots naming others nothing changes.
  static void OnWeaponUpgraded(const String& name);
  /// Both names emptied; the glows are left.
  static void ClearWeaponHighlights();
  /// The glow, 0 to 1, of the slot named `name` (the first slot first); 0
  /// when none is.
  static float GetWeaponHighlight(const String& name);
  /// The kill-bonus flash at 1 with `value` points.
  static void OnKillBonus(i32 value);
  static float GetKillBonusFlash() { return ms_fKillBonusFlash; }
  static i32 GetKillBonusValue() { return ms_iKillBonusValue; }
  /// The glows fade by 4 * dt and the kill-bonus flash by dt, each kept in
  /// 0..1. The HUD runs it every tick, also while the world is paused.
  static void Update(float dt);

 private:
  struct SWeaponSlot {
    String m_sName;
    float m_fGlow = 0.0f;
  };
  static SWeaponSlot ms_aWeaponSlots[kWeaponSlots];
  static float ms_fKillBonusFlash;
  static i32 ms_iKillBonusValue;
};

}  // namespace vost
