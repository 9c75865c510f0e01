#pragma once

// UIHudEvents: the HUD's process-wide event records that code outside the
// HUD writes to: the two weapon-highlight slots. A weapon that gains
// a whole upgrade level makes its slot glow (1, fading at 4 a second with
// Update), the weapon panel reads the glow by the definition's name.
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
  /// The glows fade by 4 * dt, never below 0.
  static void Update(float dt);

 private:
  struct SWeaponSlot {
    String m_sName;
    float m_fGlow = 0.0f;
  };
  static SWeaponSlot ms_aWeaponSlots[kWeaponSlots];
};

}  // namespace vost
