#pragma once

// CUI_rect ("ui_rect", "uiRC"): a screen rectangle as database data, placed
// at a named anchor of the UI drawer's screen ("topright", "bottomright",
// "bottomleft", "center_x", "center_y", "bottomcenter", "center"; any other
// name, the empty default included, is the top left), optionally stretched
// to the screen's width or height less its size, and optionally pushed off
// screen by a transition.
//
// Rectangles are {x, y, w, h} in UI units with y growing downward; the
// screen is the drawer's {0, 0, W, H}. A transition (tx, ty, sx, sy) says how
// far the rectangle has travelled toward leaving the screen on each axis (0
// in place, 1 just outside it, a margin of 10 UI units beyond the edge) and,
// for the top-left anchor only, how its size is scaled. The direction it
// leaves by follows the anchor: toward the nearer edges, left for a centred
// one.
//
// Nothing is kept between computations: each reads the drawer's screen and
// the UI scale afresh. The parameters are declared by the constructor, each
// bound to its member. Database node: same ownership and thread rules as
// CDBNode (main thread).

#include "database/DBNode.h"
#include "draw2d/DrawTypes.h"
#include "foundation/ClassRecord.h"
#include "foundation/Rect.h"
#include "foundation/String.h"
#include "foundation/Vector.h"

namespace vost {

class CDrawBase;

/// How far a rectangle has left the screen, and its size's scale.
struct SUITransition {
  float m_fMoveX = 0.0f;
  float m_fMoveY = 0.0f;
  float m_fScaleX = 1.0f;
  float m_fScaleY = 1.0f;
};

class CUI_rect : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// The margin beyond the screen's edge at which a rectangle that has left
  /// ends, in UI units before the UI scale.
  static constexpr float kLeaveMargin = 10.0f;

  /// "anchor" (empty), "size", "offset" ((0, 0)), "use_screensize_w",
  /// "use_screensize_h" (false), "t_affect_x", "t_affect_y" (true), in this
  /// order.
  CUI_rect();
  TSmartPtr<CDBNode> Allocate() const override;

  /// ComputeRect on the application's UI drawer.
  Rect ComputeRect(const SUITransition* transition) const;
  /// The rectangle on `drawer`'s screen ({0, 0, 0, 0} without a drawer),
  /// moved by `transition` when one is given.
  Rect ComputeRect(const CDrawBase* drawer, const SUITransition* transition) const;

  /// Moves `rect` off `screen` by the transition's travel, in the directions
  /// the anchor `code` gives; a horizontal move only with `affectX`, a
  /// vertical one only with `affectY`.
  static void ApplyTransition(Rect& rect, const SUITransition& transition, EDrawAnchor code, const Rect& screen,
                              bool affectX, bool affectY);

  String m_sAnchor;
  /// Width and height; with a use_screensize flag, how much less than the
  /// screen's.
  Vec2 m_vSize{0, 0};
  /// The position relative to the anchor.
  Vec2 m_vOffset{0, 0};
  bool m_bUseScreenWidth = false;
  bool m_bUseScreenHeight = false;
  bool m_bTransitionX = true;
  bool m_bTransitionY = true;
};

}  // namespace vost
