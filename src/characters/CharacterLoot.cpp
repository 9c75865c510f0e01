// The player's item magnet and the loot a dead character leaves: its
// carried drop-on-death items, or else draws from its definition's "loot"
// table.

#include <algorithm>

#include "characters/GameCharacter.h"
#include "foundation/Random.h"
#include "gameworld/GameCollisionWorld.h"
#include "gameworld/GameWorld.h"
#include "platform/Platform.h"
#include "world/PhysicsNode.h"
#include "world/WorldLocator.h"

namespace vost {

namespace {

/// The magnet reaches this far and launches items at up to kMagnetSpeed.
constexpr float kMagnetRadius = 3.0f;
constexpr float kMagnetSpeed = 15.0f;
constexpr u32 kMaxMagnetItems = 32;

// Both weapons must exist and stand at level 1.0 or above, so a character with one slot empty does
// not count as fully upgraded.
bool IsFullyUpgraded(const CGameWeapon* current, const CGameWeapon* other) {
  return current && other && current->GetUpgradeLevel() >= 1.0f && other->GetUpgradeLevel() >= 1.0f;
}

}  // namespace

bool CGameCharacter::HasFullyUpgradedWeapons() const {
  return IsFullyUpgraded(GetCurrentWeapon(), GetOtherSlotWeapon());
}

void CGameCharacter::AttractItems() {
  if (m_fPlayerFactor <= 0.0f) return;
  CGameWorld* world = GetGameWorld();
  CGameCollisionWorld* collision = world ? world->GetCollisionWorld() : nullptr;
  if (!collision) return;
  const Vec3 position = GetPosition();
  collision->VolumeQuery(position, false, false, true, 0, false, false, kMagnetRadius);
  // Read the results at once: launching an item may run other queries.
  TArray<TSmartPtr<CGameItem>, 0, kMaxMagnetItems> items;
  for (i32 i = 0; i < collision->GetNodeResultCount(); ++i) {
    CGameItem* item = KindCast<CGameItem>(CPhysicsNode::GetOwnerObject(collision->GetNodeResult(i)));
    // An item reported through several of its nodes is kept once, and the smart pointer holds it
    // while the others are launched.
    if (item && item->GetSpatial() && items.Find(item) == items.kNotFound) items.Append(TSmartPtr<CGameItem>(item));
  }
  const bool upgraded = HasFullyUpgradedWeapons();
  for (const TSmartPtr<CGameItem>& item : items) {
    const CDBNodePtr def = item->GetDef();
    // With both weapons full an upgrade would be no use, so it is left lying.
    if (upgraded && def.IsValid() && def->GetString("pickup_effect", String()) == "weapon_upgrade") continue;
    const Vec3& at = item->GetSpatial()->m_World.m_Transform.Translation();
    // Height is left out, so the pull runs along the ground only.
    const Vec3 d{position.x - at.x, 0.0f, position.z - at.z};
    const float dist = d.Length();
    // The launch below divides by this distance.
    if (dist < kEpsilon) continue;
    // The pull grows as the item gets nearer: at 1 unit it is (3 - 1) / 3, a launch speed of 10
    // for a player factor of 1. The clamp keeps an item whose origin lies beyond the radius from
    // being pushed away.
    const float pull = std::clamp((kMagnetRadius - dist) / kMagnetRadius, 0.0f, 1.0f);
    item->SetLaunchVector(d * (kMagnetSpeed * m_fPlayerFactor * pull / dist));
  }
}

void CGameCharacter::DropLoot() {
  bool dropped = false;
  for (u32 i = 0; i < m_aItems.GetCount();) {
    CGameItem* item = m_aItems[i].Get();
    if (item && item->IsDropOnDeath()) {
      // Cleared before the drop, since the index stays put afterwards and the same slot is tested
      // again.
      item->SetDropOnDeath(false);
      DropItemAt(static_cast<i32>(i));
      dropped = true;
    } else {
      ++i;
    }
  }
  if (dropped) return;
  const CDBNodePtr loot = m_Def.ResolveChild("loot");
  if (!loot.IsValid() || m_iLootDropCount <= 0) return;
  IRandom* random = CPlatform::Get() ? CPlatform::Get()->GetRandom() : nullptr;
  if (!random) return;
  for (i32 roll = 0; roll < m_iLootDropCount; ++roll) RollLoot(*loot.Get(), *random);
}

void CGameCharacter::RollLoot(const CMetaData& loot, IRandom& random) {
  float r = random.NextFloat();
  for (u32 i = 0; i < loot.Count(); ++i) {
    const char* name = loot.GetNameAt(i);
    const float weight = loot.GetReal(name, 0.0f);
    if (r > weight) {
      r -= weight;
      continue;
    }
    String picked(name);
    if (picked.IsEmpty()) return;
    if (picked == "PU_WEAPON_UPGRADE") {
      const CGameWorld* world = GetGameWorld();
      const CGameCharacter* player = world ? world->m_LocalPlayer.Get() : nullptr;
      // The local player's weapons decide this, not those of the character that died.
      if (player && player->HasFullyUpgradedWeapons()) picked = "PU_CREDITS";
    }
    CDBNodePtr def = FindDefNode((String("/game.item.") + picked).GetCStr());
    // An unknown item ends the roll, whereas a failed spawn goes on to the next entry with the
    // draw not reduced.
    if (!def.IsValid()) return;
    if (SpawnLoot(def)) return;
    // Nothing usable was made: the same draw walks on.
  }
}

// True once the item exists, even if no random source was there to launch it.
bool CGameCharacter::SpawnLoot(CDBNodePtr& def) {
  CWorld* world = GetWorld();
  const CSGSpatialBlock* spatial = GetSpatial();
  if (!world || !spatial) return false;
  TSmartPtr<CWorldLocator> locator(new (std::nothrow) CWorldLocator());
  if (!locator) return false;
  locator->m_Transform = spatial->m_World.m_Transform;
  locator->m_Transform.Translation() = m_pBodyNode ? m_pBodyNode->GetPosition() : GetPosition() + Vec3{0, 1, 0};
  CGameItem* item = KindCast<CGameItem>(world->CreateObject(def, locator.Get(), CWorld::kNewId, 0));
  if (!item) return false;
  IRandom* random = CPlatform::Get() ? CPlatform::Get()->GetRandom() : nullptr;
  if (random) {
    // Up to 3 either way along the ground and 2.5 to 5 upwards, so several drops scatter.
    item->SetLaunchVector(Vec3{3.0f * random->RandRangeF(-1.0f, 1.0f), 5.0f * random->RandRangeF(0.5f, 1.0f),
                               3.0f * random->RandRangeF(-1.0f, 1.0f)});
  }
  return true;
}

}  // namespace vost
