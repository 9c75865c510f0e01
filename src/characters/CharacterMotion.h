#pragma once

// CCharacterMotion: how a character moves, aims and stands in the level. It
// holds the move and aim input the touch controls and the AI give, turns it
// into puppet input each tick (stance, aim hold, slide along walls), moves
// the body by its velocity and holds it on the ground, dives and comes up,
// takes cover, gates every shot, answers where the character is aimed at,
// hit and sees from, and keeps its grid cell, trigger zones and contact push.
//
// Owned by value by its character, made with a link back to it and with
// the gear, vitals and look it works with; it lives and dies with the
// character and reaches the puppet, collision nodes and world through the
// character's operations. Main thread only.

#include "effects/ShotRequest.h"
#include "foundation/Array.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "gameworld/GridFaces.h"
#include "gameworld/WorldGrid.h"

namespace vost {

class CCharacterGear;
class CCharacterLook;
class CCharacterVitals;
class CDBGameTrigger;
class CGameCharacter;
struct CSGSpatialBlock;
class CWorldObject;
struct SCharacterTick;
struct SGridHit;
struct SWorldContact;

/// What a cover probe found: the face, how high it reaches above the probe's
/// origin and where to crouch behind it.
struct SCoverHit {
  /// A face was met and reaches at least 0.3 above the origin.
  bool m_bValid = false;
  SGridFace m_Face;
  /// The face's top above the origin.
  float m_fHeight = 0.0f;
  /// Along the probe, where the grid met the face.
  float m_fHitDistance = 0.0f;
  /// Horizontally from the origin to the face's plane, along its normal.
  float m_fDistance = 0.0f;
  /// The face's reference point moved out by the body radius + 0.1, at the
  /// origin's height.
  Vec3 m_vCoverPoint;
  /// The origin moved to that distance in front of the face's plane.
  Vec3 m_vStandPoint;
};

/// Which collision nodes DisableCollisionNodes found visible: {hit, body}.
struct SCollisionNodeState {
  u8 m_abWasClear[2] = {};
};

class CCharacterMotion {
 public:
  /// Made by its character with the siblings it works with: the gear (the
  /// held weapon gates and fires every shot), the vitals (afflictions,
  /// death) and the look (stance and step feedback).
  CCharacterMotion(CGameCharacter& owner, CCharacterGear& gear, CCharacterVitals& vitals, CCharacterLook& look)
      : m_Owner(owner), m_Gear(gear), m_Vitals(vitals), m_Look(look) {}
  CCharacterMotion(const CCharacterMotion&) = delete;
  CCharacterMotion& operator=(const CCharacterMotion&) = delete;

  // --- Movement and body ------------------------------------------------------------

  /// Stance, aim hold, automatic reload and the move with its wall slide.
  void UpdateLocomotion(float dt, SCharacterTick& tick);
  /// The submerge cycle and its phase flags.
  void UpdateSubmerge(float dt, SCharacterTick& tick);
  /// Velocity, puppet, ground, collision nodes, facing and the grid cell.
  void UpdateBody(float dt);
  /// Hides both collision nodes from queries; which were visible before.
  SCollisionNodeState DisableCollisionNodes();
  /// Shows again the nodes `state` found visible; both when null.
  void EnableCollisionNodes(const SCollisionNodeState* state);
  const Vec3* GetFrameMove() const { return &m_vMotion; }
  const Vec3* GetLookTarget() const { return &m_vLookTarget; }
  /// While riding, the lift moves the character: it neither walks, nor
  /// moves by its velocity, nor falls, and queries pass through it.
  void SetOnElevator(bool riding) { m_bOnElevator = riding ? 1 : 0; }

  // --- Touches and contacts ---------------------------------------------------------

  /// Keeps the nearer pickable item and the nearer usable object touched.
  void OnTouch(CWorldObject* other);
  /// The touches the world's physics step would report, which a game world
  /// never runs: the local player's body against the overlap-only nodes
  /// (the usable objects' reach, the items) it meets where it now stands;
  /// each side hears of the other (OnTouch). Nothing for other characters.
  void TouchWhatTheBodyMeets();
  /// Steps back from another character along this tick's motion, or
  /// gathers the push out of anything else; then the world actor's.
  void OnContact(const SWorldContact& contact);
  /// Moves the character by the gathered contact push, when one is pending.
  void ApplyContactPush();

  // --- Aiming, firing and moving ----------------------------------------------------

  /// Ignored for a tiny or vertical direction; else the ground direction,
  /// normalised, and the amount clamped to 0..1.
  void SetMoveInput(const Vec3& direction, float amount);
  void StopMove() { m_fMoveAmount = 0.0f; }
  bool IsMoving() const { return m_fMoveAmount > 0.0f; }
  const Vec3& GetMoveDir() const { return m_vMoveDir; }
  float GetMoveAmount() const { return m_fMoveAmount; }
  /// Aims along `direction` from the muzzle; nothing while dying.
  void AimAt(const Vec3& direction);
  /// Aims at a world point, level from the body, height from the muzzle.
  void AimAtPoint(const Vec3& point);
  void StopAiming();
  /// Where shots start.
  Vec3 GetMuzzlePos() const;
  void SetFaceDir(const Vec3& direction);
  void ClearFaceDir();
  /// Whether a shot was accepted; it leaves now or after "attack_delay".
  bool TryFire(const SShotRequest& request);
  /// TryFire, and keeps aiming 1.25 s after an accepted shot.
  bool TryFireAndHold(const SShotRequest& request);
  /// Fires the stored request now.
  void DoFire();
  /// 0 to 1: how well the aim is lined up.
  float GetAimReadiness() const;

  // --- Crouch, submerge and cover ---------------------------------------------------

  /// Crouches (into cover ahead when there is a wall) or stands; for a
  /// creature that can submerge, dives or comes up.
  void SetCrouch(bool want);
  /// Crouches against a wall along `direction`, when there is one.
  void TakeCover(const Vec3& direction);
  /// Dives (when allowed) or comes up; nothing without a submerge time.
  void RequestSubmerge(bool want);
  void SetSubmerged(bool under);
  bool IsSubmerged() const { return m_fSubmergeTimer < m_fSubmergeDur; }
  /// Up, cooled down and standing on plain ground.
  bool CanSubmerge() const;
  /// The direction a cover face turns the puppet to.
  static Vec3 FaceDirection(u32 face);
  /// Wall probes along the ground part of `direction` from 0.3 above
  /// `origin`: cover walls (ledges skipped) and obstacles (ledges too).
  bool ProbeCover(const Vec3& origin, const Vec3& direction, SCoverHit& result, float range) const;
  bool ProbeObstacle(const Vec3& origin, const Vec3& direction, SCoverHit& result, float range) const;
  /// Fills `result` from the grid's face (nothing for a face without bit
  /// 0x40); valid when the face reaches 0.3 above the origin.
  bool EvaluateCoverHit(const Vec3& origin, const SGridHit& hit, SCoverHit& result) const;

  // --- Targeting and sight ----------------------------------------------------------

  /// The body capsule's position; position + (0, 1, 0) without one.
  Vec3 GetTargetPoint() const;
  /// The last update's displacement as a speed per second.
  Vec3 GetFrameVelocity() const;
  const Vec3& GetVelocity() const { return m_vVelocity; }
  /// The head bone's world position; the position without a head.
  Vec3 GetHeadPos() const;
  /// Fixed eyes above the feet when "fixed_eyes" is 0 or more, else the head.
  Vec3 GetEyePos() const;
  const Vec3& GetFacing() const { return m_vFacing; }
  /// 0.2 without a puppet or dead, crouching height when the stance target
  /// is crouched, else the standing height.
  float GetCurrentHitHeight() const;
  /// Position raised by 0.8 of the current hit height.
  Vec3 GetSightPoint() const;
  /// GetSightPoint, `position` being the character's position.
  Vec3 SightPointAt(const Vec3& position) const;
  /// GetSightPoint's answer may have changed (its body, stance, death or hit
  /// heights): the world's sight grid reads it again.
  void NoteSightPoint() const;
  /// (width, height) of the hit cylinder as it stands now.
  void GetHitSize(float& width, float& height) const;
  /// The puppet's aim vector; zero without a puppet.
  Vec3 GetAimDir() const;
  /// The stored aim point; without an aim target it becomes muzzle + aim
  /// offset first.
  const Vec3& GetAimPoint();
  const Vec3& GetAimOffset() const { return m_vAimOffset; }
  void SetLookTarget(const Vec3& target) { m_vLookTarget = target; }
  /// Where hits land: 0.75 of the current hit height above the feet.
  Vec3 GetCenterPoint() const;
  /// Whether a shot along `direction` strikes the character's back.
  bool IsAmbushable(const Vec3& direction) const;
  /// Within 50 of the eyes and no sight-blocking face between.
  bool HasLineOfSight(const Vec3& point) const;
  /// HasLineOfSight with the eyes (GetEyePos) and the squared length of
  /// `point` - `eyes` the caller made already.
  bool HasLineOfSightFrom(const Vec3& eyes, const Vec3& point, float distanceSq) const;
  /// 0 to 1: how well this character sees `target`, which is not null.
  float GetVisibilityOf(const CGameCharacter* target) const;

  // --- Fields, in their order ---------------------------------------------------------
  // First what an awake character's tick reads every time, in the order the
  // character held them; then what it reads only at times.

 private:
  CGameCharacter& m_Owner;

 public:
  u32 m_uGridCell = 0;
  float m_fAimTime = 0.0f;
  float m_fAttackDelay = 0.0f;
  float m_fMoveAmount = 0.0f;
  Vec3 m_vMoveDir;
  Vec3 m_vPrevPosition;
  Vec3 m_vVelocity;
  Vec3 m_vMotion;
  Vec3 m_vFacing;
  float m_fColRadius = 0.0f;
  float m_fHitHeight = 0.0f;
  float m_fHitHeightCrouch = 0.0f;
  float m_fFixedEyes = 0.0f;
  float m_fSubmergeDur = 0.0f;
  float m_fSubmergeTimer = 0.0f;
  u8 m_bContactPushPending = 0;
  u8 m_bAiming = 0;
  u8 m_bHasAimTarget = 0;
  u8 m_bCrouched = 0;
  u8 m_bOnElevator = 0;
  /// 0 until the first body step has entered the current cell: a spawn
  /// records its cell without claiming it or entering its zones.
  u8 m_bCellEntered = 0;

  u8 m_bHasOnEnter = 0;
  u8 m_bHasOnLeave = 0;
  TArray<TWeakPtr<CDBGameTrigger>> m_aZones;
  Vec3 m_vAimOffset{0, 0, 1};
  Vec3 m_vLookTarget;
  Vec3 m_vAimPoint;
  SCoverHit m_CoverProbe;
  u8 m_bAmbushable = 1;
  SShotRequest m_FireRequest;
  Vec3 m_vContactPush;
  float m_fColHeight = 0.0f;
  float m_fColStep = 0.0f;
  float m_fHitRadius = 0.0f;
  float m_fSubmergeCooldown = 0.0f;

 private:
  CCharacterGear& m_Gear;
  CCharacterVitals& m_Vitals;
  CCharacterLook& m_Look;

  /// Attack delay, pickup, touch range and stance; true when the character
  /// is to stand up instead.
  bool UpdateActions(float dt);
  void UpdateAimHold(float dt, bool able);
  /// How far in front of a wall face the body stands: its radius and a
  /// little room.
  float StandOff() const { return m_fColRadius + 0.1f; }
  /// The move amount after sliding `direction` along a wall ahead; 0 when
  /// blocked.
  float SlideAlongWalls(Vec3& direction);
  void ComeUp();
  void UpdateHitCylinder();
  /// Where the body gets to along one axis, from `from` towards `to`: `to`,
  /// or just inside the stand-off of the wall face a wall probe meets on the
  /// way; `from`'s own coordinate when it stands nearer already.
  float KeepOffWall(const Vec3& from, bool alongX, float to) const;
  /// Takes back the part of this step's move that would bring the body
  /// nearer to a wall face than the stand-off, where the movement step
  /// stops a walk: the body stops at the same distance from every wall,
  /// whatever speed it came at and wherever its last step fell.
  void KeepOffWalls(CSGSpatialBlock& spatial);
  /// Puts the body at (`x`, `z`) instead of where this step took it, and
  /// spends the velocity along an axis it was held back on.
  void HoldBack(CSGSpatialBlock& spatial, float x, float z);
  /// Whether a body whose feet are at `feet` steps from the cell `key` into
  /// its neighbour `step` away: no edge wall between them, and the
  /// neighbour's ground at most the body's step ("col_step") above its feet.
  /// Drops never stop it.
  bool CanStepInto(const CWorldGrid& grid, u32 key, CWorldGrid::SStep step, float feet) const;
  /// Where the body gets to along one axis, from `from` towards `to` with
  /// the other axis at `across`: `to`, or just inside the last cell it can
  /// step into on the way.
  float StopAtWall(const CWorldGrid& grid, bool alongX, float from, float to, float across, float feet) const;
  /// Takes back the part of this step's move (velocity and puppet) that
  /// would put the body into a cell it cannot step into: a wall, a crate,
  /// an edge wall. Without it the ground below would lift the body onto
  /// the wall's top.
  void StopAtWalls(CSGSpatialBlock& spatial);
  /// Gravity, damping and the ground under the character.
  void HoldOnGround(CSGSpatialBlock& spatial, float dt);
  /// Occupant, elevator exit and trigger zones when the cell changed.
  void UpdateGridCell();
  void UpdateZones(const CWorldGrid::SGridCell& cell);
};

}  // namespace vost
