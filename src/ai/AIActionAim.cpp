// "Aim" and "Shoot".

#include "ai/AIActions.h"
#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "foundation/Random.h"
#include "platform/Platform.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

// Brings a character's aim round to a point and times its bursts of fire by setting the aim and
// fire fields of its controller. Aiming moves the heading by a limited step per update until it is
// close enough and the character's motion reports readiness. Shooting turns nothing itself: it
// restarts the controller's aim action while its own timer runs through an aiming phase and then a
// firing window. Both actions use the controller's m_pAimTasks list.
constexpr float kPi = 3.1415f;
constexpr float kTwoPi = 2.0f * kPi;

/// Heading of a direction on the ground: 0 along +z, growing toward +x.
float HeadingOf(const Vec3& direction) { return std::atan2(direction.x, direction.z); }

/// Into -pi..pi.
float WrapAngle(float angle) {
  // An infinite angle would never leave the loops below. A finite one comes out as the short way
  // round: from heading 3 to -3 the difference is -6, which wraps to about 0.28.
  if (!std::isfinite(angle)) return 0.0f;
  while (angle > kPi) angle -= kTwoPi;
  while (angle < -kPi) angle += kTwoPi;
  return angle;
}

float Draw(float a, float b) {
  IRandom* random = CPlatform::Get() ? CPlatform::Get()->GetRandom() : nullptr;
  return random ? random->RandRangeF(a, b) : a;
}

}  // namespace

// --- Aim -------------------------------------------------------------------------

CAITask** CAIActionAim::GetTaskList() { return m_pController ? &m_pController->m_pAimTasks : nullptr; }

void CAIActionAim::Start(const Vec3& target, bool finishWhenAimed, const CAIToken& token) {
  CAITask::Start(token);
  m_vTarget = target;
  m_bFinishWhenAimed = finishWhenAimed ? 1 : 0;
  m_fTurnRate = kTurnRate;
  m_fAccuracy = 1.0f;
}

void CAIActionAim::StartEx(const Vec3& target, bool finishWhenAimed, const CAIToken& token, float accuracy,
                           float turnRate) {
  // Start comes first because it resets the turn rate and accuracy to their defaults.
  Start(target, finishWhenAimed, token);
  m_fAccuracy = std::clamp(accuracy, 0.0f, 1.0f);
  m_fTurnRate = std::clamp(turnRate, kMinTurnRate, kInstantTurn);
}

void CAIActionAim::PickAimOffset() {
  const CGameCharacter* character = GetCharacter();
  if (m_fAccuracy >= 1.0f || !character) {
    m_vAimOffset = Vec3{};
    return;
  }
  // The stray grows with distance: at 10 units and accuracy 0.9, r is 1, so x and z shift by up to
  // 1 and the height by 0.4 down to 0.1 up.
  const float r = (m_vTarget - character->GetPosition()).Length() * (1.0f - m_fAccuracy);
  const float u = Draw(-1.0f, 1.0f);
  const float v = Draw(-0.4f, 0.1f);
  const float w = Draw(-1.0f, 1.0f);
  // Shots stray less upward than down, and never far below the point.
  m_vAimOffset = Vec3{std::clamp(r * u, -r, r), std::clamp(r * v, -0.4f, 0.1f * r), std::clamp(r * w, -r, r)};
}

void CAIActionAim::Update(float dt) {
  CAITask::Update(dt);
  const CGameCharacter* character = GetCharacter();
  if (!m_pController || !character) return;
  const Vec3 point = m_vTarget + m_vAimOffset;
  if (m_fTurnRate < kInstantTurn) {
    if (!Turn(point, dt)) return;
  } else {
    m_pController->m_bAim = 1;
    m_pController->m_vAimAt = point;
  }
  // A lower accuracy also asks for less readiness. Without m_bFinishWhenAimed the result is set
  // but the action keeps aiming.
  if (character->GetMotion().GetAimReadiness() < m_fAccuracy) return;
  if (m_bFinishWhenAimed) {
    Finish(true);
  } else {
    SetResult(true);
  }
}

bool CAIActionAim::Turn(const Vec3& point, float dt) {
  const CGameCharacter* character = GetCharacter();
  const Vec3& p = character->GetPosition();
  // While the character aims, each step starts from the aim direction, so the steps of successive
  // updates add up.
  const float current = HeadingOf(character->IsAiming() ? character->GetMotion().GetAimDir() : character->GetForward());
  const Vec3 offset{point.x - p.x, 0.0f, point.z - p.z};
  const float remaining = WrapAngle(HeadingOf(offset) - current);
  // At 2 radians a second and a dt of 0.1 the limit is 0.2: with 0.5 remaining, 0.3 is left and
  // Turn returns false. Only the heading is limited; the height jumps to the point's at once.
  const float limit = m_fTurnRate * dt;
  const float step = std::clamp(remaining, -limit, limit);
  const float heading = current + step;
  const float distance = offset.Length();
  m_pController->m_bAim = 1;
  m_pController->m_vAimAt = Vec3{p.x + distance * std::sin(heading), point.y, p.z + distance * std::cos(heading)};
  return std::fabs(remaining - step) <= 0.0001f + (1.0f - m_fAccuracy) * 0.1f;
}

void CAIActionAim::Stop() {
  CAITask::Stop();
  if (m_pController) m_pController->m_bAim = 0;
}

// --- Shoot -----------------------------------------------------------------------

CAITask** CAIActionShoot::GetTaskList() { return m_pController ? &m_pController->m_pAimTasks : nullptr; }

void CAIActionShoot::Start(const Vec3& target, float windowStart, float windowEnd, float burstMin, float burstMax,
                           const CAIToken& token, float accuracy) {
  CAITask::Start(token);
  m_pTarget.Reset();
  m_fWindowStart = windowStart;
  m_fWindowEnd = windowEnd;
  m_fAccuracy = accuracy;
  m_fTimer = 0.0f;
  m_fBurstLeft = Draw(burstMin, burstMax);
  if (m_pController) m_pController->m_Aim.StartEx(target, false, CAIToken(this), 1.0f, CAIActionAim::kTurnRate);
}

void CAIActionShoot::StartAtPerception(CAIPerception* record, float windowStart, float windowEnd, float burstMin,
                                       float burstMax, const CAIToken& token, float accuracy) {
  if (!record) return;
  Start(record->m_vLastKnownCell, windowStart, windowEnd, burstMin, burstMax, token, accuracy);
  // Set after Start, which resets m_pTarget; from then on Update aims by the record instead of the
  // fixed point.
  m_pTarget = record;
}

Vec3 CAIActionShoot::AimPointOf(const CAIPerception& record) {
  const CGameCharacter* enemy = KindCast<CGameCharacter>(record.m_pPerceived.Get());
  if (enemy && !enemy->IsDead() && record.m_bVisible) return enemy->GetMotion().GetTargetPoint();
  return record.m_vEstimatedPos + Vec3{0.0f, kAimHeight, 0.0f};
}

void CAIActionShoot::Update(float dt) {
  CAITask::Update(dt);
  if (!m_pController) return;
  m_fTimer += dt;
  if (const CAIPerception* record = m_pTarget.Get()) {
    // Restarting the aim each update follows the target without losing the turn made so far, since
    // Turn reads the heading from the character.
    m_pController->m_Aim.StartEx(AimPointOf(*record), false, CAIToken(this), std::clamp(m_fAccuracy, 0.0f, 1.0f),
                                 CAIActionAim::kTurnRate);
  }
  m_pController->m_fAimProgress =
      m_fWindowStart <= kNoAimTime ? 1.0f : std::clamp(m_fTimer / m_fWindowStart, 0.0f, 1.0f);
  if (m_fTimer < m_fWindowStart) return;
  // With a window of 0.5 to 3 and a burst of 1, firing lasts until about 1.5 and ends in success.
  // A burst longer than the window runs past its end and fails below.
  if (m_fTimer <= m_fWindowEnd) {
    m_pController->m_bFire = 1;
    m_fBurstLeft -= dt;
    if (m_fBurstLeft < 0.0f) Finish(true);
    return;
  }
  m_pController->m_Aim.Stop();
  Finish(false);
}

}  // namespace vost
