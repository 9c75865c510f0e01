#pragma once

// UIInteractPrompt: what the HUD knows of the player's interaction: the tap
// areas of the interaction icons the objective markers drew this frame
// (refilled by the HUD page at every draw) and the game object the player
// could interact with now, followed at every draw; a new object restarts
// the prompt's fade, which the page raises at 5 a second. The object is
// compared for identity only and never followed.
//
// A record of the HUD page with free operations (the HUD's widget
// convention). Main thread only.

#include "foundation/Array.h"
#include "foundation/Rect.h"

namespace vost {

class CWorldObject;
struct SUIDrawContext;

struct UIInteractPrompt {
  TArray<Rect> m_aRects;
  /// Not counted; never dereferenced.
  const CWorldObject* m_pObject = nullptr;
  float m_fFade = 0.0f;

  /// Follows the local player's interaction target when it is a game
  /// object (none otherwise, and without a player); a change restarts the
  /// fade at 0. Draws nothing.
  static void Update(UIInteractPrompt& prompt, SUIDrawContext& context);
};

}  // namespace vost
