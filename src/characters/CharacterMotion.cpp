// The character's motion: the movement request becomes puppet input
// (stance, aim hold, automatic reload, slide along walls), and the body step
// moves the character by its velocity and its puppet, holds it on the
// ground and keeps its collision nodes on it. Beside it: aiming, the muzzle
// and the gate every shot passes; crouching, cover and the dive and rise of
// creatures that can submerge; where the character is aimed at, hit and
// sees from; the grid cell with its occupant, elevator exit and trigger
// zones; and what the world's physics step tells it (touches, contacts and
// the push they gather), the local player's touches found by its own query
// since a game world runs no physics step.

#include "characters/CharacterMotion.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "floors/LevelGenerator.h"
#include "foundation/Assert.h"
#include "foundation/FastMath.h"
#include "gameworld/GameCollisionWorld.h"
#include "gameworld/GameSlab.h"
#include "gameworld/GameTrigger.h"
#include "gameworld/GameWorld.h"
#include "gameworld/GridQuery.h"
#include "input/PlayerMove.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameItem.h"
#include "objects/GameDoor.h"
#include "objects/GameObject.h"
#include "platform/Platform.h"
#include "scenegraph/SGSpatialBlock.h"
#include "services/GameServices.h"
#include "world/CollisionWorld.h"
#include "world/PhysicsNode.h"
#include "world/WorldContact.h"

namespace vost {

namespace {

constexpr float kEpsilon = CGameCharacter::kEpsilon;
constexpr u32 kMotionSubmerge = CCharacterLook::kMotionSubmerge;
constexpr u32 kMotionEmerge = CCharacterLook::kMotionEmerge;
constexpr u32 kStatusInvisible = CGameCharacter::kStatusInvisible;
constexpr u32 kStatusRespawnCloak = CGameCharacter::kStatusRespawnCloak;
constexpr CGameCharacter::EHook kHookOnShoot = CGameCharacter::kHookOnShoot;
constexpr CGameCharacter::EHook kHookOnCrouch = CGameCharacter::kHookOnCrouch;

constexpr u32 kAfflictionFrozen = 4;
constexpr u32 kAfflictionElectrified = 11;
constexpr u32 kAfflictionSlowed = 12;
constexpr float kGravity = 9.82f;
/// A submerged creature looks this far ahead for ground it cannot be under.
constexpr float kSubmergeLookAhead = 0.5f;

Matrix43& LocalTransform(CSGSpatialBlock& spatial) { return spatial.m_Local.m_Transform; }

/// Where a body stands in the cell: on the floor, or on what stands on it.
float GroundOf(const CWorldGrid::SGridCell& cell) {
  return (static_cast<float>(cell.m_iFloor) + static_cast<float>(cell.m_iOccupantHeight)) / 256.0f;
}

/// A held shot keeps the character aiming this long.
constexpr float kAimHoldTime = 1.25f;
/// An automatic weapon counts as firing while its cooldown is above this.
constexpr float kContinuousFire = -0.1f;

/// 0 to 1 of misalignment for an aim error of `error` degrees; the constant
/// is 3.1415, not the full value of pi.
float AimMisalignment(float error) {
  return std::clamp(std::fabs(error) / (2.0f * 3.1415f) - 0.2f * 3.1415f, 0.0f, 1.0f);
}

bool FiresContinuously(const CGameWeapon* weapon) {
  return weapon && weapon->IsAutomatic() && weapon->GetFireCooldown() > kContinuousFire;
}

float AttackDelay(const CGameWeapon* weapon) {
  return CDBNode::GetRealByURL(weapon->GetDef(), CDBURL("attack_delay"), 0.0f);
}

/// Probes for cover reach this far.
constexpr float kCoverRange = 1.0f;

const Vec3 kNoVector{};
/// Sight reaches 50 units.
constexpr float kSightRangeSq = 2500.0f;
/// A cover face must reach this far above the probe's origin.
constexpr float kMinCoverHeight = 0.3f;

/// GetHeadPos's answer, inline in both its callers: the looks ask for the
/// eyes every tick, and a call costs more than these few loads.
[[gnu::always_inline]] inline Vec3 HeadOrPosition(const CGameCharacter& character) {
  const CGamePuppet* puppet = character.GetPuppet();
  const CSGObject* head = puppet ? puppet->GetHeadBone() : nullptr;
  if (!head) return character.GetPosition();
  const CSGSpatialBlock* spatial = puppet->GetHeadBlock();
  if (!spatial) spatial = head->GetSpatial();
  return spatial ? spatial->m_World.m_Transform[3] : kNoVector;
}

/// The cast both probes share; `mask` decides whether ledges count.
bool CastProbe(const CCharacterMotion& self, CGameWorld* world, const Vec3& origin, const Vec3& direction,
               SCoverHit& result, float range, u32 mask) {
  result.m_bValid = false;
  const Vec3 ground{direction.x, 0.0f, direction.z};
  const float lengthSq = (ground).LengthSquared();
  if (lengthSq <= kEpsilon) return false;
  if (!world) return false;
  const Vec3 start = origin + Vec3{0, kMinCoverHeight - kEpsilon, 0};
  SGridHit hit;
  if (!world->m_GridQueries.RayCastGrid(start, ground * (1.0f / std::sqrt(lengthSq)), hit, mask, range)) return false;
  return self.EvaluateCoverHit(origin, hit, result);
}

constexpr char kElevatorExit[] = "elevator_exit";

bool IsElevatorExit(const CDBGameTrigger* trigger) {
  if (!trigger) return false;
  const String& name = trigger->GetName();
  const i32 length = static_cast<i32>(sizeof(kElevatorExit) - 1);
  return name.GetLength() >= length && std::strncmp(name.c_str(), kElevatorExit, sizeof(kElevatorExit) - 1) == 0;
}

/// The slab the level generator reports at its exit; null without one.
CGameSlab* FindExitSlab(const IGameServices* app) {
  const CLevelGenerator* generator = app ? app->GetLevelGenerator() : nullptr;
  return generator ? generator->GetSlabAt(generator->GetExitPosition()) : nullptr;
}

bool HasElevatorExit(const CWorldGrid::SGridCell& cell) {
  for (const TWeakPtr<CDBGameTrigger>& trigger : cell.m_aTriggers) {
    if (IsElevatorExit(trigger.Get())) return true;
  }
  return false;
}

float DistanceSq(const Vec3& a, const Vec3& b) {
  const Vec3 d = a - b;
  return Dot(d, d);
}

/// Neither under ground, in its respawn cloak nor knocked out: a character
/// another one can bump into.
bool IsSolid(const CGameCharacter& c) {
  return !c.GetMotion().IsSubmerged() && !c.HasStatusEffect(kStatusRespawnCloak) &&
         !(c.GetPuppet() && c.GetPuppet()->IsKnockedOut());
}

}  // namespace

// --- Collision nodes ----------------------------------------------------------------------

SCollisionNodeState CCharacterMotion::DisableCollisionNodes() {
  // The bit work is the attachment guard's, so guards and these calls nest.
  SAttachmentGuard guard;
  CPhysicsNode* const nodes[2] = {m_Owner.m_pHitNode, m_Owner.m_pBodyNode};
  guard.Hide(nodes);
  SCollisionNodeState state;
  for (u32 i = 0; i < 2; ++i) state.m_abWasClear[i] = guard.m_abHidden[i];
  return state;
}

void CCharacterMotion::EnableCollisionNodes(const SCollisionNodeState* state) {
  SAttachmentGuard guard;
  for (u32 i = 0; i < 2; ++i) guard.m_abHidden[i] = state ? state->m_abWasClear[i] : 1;
  CPhysicsNode* const nodes[2] = {m_Owner.m_pHitNode, m_Owner.m_pBodyNode};
  guard.Restore(nodes);
}

// --- Movement -----------------------------------------------------------------------------

void CCharacterMotion::UpdateLocomotion(float dt, SCharacterTick& tick) {
  if (tick.m_bDead) {
    m_Gear.m_pTouchItem.Reset();
    return;
  }
  if (m_Owner.IsIncapacitated() || !m_Owner.GetPuppet()) return;
  UpdateSubmerge(dt, tick);
  CGamePuppet& puppet = *m_Owner.GetPuppet();

  bool standUp = true;
  if (tick.m_bAble) {
    tick.m_bAble = !puppet.IsDying();
    if (tick.m_bAble) standUp = UpdateActions(dt);
  }
  if (standUp) {
    puppet.ClearCover();
    puppet.Stand();
  }

  // A weapon without a magazine (a melee weapon) has none to empty: it
  // would stop the aim every tick for a reload that never starts.
  CGameWeapon* weapon = m_Gear.GetCurrentWeapon();
  const CDBGameWeaponDef* held = weapon ? weapon->GetWeaponDef() : nullptr;
  if (tick.m_bAble && !puppet.IsBusy() && held && held->m_iMagazine > 0 && weapon->GetMagazineAmmo() <= 0 &&
      weapon->GetAmmo() > 0) {
    m_fAimTime = 0.0f;
    m_bAiming = m_bHasAimTarget = 0;
    puppet.StopAiming();
    m_Gear.StartReload();
  }
  UpdateAimHold(dt, tick.m_bAble);

  Vec3 direction = m_vMoveDir;
  float amount = SlideAlongWalls(direction);
  if (amount > 0.0f) {
    const CDBGameWeaponDef* def = m_Gear.GetCurrentWeaponDef();
    const float scope = def ? def->m_fSniperScope : 0.0f;
    if (scope > kEpsilon) amount *= 1.0f - 0.7f * scope * m_vLookTarget.Length();
  }
  // The scope only decides whether the puppet moves; it is given the full
  // amount.
  if (amount > 0.0f && tick.m_bMobile) {
    puppet.SetMoveInput(direction, m_fMoveAmount);
  } else {
    puppet.ClearMoveInput();
  }
  if ((!m_bAiming || puppet.IsReloading()) && m_fMoveAmount > 0.0f) puppet.SetAimDir(m_vMoveDir);
}

bool CCharacterMotion::UpdateActions(float dt) {
  CGamePuppet& puppet = *m_Owner.GetPuppet();
  if (m_fAttackDelay > 0.0f) {
    m_fAttackDelay -= dt;
    if (m_fAttackDelay <= 0.0f) {
      DoFire();
      m_fAttackDelay = 0.0f;
    }
  }
  if (m_Gear.m_pTouchItem.Get() && !m_Owner.GetAI()) {
    m_Gear.PickUpTarget();
    m_Gear.m_pTouchItem.Reset();
  }
  if (const CGameObject* object = KindCast<CGameObject>(m_Gear.m_pTouchObject.Get())) {
    const Vec3& position = m_Owner.GetPosition();
    const Vec3& centre = *object->GetCenter();
    const float dx = centre.x - position.x;
    const float dz = centre.z - position.z;
    if (std::sqrt(dx * dx + dz * dz) > object->GetInteractRadius()) m_Gear.m_pTouchObject.Reset();
  }
  if (m_bAiming && !puppet.IsReloading()) return true;
  puppet.ClearCover();
  const bool crouch = m_Owner.IsPlayer() ? m_bCrouched != 0 : puppet.IsCrouched(true) && m_fMoveAmount <= 0.0f;
  if (crouch) {
    puppet.Crouch();
  } else {
    puppet.Stand();
  }
  return false;
}

void CCharacterMotion::UpdateAimHold(float dt, bool able) {
  CGamePuppet& puppet = *m_Owner.GetPuppet();
  if (!m_bAiming || puppet.IsReloading() || !able) {
    puppet.StopAiming();
    return;
  }
  puppet.Stand();
  if (m_fAimTime <= 0.0f) return;
  m_fAimTime -= 3.0f * dt;
  if (m_fAimTime > 0.0f) return;
  m_fAimTime = 0.0f;
  m_bAiming = m_bHasAimTarget = 0;
  puppet.StopAiming();
}

float CCharacterMotion::SlideAlongWalls(Vec3& direction) {
  float amount = m_fMoveAmount;
  if (amount <= 0.0f) return amount;
  // Its own probe: the kept one is the cover's, on a line the tick leaves
  // alone.
  SCoverHit probe;
  const Vec3 position = m_Owner.GetPosition();
  const float standOff = StandOff();
  for (bool retried = false;; retried = true) {
    // The amount is a share of full speed, not a length: a probe only that
    // long would miss a wall nearer than the stand-off, and after a slide
    // met nearly head-on (the amount times a tiny |c|) it would see no wall
    // at all while the puppet runs along the slide at full speed.
    if (!ProbeObstacle(position, direction, probe, std::max(amount, standOff))) return amount;
    if (probe.m_fDistance >= standOff) return amount;
    if (retried) return 0.0f;
    const Vec3 n = FaceDirection(probe.m_Face.m_uOrientation);
    Vec3 t{-n.z, 0.0f, n.x};
    const float c = Dot(m_vMoveDir, t);
    // A face met head-on, a floor or a ceiling stops the move.
    if (std::fabs(c) < 0.00014f) return 0.0f;
    if (c < 0.0f) t = -t;
    amount *= std::fabs(c);
    direction = t;
  }
}

void CCharacterMotion::UpdateSubmerge(float dt, SCharacterTick& tick) {
  if (m_fSubmergeDur <= 0.0f) return;
  m_fSubmergeTimer += dt;
  if (m_fSubmergeTimer < m_fSubmergeDur) {
    if (CGameWorld* world = m_Owner.GetGameWorld()) {
      const Vec3& position = m_Owner.GetPosition();
      Vec3 ahead = position;
      const float ground = std::sqrt(m_vMotion.x * m_vMotion.x + m_vMotion.z * m_vMotion.z);
      if (ground > 0.01f) {
        ahead.x += m_vMotion.x / ground * kSubmergeLookAhead;
        ahead.z += m_vMotion.z / ground * kSubmergeLookAhead;
      }
      const CWorldGrid::SGridCell& cell = world->m_Grid.FindCell(CWorldGrid::KeyFromPoint(ahead.x, ahead.z));
      if (!CGameWorld::IsPlainMaterial(cell.m_uSurface)) ComeUp();
    }
  } else if (m_Owner.GetPuppet() && m_Owner.GetPuppet()->m_fSubmerged >= 1.0f) {
    ComeUp();
  }
  const float t = m_fSubmergeTimer;
  float f;
  if (t >= m_fSubmergeDur) {
    f = std::clamp(1.5f * (t - m_fSubmergeDur), 0.0f, 1.0f);
  } else {
    f = std::clamp(1.5f * t, 0.0f, 1.0f);
    if (f >= 1.0f) tick.m_bCollidable = false;
  }
  if (f < 1.0f) tick.m_bMobile = false;
}

void CCharacterMotion::ComeUp() {
  m_bCrouched = 0;
  m_Look.PlayMotionFx(kMotionEmerge, m_Owner.GetPosition());
  m_fSubmergeTimer = m_fSubmergeDur;
  if (!m_Owner.GetPuppet()) return;
  m_Owner.GetPuppet()->Emerge();
  m_Owner.GetPuppet()->Stand();
}

// --- Body ---------------------------------------------------------------------------------

void CCharacterMotion::UpdateBody(float dt) {
  CSGSpatialBlock* spatial = m_Owner.GetSpatial();
  if (!spatial) return;
  m_vPrevPosition = LocalTransform(*spatial).Translation();
  UpdateHitCylinder();

  const float f = m_Owner.IsAfflicted(kAfflictionSlowed) ? 1.0f - m_Vitals.m_fSlowdown : 1.0f;
  // A rider goes where the lift puts it: its velocity waits for the ride's end.
  if (!m_bOnElevator) {
    Matrix43 transform = LocalTransform(*spatial);
    transform.Translation() = transform.Translation() + m_vVelocity * (f * dt);
    spatial->SetLocalTransform(transform);
  }
  if (m_Owner.GetPuppet() && !m_Owner.IsAfflicted(kAfflictionFrozen) && !m_Owner.IsAfflicted(kAfflictionElectrified)) {
    m_Owner.GetPuppet()->Update(f * dt);
  }
  KeepOffWalls(*spatial);
  StopAtWalls(*spatial);
  HoldOnGround(*spatial, dt);

  const Vec3& position = LocalTransform(*spatial).Translation();
  m_vMotion = m_vMotion + ((position - m_vPrevPosition) - m_vMotion) * 0.5f;
  m_Owner.UpdateTransform(nullptr, 0);
  // Reinserted, not queued as moved: a game world never runs the physics
  // step that would link queued nodes into their new cells, and a node left
  // in the cells it was placed in is found by no cast or query where the
  // character now stands.
  const Matrix43& world = spatial->m_World.m_Transform;
  for (CPhysicsNode* node : {m_Owner.m_pBodyNode, m_Owner.m_pHitNode}) {
    if (node) node->Reinsert(world);
  }
  TouchWhatTheBodyMeets();
  if (m_Owner.GetPuppet()) {
    if (m_bAiming && !m_Owner.GetPuppet()->IsReloading()) {
      m_vFacing = *m_Owner.GetPuppet()->GetAimTarget();
    } else if (CSGObject* lookAt = m_Owner.GetPuppet()->GetLookAtBone(); lookAt && lookAt->GetSpatial()) {
      m_vFacing = lookAt->GetSpatial()->m_World.m_Transform[2];
    }
  }
  UpdateGridCell();
}

void CCharacterMotion::UpdateHitCylinder() {
  if (!m_Owner.m_pHitNode || m_Owner.m_pHitNode->m_uShapeKind != CPhysicsNode::kShapeCylinder) return;
  auto* cylinder = static_cast<CPhysicsCylinder*>(m_Owner.m_pHitNode);
  const float h = m_Owner.GetPuppet() && m_Owner.GetPuppet()->IsCrouched(true) ? m_fHitHeightCrouch : m_fHitHeight;
  const float half = std::max(0.0f, h * 0.5f);
  if (std::fabs(cylinder->m_fHalfHeight - half) < kEpsilon) return;
  CCollisionWorld* collision = cylinder->m_pWorld;
  cylinder->RemoveFromWorld();
  cylinder->m_fHalfHeight = half;
  Matrix43 local = kMatrix43Identity;
  local.rows[3] = Vec3{0.0f, half, 0.0f};
  cylinder->SetTransformOverride(local);
  if (collision) collision->AddNode(cylinder, true);
}

float CCharacterMotion::KeepOffWall(const Vec3& from, bool alongX, float to) const {
  const float start = alongX ? from.x : from.z;
  const float move = to - start;
  if (move == 0.0f) return to;
  const float sign = move > 0.0f ? 1.0f : -1.0f;
  const Vec3 direction = alongX ? Vec3{sign, 0, 0} : Vec3{0, 0, sign};
  const float standOff = StandOff();
  SCoverHit probe;
  // The cover's probe: walls, not the faces of ledges, which a push takes a
  // body over.
  if (!ProbeCover(from, direction, probe, std::fabs(move) + standOff)) return to;
  const Vec3 n = FaceDirection(probe.m_Face.m_uOrientation);
  const float normal = alongX ? n.x : n.z;
  // A body standing in a face's plane meets that face at once whichever way
  // it goes; a face the move runs along does not stop it.
  if (normal * sign >= 0.0f) return to;
  if (probe.m_fDistance - std::fabs(move) >= standOff) return to;
  // Already nearer than the stand-off: no closer.
  if (probe.m_fDistance <= standOff) return start;
  const float face = alongX ? probe.m_Face.m_vCentre.x : probe.m_Face.m_vCentre.z;
  // Just inside the stand-off as the next probe measures it, so that the
  // movement step finds the wall and stops or slides instead of walking on
  // the spot.
  float at = face + normal * standOff;
  while ((at - face) * normal >= standOff) at = std::nextafter(at, face);
  return at;
}

void CCharacterMotion::KeepOffWalls(CSGSpatialBlock& spatial) {
  if (!m_Owner.GetGameWorld() || m_bOnElevator) return;
  const Vec3& position = LocalTransform(spatial).Translation();
  const Vec3& from = m_vPrevPosition;
  // Along x, then along z from where x stopped, as StopAtWalls goes.
  const float x = KeepOffWall(from, true, position.x);
  const float z = KeepOffWall(Vec3{x, from.y, from.z}, false, position.z);
  HoldBack(spatial, x, z);
}

void CCharacterMotion::HoldBack(CSGSpatialBlock& spatial, float x, float z) {
  Matrix43 transform = LocalTransform(spatial);
  Vec3& position = transform.Translation();
  if (x == position.x && z == position.z) return;
  // What pushed the body on is spent against what held it back.
  const Vec3& from = m_vPrevPosition;
  if (x != position.x && m_vVelocity.x * (position.x - from.x) > 0.0f) m_vVelocity.x = 0.0f;
  if (z != position.z && m_vVelocity.z * (position.z - from.z) > 0.0f) m_vVelocity.z = 0.0f;
  position.x = x;
  position.z = z;
  spatial.SetLocalTransform(transform);
}

bool CCharacterMotion::CanStepInto(const CWorldGrid& grid, u32 key, CWorldGrid::SStep step, float feet) const {
  if (grid.GetEdgeHeight(key, step) > 0.0f) return false;
  return GroundOf(grid.FindCell(CWorldGrid::StepKey(key, step.m_iX, step.m_iZ))) <= feet + m_fColStep;
}

float CCharacterMotion::StopAtWall(const CWorldGrid& grid, bool alongX, float from, float to, float across,
                                   float feet) const {
  auto keyOf = [&](float along) {
    return alongX ? CWorldGrid::KeyFromPoint(along, across) : CWorldGrid::KeyFromPoint(across, along);
  };
  u32 key = keyOf(from);
  const u32 last = keyOf(to);
  const bool ahead = to > from;
  const i32 sign = ahead ? 1 : -1;
  const CWorldGrid::SStep step = alongX ? CWorldGrid::SStep{sign, 0} : CWorldGrid::SStep{0, sign};
  // The edge of the cell the body is in, on the side it moves to.
  float edge = std::floor(from) + (ahead ? 1.0f : 0.0f);
  for (; key != last; key = CWorldGrid::StepKey(key, step.m_iX, step.m_iZ), edge += static_cast<float>(sign)) {
    if (CanStepInto(grid, key, step, feet)) continue;
    // Against the wall, still in the last cell it could step into.
    return ahead ? std::nextafter(edge, from) : edge;
  }
  return to;
}

void CCharacterMotion::StopAtWalls(CSGSpatialBlock& spatial) {
  const CGameWorld* world = m_Owner.GetGameWorld();
  if (!world || m_bOnElevator) return;
  const Vec3& position = LocalTransform(spatial).Translation();
  const Vec3& from = m_vPrevPosition;
  // Along x, then along z from where x stopped: a corner stops both, and a
  // wall beside the way stops only the part of the move that runs into it.
  const float x = StopAtWall(world->m_Grid, true, from.x, position.x, from.z, from.y);
  const float z = StopAtWall(world->m_Grid, false, from.z, position.z, x, from.y);
  HoldBack(spatial, x, z);
}

void CCharacterMotion::HoldOnGround(CSGSpatialBlock& spatial, float dt) {
  CGameWorld* world = m_Owner.GetGameWorld();
  if (!world) return;
  Matrix43 transform = LocalTransform(spatial);
  Vec3& position = transform.Translation();
  const u32 key = CWorldGrid::KeyFromPoint(position.x, position.z);
  const CWorldGrid::SGridCell& cell = world->m_Grid.FindCell(key);
  const float ground = GroundOf(cell);
  m_vVelocity = m_vVelocity * 0.99f;
  // Above the ground on a rising lift is not a fall.
  if (m_bOnElevator && position.y > ground) return;
  if (position.y > ground) {
    m_vVelocity.y -= kGravity * dt;
    return;
  }
  if (m_bOnElevator) return;
  m_vVelocity.x *= 0.95f;
  m_vVelocity.z *= 0.95f;
  // Only a sunk character reads the occupant: a standing one, every tick,
  // would pull its line for nothing.
  const CGameDoor* door = position.y < ground - 1.0f ? KindCast<CGameDoor>(cell.m_Occupant.Get()) : nullptr;
  if (door && door->GetSpatial()) {
    // A door closed over the character: out sideways along its axis.
    const Matrix43& doorWorld = door->GetSpatial()->m_World.m_Transform;
    const Vec3& n = doorWorld[0];
    const Vec3& p = doorWorld.Translation();
    const float dist = n.x * (p.x - position.x) + n.z * (p.z - position.z);
    const float side = dist < 0.0f ? -1.0f : 1.0f;
    const float push = std::clamp(m_fColRadius + 0.5f - std::fabs(dist), 0.0f, 1.0f);
    position = position - n * (side * push);
  } else {
    position.y = ground;
  }
  spatial.SetLocalTransform(transform);
}

// --- Aiming, firing and moving ------------------------------------------------------

void CCharacterMotion::SetMoveInput(const Vec3& direction, float amount) {
  if (!SPlayerMove::Moves(direction)) return;
  m_fMoveAmount = std::clamp(amount, 0.0f, 1.0f);
  m_vMoveDir = SPlayerMove::GroundDirection(direction);
}

void CCharacterMotion::AimAt(const Vec3& direction) {
  if (m_Owner.GetPuppet() && m_Owner.GetPuppet()->IsDying()) return;
  m_bAiming = 1;
  m_bHasAimTarget = 1;
  m_vAimOffset = direction;
  m_vAimPoint = GetMuzzlePos() + direction;
  m_fAimTime = 0.0f;
  const float lengthSq = m_vAimOffset.LengthSquared();
  if (lengthSq <= kEpsilon) return;
  m_vAimOffset *= FastRSqrt(lengthSq);
  if (m_Owner.GetPuppet()) m_Owner.GetPuppet()->SetAimDir(m_vAimOffset);
}

void CCharacterMotion::AimAtPoint(const Vec3& point) {
  const Vec3 position = m_Owner.GetPosition();
  const Vec3 muzzle = GetMuzzlePos();
  AimAt(Vec3{point.x - position.x, point.y - muzzle.y, point.z - position.z});
  m_vAimPoint = point;
  m_bHasAimTarget = 1;
}

void CCharacterMotion::StopAiming() {
  m_fAimTime = 0.0f;
  m_bAiming = 0;
  m_bHasAimTarget = 0;
  if (m_Owner.GetPuppet()) m_Owner.GetPuppet()->StopAiming();
}

Vec3 CCharacterMotion::GetMuzzlePos() const {
  const CGameWeapon* weapon = m_Gear.GetCurrentWeapon();
  if (!weapon) return m_Owner.GetPosition() + Vec3{0, 1.25f, 0};
  const CDBGameWeaponDef* def = weapon->GetWeaponDef();
  if (def && def->m_bGrenade) return m_Owner.GetPosition() - m_Owner.GetRight() * 0.24f + Vec3{0, 1.8f, 0};
  if (const CSGObject* muzzle = weapon->GetMuzzleNode()) {
    if (const CSGSpatialBlock* spatial = muzzle->GetSpatial()) return spatial->m_World.m_Transform[3];
  }
  // Without a muzzle node the weapon's own position stands for it.
  const CSGSpatialBlock* spatial = weapon->GetSpatial();
  return spatial ? spatial->m_World.m_Transform[3] : m_Owner.GetPosition();
}

void CCharacterMotion::SetFaceDir(const Vec3& direction) {
  if (m_Owner.GetPuppet()) m_Owner.GetPuppet()->SetFaceDir(direction);
}

void CCharacterMotion::ClearFaceDir() {
  if (m_Owner.GetPuppet()) m_Owner.GetPuppet()->ClearFaceDir();
}

float CCharacterMotion::GetAimReadiness() const {
  if (FiresContinuously(m_Gear.GetCurrentWeapon())) return 1.0f;
  const float readiness = 1.0f - AimMisalignment(m_Owner.GetPuppet() ? m_Owner.GetPuppet()->GetAimError() : 0.0f);
  return readiness >= 0.98f ? 1.0f : readiness;
}

bool CCharacterMotion::TryFire(const SShotRequest& request) {
  if (m_Owner.IsIncapacitated()) return false;
  CGameWeapon* weapon = m_Gear.GetCurrentWeapon();
  if (!weapon || !m_Owner.GetPuppet() || m_Owner.GetPuppet()->m_fAimingTarget <= 0.0f) return false;
  if (m_fAttackDelay > 0.0f) return false;
  if (m_Owner.GetPuppet()->IsBusy() || m_Owner.GetPuppet()->IsDying()) return false;
  // The trigger is pulled even when the shot is then refused, so that the
  // wind-up starts.
  weapon->PullTrigger();
  if (!weapon->CanFire()) {
    // A dry trigger clicks.
    if (weapon->IsOutOfRounds()) weapon->Reload();
    return false;
  }
  if (!FiresContinuously(weapon) && 1.0f - AimMisalignment(m_Owner.GetPuppet()->GetAimError()) < 0.98f) return false;
  m_Owner.GetPuppet()->SetFiring(CDBNode::GetBoolByURL(weapon->GetDef(), CDBURL("play_recoil_anim"), false));
  m_fAttackDelay = AttackDelay(weapon);
  if (m_fAttackDelay > kEpsilon) {
    m_FireRequest = request;
    return true;
  }
  m_FireRequest = request;
  m_fAttackDelay = 0.0f;
  DoFire();
  return true;
}

bool CCharacterMotion::TryFireAndHold(const SShotRequest& request) {
  if (!TryFire(request)) return false;
  m_fAimTime = kAimHoldTime;
  return true;
}

void CCharacterMotion::DoFire() {
  for (u32 kind : {kStatusInvisible, kStatusRespawnCloak}) {
    m_Vitals.SetStatusTimer(kind, 0.0f);
    m_Vitals.m_afStatusRates[kind] = 0.0f;
  }
  m_Owner.m_fCloak = 0.0f;
  if (m_fSubmergeDur > 0.0f) {
    m_bCrouched = 0;
    m_Look.PlayMotionFx(kMotionEmerge, m_Owner.GetPosition());
    m_fSubmergeTimer = m_fSubmergeDur;
    if (m_Owner.GetPuppet()) {
      m_Owner.GetPuppet()->Emerge();
      m_Owner.GetPuppet()->Stand();
    }
  }
  if (CGameWorld* world = m_Owner.GetGameWorld()) world->m_Projectiles.FireWeapon(&m_Owner, m_FireRequest);
  m_Owner.RunHook(kHookOnShoot);
  m_fAimTime = 0.0f;
}

// --- Crouch, submerge and cover -----------------------------------------------------

void CCharacterMotion::SetCrouch(bool want) {
  if (m_fSubmergeDur > 0.0f) {
    RequestSubmerge(want);
    return;
  }
  m_bCrouched = want ? 1 : 0;
  if (!want) {
    if (m_Owner.GetPuppet()) m_Owner.GetPuppet()->Stand();
    return;
  }
  TakeCover(m_Owner.GetForward());
  m_Owner.RunHook(kHookOnCrouch);
}

void CCharacterMotion::TakeCover(const Vec3& direction) {
  const Vec3 origin = m_Owner.GetPosition();
  if (!ProbeCover(origin, direction, m_CoverProbe, kCoverRange) || !m_Owner.GetPuppet()) return;
  // Where the probe met the wall, at the feet's height.
  const Vec3 ground = Normalise(Vec3{direction.x, 0.0f, direction.z});
  const Vec3 hitPoint = origin + ground * m_CoverProbe.m_fHitDistance;
  m_Owner.GetPuppet()->StopAiming();
  m_Owner.GetPuppet()->CrouchAt(hitPoint, FaceDirection(m_CoverProbe.m_Face.m_uOrientation));
}

void CCharacterMotion::RequestSubmerge(bool want) {
  if (m_fSubmergeDur <= 0.0f || want == IsSubmerged()) return;
  if (want && !CanSubmerge()) return;
  SetSubmerged(want);
}

void CCharacterMotion::SetSubmerged(bool under) {
  m_bCrouched = under ? 1 : 0;
  const Vec3 position = m_Owner.GetPosition();
  if (under) {
    m_Look.PlayMotionFx(kMotionSubmerge, position);
    m_fSubmergeTimer = 0.0f;
    if (m_Owner.GetPuppet()) {
      m_Owner.GetPuppet()->StopAiming();
      m_Owner.GetPuppet()->Submerge();
      m_Owner.GetPuppet()->CrouchAt(position, m_Owner.GetForward());
    }
    return;
  }
  m_Look.PlayMotionFx(kMotionEmerge, position);
  m_fSubmergeTimer = m_fSubmergeDur;
  if (m_Owner.GetPuppet()) {
    m_Owner.GetPuppet()->Emerge();
    m_Owner.GetPuppet()->Stand();
  }
}

bool CCharacterMotion::CanSubmerge() const {
  if (m_fSubmergeDur <= 0.0f || IsSubmerged()) return false;
  if (m_fSubmergeTimer < m_fSubmergeDur + m_fSubmergeCooldown) return false;
  const CGameWorld* world = m_Owner.GetGameWorld();
  if (!world) return false;
  const Vec3& position = m_Owner.GetPosition();
  const CWorldGrid::SGridCell& cell = world->m_Grid.FindCell(CWorldGrid::KeyFromPoint(position.x, position.z));
  return CGameWorld::IsPlainMaterial(cell.m_uSurface);
}

// --- Targeting and sight ------------------------------------------------------------

Vec3 CCharacterMotion::GetTargetPoint() const {
  if (m_Owner.m_pBodyNode) return m_Owner.m_pBodyNode->GetPosition();
  return m_Owner.GetPosition() + Vec3{0, 1, 0};
}

Vec3 CCharacterMotion::GetFrameVelocity() const {
  // The configuration's tick rate: one update is one tick.
  CPlatform* platform = CPlatform::Get();
  const float rate = platform ? static_cast<float>(platform->GetProjectInfo().m_uiTickRate) : 0.0f;
  return (m_Owner.GetPosition() - m_vPrevPosition) * rate;
}

Vec3 CCharacterMotion::GetHeadPos() const { return HeadOrPosition(m_Owner); }

Vec3 CCharacterMotion::GetEyePos() const {
  if (m_fFixedEyes < 0.0f) return HeadOrPosition(m_Owner);
  return m_Owner.GetPosition() + Vec3{0, m_fFixedEyes, 0};
}

float CCharacterMotion::GetCurrentHitHeight() const {
  if (!m_Owner.GetPuppet() || m_Owner.GetPuppet()->IsDead()) return 0.2f;
  return m_Owner.GetPuppet()->IsCrouched(true) ? m_fHitHeightCrouch : m_fHitHeight;
}

// Beside the hit height, so that the sight grid, which asks it of every
// character at its sort and at each notice, makes one call.
Vec3 CCharacterMotion::GetSightPoint() const { return SightPointAt(m_Owner.GetPosition()); }

Vec3 CCharacterMotion::SightPointAt(const Vec3& position) const {
  return Vec3{position.x, position.y + 0.8f * GetCurrentHitHeight(), position.z};
}

void CCharacterMotion::NoteSightPoint() const {
  if (CGameWorld* world = m_Owner.GetGameWorld()) world->m_SightGrid.NoteMoved(m_Owner);
}

void CCharacterMotion::GetHitSize(float& width, float& height) const {
  width = 2.0f * m_fHitRadius;
  height = GetCurrentHitHeight();
}

Vec3 CCharacterMotion::GetAimDir() const {
  return m_Owner.GetPuppet() ? *m_Owner.GetPuppet()->GetAimTarget() : kNoVector;
}

const Vec3& CCharacterMotion::GetAimPoint() {
  if (!m_bHasAimTarget) m_vAimPoint = m_vAimOffset + GetMuzzlePos();
  return m_vAimPoint;
}

Vec3 CCharacterMotion::GetCenterPoint() const {
  return m_Owner.GetPosition() + Vec3{0, 0.75f * GetCurrentHitHeight(), 0};
}

bool CCharacterMotion::IsAmbushable(const Vec3& direction) const {
  return m_bAmbushable && Dot(m_vFacing, direction) > 0.0f;
}

bool CCharacterMotion::HasLineOfSight(const Vec3& point) const {
  const Vec3 eyes = GetEyePos();
  return HasLineOfSightFrom(eyes, point, (point - eyes).LengthSquared());
}

bool CCharacterMotion::HasLineOfSightFrom(const Vec3& eyes, const Vec3& point, float distanceSq) const {
  if (distanceSq > kSightRangeSq) return false;
  CGameWorld* world = m_Owner.GetGameWorld();
  return world && !world->m_GridQueries.LineOfSight(eyes, point, kGridMaskSight);
}

float CCharacterMotion::GetVisibilityOf(const CGameCharacter* target) const {
  VOST_ASSERT(target);
  if (!target) return 0.0f;
  float submerge = 1.0f;
  if (target->GetMotion().m_fSubmergeTimer < target->GetMotion().m_fSubmergeDur) {
    submerge = 1.0f - std::clamp(1.5f * target->GetMotion().m_fSubmergeTimer, 0.0f, 1.0f);
  }
  const float cloak = std::clamp(1.0f - target->m_fCloakShown, 0.0f, 1.0f);
  const float fade = std::clamp(1.0f - target->GetLook().m_fDeadFade, 0.0f, 1.0f);
  const float v = std::min(submerge * cloak, fade);
  if (v <= kEpsilon) return 0.0f;
  const Vec3 eyes = GetEyePos();
  const Vec3 seen = target->GetPosition() + Vec3{0, 0.8f * target->GetMotion().GetCurrentHitHeight(), 0};
  if ((seen - eyes).LengthSquared() > kSightRangeSq) return 0.0f;
  CGameWorld* world = m_Owner.GetGameWorld();
  if (!world || world->m_GridQueries.LineOfSight(eyes, seen, kGridMaskSight)) return 0.0f;
  return v;
}

bool CCharacterMotion::ProbeCover(const Vec3& origin, const Vec3& direction, SCoverHit& result, float range) const {
  return CastProbe(*this, m_Owner.GetGameWorld(), origin, direction, result, range, kGridMaskWallProbe);
}

bool CCharacterMotion::ProbeObstacle(const Vec3& origin, const Vec3& direction, SCoverHit& result, float range) const {
  return CastProbe(*this, m_Owner.GetGameWorld(), origin, direction, result, range, kGridMaskLedgeProbe);
}

Vec3 CCharacterMotion::FaceDirection(u32 face) { return SGridFace::Normal(face); }

bool CCharacterMotion::EvaluateCoverHit(const Vec3& origin, const SGridHit& hit, SCoverHit& result) const {
  constexpr u32 kVerticalBit = 0x40;
  const SGridFace& face = hit.m_Face;
  if (!(face.m_uFlags & kVerticalBit)) return false;
  const float r = StandOff();
  const Vec3 n = FaceDirection(face.m_uOrientation);
  // A wall face's half extent b runs up: its reference point is the foot of
  // the face, below the centre, and its height twice that half extent.
  const Vec3 reference{face.m_vCentre.x, face.m_vCentre.y - face.m_fHalfB, face.m_vCentre.z};
  const float faceHeight = 2.0f * face.m_fHalfB;
  result.m_Face = face;
  result.m_fHeight = reference.y + faceHeight - origin.y;
  result.m_fHitDistance = hit.m_fT;
  const float d = -((reference.x - origin.x) * n.x + (reference.z - origin.z) * n.z);
  result.m_fDistance = d;
  result.m_vCoverPoint = {reference.x + r * n.x, origin.y + r * n.y, reference.z + r * n.z};
  result.m_vStandPoint = origin - n * d + n * r;
  result.m_bValid = result.m_fHeight >= kMinCoverHeight;
  return result.m_bValid;
}

// --- Grid cell and trigger zones ----------------------------------------------------

void CCharacterMotion::UpdateGridCell() {
  CGameWorld* world = m_Owner.GetGameWorld();
  if (!world) return;
  const Vec3& position = m_Owner.GetPosition();
  const u32 key = CWorldGrid::KeyFromPoint(position.x, position.z);
  if (key == m_uGridCell && m_bCellEntered) return;

  if (CWorldGrid::SGridCell* old = world->m_Grid.FindCellToWrite(m_uGridCell)) {
    if (old->m_Character.Get() == &m_Owner) old->m_Character.Reset();
  }
  if (CWorldGrid::SGridCell* cell = world->m_Grid.FindCellToWrite(key)) {
    if (!cell->m_Character.Get()) cell->m_Character = &m_Owner;
  }
  const CWorldGrid::SGridCell& oldCell = world->m_Grid.FindCell(m_uGridCell);
  const CWorldGrid::SGridCell& newCell = world->m_Grid.FindCell(key);
  const bool leaves = HasElevatorExit(oldCell);
  const bool enters = HasElevatorExit(newCell);
  if (leaves || enters) {
    if (CGameSlab* exit = FindExitSlab(m_Owner.GetServices())) {
      if (leaves) exit->RefList_Remove(&m_Owner);
      if (enters) exit->RefList_AddUnique(&m_Owner);
    }
  }
  if (m_bHasOnEnter || m_bHasOnLeave) UpdateZones(newCell);
  m_uGridCell = key;
  m_bCellEntered = 1;
}

void CCharacterMotion::UpdateZones(const CWorldGrid::SGridCell& cell) {
  TArray<CDBGameTrigger*> left;
  for (const TWeakPtr<CDBGameTrigger>& zone : m_aZones) {
    if (zone.Get()) left.Append(zone.Get());
  }
  TArray<CDBGameTrigger*> entered;
  for (const TWeakPtr<CDBGameTrigger>& ref : cell.m_aTriggers) {
    CDBGameTrigger* trigger = ref.Get();
    if (!trigger) continue;
    if (m_bCrouched ? trigger->m_bCantSneak : trigger->m_bMustSneak) continue;
    const u32 index = left.Find(trigger);
    if (index != TArray<CDBGameTrigger*>::kNotFound) {
      left.RemoveAt(index);
    } else {
      entered.Append(trigger);
    }
  }
  for (CDBGameTrigger* trigger : left) {
    if (m_bHasOnLeave) m_Owner.m_Scripts.RunByName((String("OnLeave_") + trigger->GetName()).c_str());
    trigger->RemoveOccupant(&m_Owner);
    for (u32 i = 0; i < m_aZones.GetCount(); ++i) {
      if (m_aZones[i].Get() == trigger) {
        m_aZones.RemoveAt(i);
        break;
      }
    }
  }
  for (CDBGameTrigger* trigger : entered) {
    if (m_bHasOnEnter) m_Owner.m_Scripts.RunByName((String("OnEnter_") + trigger->GetName()).c_str());
    trigger->AddOccupant(&m_Owner);
    m_aZones.Append(TWeakPtr<CDBGameTrigger>(trigger));
  }
}

// --- Touches and contacts -----------------------------------------------------------

void CCharacterMotion::OnTouch(CWorldObject* other) {
  const Vec3& position = m_Owner.GetPosition();
  if (CGameItem* item = KindCast<CGameItem>(other); item && item->m_bPickup) {
    if (item == m_Gear.m_pTouchItem.Get()) return;
    const CGameItem* kept = KindCast<CGameItem>(m_Gear.m_pTouchItem.Get());
    if (kept && DistanceSq(kept->GetPosition(), position) < DistanceSq(item->GetPosition(), position)) return;
    m_Gear.m_pTouchItem = item;
    return;
  }
  CGameObject* object = KindCast<CGameObject>(other);
  if (!object || !object->CanBeUsed() || object == m_Gear.m_pTouchObject.Get()) return;
  const CGameObject* kept = KindCast<CGameObject>(m_Gear.m_pTouchObject.Get());
  if (kept && DistanceSq(*kept->GetCenter(), position) < DistanceSq(*object->GetCenter(), position)) return;
  m_Gear.m_pTouchObject = object;
}

void CCharacterMotion::TouchWhatTheBodyMeets() {
  CPhysicsNode* body = m_Owner.m_pBodyNode;
  CCollisionWorld* collision = body ? body->m_pWorld : nullptr;
  if (!m_Owner.IsPlayer() || !collision || m_Owner.IsDead()) return;
  if (!collision->VolumeQuery(body->GetPosition(), false, false, true, 0, false, false, body->m_fBoundingRadius))
    return;
  // The query's results are scratch that a hook's own query would reuse.
  constexpr i32 kMostTouches = 8;
  TSmartPtr<CWorldObject> touched[kMostTouches];
  i32 count = 0;
  for (i32 i = 0; i < collision->GetNodeResultCount() && count < kMostTouches; ++i) {
    const CPhysicsNode* other = collision->GetNodeResult(i);
    if (!other || !(other->m_uFlags & CPhysicsNode::kFlagOverlapOnly)) continue;
    if ((other->m_uFlags & CPhysicsNode::kFlagDisabled) || !collision->TestNodeOverlap(*body, *other)) continue;
    CWorldObject* object = KindCast<CWorldObject>(other->m_pOwner);
    // A carried item is no pickup, the player's own weapons least of all.
    const CGameItem* item = KindCast<CGameItem>(object);
    if (object && !(item && item->GetOwner())) touched[count++] = object;
  }
  for (i32 i = 0; i < count; ++i) {
    OnTouch(touched[i].Get());
    touched[i]->OnTouch(&m_Owner);
  }
}

void CCharacterMotion::OnContact(const SWorldContact& contact) {
  if (m_Owner.IsDead() || !contact.m_pContact) return;
  const SWorldContactParty& party = contact.m_PartyA.m_pObject == &m_Owner ? contact.m_PartyB : contact.m_PartyA;
  const CGameCharacter* other = KindCast<CGameCharacter>(party.m_pObject);
  if (other && (other->IsDead() || !IsSolid(m_Owner) || !IsSolid(*other))) return;

  // The normal points towards this character.
  const Vec3& normal = contact.m_pContact->m_vNormal;
  const Vec3& position = m_Owner.GetPosition();
  const Vec3 motion = position - m_vPrevPosition;
  const float along = Dot(motion, normal);
  if (along > 0.0f) return;

  if (other) {
    const float length = std::sqrt(Dot(motion, motion));
    CSGSpatialBlock* spatial = m_Owner.GetSpatial();
    if (length * length > kEpsilon && spatial) {
      Matrix43 transform = spatial->m_Local.m_Transform;
      transform.Translation() = transform.Translation() + motion * (along / length);
      spatial->SetLocalTransform(transform);
      m_Owner.UpdateTransform(nullptr, 0);
    }
  } else {
    Vec3 push = normal * contact.m_pContact->m_fDepth;
    const float pending = std::sqrt(Dot(m_vContactPush, m_vContactPush));
    if (pending > kEpsilon) {
      // What the pending push already covers is not added twice.
      const Vec3 unit = m_vContactPush * (1.0f / pending);
      const float covered = Dot(push, unit);
      if (covered > 0.0f) push = push - unit * std::min(covered, pending);
    }
    m_vContactPush = m_vContactPush + push;
    m_vVelocity = m_vVelocity - normal * Dot(m_vVelocity, normal);
  }
  m_bContactPushPending = 1;
  m_Owner.CWorldActor::OnContact(contact);
}

void CCharacterMotion::ApplyContactPush() {
  if (!m_bContactPushPending) return;
  if (CSGSpatialBlock* spatial = m_Owner.GetSpatial()) {
    Matrix43 transform = spatial->m_Local.m_Transform;
    transform.Translation() = transform.Translation() + m_vContactPush;
    spatial->SetLocalTransform(transform);
  }
  m_vContactPush = Vec3{};
  m_Owner.UpdateTransform(nullptr, 0);
  m_bContactPushPending = 0;
}

}  // namespace vost
