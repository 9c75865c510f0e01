#pragma once

// CDBGameItemDef ("game_item_def", "dbIT"): the definition of an item, a
// world object that lies on a floor until a character takes it and carries
// it (items/GameItem.h): pickups, keys and other carried things, and,
// through the classes built on it, equipment and weapons. It declares the
// kind text, the effect played when the item is used or taken ("fx_pickup")
// and "stars"; the item reads its further keys by name.
//
// Database nodes: same ownership and thread rules as CDBNode (main thread).

#include "foundation/ClassRecord.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "gameworld/GameDef.h"

namespace vost {

class CDBManager;

class CDBGameItemDef : public IDBGameDef {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  static constexpr const char* kDefaultPickupFx = "/game.fx.item.pu_standard_use";

  /// "type" ("game_item"), "fx_pickup", "stars" (0), in this order.
  CDBGameItemDef();
  TSmartPtr<CDBNode> Allocate() const override;

  /// Hands the record to `database`'s registry.
  static void Register(CDBManager& database);

  i32 m_iStars = 0;
};

}  // namespace vost
