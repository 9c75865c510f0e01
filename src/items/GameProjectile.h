#pragma once

// CGameProjectile: one shot, pellet, flame or thrown grenade in flight. A
// small counted engine object (not a world object, never stored): the
// weapon sets it up from its definition and launches it, the world's
// projectile list (effects/GameProjectiles.h) holds it from the shot until it
// reports finished, updating it once per world update.
//
// It flies under gravity and quadratic drag, sweeps every move through the
// game collision world, bounces off grid faces and objects, enters water,
// passes through characters when its weapon pierces, lands its hits on what
// it meets and detonates when a grenade's timer runs out. A grenade draws
// its own mesh; every other kind draws a tracer from its position back to
// the tail kept in its shader block.
//
// Allocates its shader block at construction, a clone of its mesh and its
// travel effect at set-up. Holds its owner, weapon, aimed target and the
// characters it hit weakly, the world not at all. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/Color.h"
#include "foundation/Matrix.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CASProjectile_Properties;
class CDBGameFX;
class CDBGameWeaponDef;
class CGameCharacter;
class CGameWeapon;
class CGameWorld;
class CSGCamera;
class CSGCullContext;
class CSGObject;
class CWorldObject;

class CGameProjectile : public CRefObject {
  VOST_DECLARE_RTTI()

 public:
  /// Seconds a projectile lives unless its weapon says otherwise.
  static constexpr float kDefaultLife = 5.0f;
  static constexpr float kGravity = 9.82f;
  static constexpr float kAirDensity = 1.2041f;
  static constexpr float kWaterDensity = 2.1026f;
  /// Surface codes: water, and no medium (open air).
  static constexpr u32 kWater = 4;
  static constexpr u32 kOpenAir = 255;
  /// Render mask bits: main, shadow and light-map passes.
  static constexpr u32 kPassMain = 1;
  static constexpr u32 kPassShadow = 2;
  static constexpr u32 kPassLightMap = 4;
  /// Masses and drag areas of the three kinds.
  static constexpr float kGrenadeMass = 0.6f;
  static constexpr float kFlameMass = 0.5f;
  static constexpr float kBulletMass = 0.012f;
  static constexpr float kFlameDragArea = 0.15f;
  static constexpr float kGrenadeDetonation = 1.85f;
  /// Normal restitution of a bounce (1.25, doubled as the normal part is
  /// reversed) and the damping after it.
  static constexpr float kBounceNormal = 2.25f;
  static constexpr float kBounceDamping = 0.65f;
  static constexpr float kWaterSlowdown = 0.35f;
  /// A projectile nearer to its start than this hits critically.
  static constexpr float kPointBlank = 0.5f;
  static constexpr float kMaxDamage = 10000.0f;

  /// The drag area of a grenade: drag coefficient 0.47 times the reference
  /// cross-section 6.283 * 0.04.
  static float GetGrenadeDragArea();

  CGameProjectile();
  ~CGameProjectile() override;

  /// Takes the definition, the world, the owner (and its current weapon)
  /// and one hit's damage; reads the tracer, range, life and kind from the
  /// definition, spawns the travel effect and clones the mesh. True.
  virtual bool Setup(CWorldObject* owner, CGameWorld* world, const CDBNodePtr& definition, float damage);
  /// Launch along `direction` at the tracer's speed (plus `added`).
  virtual void Launch(const Vec3& from, const Vec3& to, const Vec3& direction);
  virtual void LaunchWithAddedVelocity(const Vec3& from, const Vec3& to, const Vec3& direction, const Vec3& added);
  /// Sweeps from the body point `from` to the muzzle `to`, so that a muzzle
  /// inside a wall or a target hits at once; when nothing was met the free
  /// flight starts at the muzzle with `velocity`.
  virtual void LaunchWithVelocity(const Vec3& from, const Vec3& to, const Vec3& velocity);

  /// Draws in one of the world's passes (the context's layer mask): nothing
  /// once finished, without a mesh, or in a pass its render mask leaves
  /// out. A grenade culls its mesh; a tracer culls its streak with its
  /// shader block as the context's current block, coloured toward the far
  /// colour beyond the effective range, thick with glow in the light-map
  /// pass, fading while it lingers, and without the shadow pass's shader
  /// override.
  virtual void Render(CSGCamera* camera, CSGCullContext* context);
  /// One world update: flight in sub-steps, mesh and travel effect, life,
  /// detonation timer and countdown, tracer tail; reports its kills once
  /// finished.
  virtual void Update(float dt);
  /// Moves by `dt` with collision and leaves water when the move ends in
  /// another cell that holds none at the target; the time not flown.
  virtual float Move(float dt);
  /// Drag (only above a drag area of 0.0001) and gravity over `t` seconds.
  virtual void ApplyForces(float t);
  /// Whether the projectile is done: stopped with its linger run out, or
  /// its life run out.
  virtual bool IsFinished() const;
  /// Stops the flight with the weapon's detonation effect; the mesh goes.
  virtual void Detonate();
  /// Resolves a hit on `target` (null: the level) of surface code `surface`
  /// into damage, kills and statistics; detonates when `stop`.
  virtual void OnHit(CWorldObject* target, u32 surface, bool stop);
  /// The weapon's hit effect for the surface at the projectile; inside a
  /// medium only that medium's surface makes one.
  virtual void PlayImpactFX(u32 surface);
  /// One straight move to `target` through the collision world (the owner
  /// hidden unless `mayHitOwner`): hits, bounces and water. The share of the
  /// move not flown.
  virtual float Sweep(const Vec3& target, bool mayHitOwner);

  /// 1 up to the effective range, falling to 0.5 at twice it.
  float GetRangeFactor() const;
  CDBGameWeaponDef* GetWeaponDef() const;
  /// The shooter's weapon at the time of the shot; null once it is gone.
  CGameWeapon* GetWeapon() const;
  /// The shooter; null once it is gone.
  CWorldObject* GetOwner() const;
  CSGObject* GetMesh() const { return m_spMesh.Get(); }
  CASProjectile_Properties* GetShaderProperties() const { return m_spShaderProperties.Get(); }
  /// Whether the AI's sight notices it: the weapon's "visible_proj".
  bool IsNoticeable() const;

  // --- Fields, in their order ---------------------------------------------------------

  bool m_bRecordStats = false;
  TWeakPtr<CWorldObject> m_AimTarget;
  float m_fAimTime = 0.0f;
  float m_fInaccuracy = 0.0f;
  float m_fAssist = 0.0f;
  Vec3 m_vOrigin;
  Vec3 m_vPosition;
  Vec3 m_vVelocity;
  Vec3 m_vLastNormal;
  float m_fSpin = 0.0f;
  float m_fMass = 1.0f;
  float m_fInvMass = 1.0f;
  float m_fDragArea = 0.0f;
  float m_fDensity = kAirDensity;
  float m_fDamage = 0.0f;
  bool m_bMeasuring = false;
  float m_fTravelled = 0.0f;
  float m_fEffRange = 0.0f;
  float m_fInvRange = 0.0f;
  float m_fThickness = 0.0f;
  float m_fStretch = 0.0f;
  float m_fSpeed = 0.0f;
  float m_fGlow = 0.0f;
  float m_fLinger = 0.0f;
  float m_fLife = kDefaultLife;
  float m_fDetonationTimer = 0.0f;
  Color4 m_Colour;
  Color4 m_FarColour;
  i32 m_iBounces = 0;
  bool m_bGrenade = false;
  bool m_bBounceCharacters = true;
  u32 m_uMedium = kOpenAir;
  bool m_bBounced = false;
  bool m_bStopped = false;
  bool m_bMayHitOwner = false;
  CDBNodePtr m_Def;
  CGameWorld* m_pWorld = nullptr;
  u32 m_uRenderMask = kPassMain;
  TSmartPtr<CSGObject> m_spMesh;
  TSmartPtr<CDBGameFX> m_spTravelFx;
  Vec3 m_vTravelFxOffset;
  TWeakPtr<CWorldObject> m_Owner;
  /// A CGameWeapon (held by its world-object base).
  TWeakPtr<CWorldObject> m_Weapon;
  TSmartPtr<CASProjectile_Properties> m_spShaderProperties;
  /// Held weakly: a character may end while the projectile still flies.
  TArray<TWeakPtr<CGameCharacter>> m_apCharactersHit;
  i32 m_iKills = 0;
  /// The shot request's aim point.
  Vec3 m_vAimPoint;

 private:
  /// Whether the character is in the characters-hit list.
  bool WasHit(const CGameCharacter* character) const;
  /// Reads the kind table's values from the definition.
  void SetupKind();
  /// The mesh's rows from the direction of flight, as the update step
  /// orients it; nothing without a mesh.
  void OrientMesh(const Vec3& forward);
  /// The travel effect at the offset in the mesh's frame (the position
  /// without a mesh), one `lead` ahead.
  void PlaceTravelFx(const Vec3& lead);
  void ShowCountdown(float before, float after);
  /// The aim statistics of one hit (null target: a miss) of grade `kind`.
  void RecordStats(const CWorldObject* target, float factor, i32 kind);
  /// "multi_kill" with this projectile's kills, to the achievements.
  void ReportKills();
  /// The upgrade factor of the weapon's definition at its level; 1 once
  /// the weapon is gone.
  float GetUpgradeFactor() const;
  /// The world's local player character, or null.
  CGameCharacter* GetLocalPlayer() const;
};

/// The vector parameter named by the key text `key` from `node`; `def` when
/// the node or the parameter is missing.
Vec3 GetVec3ByKey(const CDBNodePtr& node, const char* key, const Vec3& def);
/// A deep clone of the scene object the resource at `key` holds; null when
/// it resolves to none.
TSmartPtr<CSGObject> CloneMeshByKey(const CDBNodePtr& node, const char* key);
/// Turns each of the three rows by `angle` radians about the unit `axis`.
void RotateRowsAboutAxis(Matrix33& rows, const Vec3& axis, float angle);

}  // namespace vost
