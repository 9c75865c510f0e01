#pragma once

// UIWeaponPanel: the player's first two weapons as two cards at the HUD's
// bottom right (the panel UIHudLayout::GetWeaponPanelRect gives), the
// current one in front, S(30) right of and S(50) above the other in full
// tint; after a switch the cards cross over in the flash's 0.3 s with
// smoothstep easing, and the switch arrow swells while it runs. The flash is
// also the switch's cooldown: no second switch starts while it runs. A
// weapon whose upgrade level has just risen glows larger (its highlight in
// UIHudEvents). The panel's button takes its hit area, the panel grown by
// S(100) (S(120) sideways on a wide screen), at every draw.
//
// UIHeatGauge: the current weapon's heat and overheat over the player, S(270)
// above where its scene node projects; shown only while the weapon runs hot.
//
// Records of the HUD page with free operations (the HUD's widget
// convention). Main thread only.

#include "foundation/Rect.h"
#include "foundation/Types.h"
#include "frontend/UIButton.h"

namespace vost {

class CGameWeapon;
struct Event_Key;
struct SUIDrawContext;
struct SUIInputContext;
struct SUIUpdateContext;

struct UIWeaponPanel {
  static constexpr const char* kSwitchSound = "HUD_weapon_switch";

  UIButton m_Button;
  /// Seconds left of the switch animation and cooldown.
  float m_fFlash = 0.0f;
  float m_fFlashLength = 0.3f;

  /// The arrow and, with two weapons in the first two slots, their cards;
  /// nothing without a local player.
  static void Draw(UIWeaponPanel& panel, SUIDrawContext& context);
  /// One card at `slide` (1 the front place, 0 the back place) within the
  /// panel rectangle `rect`, at opacity `alpha`.
  static void DrawWeaponCard(float slide, float alpha, SUIDrawContext& context, const Rect& rect, CGameWeapon& weapon);
  /// While the world is not paused: the flash runs down and the button's
  /// press animation advances.
  static void Update(UIWeaponPanel& panel, SUIUpdateContext& context);
  /// Takes nothing: taps switch through the HUD's weapon-switch gesture.
  static bool Tap(UIWeaponPanel& panel, SUIInputContext& context);
  /// Outside the flash, with a local player: the player swaps its first two
  /// weapons and the flash starts; true then. Plays nothing.
  static bool TrySwitch(UIWeaponPanel& panel, SUIInputContext& context);
  /// The keys of input actions 3 and 4: as TrySwitch, with the switch
  /// sound when it switched; answered true whether it switched or not.
  /// Other keys: false.
  static bool OnAction(UIWeaponPanel& panel, const Event_Key& event, SUIInputContext& context);
};

struct UIHeatGauge {
  u8 m_uUnused = 0;

  /// The gauge of the player's current weapon; nothing without a camera, a
  /// player with a weapon, or where the player does not project.
  static void Draw(UIHeatGauge& gauge, SUIDrawContext& context);
  /// Nothing: the gauge reads the weapon when drawn.
  static void Update(UIHeatGauge& gauge, SUIUpdateContext& context);
};

}  // namespace vost
