#pragma once

// CGameInput: how the player is playing right now, and what the game
// controller's keys mean. One instance lives in the application context for
// the whole run (CApp::GetGameInput).
//
// The input mode (2 touch, 3 game controller; 0 until the first touch or key)
// cross-fades: switching fades the old mode's elements out over 1/6 s
// (FadeState::Update moves the fade 6 per second), then the new mode's in,
// so screens can fade their touch controls or their controller prompts.
// The pages' key selection shows with the controller's elements, and in
// touch play too once a key was pressed, until the next touch: the desktop
// keyboard's keys carry touch play's source (they walk beside the mouse's
// sticks) and still move the pages' selections, which the player must see
// (GetSelectionFade).
//
// The bindings map the game's action ids 1 to 20 to key codes of the
// controller (a list per action, without duplicates), and each action to the
// image its prompt shows. The images are those of the UI image table
// (draw2d/UIAtlas.h): an action gets its image once the table holds it,
// which is why SetupBindings runs again after the UI atlas is loaded.
//
// It also holds the local player's move of the tick under way
// (input/PlayerMove.h), which the controls ask for and the play session
// applies.
//
// Allocation: the key lists and the prompt-image table grow as bindings are
// added. Main thread only.

#include "draw2d/UIAtlas.h"
#include "files/LocString.h"
#include "foundation/Array.h"
#include "foundation/Map.h"
#include "foundation/MapPolicies.h"
#include "foundation/Rect.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "input/PlayerMove.h"
#include "platform/PlatformEvents.h"

namespace vost {

class CDraw2D;
class CPlateTile;
struct SInputBlock;

/// The input mode and its fade.
struct FadeState {
  /// Visibility change per second.
  static constexpr float kRate = 6.0f;

  /// Starts a switch to `mode` (see the class comment of CGameInput).
  void SetTarget(u32 mode);
  /// Advances the fade by a tick of `dt` seconds.
  void Update(float dt);

  /// The current mode: 0 none yet, 2 touch, 3 game controller.
  u32 m_uiMode = 0;
  /// The mode being switched to; 0 when no switch is under way.
  u32 m_uiTarget = 0;
  /// Visibility of the current mode's elements, 0 to 1.
  float m_fFade = 1.0f;
};

/// The bucket policy of the prompt-image table: the action id's four bytes,
/// lowest first, each as a signed char, hashed as h * 33 + byte from 5381,
/// then folded into 256 buckets.
struct SActionHash {
  static constexpr u32 kBucketCount = 256;

  template <typename KeyCompare>
  static u32 GetBucket(const u32& action) {
    u32 h = 5381;
    for (u32 i = 0; i < 4; ++i) {
      const auto byte = static_cast<signed char>((action >> (8 * i)) & 0xFF);
      h = h * 33 + static_cast<u32>(static_cast<i32>(byte));
    }
    return FoldHash(h) & (kBucketCount - 1);
  }
};

class CGameInput {
 public:
  /// Input modes, the values of a key event's source field.
  static constexpr u32 kModeTouch = 2;
  static constexpr u32 kModeGamepad = 3;
  /// The second back key, beside the controller's B: a code no game
  /// controller gives (the desktop keyboard's Escape).
  static constexpr u32 kKeyBack2 = 64;
  /// Action ids run from 1 to this; 0 is no action.
  static constexpr u32 kLastAction = 20;
  /// Appended to a prompt's text key in controller mode.
  static constexpr const char* kGamepadSuffix = "_GAMEPAD";

  /// The prompt images, by action id; the table's image of an action.
  using ImageMap = TMap<u32, EUIImage, SActionHash>;

  /// Mode 0 faded in, 21 empty key lists, no prompt images.
  CGameInput();
  CGameInput(const CGameInput&) = delete;
  CGameInput& operator=(const CGameInput&) = delete;

  /// A UI root's input block as the root is made: the phases, the flags
  /// and the input pointer cleared, both stick sensitivities 0.5 (the
  /// block's settings are then loaded, which replaces them).
  static void ResetTouchState(SInputBlock& block);
  /// The in-game root calls it once per drawn frame; the desktop draws no
  /// input of its own.
  void Draw(CDraw2D* draw) { (void)draw; }

  /// BindDefaults, then controller mode (mode and target 3) when the
  /// device table's default record is a gamepad device.
  void SetupBindings();
  /// Adds the default bindings; a code already bound to an action and an
  /// action that has its image already are left as they are.
  void BindDefaults();
  /// One binding; an action above kLastAction, or 0, binds nothing.
  void AddBinding(u32 action, u32 code, EUIImage image);

  /// A touch reached the application: touch mode, and the key selection
  /// hides.
  void OnTouchInput();
  /// A key event reached the application: the mode its source names, and a
  /// key pressed shows the key selection.
  void OnKeyInput(const Event_Key& event);

  FadeState& GetFadeState() { return m_Fade; }
  const FadeState& GetFadeState() const { return m_Fade; }
  /// The fade in touch mode, else 0.
  float GetTouchFade() const { return m_Fade.m_uiMode == kModeTouch ? m_Fade.m_fFade : 0.0f; }
  /// The fade in controller mode, else 0.
  float GetGamepadFade() const { return m_Fade.m_uiMode == kModeGamepad ? m_Fade.m_fFade : 0.0f; }
  bool IsGamepadMode() const { return m_Fade.m_uiMode == kModeGamepad; }
  /// How visible the pages' key selection is: the fade in controller mode;
  /// in touch mode the fade once a key was pressed, until the next touch;
  /// else 0.
  float GetSelectionFade() const;
  /// The local player's move asked for so far in this tick.
  SPlayerMove& GetPlayerMove() { return m_PlayerMove; }

  /// Whether a key-down event means `action`. The direction-pad actions (10
  /// to 13) take no stick directions.
  bool IsKeyBoundToAction(u32 action, const Event_Key& event) const;
  /// Whether a key of `action` is held on the platform's input device
  /// (player 0).
  bool IsActionPressed(u32 action) const;
  /// The prompt image of `action`; null when it has none or the tile has
  /// gone.
  CPlateTile* FindBinding(u32 action) const;
  /// The text to show for a prompt: in controller mode `key` + "_GAMEPAD"
  /// when the current string table has it, else `key`.
  CLocString GetPromptKey(const char* key) const;

  /// The codes bound to `action`; null for an id without a list.
  const TArray<u32>* GetKeys(u32 action) const;
  const ImageMap& GetImages() const { return m_Images; }
  /// The unit rectangle and its centre; nothing reads them.
  const Rect& GetArea() const { return m_Area; }
  const Vec2& GetCentre() const { return m_vCentre; }

 private:
  FadeState m_Fade;
  /// A key was pressed since the last touch.
  bool m_bKeysSelect = false;
  SPlayerMove m_PlayerMove;
  Vec2 m_vCentre{0.5f, 0.5f};
  Rect m_Area{0.0f, 0.0f, 1.0f, 1.0f};
  TArray<TArray<u32>> m_aKeys;
  ImageMap m_Images;
};

}  // namespace vost
