#pragma once

// UIMessageBox: the HUD's modal message: a dialog box that slams open in
// the upper middle of the screen with a title, a wrapped body and the tap
// prompt. While shown it swallows every tap and every action; a lifted
// finger or the confirm action (input action 1) hides it. It fades in and
// out at 4 a second. Nothing in the game shows it yet: it starts hidden.
//
// A record of the HUD page with free operations (the HUD's widget
// convention). Main thread only.

#include "files/LocString.h"
#include "foundation/Types.h"
#include "platform/PlatformEvents.h"

namespace vost {

struct SUIDrawContext;
struct SUIInputContext;
struct SUIUpdateContext;

struct UIMessageBox {
  CLocString m_Title;
  CLocString m_Body;
  u8 m_uVisible = 0;
  float m_fFade = 0.0f;

  UIMessageBox() = default;

  /// Nothing while fully faded out.
  static void Draw(UIMessageBox& box, SUIDrawContext& context);
  /// The fade moves toward the visible flag.
  static void Update(UIMessageBox& box, SUIUpdateContext& context);
  /// Taken while visible; a touch no longer down hides the box.
  static bool Tap(UIMessageBox& box, SUIInputContext& context);
  /// Taken while visible; the confirm action hides the box.
  static bool OnAction(UIMessageBox& box, const Event_Key& event, SUIInputContext& context);
};

}  // namespace vost
