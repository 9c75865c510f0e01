#pragma once

// UIHudLoadout: the HUD's in-game loadout picker. While its open byte is
// set the HUD draws and answers only the picker. The picker itself (its
// slot row and item cards) is not built: Open keeps the slot it was asked
// for and leaves the picker closed, and its draw, update and tap do
// nothing.
//
// A plain value inside the HUD page. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

struct SUIDrawContext;
struct SUIInputContext;
struct SUIUpdateContext;

struct UIHudLoadout {
  u8 m_uOpen = 0;
  /// The slot name the last Open asked for.
  String m_sSlot;

  static void Open(UIHudLoadout& picker, SUIDrawContext& context, const CDBNodePtr& group, const String& slot);
  static void Update(UIHudLoadout& picker, SUIUpdateContext& context);
  static void Draw(UIHudLoadout& picker, SUIDrawContext& context);
  /// Whether the picker took the tap: not while it has nothing to show.
  static bool Tap(UIHudLoadout& picker, SUIInputContext& context);
};

}  // namespace vost
