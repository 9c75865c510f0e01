#pragma once

// SDesktopBindings: what the keyboard's keys and the game controller's
// buttons mean in desktop play: a key code (the one-bit codes of EKeyCode,
// and 64 for the second back key) per key or button, and the source word the
// keyboard's key events carry, which picks the touch or the controller
// prompts of the game. The keyboard plays with the mouse's touches by
// default: a key event with the controller's source puts the game in gamepad
// mode, where play reads the controller's sticks and leaves held keys alone.
//
// It is a settings file with defaults: "bindings.txt" in the player's folder
// (data/linux/bindings.txt shows the format and holds the defaults), one
// binding a line:
//   key <key name> = <code>       SDL's key names ("Left", "Return", "Left Shift")
//   pad <button name> = <code>    SDL's button names ("a", "dpleft", "start")
//   source = controller | touch
// A code is a name (left right up down a b back2 x y l1 r1 pause l2 r2) or
// its number; "#" starts a comment line. A UTF-8 byte-order mark at the
// start of the file is skipped. A file with a bad line is not used at all:
// the error names the line, and the defaults hold.
//
// A plain value; the lists are allocated as they are filled. Any thread.

#include "foundation/Array.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

struct SDesktopBindings {
  /// The second back key: a code no game controller gives.
  static constexpr u32 kKeyBack2 = 64;

  struct SBinding {
    /// An SDL key code (SDL_Keycode) or button (SDL_GameControllerButton).
    i32 m_iInput;
    u32 m_uiCode;
  };

  TArray<SBinding> m_aKeys;
  TArray<SBinding> m_aButtons;
  /// The source word of touch play.
  static constexpr u32 kSourceTouch = 2;

  /// The keyboard's key events' source word: 3 controller, 2 touch.
  u32 m_uiKeySource = kSourceTouch;

  /// The bindings of data/linux/bindings.txt.
  static SDesktopBindings Defaults();

  /// Replaces these bindings by those of `text`. False, changing nothing,
  /// with "line <n>: <what>" in `error`, when a line cannot be read.
  bool Parse(const char* text, String& error);
  /// Parse of the file at `path`. False with nothing changed when it cannot
  /// be read ("cannot read <path>") or parsed.
  bool Load(const char* path, String& error);

  /// The code `key` is bound to; 0 when none.
  u32 FindKey(i32 key) const;
  /// The code `button` is bound to; 0 when none.
  u32 FindButton(i32 button) const;
};

}  // namespace vost
