// CGameProjectiles::FireWeapon and SendWeaponHit: a character's shot with
// its current ranged weapon (the aim, the spread of each pellet, one
// projectile per pellet on the list) and a melee weapon's strike (one
// damage message to each object in reach that the striker sees and may
// hurt, once per swing).

#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "effects/DamageMessage.h"
#include "effects/GameProjectiles.h"
#include "effects/WeaponHit.h"
#include "foundation/FastMath.h"
#include "foundation/WeakPtr.h"
#include "gameworld/GameCollisionWorld.h"
#include "gameworld/GameWorld.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameProjectile.h"
#include "items/GameWeapon.h"
#include "platform/Platform.h"
#include "scenegraph/SGSpatialBlock.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

constexpr float kEpsilon = 0.0001f;
/// The aim-error scale of an automatic weapon, with the constant as the
/// weapon's aim has always used it.
constexpr float kPi = 3.1415f;
/// Above this share of aim error an automatic weapon fires along its own
/// barrel.
constexpr float kBarrelAimLimit = 0.9f;
/// The spread per unit of "bullet_spread".
constexpr float kSpreadScale = 0.1f;
/// The collision mask of what a strike reaches.
constexpr u32 kStrikeMask = 2;
/// A strike looks this high above an object's origin.
constexpr float kSightHeight = 1.3f;

/// One draw in -1 .. 1 from the platform's random source; 0 without one.
float Draw() {
  CPlatform* platform = CPlatform::Get();
  IRandom* random = platform ? platform->GetRandom() : nullptr;
  return random ? random->RandRangeF(-1.0f, 1.0f) : 0.0f;
}

/// The aim of the shot: the puppet's aim, or for an automatic weapon whose
/// puppet is still far from its aim, the weapon's own forward axis.
Vec3 ShotAim(const CGameCharacter& shooter, CGameWeapon& weapon) {
  const CGamePuppet* puppet = shooter.GetPuppet();
  Vec3 aim = puppet ? *puppet->GetAimTarget() : Vec3{};
  if (puppet && weapon.IsAutomatic()) {
    const float t = std::clamp(std::fabs(puppet->GetAimError()) / (2.0f * kPi) + kPi * -0.2f, 0.0f, 1.0f);
    const CSGSpatialBlock* spatial = weapon.GetSpatial();
    if (1.0f - t < kBarrelAimLimit && spatial) aim = spatial->m_World.m_Transform.rows[2];
  }
  return aim;
}

/// Whether the striker's relations spare the character.
bool IsSpared(const CGameCharacter& striker, const CGameCharacter& victim, bool friendlyFire) {
  if (&victim == &striker) return true;
  if (!friendlyFire && !striker.CanDamage(&victim)) return true;
  return striker.IsPlayer() && !striker.CanDamage(&victim);
}

}  // namespace

void CGameProjectiles::FireWeapon(CWorldObject* shooter, const SShotRequest& request) {
  CGameCharacter* character = KindCast<CGameCharacter>(shooter);
  if (!character) return;
  CGameWeapon* weapon = character->GetGear().GetCurrentWeapon();
  const Vec3 position = character->GetPosition();
  const Vec3 muzzle = character->GetMotion().GetMuzzlePos();
  const Vec3 body{position.x, muzzle.y, position.z};
  if (!weapon || !weapon->GetWeaponDef()) return;
  const TSmartPtr<CGameWeapon> holdWeapon(weapon);
  const CDBGameWeaponDef& def = *weapon->GetWeaponDef();
  Vec3 origin = muzzle;
  const Vec3 a = ShotAim(*character, *weapon);

  const Vec3 toAim = character->GetMotion().GetAimPoint() - position;
  const float aim2 = Dot(toAim, toAim);
  const float distance = aim2 < kEpsilon ? 0.0f : aim2 * FastRSqrt(aim2);

  const float ground2 = a.z * a.z + a.x * a.x;
  const Vec3 s = ground2 > kEpsilon ? Vec3{a.z, 0.0f, -a.x} * (1.0f / std::sqrt(ground2)) : Vec3{1, 0, 0};
  const Vec3 u = Cross(a, s);
  const float spread = def.m_fBulletSpread * kSpreadScale;
  const float vertical = def.m_sWeaponType == "bouncer" ? 0.0f : 1.0f;

  if (!weapon->Fire()) return;
  // An aim point nearer than the muzzle: the shot starts on the body.
  if (Distance(position, muzzle) >= distance) origin = body;
  for (;;) {
    const float r1 = Draw();
    const float r2 = Draw();
    Vec3 d = a + u * (vertical * spread * r1) + s * (spread * r2);
    const float length2 = Dot(d, d);
    if (length2 <= kEpsilon) break;
    d = d * FastRSqrt(length2);
    TSmartPtr<CGameProjectile> projectile = weapon->CreateProjectile(body, origin, d, distance);
    if (!projectile) break;
    projectile->m_bRecordStats = request.m_bRecordStats != 0;
    projectile->m_AimTarget = request.m_pAimTarget;
    projectile->m_vAimPoint = request.m_vAimPoint;
    Add(projectile.Get());
  }
}

void CGameProjectiles::SendWeaponHit(SWeaponHit& hit) {
  CGameWeapon* weapon = hit.m_pWeapon;
  if (!weapon || !m_pWorld) return;
  // Held for the call: a struck object's end may take the weapon with it.
  const TSmartPtr<CGameWeapon> holdWeapon(weapon);
  const CDBNodePtr holdDef(weapon->GetDef());
  const CDBGameWeaponDef* def = weapon->GetWeaponDef();
  CGameCharacter* striker = weapon->GetOwnerCharacter();
  if (!def || !striker || !(def->m_fMeleeRadius > kEpsilon)) return;
  const TSmartPtr<CGameCharacter> holdStriker(striker);
  CGameCollisionWorld* collision = m_pWorld->GetCollisionWorld();
  if (!collision) return;

  TArray<CWorldObject*> found;
  collision->CollectObjectsInRadius(hit.m_vCentre, kStrikeMask, found, def->m_fMeleeRadius);
  // Weak for the call: a message may destroy a later candidate.
  TArray<TWeakPtr<CWorldObject>> candidates;
  for (CWorldObject* object : found) candidates.Append(TWeakPtr<CWorldObject>(object));
  found.Clear();
  const Vec3 eye = striker->GetMotion().GetEyePos();

  for (const TWeakPtr<CWorldObject>& weak : candidates) {
    const TSmartPtr<CWorldObject> candidate(weak.Get());
    if (!candidate) continue;
    if (hit.m_pHitList && hit.m_pHitList->Find(candidate.Get()) != TArray<CWorldObject*>::kNotFound) continue;
    CSGSpatialBlock* spatial = candidate->GetSpatial();
    if (!spatial) continue;
    CGameCharacter* character = KindCast<CGameCharacter>(candidate.Get());

    SDirectionalCast cast;
    cast.m_vFrom = eye;
    cast.m_vTo =
        character ? character->GetMotion().GetEyePos() : spatial->GetWorldPosition() + Vec3{0, kSightHeight, 0};
    cast.m_bGroupA = 1;
    cast.m_bGroupB = 1;
    u32 surface = kNoSurface;
    if (collision->DirectionalCast(cast)) {
      // Only the candidate's own wall lets the strike through.
      if (collision->GetHitObject() != candidate.Get()) continue;
      if (const SGridHit* grid = collision->GetGridHit()) surface = grid->m_Face.m_uSurface;
    }
    if (character && IsSpared(*striker, *character, hit.m_bFriendlyFire)) continue;

    const Vec3 at = character ? character->GetPosition() : spatial->GetWorldSphere().m_vCentre;
    Vec3 direction = at - striker->GetPosition();
    direction.y = 0.0f;
    const float flat2 = Dot(direction, direction);
    WMsg_Damage message;
    message.SetDirection(flat2 > kEpsilon ? direction * (1.0f / std::sqrt(flat2)) : Vec3{0, 1, 0});
    message.SetPosition(character ? character->GetMotion().GetCenterPoint() : at);
    message.SetAffliction(def->m_iAffliction);
    message.SetAfflictionTime(def->m_fAfflictionDuration);
    message.SetAmount(hit.m_fDamage);
    message.SetContext(static_cast<i32>(hit.m_iContext));
    SendDamage(striker, striker, candidate.Get(), message, weapon, surface);
    if (hit.m_pHitList) hit.m_pHitList->Append(candidate.Get());
  }
}

}  // namespace vost
