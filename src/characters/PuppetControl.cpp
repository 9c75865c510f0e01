// What the character, its AI and its weapons ask of the puppet, and what
// they ask about it.

#include "characters/DBFXPuppetInputs.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "foundation/Random.h"
#include "platform/Platform.h"
#include "scenegraph/DBBlendTree.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGSpatialBlock.h"

#include <algorithm>

namespace vost {

namespace {

constexpr float kSpawnFromNestSpeed = 20.0f;
constexpr float kSpawnSomethingSpeed = 2.0f;

}  // namespace

// --- Inputs -------------------------------------------------------------------------

void CGamePuppet::StartInput(i32 index, float weight, float duration, float speed) {
  // A negative index starts nothing, so callers can pass on an input that was not found without
  // checking it first.
  if (m_pBlendTree && index >= 0) m_pBlendTree->SetInput(index, weight, duration, speed);
}

// Requests such as moving, aiming and firing call this first, so a new order cuts short a running
// action or idle. The indices go to -1 even when there is no tree to reset.
void CGamePuppet::StopActionAndIdle() {
  for (i32* input : {&m_iActionInput, &m_iIdleInput}) {
    if (*input < 0) continue;
    if (m_pBlendTree) m_pBlendTree->ResetInput(*input, false);
    *input = -1;
  }
}

void CGamePuppet::StopActions() { StopActionAndIdle(); }

// --- Movement, aim, stance ------------------------------------------------------------

void CGamePuppet::SetMoveInput(const Vec3& direction, float amount) {
  StopActionAndIdle();
  // Only the wish is stored here; UpdateMovement turns it into legs yaw and speed on a later
  // Update, and RelativeYaw normalises the direction there.
  m_vMoveDirWanted = direction;
  m_fSpeedTarget = std::clamp(amount, 0.0f, 1.0f);
}

void CGamePuppet::SetAimDir(const Vec3& direction) {
  StopActionAndIdle();
  m_vAimDirTarget = direction;
  m_fAimingTarget = 1.0f;
  // An almost vertical direction, with a ground length of 0.01 or less, has no usable yaw, so the
  // previous yaw target stays.
  if (direction.x * direction.x + direction.z * direction.z > 0.0001f) {
    m_fAimYawTarget = RelativeYaw(direction, m_vAimDirFlat, &m_YawAtan);
  }
}

void CGamePuppet::StopAimingNow() {
  StopActionAndIdle();
  // Only the target drops at once; Update then lowers m_fAiming by 5 per second, so a full aim
  // takes 0.2 seconds to fade.
  m_fAimingTarget = 0.0f;
  m_vAimDirTarget = Vec3{0, 0, 1};
  m_vAim = Vec3{0, 0, 1};
}

void CGamePuppet::StandNow() {
  StopActionAndIdle();
  m_fStanceTarget = 1.0f;
  NoteStance();
}

void CGamePuppet::Crouch() {
  // Returning before StopActionAndIdle lets a repeated crouch leave a running action alone;
  // CrouchAt has no such test and ends it each time.
  if (m_fStanceTarget == 0.0f) return;
  StopActionAndIdle();
  m_fStanceTarget = 0.0f;
  NoteStance();
}

void CGamePuppet::CrouchAt(const Vec3& /*position*/, const Vec3& /*direction*/) {
  StopActionAndIdle();
  m_fStanceTarget = 0.0f;
  NoteStance();
}

void CGamePuppet::SetWeaponKind(i32 kind, float aimTurnRate) {
  StopActionAndIdle();
  m_fAimTurnRate = std::clamp(aimTurnRate, 0.0f, 1.0f);
  // The turn rate above applies even when the kind is unchanged; the channels below are cleared
  // only on a real change, so that the old weapon's values do not carry over.
  if (kind == m_iWeaponKind) return;
  m_iWeaponKind = kind;
  if (!m_pInputs) return;
  for (EPuppetChannel channel : {kChannelWeapon, kChannelHeavy, kChannelGrenade, kChannelMelee}) {
    m_pInputs->SetChannel(channel, 0.0f);
  }
}

void CGamePuppet::SetFaceDir(const Vec3& direction) {
  // While the puppet is mobile, UpdateHeading turns the body a quarter of the remaining angle
  // towards this direction each frame.
  m_bFaceDir = true;
  m_vFaceDir = direction;
}

void CGamePuppet::SetTransform(const Matrix43& transform) {
  if (CSGSpatialBlock* spatial = m_pScene ? m_pScene->GetSpatial() : nullptr) spatial->SetLocalTransform(transform);
}

// --- Actions ----------------------------------------------------------------------------

void CGamePuppet::StartReload(float time) {
  StopActionAndIdle();
  // Update counts this down; while it is above zero m_fReload rises towards 1 at 3 per second,
  // then falls back at the same rate.
  m_fReloadTime = time;
}

void CGamePuppet::SetFiring(bool firing) {
  StopActionAndIdle();
  if (firing) StartInput(m_iInputFire, 1.0f, -1.0f, 10.0f);
}

void CGamePuppet::PlayInteract() {
  StopActionAndIdle();
  StartInput(m_iInputInteract, 1.0f, -1.0f, 2.0f);
}

void CGamePuppet::PlayHitReaction(i32 direction) {
  StopActionAndIdle();
  // A value other than right, back or front plays the left reaction.
  const i32 input = direction == kHitRight   ? m_iInputDamageRight
                    : direction == kHitBack  ? m_iInputDamageBack
                    : direction == kHitFront ? m_iInputDamageForward
                                             : m_iInputDamageLeft;
  StartInput(input, 1.0f, -1.0f, 20.0f);
}

bool CGamePuppet::PlayAction(const char* name) {
  const i32 index = m_pBlendTree ? m_pBlendTree->FindInput(name) : -1;
  // A running action is not restarted.
  if (index == m_iActionInput) return false;
  // An unknown name can reach this line with -1, so it still ends the running action before the
  // call returns false. With no action running, -1 equals m_iActionInput and the test above
  // returns first, leaving an idle untouched.
  StopActionAndIdle();
  if (index < 0) return false;
  m_iActionInput = index;
  StartInput(index, 1.0f, -1.0f, 8.0f);
  return true;
}

void CGamePuppet::PlaySpawn(i32 input, float speed) {
  StopActionAndIdle();
  if (m_pBlendTree) m_pBlendTree->ResetInputs();
  StartInput(input, 1.0f, -1.0f, speed);
}

void CGamePuppet::PlaySpawnedFromNest() { PlaySpawn(m_iInputSpawnedFromNest, kSpawnFromNestSpeed); }

void CGamePuppet::PlaySpawnedSomething() { PlaySpawn(m_iInputSpawnedSomething, kSpawnSomethingSpeed); }

// --- Death --------------------------------------------------------------------------------

void CGamePuppet::Die() {
  StopActionAndIdle();
  StartInput(m_iInputDie, 1.0f, -1.0f, 4.0f);
  m_bKnockedOut = false;
  m_bDead = true;
  NoteLifeWrite();
  // Update skips smoothing, aim and movement for a dead puppet, so values are set here together
  // with their targets; a target alone would not be approached.
  m_fMoveYaw = m_fMoveYawTarget = 0.0f;
  m_fAimYaw = m_fAimPitch = 0.0f;
  m_fAimYawTarget = m_fAimPitchTarget = 0.0f;
  m_fStance = m_fStanceTarget = 1.0f;
  m_fSpeed = m_fSpeedTarget = 0.0f;
  m_fAimingTarget = 0.0f;
  NoteStance();
}

void CGamePuppet::DieFalling(const Vec3& fallDirection, bool gib) {
  m_fDeathTime = 0.0f;
  const bool ground = fallDirection.x * fallDirection.x + fallDirection.z * fallDirection.z > 0.0001f;
  Vec3 flat;
  // RelativeYaw writes flat only for a direction with ground length, so a vertical fall gets the x
  // axis instead; otherwise flat would be used without having been set.
  const float fallYaw = RelativeYaw(ground ? fallDirection : Vec3{1, 0, 0}, flat);
  IRandom* random = CPlatform::Get() ? CPlatform::Get()->GetRandom() : nullptr;
  const float killYaw = random ? random->RandRangeF(-180.0f, 180.0f) : 0.0f;
  if (m_pInputs) {
    m_pInputs->SetChannel(kChannelDeathType, gib ? 1.0f : 0.0f);
    m_pInputs->SetChannel(kChannelDeathYaw, fallYaw);
    m_pInputs->SetChannel(kChannelKillYaw, killYaw);
  }
  Die();
}

void CGamePuppet::Revive() {
  // With an action on, the call ends that action and nothing else: m_bDead keeps its value, and
  // reviving takes a further call made once the index is -1.
  if (m_iActionInput >= 0) {
    // The action's index stays until the update sees the input end.
    if (m_pBlendTree) m_pBlendTree->ResetInput(m_iActionInput, false);
    return;
  }
  StopActionAndIdle();
  m_bDead = false;
  NoteLifeWrite();
  m_bKnockedOut = false;
  if (m_pBlendTree) m_pBlendTree->ResetInput(m_iInputDie, true);
  NoteStance();
}

void CGamePuppet::NoteStance() const {
  if (m_pSightOwner) m_pSightOwner->GetMotion().NoteSightPoint();
}

void CGamePuppet::Submerge() {
  m_fSubmerged = 1.0f;
  // 1 is the clock's end value, so it stands still until Emerge sets it to 0 and Update runs it up
  // to 1 in one second.
  m_fEmergeTime = 1.0f;
}

void CGamePuppet::Emerge() {
  // Without this test a repeated call would restart the emerge clock.
  if (!(m_fSubmerged > 0.0f)) return;
  m_fSubmerged = 0.0f;
  m_fEmergeTime = 0.0f;
}

// --- Queries -------------------------------------------------------------------------------

bool CGamePuppet::IsDying() const { return m_pBlendTree && m_pBlendTree->IsInputActive(m_iInputDie); }

bool CGamePuppet::IsBusy() const {
  return (m_pBlendTree && m_pBlendTree->IsInputActive(m_iInputInteract)) || IsReloading();
}

bool CGamePuppet::IsWeaponHidden() const {
  const SBlendSignal* signal = m_pBlendTree ? m_pBlendTree->GetSignal(m_iSignalHideWeapon) : nullptr;
  return signal && signal->m_fPeak > 0.1f;
}

bool CGamePuppet::IsUpright(bool currentOnly) const {
  // With currentOnly false a puppet on its way down already fails: stance 0.95 with target 0 gives
  // false, but true when currentOnly is set.
  return m_fStance > 0.9f && (currentOnly || m_fStanceTarget >= 0.9f);
}

}  // namespace vost
