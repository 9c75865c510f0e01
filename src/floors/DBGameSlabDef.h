#pragma once

// CDBGameSlabDef ("game_slab_def", "dbSL"): the definition of one slab, a
// prebuilt 20 x 20 piece of a generated floor. It is the catalogue entry
// under "/game.slabs" the level generator chooses from (by shape, special
// set, shafts and the last-floor flag) and the definition a placed slab is
// spawned from ("type" "game_slab"). Slabs are drawn by their own scene, so
// "active_vis" starts true.
//
// Database nodes: same ownership and thread rules as CDBNode (main thread).

#include "foundation/ClassRecord.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "objects/DBGameObjectDef.h"

namespace vost {

class CDBManager;

class CDBGameSlabDef : public CDBGameObjectDef {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// The inherited keys with "type" "game_slab" and "active_vis" true, then
  /// the six keys of a slab.
  CDBGameSlabDef();
  TSmartPtr<CDBNode> Allocate() const override;

  /// Hands the record to `database`'s registry.
  static void Register(CDBManager& database);

  String m_sSlabType;
  String m_sSlabSpecial;
  String m_sDescription;
  i32 m_iFirstShaft = 0;
  i32 m_iLastShaft = 2;
  bool m_bFinalFloorOnly = false;
};

}  // namespace vost
