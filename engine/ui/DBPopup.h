#pragma once

// CDB_popup ("ui_Popup", "uiPU"): a popup dialog as database data. The node's
// parameters carry the dialog's texts and looks; each child node is one
// button, with its "caption" (a text key or text), an "icon" box child,
// the "action" command line run when it is chosen and a
// "default_selection" flag. The popup screens find the node by URL, test its
// kind, prepare its message each time they show it (PrepareMessage) and
// collect its buttons when they lay it out (ReadButtons).
//
// The parameters are declared by the constructor, each bound to its member,
// so the members always hold what a source, a compiled file or a template
// gave. Database node: same ownership and thread rules as CDBNode (main
// thread).

#include "database/DBNode.h"
#include "foundation/Array.h"
#include "foundation/ClassRecord.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CPlateTile;

/// One button of a popup, as ReadButtons reads it.
struct SPopupButtonDef {
  /// A text key or text; empty when the button has none.
  String m_sCaption;
  /// The tile of the button's "icon" box; held weakly, so a tile map
  /// replaced while the popup shows leaves it null rather than dangling.
  TWeakPtr<CPlateTile> m_Icon;
  /// The command line run when the button is chosen; may be empty.
  String m_sAction;
  bool m_bDefaultSelection = false;
};

class CDB_popup : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// "title", "message", "font" ("font_30"), "icon", "background", "style",
  /// "width" (0), "is_social" (false), in this order.
  CDB_popup();
  TSmartPtr<CDBNode> Allocate() const override;

  /// The buttons of `popup`, one per child in child order. `selection`
  /// becomes the index of the last child marked "default_selection"; with
  /// none marked it becomes 0 and the first record is marked; without
  /// buttons (or without a node) it is left as the caller set it.
  static TArray<SPopupButtonDef> ReadButtons(const CDBNodePtr& popup, i32& selection);

  /// With "is_social" set, the message becomes its game-network variant
  /// (GetServiceTextKey); otherwise nothing changes. A message that carries
  /// the suffix already stays as it is.
  void PrepareMessage();

  static constexpr const char* kDefaultFont = "font_30";

  String m_sTitle;
  /// A text key (or text), as PrepareMessage left it.
  String m_sMessage;
  /// Name of the font of the texts.
  String m_sFont;
  /// Name of the dialog's icon tile.
  String m_sIcon;
  /// Name of the background tile.
  String m_sBackground;
  /// The layout style; "welcome" (any letter case) is the larger welcome
  /// layout.
  String m_sStyle;
  /// The dialog's width in UI units before the UI scale; 0 or less sizes it
  /// from its buttons.
  i32 m_iWidth = 0;
  bool m_bIsSocial = false;
};

}  // namespace vost
