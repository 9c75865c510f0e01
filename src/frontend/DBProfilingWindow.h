#pragma once

// CDB_profiling_window ("profiling_window", "voPW"): a small on-screen
// debugging panel whose placement and state live in the database, so that it
// is opened, moved and hidden by changing database values. Its five
// parameters are bound to the node's own fields. No panel is drawn: the
// in-game screen's three hooks below do nothing, and with profiling windows
// in the database a frame draws and handles input exactly as without them.
//
// A database node like any other; main thread only.

#include "database/DBNode.h"
#include "foundation/ClassRecord.h"
#include "foundation/String.h"
#include "foundation/Vector.h"
#include "platform/PlatformEvents.h"

namespace vost {

class CDBManager;
class CDrawBase;
class CGameWorld;

class CDB_profiling_window : public CDBNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Declares "title" (empty), "open" (true), "pos" (0, 0), "changed" and
  /// "hidden" (false), in this order, bound to the fields.
  CDB_profiling_window();
  TSmartPtr<CDBNode> Allocate() const override;

  /// Hands the record to `database`'s registry.
  static void RegisterKind(CDBManager& database);

  String m_sTitle;
  bool m_bOpen = true;
  Vec2 m_vPos{0.0f, 0.0f};
  bool m_bChanged = false;
  bool m_bHidden = false;
};

/// The in-game screen's hooks: once per draw, and before it handles a touch
/// or another event itself. They draw nothing and take nothing.
void DrawProfilingWindows(CDrawBase* draw, CGameWorld* world);
void ProfilingWindowsOnTouch(const STouchEvent& event);
void ProfilingWindowsOnEvent(const Event_Key& event);

}  // namespace vost
