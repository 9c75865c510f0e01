#pragma once

// CGameProjectiles: the game world's list of live projectiles, and the
// world's weapon and damage operations, which need the world it knows:
// FireWeapon turns a character's shot into projectiles, SendWeaponHit a
// melee strike into hits, SendAreaDamage a blast. Every hit of the game
// reaches its victim through SendDamage: it stamps the attacker, sender and
// target ids on the caller's WMsg_Damage, doubles the amount while the
// attacker's damage boost runs, plays the weapon's hit effects, and
// dispatches the message through the world, which calls the target's
// OnMessage before SendDamage returns.
//
// The list holds one counted reference to each projectile, in the order
// they were fired; a slot may hold none. Update advances each projectile
// once per world update and drops those that report finished (and empty
// slots) on the way, so the projectile after a dropped one is still updated
// in the same pass; Render draws them in each of the world's passes.
//
// An embedded member of CGameWorld: empty and without a world when made,
// given its world when the world loads (SetWorld), cleared with the world.
// Main thread only.

#include "effects/ShotRequest.h"
#include "effects/WeaponHit.h"
#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "items/GameProjectile.h"

namespace vost {

class CGameWeapon;
class CGameWorld;
class CSGCamera;
class CSGCullContext;
class CWorldObject;
class WMsg_Damage;

class CGameProjectiles {
 public:
  /// The surface code of no surface: no hit effect plays.
  static constexpr u32 kNoSurface = 255;

  CGameProjectiles() = default;
  ~CGameProjectiles();
  CGameProjectiles(const CGameProjectiles&) = delete;
  CGameProjectiles& operator=(const CGameProjectiles&) = delete;

  void SetWorld(CGameWorld* world) { m_pWorld = world; }
  CGameWorld* GetWorld() const { return m_pWorld; }

  /// Appends a projectile (null: nothing); false when the list cannot grow.
  bool Add(CGameProjectile* projectile);
  /// Updates each projectile in turn and drops it, its reference released,
  /// once it reports finished; empty slots are dropped without an update.
  void Update(float dt);
  /// Draws each projectile in one of the world's passes; empty slots are
  /// dropped on the way.
  void Render(CSGCamera* camera, CSGCullContext* context);
  /// Releases every projectile.
  void Clear();

  u32 GetCount() const { return m_aProjectiles.GetCount(); }
  CGameProjectile* GetAt(u32 index) const;
  /// Every projectile in flight, in order: a walk without a call each.
  const TArray<TSmartPtr<CGameProjectile>>& GetAll() const { return m_aProjectiles; }

  /// Fills the message's attacker, sender and target ids (0 for a null
  /// object), doubles its amount while the attacker is a character whose
  /// status effect kDamageBoost runs, and dispatches it through the world:
  /// the target has handled it when this returns. Nothing is dispatched
  /// without a world. `weapon` (may be null) and `surface` choose the
  /// weapon's hit effects.
  void SendDamage(CWorldObject* attacker, CWorldObject* sender, CWorldObject* target, WMsg_Damage& message,
                  CGameWeapon* weapon, u32 surface);
  /// The blast of `radius` around `centre`: every world object the
  /// collision world finds within it (mask 2) that the blast reaches gets
  /// `damage` scaled by 1 - (distance / radius)^2, as a splash hit from the
  /// centre. Grid walls and objects that do not break shield what lies
  /// behind them, unless `ignoreCollision`. Characters other than the
  /// player's take five times the damage with context 2. Without
  /// `friendlyFire` an attacking character spares itself and those it may
  /// not damage; the player's character never hurts those. With context 1
  /// the characters other than the player's that the blast kills are
  /// counted, and a blast of the player's character reports the count as
  /// "multi_kill". Nothing for a radius up to 0.0001.
  void SendAreaDamage(CWorldObject* attacker, const Vec3& centre, u32 damageType, u32 context, bool ignoreCollision,
                      u32 affliction, bool friendlyFire, float radius, float damage, float afflictionTime);
  /// The shooter's shot with its current weapon: the aim (for an automatic
  /// weapon far off its aim, the weapon's forward axis), then, once the
  /// weapon fires, one projectile per armed pellet, each spread sideways and
  /// up by its own draws (a "bouncer" only sideways), starting at the muzzle
  /// (on the body when the aim point is nearer than the muzzle) and carrying
  /// the request. Nothing for a shooter that is no character or has no
  /// weapon.
  void FireWeapon(CWorldObject* shooter, const SShotRequest& request);
  /// A melee strike: each object within "melee_radius" of the centre that
  /// is not in the hit list, that the striker sees (or whose own wall cell
  /// the sight meets, which then names the surface) and, for a character,
  /// that the striker may damage, takes one message of the strike's damage
  /// and joins the hit list. Nothing without a weapon, its owner or a
  /// radius.
  void SendWeaponHit(SWeaponHit& hit);

 private:
  /// The weapon's part of a hit: a character target's own surface, the
  /// weapon's slowdown and "fx_sticky" on it, then the surface's hit effect
  /// (none for kNoSurface), each scaled by the weapon's upgrade.
  void PlayWeaponHit(CWorldObject* attacker, CWorldObject* target, const WMsg_Damage& message, CGameWeapon& weapon,
                     u32 surface);

  TArray<TSmartPtr<CGameProjectile>> m_aProjectiles;
  CGameWorld* m_pWorld = nullptr;
};

}  // namespace vost
