#include "items/DBGameWeaponDef.h"

#include "app/EngineGameApp.h"
#include "database/DBManager.h"
#include "database/DBURL.h"

#include <new>

namespace vost {

// Stored in reading order: the bytes 64 62 57 50.
VOST_DEFINE_RTTI(CDBGameWeaponDef, "CDBGameWeaponDef", CDBGameEquipmentDef);
VOST_DEFINE_CLASS_RECORD(CDBGameWeaponDef, "dbWP", "game_weapon_def");

CDBGameWeaponDef::CDBGameWeaponDef() {
  SetString("type", "game_weapon");
  SetString("anim_class", "", &m_sAnimClass);
  SetI32("magazine", 0, &m_iMagazine);
  SetI32("ammo_max", 120, &m_iAmmoMax);
  SetI32("ammo_pu", 12, &m_iAmmoPickup);
  SetReal("reload_dur", 0.0f, &m_fReloadDuration);
  SetReal("weight_factor", 0.0f, &m_fWeightFactor);
  SetBool("grenade", false, &m_bGrenade);
  SetReal("upgrade_scale", 1.0f, &m_fUpgradeScale);
}

TSmartPtr<CDBNode> CDBGameWeaponDef::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameWeaponDef());
}

void CDBGameWeaponDef::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

CDBGameWeaponDef* CDBGameWeaponDef::Find(const String& name) {
  CEngineGameApp* app = CEngineGameApp::Get();
  CDBManager* database = app ? app->GetDBManager() : nullptr;
  const CDBNodePtr root = database ? database->GetRoot() : CDBNodePtr();
  if (root.IsNull() || name.IsEmpty()) return nullptr;
  if (name.GetCStr()[0] == '/') return KindCast<CDBGameWeaponDef>(root.ResolveString(name).Get());
  const CDBNodePtr game = root.ResolveString("game");
  if (game.IsNull()) return nullptr;
  for (const char* list : {"weapon1h", "weapon2h", "grenade"}) {
    const CDBNodePtr group = game.ResolveString(list);
    if (group.IsNull()) continue;
    const CDBNodePtr found = group.Resolve(CDBURL(name));
    if (found.IsValid()) return KindCast<CDBGameWeaponDef>(found.Get());
  }
  return nullptr;
}

}  // namespace vost
