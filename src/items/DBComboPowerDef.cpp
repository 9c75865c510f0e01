/*
 * Defines the database node for a combo power and the ways to list such nodes. The constructor
 * ties each key to a field, so code such as the combo slots reads plain members, while the effect
 * is kept as a URL until ResolvePlayerFx looks it up.
 */
#include "items/DBComboPowerDef.h"

#include "app/DBLookup.h"
#include "database/DBManager.h"

#include <new>

namespace vost {

// Stored in reading order: the bytes 64 62 43 53.
VOST_DEFINE_RTTI(CDBComboSpecialDef, "CDBComboSpecialDef", CDBNode);
VOST_DEFINE_CLASS_RECORD(CDBComboSpecialDef, "dbCS", "combo_special_def");

CDBComboSpecialDef::CDBComboSpecialDef() {
  SetReal("cooldown", 0.0f, &m_fCooldown);
  SetReal("duration", 0.0f, &m_fDuration);
  SetString("player_fx", "", &m_sPlayerFx);
  SetString("name", "", &m_sName);
  SetString("desc", "", &m_sDesc);
}

TSmartPtr<CDBNode> CDBComboSpecialDef::Allocate() const {
  return TSmartPtr<CDBNode>(new (std::nothrow) CDBComboSpecialDef());
}

void CDBComboSpecialDef::Register(CDBManager& database) { database.RegisterClass(&ms_ClassRecord); }

TArray<TSmartPtr<CDBComboSpecialDef>> CDBComboSpecialDef::GetAll(CDBManager* database) {
  TArray<TSmartPtr<CDBComboSpecialDef>> all;
  const CDBNodePtr list = GetDBNodeIn(database, kListPath);
  for (u32 i = 0; i < list.GetChildCount(); ++i) {
    // The cast gives null for a child of another kind, which is how such children are left out.
    if (CDBComboSpecialDef* special = KindCast<CDBComboSpecialDef>(list.GetChild(i).Get())) all.Append(special);
  }
  return all;
}

TArray<TSmartPtr<CDBComboSpecialDef>> CDBComboSpecialDef::GetWithCooldown(CDBManager* database) {
  TArray<TSmartPtr<CDBComboSpecialDef>> kept;
  // The loop keeps the temporary list alive until it ends, and the smart pointers copied into the
  // result hold their specials after that.
  for (const TSmartPtr<CDBComboSpecialDef>& special : GetAll(database)) {
    if (special->m_fCooldown > 0.0f) kept.Append(special);
  }
  return kept;
}

CDBNodePtr CDBComboSpecialDef::GetIcon() { return CDBNodePtr(this).ResolveChild("icon"); }

void CDBComboSpecialDef::ResolvePlayerFx() {
  if (m_sPlayerFx.IsEmpty()) return;
  m_PlayerFx = GetDBNodeIn(GetDatabase(), m_sPlayerFx.GetCStr());
}

}  // namespace vost
