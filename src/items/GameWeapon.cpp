#include "items/GameWeapon.h"

#include "characters/GameCharacter.h"
#include "database/DBFactory.h"
#include "database/DBNode.h"
#include "database/ObjectRegistry.h"
#include "effects/DBGameFX.h"
#include "items/DBGameWeaponDef.h"
#include "progress/Inventory.h"
#include "progress/Profile.h"

#include <algorithm>

namespace vost {

VOST_DEFINE_RTTI(CGameWeapon, "CGameWeapon", CGameEquipment);
// Stored in reading order: the bytes 67 6D 57 50.
VOST_DEFINE_CLASS_RECORD(CGameWeapon, "gmWP", "game_weapon");

CGameWeapon::~CGameWeapon() = default;

void CGameWeapon::Register(CDBManager& database) {
  if (CObjectRegistry* registry = CDBFactory::GetRegistry(database, "worldobject")) {
    registry->Insert(&ms_ClassRecord);
  }
}

bool CGameWeapon::InitFromDef() {
  if (!CGameEquipment::InitFromDef()) return false;
  m_pWeaponDef = KindCast<CDBGameWeaponDef>(m_Def.Get());
  if (!m_pWeaponDef) return false;
  m_iMagazine = m_pWeaponDef->m_iMagazine;
  m_iAmmo = m_pWeaponDef->m_iAmmoMax;
  const TSmartPtr<CDB_profile> profile = GetActiveProfile();
  if (profile) m_fUpgradeValue = Profile::GetUpgradeLevel(profile.Get(), m_Def.GetName());
  return true;
}

i32 CGameWeapon::GetAmmo() const {
  const CGameCharacter* owner = KindCast<CGameCharacter>(m_Owner.Get());
  return owner && owner->IsPlayer() ? m_iAmmo : kEndlessAmmo;
}

i32 CGameWeapon::AddAmmo(bool full, float factor) {
  if (!m_pWeaponDef) return 0;
  const float most = static_cast<float>(m_pWeaponDef->m_iAmmoMax);
  const float amount = full ? most : std::max(1.0f, static_cast<float>(m_pWeaponDef->m_iAmmoPickup) * factor);
  const float current = static_cast<float>(GetAmmo());
  const float now = std::min(current + amount, most);
  if (now <= current) return 0;
  m_iAmmo = static_cast<i32>(now);
  const i32 gained = static_cast<i32>(now - current);
  if (full) m_iMagazine = std::min(m_pWeaponDef->m_iMagazine, GetAmmo());
  return gained;
}

void CGameWeapon::Reload() {
  if (!m_pWeaponDef || GetAmmo() <= m_iMagazine) return;
  m_fReloadTime = m_pWeaponDef->m_fReloadDuration;
  if (m_pWeaponDef->m_bGrenade) m_iMagazine = std::min(m_pWeaponDef->m_iMagazine, GetAmmo());
}

bool CGameWeapon::AddUpgrade() {
  if (IsUpgradeLevelMaxed(static_cast<i32>(m_fUpgradeValue))) return false;
  const float scale = m_pWeaponDef ? m_pWeaponDef->m_fUpgradeScale : 1.0f;
  m_fUpgradeValue += scale / (m_fUpgradeValue + 1.0f);
  return true;
}

void CGameWeapon::PullTrigger() {
  if (!m_bFreshPress && m_fTriggerHold <= 0.0f) m_bFreshPress = true;
  m_fTriggerHold = 0.5f;
}

bool CGameWeapon::CanFire() const { return GetOwner() && m_fOverheatTimer <= 0.0f && m_fFireCooldown <= 0.0f; }

bool CGameWeapon::IsAutomatic() const { return CDBNode::GetBoolByURL(m_Def, CDBURL("automatic"), false); }

bool CGameWeapon::Fire() {
  if (!CanFire()) return false;
  const float rate = CDBNode::GetRealByURL(m_Def, CDBURL("fire_rate"), 1.0f);
  const float period = 1.0f / std::max(rate, 0.001f);
  if (m_fFireCooldown <= -period || m_bFreshPress) {
    m_fFireCooldown = period;
    m_bFreshPress = false;
  } else {
    m_fFireCooldown += period;
  }
  --m_iMagazine;
  --m_iAmmo;
  return true;
}

}  // namespace vost
