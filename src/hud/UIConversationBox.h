#pragma once

// UIConversationBox: the HUD's dialogue panel and its history button. The
// HUD page hit-tests the panel and the button, expands the box into the
// history (scrolled by its scroll area) and collapses it again; the box's
// layout and drawing of the lines are not built, so its rectangles stay
// empty until something places them and its draw shows nothing.
//
// A plain value inside the HUD page. Main thread only.

#include "foundation/Rect.h"
#include "frontend/UIScrollArea.h"

namespace vost {

struct SUIDrawContext;

struct UIConversationBox {
  Rect m_Panel;
  Rect m_HistoryButton;
  bool m_bExpanded = false;
  UIScrollArea m_Scroll;

  /// `cutscene` hides the history button.
  static void Draw(UIConversationBox& box, SUIDrawContext& context, bool cutscene);
};

}  // namespace vost
