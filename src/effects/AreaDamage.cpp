// CGameProjectiles::SendAreaDamage: the blast every area effect deals.

#include "characters/GameCharacter.h"
#include "effects/AreaFalloff.h"
#include "effects/DamageMessage.h"
#include "effects/GameProjectiles.h"
#include "foundation/WeakPtr.h"
#include "gameworld/GameCollisionWorld.h"
#include "gameworld/GameWorld.h"
#include "objects/GameObject.h"
#include "progress/AchievementManager.h"
#include "scenegraph/SGSpatialBlock.h"
#include "services/GameServices.h"

namespace vost {

namespace {

/// Radii up to this deal nothing.
constexpr float kNoRadius = 0.0001f;
/// The line of sight runs this far above the centre and the candidate.
constexpr float kSightHeight = 1.3f;
/// Characters other than the player's take this many times the damage
/// with the context below.
constexpr float kCreatureFactor = 5.0f;
/// Context codes with a meaning here.
enum EAreaContext : u32 { kContextCountKills = 1, kContextCreatureDamage = 2 };
/// The collision mask of the objects a blast reaches.
constexpr u32 kBlastMask = 2;

/// Whether a grid wall or an object that does not break stands between the
/// two points; the candidate itself and breakable objects let it pass.
bool IsShielded(CGameCollisionWorld& collision, const Vec3& from, const Vec3& to, const CWorldObject* candidate) {
  SDirectionalCast cast;
  cast.m_vFrom = from;
  cast.m_vTo = to;
  // Grid walls and occupants, and the static triangles; the characters'
  // own bodies are no obstacle.
  cast.m_bGroupA = 1;
  cast.m_bGroupB = 1;
  if (!collision.DirectionalCast(cast)) return false;
  const CGameObject* hit = KindCast<CGameObject>(collision.GetHitObject());
  return !hit || (hit != candidate && !hit->IsBreakable());
}

/// Whether the attacking character's relations spare the victim.
bool IsSpared(const CGameCharacter* attacker, const CGameCharacter& victim, bool friendlyFire) {
  if (!attacker) return false;
  if (!friendlyFire && (&victim == attacker || !attacker->CanDamage(&victim))) return true;
  return attacker->IsPlayer() && &victim != attacker && !attacker->CanDamage(&victim);
}

}  // namespace

void CGameProjectiles::SendAreaDamage(CWorldObject* attacker, const Vec3& centre, u32 damageType, u32 context,
                                      bool ignoreCollision, u32 affliction, bool friendlyFire, float radius,
                                      float damage, float afflictionTime) {
  if (!(radius > kNoRadius) || !m_pWorld) return;
  CGameCollisionWorld* collision = m_pWorld->GetCollisionWorld();
  if (!collision) return;
  TArray<CWorldObject*> found;
  collision->CollectObjectsInRadius(centre, kBlastMask, found, radius);
  // Weak for the call: a message may destroy a later candidate.
  TArray<TWeakPtr<CWorldObject>> candidates;
  for (CWorldObject* object : found) candidates.Append(TWeakPtr<CWorldObject>(object));
  found.Clear();

  // Held for the call: its own blast may end it.
  const TSmartPtr<CWorldObject> holdAttacker(attacker);
  const CGameCharacter* attackerCharacter = KindCast<CGameCharacter>(attacker);
  const bool byPlayer = attackerCharacter && attackerCharacter->IsPlayer();
  const float inverseRadius = 1.0f / radius;
  const Vec3 start = centre + Vec3{0, kSightHeight, 0};
  i32 kills = 0;

  for (const TWeakPtr<CWorldObject>& weak : candidates) {
    const TSmartPtr<CWorldObject> candidate(weak.Get());
    const CSGSpatialBlock* spatial = candidate ? candidate->GetSpatial() : nullptr;
    if (!spatial) continue;
    const Vec3 position = spatial->m_World.m_Transform[3];
    CGameCharacter* character = KindCast<CGameCharacter>(candidate.Get());
    const Vec3 end = character ? character->GetMotion().GetEyePos() : position + Vec3{0, kSightHeight, 0};
    const bool player = character && character->IsPlayer();
    const float factor = character && context == kContextCreatureDamage && !player ? kCreatureFactor : 1.0f;
    if (!ignoreCollision && IsShielded(*collision, start, end, candidate.Get())) continue;
    if (character && IsSpared(attackerCharacter, *character, friendlyFire)) continue;
    const SAreaFalloff falloff = AreaFalloff(end - start, inverseRadius);
    if (falloff.m_fFalloff <= 0.0f) continue;

    WMsg_Damage message;
    message.SetPosition(position - falloff.m_vDirection * 0.5f);
    message.SetDirection(falloff.m_vDirection);
    message.SetAffliction(static_cast<i32>(affliction));
    message.SetAfflictionTime(afflictionTime);
    message.SetAmount(factor * damage * falloff.m_fFalloff);
    message.SetDamageType(static_cast<i32>(damageType));
    message.SetContext(static_cast<i32>(context));
    message.SetSplash(true);
    const bool wasAlive = character && !character->IsDead();
    SendDamage(attacker, attacker, candidate.Get(), message, nullptr, kNoSurface);
    if (context == kContextCountKills && wasAlive && !player && character->IsDead()) ++kills;
  }

  if (!byPlayer) return;
  IGameServices* app = m_pWorld->GetServices();
  if (CAchievementManager* achievements = app ? app->GetAchievements() : nullptr) {
    achievements->ReportStat("multi_kill", kills);
  }
}

}  // namespace vost
