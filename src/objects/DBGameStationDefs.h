#pragma once

// The definitions of the three stations a character opens: the ammunition
// cache CDBGameAmmoCacheDef ("game_objammo_def", "dbAC"), the loot chest
// CDBGameLootChestDef ("game_objloot_def", "dbLC") and the medical station
// CDBGameMedStationDef ("game_objmed_def", "dbMS"). Each names its world
// object kind in "type" and sets "active", so its station counts down and
// changes state also while nobody sees it. Their own keys ("open_fx",
// "close_fx", "cooldown", the restore amounts) are read by the objects.
//
// Database nodes: same ownership and thread rules as CDBNode (main thread).

#include "objects/DBGameObjectDef.h"

namespace vost {

class CDBGameAmmoCacheDef : public CDBGameObjectDef {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CDBGameAmmoCacheDef();
  TSmartPtr<CDBNode> Allocate() const override;
  static void Register(CDBManager& database);
};

class CDBGameLootChestDef : public CDBGameObjectDef {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CDBGameLootChestDef();
  TSmartPtr<CDBNode> Allocate() const override;
  static void Register(CDBManager& database);
};

class CDBGameMedStationDef : public CDBGameObjectDef {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CDBGameMedStationDef();
  TSmartPtr<CDBNode> Allocate() const override;
  static void Register(CDBManager& database);
};

}  // namespace vost
