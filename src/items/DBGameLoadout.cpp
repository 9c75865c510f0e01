#include "items/DBGameLoadout.h"

#include "database/DBManager.h"

#include <new>

namespace vost {

// Stored in reading order: the bytes 64 62 4C 4F.
VOST_DEFINE_RTTI(CDBGameLoadout, "CDBGameLoadout", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDBGameLoadout, "dbLO", "game_loadout");

CDBGameLoadout::CDBGameLoadout() {
  SetString("display_name", "<default>", &m_sDisplayName);
  SetString("outfit", "", &m_sOutfit);
  SetString("hat", "", &m_sHat);
  SetString("perk", "", &m_sPerk);
  SetString("weapon0", "", &m_sWeapon0);
  SetString("weapon1", "", &m_sWeapon1);
  SetString("grenade0", "", &m_sGrenade0);
  SetString("grenade1", "", &m_sGrenade1);
  SetString("gadget0", "", &m_sGadget0);
  SetString("gadget1", "", &m_sGadget1);
}

TSmartPtr<CDBNode> CDBGameLoadout::Allocate() const { return TSmartPtr<CDBNode>(new (std::nothrow) CDBGameLoadout()); }

bool CDBGameLoadout::IsEmpty() const {
  for (const String* slot :
       {&m_sOutfit, &m_sHat, &m_sWeapon0, &m_sWeapon1, &m_sGrenade0, &m_sGrenade1, &m_sGadget0, &m_sGadget1}) {
    if (!slot->IsEmpty()) return false;
  }
  return true;
}

void CDBGameLoadout::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

}  // namespace vost
