#pragma once

// The menu transition kinds: screen transitions of menu nodes and menu items
// as database data, for the data-driven menus. The base kind
// (CDBMenuTransitionAnimBase, "db_transition_base", "bmtB") holds a value
// range "a" to "b", a time range "t1" to "t2", an interpolation code and an
// adjust flag; four channel kinds fix the property the transition drives in
// their "channel" parameter (0 horizontal position, 1 vertical position, 5
// angle, 4 alpha); two kinds name the menu node or the menu item a
// transition belongs to. They hold data only: nothing plays them.
//
// Every database knows the seven kinds from its construction on (the
// start-up kind table's MenuTransitions slot, RegisterMenuTransitionKinds).
// The base's parameters and the names are bound to members; "channel" lives
// in the parameter itself. Database nodes: same ownership and thread rules as
// CDBNode (main thread).

#include "database/DBNode.h"
#include "foundation/ClassRecord.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CDBManager;

class CDBMenuTransitionAnimBase : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// The channel codes of the four channel kinds.
  static constexpr i32 kChannelPosX = 0;
  static constexpr i32 kChannelPosY = 1;
  static constexpr i32 kChannelAlpha = 4;
  static constexpr i32 kChannelAngle = 5;

  /// "a" (0), "b" (1), "t1" (0), "t2" (1), "interpolation" (0), "adjust"
  /// (false), in this order.
  CDBMenuTransitionAnimBase();
  TSmartPtr<CDBNode> Allocate() const override;
  static void RegisterKind(CDBManager& database);

  float m_fA = 0.0f;
  float m_fB = 1.0f;
  float m_fT1 = 0.0f;
  float m_fT2 = 1.0f;
  i32 m_iInterpolation = 0;
  bool m_bAdjust = false;

 protected:
  /// The base's parameters, then the 32-bit integer "channel" = `channel`.
  explicit CDBMenuTransitionAnimBase(i32 channel);
};

class CDBTransitionPOS_X : public CDBMenuTransitionAnimBase {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CDBTransitionPOS_X() : CDBMenuTransitionAnimBase(kChannelPosX) {}
  TSmartPtr<CDBNode> Allocate() const override;
  static void RegisterKind(CDBManager& database);
};

class CDBTransitionPOS_Y : public CDBMenuTransitionAnimBase {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CDBTransitionPOS_Y() : CDBMenuTransitionAnimBase(kChannelPosY) {}
  TSmartPtr<CDBNode> Allocate() const override;
  static void RegisterKind(CDBManager& database);
};

class CDBTransitionANGLE : public CDBMenuTransitionAnimBase {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CDBTransitionANGLE() : CDBMenuTransitionAnimBase(kChannelAngle) {}
  TSmartPtr<CDBNode> Allocate() const override;
  static void RegisterKind(CDBManager& database);
};

class CDBTransitionALPHA : public CDBMenuTransitionAnimBase {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CDBTransitionALPHA() : CDBMenuTransitionAnimBase(kChannelAlpha) {}
  TSmartPtr<CDBNode> Allocate() const override;
  static void RegisterKind(CDBManager& database);
};

/// The menu node a transition belongs to, by name ("node").
class CDBMenuNodeTransition : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CDBMenuNodeTransition();
  TSmartPtr<CDBNode> Allocate() const override;
  static void RegisterKind(CDBManager& database);

  String m_sNode;
};

/// The menu item a transition belongs to, by name ("item").
class CDBMenuItemTransition : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CDBMenuItemTransition();
  TSmartPtr<CDBNode> Allocate() const override;
  static void RegisterKind(CDBManager& database);

  String m_sItem;
};

/// Registers the seven kinds with `database`, in the order above: the
/// function of the start-up kind table's MenuTransitions slot.
void RegisterMenuTransitionKinds(CDBManager& database);

}  // namespace vost
