#include "effects/GameProjectiles.h"

#include "characters/GameCharacter.h"
#include "effects/DamageMessage.h"
#include "gameworld/GameWorld.h"
#include "items/GameProjectile.h"

namespace vost {

CGameProjectiles::~CGameProjectiles() { Clear(); }

bool CGameProjectiles::Add(CGameProjectile* projectile) {
  if (!projectile) return true;
  return m_aProjectiles.Append(TSmartPtr<CGameProjectile>(projectile)) != nullptr;
}

CGameProjectile* CGameProjectiles::GetAt(u32 index) const {
  return index < m_aProjectiles.GetCount() ? m_aProjectiles[index].Get() : nullptr;
}

void CGameProjectiles::Update(float dt) {
  u32 i = 0;
  while (i < m_aProjectiles.GetCount()) {
    // Held here while it runs and while its slot goes: its release may reach
    // back into the list.
    TSmartPtr<CGameProjectile> projectile = m_aProjectiles[i];
    if (projectile) {
      projectile->Update(dt);
      if (!projectile->IsFinished()) {
        ++i;
        continue;
      }
    }
    // An update may have moved the list under it: find the slot again.
    u32 slot = i;
    if (projectile && m_aProjectiles[i] != projectile) slot = m_aProjectiles.Find(projectile);
    if (slot != TArray<TSmartPtr<CGameProjectile>>::kNotFound) m_aProjectiles.RemoveAt(slot);
    if (slot < i) i = slot;
  }
}

void CGameProjectiles::Clear() {
  // One at a time from the end, each released outside the list.
  while (const u32 count = m_aProjectiles.GetCount()) {
    TSmartPtr<CGameProjectile> last = m_aProjectiles[count - 1];
    m_aProjectiles.RemoveAt(count - 1);
  }
  m_aProjectiles.Clear();
}

void CGameProjectiles::SendDamage(CWorldObject* attacker, CWorldObject* sender, CWorldObject* target,
                                  WMsg_Damage& message, CGameWeapon* /*weapon*/, u32 /*surface*/) {
  message.SetAttacker(attacker ? attacker->GetId() : 0);
  message.SetSender(sender ? sender->GetId() : 0);
  message.SetTarget(target ? target->GetId() : 0);
  if (const CGameCharacter* character = KindCast<CGameCharacter>(attacker)) {
    if (character->HasStatusEffect(CGameCharacter::kStatusDamageBoost)) {
      message.SetAmount(message.GetAmount() * 2.0f);
    }
  }
  if (m_pWorld) m_pWorld->DispatchMessage(&message);
}

void CGameProjectiles::FireWeapon(CWorldObject* shooter, const SShotRequest& /*request*/) {
  CGameCharacter* character = KindCast<CGameCharacter>(shooter);
  CGameWeapon* weapon = character ? character->GetCurrentWeapon() : nullptr;
  if (weapon) weapon->Fire();
}

}  // namespace vost
