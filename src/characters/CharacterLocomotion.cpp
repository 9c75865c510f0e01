// Movement and body physics: the movement request becomes puppet input
// (stance, aim hold, automatic reload, slide along walls), and the body step
// moves the character by its velocity and its puppet, holds it on the
// ground and keeps its collision nodes on it.

#include <algorithm>
#include <cmath>

#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "gameworld/GameCollisionWorld.h"
#include "gameworld/GameWorld.h"
#include "gameworld/WorldGrid.h"
#include "items/DBGameWeaponDef.h"
#include "objects/GameDoor.h"
#include "objects/GameObject.h"
#include "world/CollisionWorld.h"
#include "world/PhysicsNode.h"

namespace vost {

namespace {

constexpr u32 kAfflictionFrozen = 4;
constexpr u32 kAfflictionElectrified = 11;
constexpr u32 kAfflictionSlowed = 12;
constexpr float kGravity = 9.82f;
/// A submerged creature looks this far ahead for ground it cannot be under.
constexpr float kSubmergeLookAhead = 0.5f;

Matrix43& LocalTransform(CSGSpatialBlock& spatial) { return spatial.m_Local.m_Transform; }

}  // namespace

// --- Collision nodes ----------------------------------------------------------------------

SCollisionNodeState CGameCharacter::DisableCollisionNodes() {
  // The bit work is the attachment guard's, so guards and these calls nest.
  SAttachmentGuard guard;
  CPhysicsNode* const nodes[2] = {m_pHitNode, m_pBodyNode};
  guard.Hide(nodes);
  SCollisionNodeState state;
  for (u32 i = 0; i < 2; ++i) state.m_abWasClear[i] = guard.m_abHidden[i];
  return state;
}

void CGameCharacter::EnableCollisionNodes(const SCollisionNodeState* state) {
  SAttachmentGuard guard;
  for (u32 i = 0; i < 2; ++i) guard.m_abHidden[i] = state ? state->m_abWasClear[i] : 1;
  CPhysicsNode* const nodes[2] = {m_pHitNode, m_pBodyNode};
  guard.Restore(nodes);
}

// --- Movement -----------------------------------------------------------------------------

void CGameCharacter::UpdateLocomotion(float dt, SCharacterTick& tick) {
  if (tick.m_bDead) {
    m_Gear.m_pTouchItem.Reset();
    return;
  }
  if (IsIncapacitated() || !m_pPuppet) return;
  UpdateSubmerge(dt, tick);
  CGamePuppet& puppet = *m_pPuppet;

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

bool CGameCharacter::UpdateActions(float dt) {
  CGamePuppet& puppet = *m_pPuppet;
  if (m_fAttackDelay > 0.0f) {
    m_fAttackDelay -= dt;
    if (m_fAttackDelay <= 0.0f) {
      DoFire();
      m_fAttackDelay = 0.0f;
    }
  }
  if (m_Gear.m_pTouchItem.Get() && !m_pAI) {
    m_Gear.PickUpTarget();
    m_Gear.m_pTouchItem.Reset();
  }
  if (const CGameObject* object = KindCast<CGameObject>(m_Gear.m_pTouchObject.Get())) {
    const Vec3& position = GetPosition();
    const Vec3& centre = *object->GetCenter();
    const float dx = centre.x - position.x;
    const float dz = centre.z - position.z;
    if (std::sqrt(dx * dx + dz * dz) > object->GetInteractRadius()) m_Gear.m_pTouchObject.Reset();
  }
  if (m_bAiming && !puppet.IsReloading()) return true;
  puppet.ClearCover();
  const bool crouch = IsPlayer() ? m_bCrouched != 0 : puppet.IsCrouched(true) && m_fMoveAmount <= 0.0f;
  if (crouch) {
    puppet.Crouch();
  } else {
    puppet.Stand();
  }
  return false;
}

void CGameCharacter::UpdateAimHold(float dt, bool able) {
  CGamePuppet& puppet = *m_pPuppet;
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

float CGameCharacter::SlideAlongWalls(Vec3& direction) {
  float amount = m_fMoveAmount;
  if (amount <= 0.0f) return amount;
  // Its own probe: the kept one is the cover's, on a line the tick leaves
  // alone.
  SCoverHit probe;
  const Vec3 position = GetPosition();
  for (bool retried = false;; retried = true) {
    if (!ProbeObstacle(position, direction, probe, amount)) return amount;
    if (probe.m_fDistance >= m_fColRadius + 0.1f) return amount;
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

void CGameCharacter::UpdateSubmerge(float dt, SCharacterTick& tick) {
  if (m_fSubmergeDur <= 0.0f) return;
  m_fSubmergeTimer += dt;
  if (m_fSubmergeTimer < m_fSubmergeDur) {
    if (CGameWorld* world = GetGameWorld()) {
      const Vec3& position = GetPosition();
      Vec3 ahead = position;
      const float ground = std::sqrt(m_vMotion.x * m_vMotion.x + m_vMotion.z * m_vMotion.z);
      if (ground > 0.01f) {
        ahead.x += m_vMotion.x / ground * kSubmergeLookAhead;
        ahead.z += m_vMotion.z / ground * kSubmergeLookAhead;
      }
      const CWorldGrid::SGridCell& cell = world->m_Grid.FindCell(CWorldGrid::KeyFromPoint(ahead.x, ahead.z));
      if (!CGameWorld::IsPlainMaterial(cell.m_uSurface)) ComeUp();
    }
  } else if (m_pPuppet && m_pPuppet->m_fSubmerged >= 1.0f) {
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

void CGameCharacter::ComeUp() {
  m_bCrouched = 0;
  m_Look.PlayMotionFx(CCharacterLook::kMotionEmerge, GetPosition());
  m_fSubmergeTimer = m_fSubmergeDur;
  if (!m_pPuppet) return;
  m_pPuppet->Emerge();
  m_pPuppet->Stand();
}

// --- Body ---------------------------------------------------------------------------------

void CGameCharacter::UpdateBody(float dt) {
  CSGSpatialBlock* spatial = GetSpatial();
  if (!spatial) return;
  m_vPrevPosition = LocalTransform(*spatial).Translation();
  UpdateHitCylinder();

  const float f = IsAfflicted(kAfflictionSlowed) ? 1.0f - m_Vitals.m_fSlowdown : 1.0f;
  // A rider goes where the lift puts it: its velocity waits for the ride's end.
  if (!m_bOnElevator) {
    Matrix43 transform = LocalTransform(*spatial);
    transform.Translation() = transform.Translation() + m_vVelocity * (f * dt);
    spatial->SetLocalTransform(transform);
  }
  if (m_pPuppet && !IsAfflicted(kAfflictionFrozen) && !IsAfflicted(kAfflictionElectrified)) {
    m_pPuppet->Update(f * dt);
  }
  HoldOnGround(*spatial, dt);

  const Vec3& position = LocalTransform(*spatial).Translation();
  m_vMotion = m_vMotion + ((position - m_vPrevPosition) - m_vMotion) * 0.5f;
  UpdateTransform(nullptr, 0);
  // Reinserted, not queued as moved: a game world never runs the physics
  // step that would link queued nodes into their new cells, and a node left
  // in the cells it was placed in is found by no cast or query where the
  // character now stands.
  const Matrix43& world = spatial->m_World.m_Transform;
  for (CPhysicsNode* node : {m_pBodyNode, m_pHitNode}) {
    if (node) node->Reinsert(world);
  }
  if (m_pPuppet) {
    if (m_bAiming && !m_pPuppet->IsReloading()) {
      m_vFacing = *m_pPuppet->GetAimTarget();
    } else if (CSGObject* lookAt = m_pPuppet->GetLookAtBone(); lookAt && lookAt->GetSpatial()) {
      m_vFacing = lookAt->GetSpatial()->m_World.m_Transform[2];
    }
  }
  UpdateGridCell();
}

void CGameCharacter::UpdateHitCylinder() {
  if (!m_pHitNode || m_pHitNode->m_uShapeKind != CPhysicsNode::kShapeCylinder) return;
  auto* cylinder = static_cast<CPhysicsCylinder*>(m_pHitNode);
  const float h = m_pPuppet && m_pPuppet->IsCrouched(true) ? m_fHitHeightCrouch : m_fHitHeight;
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

void CGameCharacter::HoldOnGround(CSGSpatialBlock& spatial, float dt) {
  CGameWorld* world = GetGameWorld();
  if (!world) return;
  Matrix43 transform = LocalTransform(spatial);
  Vec3& position = transform.Translation();
  const u32 key = CWorldGrid::KeyFromPoint(position.x, position.z);
  const CWorldGrid::SGridCell& cell = world->m_Grid.FindCell(key);
  const float ground = (static_cast<float>(cell.m_iFloor) + static_cast<float>(cell.m_iOccupantHeight)) / 256.0f;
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

}  // namespace vost
