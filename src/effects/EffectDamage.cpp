/*
 * Carries out one dose of effect damage in the effect's world. The radius alone picks the path: a
 * blast around the effect's position, which ignores the target, or a single message to the
 * effect's target. Both go through the world's projectile list, with the effect's source as
 * attacker.
 */
#include "effects/EffectDamage.h"

#include "characters/GameCharacter.h"
#include "effects/DBGameFX.h"
#include "effects/DamageMessage.h"
#include "effects/GameProjectiles.h"
#include "gameworld/GameWorld.h"
#include "scenegraph/SGSpatialBlock.h"

namespace vost {

namespace {

/// Radii up to this hit the target alone.
constexpr float kAreaRadius = 0.0001f;

}  // namespace

bool IsLiveTarget(const CWorldObject* object) {
  if (!object) return false;
  const CGameCharacter* character = KindCast<CGameCharacter>(object);
  // Objects that are not characters have no death check and count as live.
  return !character || !character->IsDead();
}

void DealEffectDamage(CDBGameFX& effect, const SEffectDamage& damage) {
  CGameWorld* world = effect.GetWorld();
  if (!world) return;
  CWorldObject* source = effect.GetSource();
  CGameProjectiles& projectiles = world->m_Projectiles;
  if (damage.m_fRadius > kAreaRadius) {
    projectiles.SendAreaDamage(source, effect.GetPosition(), damage.m_uType, damage.m_uContext,
                               damage.m_bIgnoreCollision, damage.m_uAffliction, damage.m_bFriendlyFire,
                               damage.m_fRadius, damage.m_fAmount, damage.m_fAfflictionTime);
    return;
  }
  CWorldObject* target = effect.GetTarget();
  if (!IsLiveTarget(target)) return;
  WMsg_Damage message;
  message.SetAmount(damage.m_fAmount);
  message.SetDamageType(static_cast<i32>(damage.m_uType));
  message.SetContext(static_cast<i32>(damage.m_uContext));
  message.SetDirection(Vec3{0, 1, 0});
  // A target without a spatial block leaves the position at its zero default.
  if (const CSGSpatialBlock* spatial = target->GetSpatial()) message.SetPosition(spatial->m_World.m_Transform[3]);
  message.SetAffliction(static_cast<i32>(damage.m_uAffliction));
  message.SetAfflictionTime(damage.m_fAfflictionTime);
  // The null weapon skips the weapon's hit effects, but SendDamage still doubles the amount for a
  // source character with a damage boost.
  projectiles.SendDamage(source, source, target, message, nullptr, CGameProjectiles::kNoSurface);
}

}  // namespace vost
