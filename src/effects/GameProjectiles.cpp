#include "effects/GameProjectiles.h"

#include "characters/GameCharacter.h"
#include "effects/DamageMessage.h"
#include "effects/GameEffects.h"
#include "gameworld/GameWorld.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameProjectile.h"
#include "items/GameWeapon.h"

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

void CGameProjectiles::Render(CSGCamera* camera, CSGCullContext* context) {
  u32 i = 0;
  while (i < m_aProjectiles.GetCount()) {
    TSmartPtr<CGameProjectile> projectile = m_aProjectiles[i];
    if (!projectile) {
      m_aProjectiles.RemoveAt(i);
      continue;
    }
    projectile->Render(camera, context);
    ++i;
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
                                  WMsg_Damage& message, CGameWeapon* weapon, u32 surface) {
  message.SetAttacker(attacker ? attacker->GetId() : 0);
  message.SetSender(sender ? sender->GetId() : 0);
  message.SetTarget(target ? target->GetId() : 0);
  if (const CGameCharacter* character = KindCast<CGameCharacter>(attacker)) {
    if (character->HasStatusEffect(CGameCharacter::kStatusDamageBoost)) {
      message.SetAmount(message.GetAmount() * 2.0f);
    }
  }
  if (weapon) PlayWeaponHit(attacker, target, message, *weapon, surface);
  if (m_pWorld) m_pWorld->DispatchMessage(&message);
}

void CGameProjectiles::PlayWeaponHit(CWorldObject* attacker, CWorldObject* target, const WMsg_Damage& message,
                                     CGameWeapon& weapon, u32 surface) {
  CDBGameWeaponDef* def = weapon.GetWeaponDef();
  if (!def) return;
  CGameEffects* effects = m_pWorld ? m_pWorld->m_spEffects.Get() : nullptr;
  // The second factor scales the damage the played effect deals.
  const float factors[4] = {1.0f, def->GetUpgradeDamageFactor(weapon.GetUpgradeLevel()), 1.0f, 1.0f};
  if (CGameCharacter* character = KindCast<CGameCharacter>(target)) {
    // Worked out here only for the surface; the character works it out
    // again when the message arrives.
    surface = character->GetVitals().ComputeDamage(message).m_uSurface;
    character->GetVitals().ApplySlowdown(def->m_fSlowdownAmount, def->m_fSlowdownDuration);
    if (effects && def->m_StickyFx.IsValid()) {
      effects->PlayFX(def->m_StickyFx, character->GetPosition(), character->GetForward(), attacker, factors, character);
    }
  }
  if (surface == kNoSurface || !effects) return;
  const CDBNodePtr hit = def->GetHitFX(surface);
  if (hit.IsValid()) effects->PlayFX(hit, message.GetPosition(), message.GetDirection(), attacker, factors, nullptr);
}

}  // namespace vost
