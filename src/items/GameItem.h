#pragma once

// CGameItem ("game_item", "gmIT"): a world object that lies on a floor until
// a character takes it, and that the character then carries: pickups
// (health, credits, upgrades, ammunition), keys and other carried things,
// and, through the classes built on it, equipment and weapons. Its
// definition is a CDBGameItemDef read by key.
//
// While it lies in the world it spins about the vertical (twice as fast
// when it is a consumable), flies under gravity after SetLaunchVector until
// it comes to rest on a floor, carries a standing effect ("fx"), and offers
// a pickup sphere (flag word 0x41) to the collision world. An item with
// "intersection_max" above 0 is also a trap: a living character's touch or a
// damage message arms it once its age reaches "intersection_cd"; armed, it
// plays "intersection_fx" at its next update; after its last firing it
// waits out "intersection_unspawn_delay" and leaves the world. With
// "intersection_on_dmg" it also has a damage sphere (radius 0.25, flag word
// 0, group 2).
//
// The flight casts each update's move against the collision world (at most
// kMaxCasts casts, so a wedged item always stops): a hit on a floor (normal
// y above 0.9) at a squared speed below 0.5 brings it to rest; any other hit
// reflects the velocity and keeps 0.6 of it. An item still hitting after the
// last cast comes to rest where it was before the update.
//
// A held item (SetOwner with an owner) has no spheres and no standing
// effect; its owner drives TickHeld, FollowOwner and CullHeld. Dropping it
// puts both back. The world counts the items of collectible types 0 and 1.
//
// Owns its two collision nodes (ended by OnDestroy, or by the destructor
// when the world never ended it); the owner is weak, the standing effect
// counted. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "world/WorldObject.h"

namespace vost {

class CDBGameFX;
class CDBManager;
class CGameCharacter;
class CGameWorld;
class CPhysicsNode;
class IGameServices;

class CGameItem : public CWorldObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  static constexpr u32 kPickupFlags = 0x41;
  static constexpr float kDamageRadius = 0.25f;
  static constexpr u32 kDamageGroup = 2;
  static constexpr float kGravity = 9.8f;
  static constexpr float kBounceKeep = 0.6f;
  static constexpr u32 kMaxCasts = 8;
  /// The spawn instance's flag asking for the item to be put on the grid's
  /// floor.
  static constexpr u32 kInstanceOnGround = 0x1;

  CGameItem() = default;
  /// Ends collision nodes the world never ended.
  ~CGameItem() override;

  /// Enters the class record in the database's "worldobject" registry.
  static void Register(CDBManager& database);

  // --- The world object ---------------------------------------------------------------

  /// The pass that only reports what it would draw (bit 24 of the cull
  /// context's layer mask) and the pass that skips items (bit 1).
  static constexpr u32 kPassReport = 0x1000000;
  static constexpr u32 kPassSkip = 0x2;

  /// Nothing without a cull context or a scene node, or while hidden. In the
  /// reporting pass the item goes to the world's render listener and draws
  /// nothing; otherwise, unless the pass skips items, the scene node culls.
  void Cull(CSGCamera* camera, CSGCullContext* context) override;

  /// The mesh, the trap's keys, the spheres and the item's keys; false
  /// without a spatial part.
  bool InitFromDef() override;
  /// The instance's transform (on the grid's floor when the instance asks
  /// for it) and name; the item joins the active list, rests, is counted
  /// and gets its standing effect.
  void ApplyInstance(const CWorldLocator* instance) override;
  /// Spin, flight and the trap.
  void Update(float dt) override;
  /// A living character arms the trap.
  void OnTouch(CWorldObject* other) override;
  /// A damage message arms the trap; then the base's handling.
  void OnMessage(CWorldMsg* message) override;
  /// The world's count loses the item; the spheres end.
  void OnDestroy() override;

  // --- What the holder drives ---------------------------------------------------------

  virtual void TickHeld(float /*dt*/) {}
  virtual void FollowOwner() {}
  virtual void CullHeld(CSGCamera* /*camera*/, CSGCullContext* /*context*/) {}
  /// Taken (spheres out, standing effect gone) or, with null, dropped
  /// (spheres and standing effect back). The previous owner, when it is a
  /// character, forgets the item.
  virtual void SetOwner(CWorldObject* owner);
  /// "fx_pickup" at the user, owned by the item's owner; without a user at
  /// the item, owned by the item.
  virtual void PlayUseFX(CGameCharacter* user);

  // --- Plain operations ----------------------------------------------------------------

  CGameWorld* GetGameWorld() const;
  /// The application's services as the game world holds them; null outside
  /// a game world and in a world made without them.
  IGameServices* GetServices() const;
  /// Zero without a spatial part.
  Vec3 GetPosition() const;
  /// Flies from the next update.
  void SetLaunchVector(const Vec3& velocity);
  CWorldObject* GetOwner() const { return m_Owner.Get(); }
  bool IsAtRest() const { return m_bAtRest; }
  const Vec3& GetVelocity() const { return m_vVelocity; }
  CDBGameFX* GetStandingFx() const { return m_spStandingFx.Get(); }
  void SetDropOnDeath(bool drop) { m_bDropOnDeath = drop; }
  bool IsDropOnDeath() const { return m_bDropOnDeath; }
  bool IsStackable() const { return m_bStackable; }
  i32 GetMaxStack() const { return m_iMaxStack; }
  i32 GetCollectibleType() const { return m_iCollectibleType; }

  // --- Fields, in their order -----------------------------------------------------------

  CPhysicsNode* m_pPickupSphere = nullptr;
  CPhysicsNode* m_pDamageSphere = nullptr;
  TWeakPtr<CWorldObject> m_Owner;
  TSmartPtr<CDBGameFX> m_spStandingFx;
  bool m_bPickup = true;
  bool m_bConsumable = false;
  bool m_bIntersectOnDamage = true;
  bool m_bArmed = false;
  i32 m_iFiringsLeft = 0;
  float m_fCooldown = 1.0f;
  float m_fUnspawnDelay = 0.0f;
  CDBNodePtr m_IntersectionFx;
  CDBNodePtr m_PickupFx;
  float m_fAge = 0.0f;
  bool m_bDropOnDeath = false;
  i32 m_iMaxStack = 0;
  bool m_bStackable = false;
  IObject* m_pMapIcon = nullptr;
  IObject* m_pHudIcon = nullptr;
  IObject* m_pLockedIcon = nullptr;
  i32 m_iCollectibleType = 0;
  Vec3 m_vVelocity;
  bool m_bAtRest = true;

 private:
  /// Whether the trap may be armed now.
  bool MayArm() const;
  /// A sphere of the collision world, owned by the item; null without one.
  CPhysicsNode* MakeSphere(float radius, u32 flags, u32 group);
  /// Both spheres to the item's transform (out of the world and back in).
  void PlaceSpheres();
  /// The standing effect anew from "fx", at the item.
  void MakeStandingFx();
  /// The move of one update, cast against the collision world.
  Vec3 Fly(float dt);
  void EndSpheres();
};

}  // namespace vost
