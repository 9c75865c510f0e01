#pragma once

// UIConversationBox: how the HUD shows the game world's dialogue. The line
// at the head of the queue pops in as a speech bubble with the speaker's
// portrait (timed lines) or stands as a wide panel with a tap prompt (lines
// that wait for the player); a "..." marker floats over the speaking
// character; a history button opens a scrollable column of past lines; and
// voice lines float as speech bubbles over their characters in the world.
//
// A record held by value in the HUD page, which decides when to draw it,
// opens and closes the history (m_bExpanded, with m_Scroll.Init(true))
// and hit-tests the two rectangles a draw leaves. Drawing changes only the
// rectangles, the scroll area, the voice lines' placed points and the
// characters' bubble stacks. Display texts are drawn as plain text, never
// as a format. Main thread only, inside the HUD's draw.

#include "foundation/Rect.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "frontend/UIScrollArea.h"

namespace vost {

class CPlateTile;
class CWorldObject;
struct SUIDrawContext;

struct UIConversationBox {
  /// Both rectangles cleared; the queue's head, else the open history,
  /// else the history button; then, unless a line waits for a tap, the
  /// speech bubbles. `cutscene` draws a speaker's line as a panel and hides
  /// the history button.
  void Draw(SUIDrawContext& context, bool cutscene);
  /// The HUD page's call: box.Draw(context, cutscene).
  static void Draw(UIConversationBox& box, SUIDrawContext& context, bool cutscene) { box.Draw(context, cutscene); }

  /// A speech bubble at (x, y) (its bottom centre; in history layout its
  /// top, hanging down) at alpha `alpha`, with the portrait (behind it the
  /// orb) when given; sets the panel rectangle and returns its height.
  float DrawBubble(SUIDrawContext& context, const Vec2& at, float alpha, CPlateTile* orb, CPlateTile* portrait,
                   const String& key, bool history);
  /// The wide panel at the screen's bottom centre; the tap prompt when
  /// asked. Sets no rectangle: a tap anywhere takes the line.
  void DrawPanel(SUIDrawContext& context, float alpha, CPlateTile* orb, CPlateTile* portrait, const String& key,
                 bool tapPrompt);
  /// "..." over a speaking character or object; nothing for anything else
  /// or behind the camera.
  void DrawSpeakerMarker(SUIDrawContext& context, CWorldObject* speaker);
  /// The voice lines over their characters (the local player's when they
  /// have none), stacked by age and eased towards where they project.
  void DrawSpeechBubbles(SUIDrawContext& context);

  /// Counts the frames the speech bubbles were drawn in, program-wide: a
  /// character's bubble stack is summed once per frame.
  static u32 ms_uBubbleFrame;

  /// The last speech bubble drawn, or the whole history column while open.
  Rect m_Panel;
  /// Zero when the button is not drawn.
  Rect m_HistoryButton;
  bool m_bExpanded = false;
  UIScrollArea m_Scroll;

 private:
  void DrawCurrentLine(SUIDrawContext& context, bool cutscene);
  void DrawHistory(SUIDrawContext& context);
};

}  // namespace vost
