#pragma once

// UIControls: the page of the in-game screen through which the player
// steers the local character with two virtual thumb sticks: the move stick
// on one half of the screen and the aim-and-fire stick on the other
// ("flip_sticks" exchanges them). It owns the HUD's combo selector, the
// reset-camera button, a tap zone below the selector that asks the root
// for a weapon switch, and the first-use prompts of the two sticks. In
// game-controller mode it reads the pad's sticks and its fire and camera
// keys instead. In touch play the desktop's keyboard fires too: its fire
// key held aims the stick in use where the player walks, and letting it
// go fires as a finger's release does. The move stick and the pad ask for the local player's move
// of the tick (input/PlayerMove.h), which the play session writes to the
// player.
//
// The aim stick in use follows the current weapon: the automatic stick
// for an automatic weapon, the semi-automatic stick for any other, none
// for a grenade. A semi-automatic weapon fires one shot a release beyond
// 0.4 of the stick; an automatic one needs 0.4 for its first shot and from
// then on fires whenever the character aims. While that stick is held its
// draw casts the shot through the world, and a living character hostile
// to the player that the shot would meet becomes the world's focus object,
// which the character's highlight outlines; the focus it set goes again
// when the aim moves off, the stick lets go, the page stops or the player
// dies.
//
// Touches are decided touches of the root's tracker, offered by the root
// after every other page; a stick holds the touch it follows counted and
// marks itself its owner. Until the root's first draw has placed the
// sticks' rest positions, a static stick centres where its touch begins.
// The page plays no sounds and allocates nothing per frame.
//
// Counted, created once by the in-game root (hud/UIIngame.h) and kept for
// its life. Main thread only.

#include "foundation/Rect.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"
#include "frontend/UIButton.h"
#include "frontend/UIGameSubClass.h"
#include "hud/UIAimStick.h"
#include "hud/UIAutoAimStick.h"
#include "hud/UIComboSelector.h"
#include "hud/UIMoveStick.h"

namespace vost {

class CDraw2D;
class CGameCharacter;
class CGameWorld;
class CPlateTile;
class CVirtualStick;

class UIControls : public UIGameSubClass {
 public:
  /// The current weapon's kinds, and the aim kind of no aim stick.
  enum EWeaponKind : i32 { kKindNone = 0, kKindAutomatic = 1, kKindOther = 2, kKindGrenade = 3 };

  /// The camera action of the game's bindings.
  static constexpr u32 kActionCamera = 9;
  /// Seconds of the chase camera's swing behind the player.
  static constexpr float kSwingTime = 0.5f;
  /// Dead zones of the aim and the move stick.
  static constexpr float kAimDeadZone = 0.1f;
  static constexpr float kMoveDeadZone = 0.0001f;
  /// The move amount per deflection: 80 % deflection is full speed.
  static constexpr float kMoveGain = 1.25f;
  /// Radii at sensitivity 0 and their fall to sensitivity 1.
  static constexpr float kMoveRadius = 70.0f;
  static constexpr float kMoveRadiusFall = 57.0f;
  static constexpr float kAimRadius = 200.0f;
  static constexpr float kAimRadiusFall = 150.0f;
  /// The aim offset from the muzzle per deflection.
  static constexpr float kAimReach = 5.0f;

  /// A new page; null without memory.
  static TSmartPtr<UIControls> Create();
  UIControls();

  // --- Page operations ------------------------------------------------------------------

  void Draw(SUIDrawContext& context) override;
  /// While active, the world pass's weight (the context's opacity) is 1.
  void DrawWorld(SUIWorldDrawContext& context) override;
  void Update(SUIUpdateContext& context) override;
  /// Every reported touch: the combo selector, the reset-camera button,
  /// the weapon-switch zone, then the aim or the move half.
  bool OnTap(SUIInputContext& context) override;
  /// The move stick and the automatic stick let go and the selection
  /// cancelled; the semi-automatic stick keeps its state.
  void OnRelease(const STouchEvent* event) override;
  bool OnBack(SUIInputContext& context) override;

  // --- The overlay's own -----------------------------------------------------------------

  /// "disable", "enable", "disable_move", "enable_move", "disable_attack",
  /// "enable_attack", "disable_sneak", "enable_sneak", compared in any
  /// letter case; anything else is ignored.
  virtual void ScriptCommand(const char* verb);
  /// False while input is blocked, the world is paused or a dialogue line
  /// shows; else whether the page is enabled. The root moves the player
  /// from the keys only while it is true.
  virtual bool IsActive(const SUIContext& context) const;
  /// The six control settings of "/savegame.settings" into the set-up.
  virtual void ReloadSettings(SUIContext& context);
  /// A key no other page took: the camera key (the controller's or the
  /// keyboard's) swings the chase camera; in the controller's mode its
  /// fire key fires the aim stick in use.
  virtual bool PadAction(const Event_Key& event, SUIInputContext& context);

  // --- State, for the root and the tests -------------------------------------------------

  u8 m_uEnabled = 1;
  UIMoveStick m_MoveStick;
  UIAimStick m_AimStick;
  UIAutoAimStick m_AutoStick;
  TSmartPtr<UIComboSelector> m_spCombo;
  UIButton m_ResetCamera;
  Rect m_WeaponSwitchZone;
  u8 m_uMoveEnabled = 1;
  /// The move stick works only in mode 1.
  i32 m_iMoveMode = 1;
  u8 m_uAttackEnabled = 1;
  i32 m_iWeaponKind = kKindAutomatic;
  i32 m_iAimKind = kKindAutomatic;
  u8 m_uSneakEnabled = 1;
  /// The character this page made the world's focus object.
  TWeakPtr<CGameCharacter> m_Focused;
  /// The aim stick in use is held by the keyboard's fire key.
  u8 m_uKeyAim = 0;

 private:
  /// The aim stick of `kind` (1 or 2); null for any other.
  UIAimStick* AimStickOf(i32 kind);
  void UpdateWeaponKind(const CGameCharacter& player);
  void SwitchAimKind(i32 target);
  void UpdateAimStick(UIAimStick& stick, SUIUpdateContext& context, CGameCharacter& player);
  bool TouchAimStick(UIAimStick& stick, SUIInputContext& context);
  bool TouchMoveStick(SUIInputContext& context);
  /// The reset-camera button: true when the touch started on it.
  bool TouchResetCamera(SUIInputContext& context);
  void UpdateGamepad(SUIUpdateContext& context);
  /// The aim of the held `stick` cast for the local player; a living
  /// hostile character it meets becomes the focus object.
  void FocusAim(UIAimStick& stick, CGameWorld* world);
  /// The focus object goes when it is still the one this page set.
  void DropFocus(CGameWorld* world);
  void AimFromPad(const SUIContext& context, CGameCharacter& player);
  /// Touch play's keyboard: while the fire key is held and no finger is on
  /// the aim stick in use, the stick is held fully out where the player
  /// walks (or last aimed); letting the key go lets the stick go, which
  /// fires as a release of the stick does.
  void AimFromKeys(const SUIContext& context, CGameCharacter& player);
  void DrawStick(SUIDrawContext& context, const CVirtualStick& stick, const Vec2& rest, CPlateTile* knob, float prompt);
  void DrawPrompt(SUIDrawContext& context, const Vec2& rest, float prompt);
  /// While `stick` is held short of its fire threshold, its hint that a
  /// release there cancels the shot, beside the stick's base on the side
  /// away from the knob and whole on the screen.
  void DrawCancelHint(SUIDrawContext& context, UIAimStick& stick);
  void PlaceWeaponSwitchZone(const SUIDrawContext& context);
  /// "drag_sticks" (without "static_sticks") pulls the centre after a
  /// finger beyond the radius, then shifts it by the finger's `motion`
  /// since its last report; otherwise the knob stays on the circle.
  static void DragOrClamp(CVirtualStick& stick, const SUIContext& context, const Vec2& motion);
};

}  // namespace vost
