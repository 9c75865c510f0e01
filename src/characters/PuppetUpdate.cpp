// The puppet's frame: smoothing, aim, movement, the body's heading, the
// channels, idle variations, locomotion, the tree and the clips, and the
// motion along the ground.

#include "characters/DBFXPuppetInputs.h"
#include "characters/GamePuppet.h"
#include "foundation/FastMath.h"
#include "foundation/Random.h"
#include "platform/Platform.h"
#include "scenegraph/DBBlendTree.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGSpatialBlock.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

/// A turn in radians as the character code counts it.
constexpr float kTurn = 6.283f;
// RelativeYaw compares this with a squared length, so there it means a ground length of 0.01.
constexpr float kEpsilon = 0.0001f;
/// Speeds above this move the puppet; below it a request is no request.
constexpr float kMoveThreshold = 0.2f;
/// Smoothed values move by this much per second.
constexpr float kSmoothing = 5.0f;
/// A step turn of the standing body: degrees and degrees per second.
constexpr float kStepTurn = 90.0f;
// At this rate a 90 degree step takes a little under a tenth of a second.
constexpr float kStepTurnRate = 945.0f;

float ToRadians(float degrees) { return degrees / 360.0f * kTurn; }
float ToDegrees(float radians) { return radians / kTurn * 360.0f; }

/// One correction step into -180..180.
float Wrap(float degrees) {
  // A single correction is enough only for input within -540..540; callers pass sums and
  // differences of angles that are already near the range.
  if (degrees > 180.0f) return degrees - 360.0f;
  if (degrees < -180.0f) return degrees + 360.0f;
  return degrees;
}

/// `value` moved towards `target` by at most `step`, never past it.
float Approach(float value, float target, float step) {
  if (value < target) return std::min(value + step, target);
  return std::max(value - step, target);
}

/// The yaw of a ground direction in world space.
float WorldYaw(const Vec3& v) { return Wrap(ToDegrees(std::atan2(-v.x, v.z))); }

/// The step turn's turn signal at |remaining| / 90 = x: rising over the
/// first fifth, 1 in the middle, falling over the last fifth.
float StepSignal(float x) {
  // For example, x = 0.1 gives 0.5, x = 0.5 gives 1 and x = 0.9 gives 0.5 again.
  if (x < 0.2f) return 5.0f * x;
  if (x > 0.8f) return 1.0f - 5.0f * (x - 0.8f);
  return 1.0f;
}

}  // namespace

// Returns the yaw of a direction as seen from the body: 0 lies along the body's row 2, and
// positive angles lean towards the negative side of row 0. `flat` is both input and output: an
// almost vertical direction leaves it alone, so the caller's last good ground direction is used
// again. Without a spatial block the result is the world yaw.
float CGamePuppet::RelativeYaw(const Vec3& direction, Vec3& flat, CAtan2Memo* memo) const {
  const float squared = direction.x * direction.x + direction.z * direction.z;
  if (squared > kEpsilon) {
    const float scale = FastRSqrt(squared);
    flat = Vec3{direction.x * scale, 0.0f, direction.z * scale};
  }
  const CSGSpatialBlock* spatial = m_pScene ? m_pScene->GetSpatial() : nullptr;
  if (!spatial) return WorldYaw(flat);
  const Matrix43& rows = spatial->m_Local.m_Transform;
  // Both projections carry the same row scale, which cancels out in the arc tangent.
  const float y = -Dot(flat, rows[0]);
  const float x = Dot(flat, rows[2]);
  return Wrap(ToDegrees(memo ? memo->Get(y, x) : std::atan2(y, x)));
}

// The order matters. Aim and movement set yaws relative to the body, the heading step then turns
// the body and takes the turn out of those yaws, and only after that are the channels written. The
// tree and the clips run on these channels, and the scene is moved last, along the legs' final
// yaw.
void CGamePuppet::Update(float dt) {
  if (!m_pScene || !m_pBlendTree || !m_pInputs) return;
  if (!m_bMobile) m_fSpeed = m_fSpeedTarget = 0.0f;
  UpdateTimers(dt);
  UpdateFeet();

  float speed = 0.0f;
  float rootFactor = 1.0f;
  if (m_bDead) {
    // Done each frame, so an action started on a dead puppet does not last.
    StopActionAndIdle();
    m_fIdleTimer = 0.0f;
    m_fSpeed = m_fSpeedTarget = 0.0f;
    m_fGait = 0.0f;
  } else {
    m_fCover = Approach(m_fCover, m_fCoverTarget, kSmoothing * dt);
    m_fAiming = Approach(m_fAiming, m_fAimingTarget, kSmoothing * dt);
    m_fStance = Approach(m_fStance, m_fStanceTarget, kSmoothing * dt);
    UpdateAim();
    UpdateMovement(dt, speed, rootFactor);
  }
  UpdateHeading(dt, speed);

  m_fReloadTime = std::max(m_fReloadTime - dt, 0.0f);
  // The reload pose blends in and out over a third of a second.
  m_fReload = Approach(m_fReload, m_fReloadTime > 0.0f ? 1.0f : 0.0f, 3.0f * dt);
  if (m_fEmergeTime <= 1.0f) m_fEmergeTime = std::min(m_fEmergeTime + dt, 1.0f);

  // Movement and heading add to these yaws without wrapping the legs, so they are brought back
  // into range before the channels read them.
  m_fMoveYaw = Wrap(m_fMoveYaw);
  m_fAimYaw = Wrap(m_fAimYaw);
  m_fAimPitch = std::clamp(m_fAimPitch, -60.0f, 60.0f);
  WriteChannels();

  // An action that ran out is forgotten here, before UpdateIdle, which counts a set action index
  // as busy.
  if (m_iActionInput >= 0 && !m_pBlendTree->IsInputActive(m_iActionInput)) {
    m_pBlendTree->ResetInput(m_iActionInput, false);
    m_iActionInput = -1;
  }
  UpdateIdle();
  // This writes the last channels, the move speed and the gait, so it has to come before the
  // tree's update.
  const float ground = UpdateLocomotion(speed);

  m_pBlendTree->Update(dt, *m_pScene);
  m_pScene->Animate(dt);

  // The scene walks itself along the legs.
  CSGSpatialBlock& spatial = *m_pScene->GetSpatial();
  float sine = 0.0f;
  float cosine = 0.0f;
  m_LegsSinCos.Get(ToRadians(m_fMoveYaw), sine, cosine);
  // A legs yaw of 0 gives {0, 0, 1}, which walks the scene straight along the body's row 2.
  const Vec3 legsDir{-sine, 0.0f, cosine};
  Matrix43 transform = spatial.m_Local.m_Transform;
  // The rows carry m_fScale, so a larger puppet covers more ground. rootFactor shortens the step
  // while the legs are far from the wanted direction.
  transform.Translation() =
      transform.Translation() + (transform[0] * legsDir.x + transform[2] * legsDir.z) * (ground * dt * rootFactor);
  spatial.SetLocalTransform(transform);
}

void CGamePuppet::UpdateTimers(float dt) {
  m_fIdleTimer += dt;
  // The death clock waits until the die input is fully blended in.
  if (m_pBlendTree->GetInputCurrent(m_iInputDie) >= 1.0f - kEpsilon) m_fDeathTime += dt;

  // The look-around phase swings between 0 and 1, slowing at both ends.
  float p = m_fLookPhase + m_fLookVel * dt;
  float v = m_fLookVel;
  // At an end the phase is held while the velocity runs down by 0.25 per second: arriving at full
  // speed, it rests there for about four seconds. Once the sign has changed the phase leaves the
  // end, and the branches below double the velocity each frame until the clamp at 1 stops it.
  if (p >= 1.0f) {
    p = 1.0f;
    v -= 0.25f * dt;
  } else if (p <= 0.0f) {
    p = 0.0f;
    v += 0.25f * dt;
  } else if (v > -1.0f && v < 0.0f) {
    v = 2.0f * v - 0.25f * dt;
  } else if (v > 0.0f && v < 1.0f) {
    v = 2.0f * v + 0.25f * dt;
  }
  m_fLookPhase = p;
  m_fLookVel = std::clamp(v, -1.0f, 1.0f);
}

void CGamePuppet::UpdateFeet() {
  m_uFeetDownPrev = m_uFeetDown;
  // A foot block set directly takes precedence; without one the foot object has to exist, since it
  // is used unchecked.
  const CSGSpatialBlock* leftBlock = m_pLeftFootBlock ? m_pLeftFootBlock : m_pLeftFoot->GetSpatial();
  const CSGSpatialBlock* rightBlock = m_pRightFootBlock ? m_pRightFootBlock : m_pRightFoot->GetSpatial();
  const float left = leftBlock->GetWorldPosition().y;
  const float right = rightBlock->GetWorldPosition().y;
  const bool rightLower = right < left;
  const float foot = rightLower ? right : left;
  const float root = m_pScene->GetSpatial()->GetWorldPosition().y;
  // Only the lower foot can be down, and only within 0.2 above the root; at equal heights it is
  // the left one. The previous value was saved first so that a change of foot can be noticed.
  m_uFeetDown = foot <= root + kMoveThreshold ? (rightLower ? kFootRight : kFootLeft) : 0;
}

void CGamePuppet::UpdateAim() {
  const float k = m_fAimTurnRate;
  if (m_fAimingTarget > 0.0f) {
    // Recomputed each frame although the direction is unchanged, because the body may have turned
    // since.
    m_fAimYawTarget = RelativeYaw(m_vAimDirTarget, m_vAimDirFlat, &m_YawAtan);
    // The y component is taken as the sine of the pitch, which holds for a unit direction; the
    // clamp keeps asin within its domain if rounding exceeds it.
    const float sine = std::clamp(m_vAimDirTarget.y, -1.0f, 1.0f);
    m_fAimPitchTarget = std::clamp(ToDegrees(std::asin(sine)), -60.0f, 60.0f);
    const float f = std::clamp(std::fabs(m_fAimYaw - m_fAimYawTarget) / 180.0f, 0.0f, 1.0f);
    if (m_bAimYawWrap) {
      // The rate falls from k for a near target to k squared for one 180 degrees away: k = 0.5 at
      // 90 degrees gives 0.375. Both wraps make the aim take the short way, through the back if
      // need be.
      const float rate = k + (k * k - k) * f;
      m_fAimYaw = Wrap(m_fAimYaw + Wrap(m_fAimYawTarget - m_fAimYaw) * rate);
    } else {
      const float high = std::max(k, 0.1f);
      // The difference is not wrapped here, so going from 170 to -170 swings through the front
      // instead of crossing the back. The rate falls from max(k, 0.1) to k * min(k, 0.1): for k =
      // 0.5, from 0.5 down to 0.05.
      const float rate = std::clamp(high + (k * std::min(k, 0.1f) - high) * f, 0.0f, 1.0f);
      m_fAimYaw += (m_fAimYawTarget - m_fAimYaw) * rate;
    }
    m_fAimPitch += (m_fAimPitchTarget - m_fAimPitch) * 0.3f;
    // The rows as they stand before this frame turns the body.
    const Matrix43& rows = m_pScene->GetSpatial()->m_Local.m_Transform;
    const float a = ToRadians(m_fAimYaw);
    const float b = ToRadians(m_fAimPitch);
    m_vAim = rows[0] * -std::sin(a) + rows[1] * -std::sin(b) + rows[2] * std::cos(a);
  } else if (m_fSpeedTarget > kEpsilon || m_fSpeed > kEpsilon) {
    // Not aiming but moving: the aim drifts towards where the legs go, the
    // slower the farther it has to go.
    const float difference = Wrap(m_fMoveYawTarget - m_fAimYaw);
    // The share per frame falls from 0.15 near the goal to 0.08 at 180 degrees, where it moves the
    // aim by 14.4 degrees.
    m_fAimYaw += difference * (0.15f - 0.14f * std::fabs(difference) / 360.0f);
  }
}

void CGamePuppet::UpdateMovement(float dt, float& speed, float& rootFactor) {
  // Returning here leaves the caller's speed of 0 and rootFactor of 1 in place.
  if (!(m_fSpeedTarget > kMoveThreshold || m_fSpeed > kMoveThreshold)) {
    m_fSpeed = 0.0f;
    return;
  }
  m_fMoveYawTarget = RelativeYaw(m_vMoveDirWanted, m_vMoveDirFlat, &m_YawAtan);
  const float d = Wrap(m_fMoveYawTarget - m_fMoveYaw);
  // The first 45 degrees of turn cost nothing. Were m_fMoveTurnChoke 0.01, a turn of 95 degrees
  // would give choke 0.5, so t = 0.5 and a root factor of 0.25.
  const float choke = std::max(std::fabs(d) - 45.0f, 0.0f) * m_pInputs->m_fMoveTurnChoke;
  const float t = choke > 1.0f ? 0.0f : 1.0f - choke;

  const float cap = std::min(m_fSpeedTarget, t);
  if (m_fSpeed < cap) {
    m_fSpeed = std::min(m_fSpeed + m_pInputs->m_fMoveAcceleration * dt, cap);
    if (m_fSpeed < 0.002f) m_fSpeed = 0.0f;
  } else if (m_fSpeed > cap) {
    m_fSpeed = std::max(m_fSpeed - 8.0f * dt, cap);
  }
  // The cap is never above t, so a speed still over t has already braked by 8 per second and now
  // loses another 5. The legs yaw changes only once the speed fits the turn, and then jumps by the
  // whole difference in one frame.
  if (m_fSpeed > t) {
    // Too fast to turn: brake harder, the legs keep their way.
    m_fSpeed = std::max(m_fSpeed - 5.0f * dt, t);
  } else {
    m_fMoveYaw += d;
  }
  speed = m_fSpeed;
  rootFactor = t * t;
}

void CGamePuppet::UpdateHeading(float dt, float speed) {
  CSGSpatialBlock& spatial = *m_pScene->GetSpatial();
  const Vec3& z = spatial.m_Local.m_Transform[2];
  // Written by this step the tick before: unturned, the same bits again.
  float heading = Wrap(ToDegrees(m_HeadingAtan.Get(-z.x, z.z)));
  // Aim and legs keep their world directions whatever the body does.
  auto turn = [&](float change) {
    // Heading plus relative yaw stays constant: turning by 30 with the aim at 50 leaves the aim at
    // 20. Every turn of the body goes through here, or aim and legs would swing with it.
    heading += change;
    m_fAimYaw = std::clamp(m_fAimYaw - change, -180.0f, 180.0f);
    m_fMoveYaw -= change;
  };

  if (m_bFaceDir && m_bMobile) turn(Wrap(WorldYaw(m_vFaceDir) - heading) * 0.25f);

  // A crouching puppet that stands still keeps its heading; only a moving or rising one follows
  // aim or legs.
  if (!(m_fStanceTarget == 0.0f && speed < kEpsilon)) {
    if (m_fAimingTarget > 0.0f) {
      // While aiming, the body takes up to 15 percent of the aim yaw per frame from speed and up
      // to 15 more from a low stance.
      float share = std::clamp(speed * 0.15f, -1.0f, 1.0f);
      if (m_fStance < 1.0f) share += std::clamp((1.0f - m_fStance) * 0.15f, -1.0f, 1.0f);
      turn(m_fAimYaw * share);
    } else {
      // Without aim the body follows the legs by an eighth per frame, in full from speed 0.25
      // upwards.
      turn(m_fMoveYaw * 0.125f * std::clamp(4.0f * speed, 0.0f, 1.0f));
    }
  }

  // The standing body turns towards its aim: at once (threshold at most 45)
  // or in steps of 90 degrees.
  const float threshold = m_fAimRotLBThreshold;
  const bool snap = threshold <= 45.0f;
  const bool standingAim = m_fAimingTarget > 0.0f && m_fStanceTarget == 1.0f && speed <= kEpsilon;
  bool stepAllowed = true;
  if (snap) {
    m_fTurnSignalTarget = 0.0f;
    if (std::fabs(m_fAimYaw) > threshold) {
      stepAllowed = false;
      if (standingAim) {
        // The sign is read before the turn, which brings the aim yaw to zero.
        m_fTurnSignal = m_fAimYaw > 0.0f ? 1.0f : -1.0f;
        turn(m_fAimYaw);
      }
    }
  }
  // A signal of exactly 0 means the last turn has died away; until then no new step starts.
  if (stepAllowed && standingAim && m_fTurnSignal == 0.0f) {
    if (m_fAimYaw >= threshold) {
      m_fTurnRemaining = kStepTurn;
      m_fTurnRate = kStepTurnRate;
    } else if (m_fAimYaw <= -threshold) {
      m_fTurnRemaining = -kStepTurn;
      m_fTurnRate = -kStepTurnRate;
    }
  }

  const float step = m_fTurnRate * dt;
  // The last part turns by exactly what remains, so a step does not overshoot. At 30 frames per
  // second each frame turns 31.5 degrees: 90 leaves 58.5, then 27, which the third frame finishes.
  if (std::fabs(step) > std::fabs(m_fTurnRemaining)) {
    turn(m_fTurnRemaining);
    m_fTurnRemaining = 0.0f;
    m_fTurnRate = 0.0f;
  } else if (step != 0.0f) {
    turn(step);
    m_fTurnRemaining -= step;
  }

  if (snap) {
    m_fTurnSignal += (m_fTurnSignalTarget - m_fTurnSignal) * 0.25f;
    // The fade alone would only creep towards zero, and the test for a new step needs exactly 0.
    if (std::fabs(m_fTurnSignal) < 0.001f) m_fTurnSignal = 0.0f;
  } else if (m_fTurnRemaining == 0.0f) {
    m_fTurnSignal = m_fTurnSignalTarget = 0.0f;
  } else {
    const float sign = m_fTurnRemaining > 0.0f ? 1.0f : -1.0f;
    m_fTurnSignal = sign * StepSignal(std::fabs(m_fTurnRemaining) / kStepTurn);
  }

  float sine = 0.0f;
  float cosine = 0.0f;
  m_HeadingSinCos.Get(ToRadians(Wrap(heading)), sine, cosine);
  const float c = cosine * m_fScale;
  const float s = sine * m_fScale;
  Matrix43 transform = spatial.m_Local.m_Transform;
  // The rows are rebuilt from the heading alone, so tilt in the old transform is dropped and the
  // scale is set afresh; the translation stays.
  transform[0] = Vec3{c, 0.0f, s};
  transform[1] = Vec3{0.0f, m_fScale, 0.0f};
  transform[2] = Vec3{-s, 0.0f, c};
  spatial.SetLocalTransform(transform);
}

void CGamePuppet::WriteChannels() {
  CDBFXPuppet_BlendTreeInputs& in = *m_pInputs;
  in.SetChannel(kChannelRotateLower, std::clamp(m_fTurnSignal, -1.0f, 1.0f));
  in.SetChannel(kChannelAiming, m_fAiming);
  in.SetChannel(kChannelAimYaw, m_fAimYaw);
  in.SetChannel(kChannelAimPitch, m_fAimPitch);
  in.SetChannel(kChannelStance, m_fStance);
  in.SetChannel(kChannelMoveYaw, m_fMoveYaw);
  in.SetChannel(kChannelReload, m_fReload);
  in.SetChannel(kChannelCover, m_fCover);
  in.SetChannel(kChannelDeathTime, m_fDeathTime);
  in.SetChannel(kChannelLookTime, m_fLookPhase);
  in.SetChannel(kChannelSubmerged, m_fSubmerged);
  in.SetChannel(kChannelEmergeTime, m_fEmergeTime);
  // Outside a charge the channel is not written and keeps its last value.
  if (m_bCharging) {
    in.SetChannel(kChannelChargeProgress, m_iWeaponKind == kWeaponChargedMelee ? 4.0f * m_fCharge : 0.0f);
  }
}

bool CGamePuppet::IsBusyForIdle() const {
  return m_fAiming > kEpsilon || std::fabs(m_fTurnSignal) > kEpsilon || m_fStance + kEpsilon < 1.0f ||
         m_fSpeed > kEpsilon || m_pBlendTree->IsInputActive(m_iInputDie) || m_iActionInput >= 0 ||
         (m_iIdleInput >= 0 && m_pBlendTree->IsInputActive(m_iIdleInput));
}

void CGamePuppet::UpdateIdle() {
  if (IsBusyForIdle()) {
    // An idle starts only above 1, so after the last busy frame at least six seconds pass. A
    // running idle counts as busy too.
    m_fIdleTimer = -5.0f;
    return;
  }
  if (!(m_fIdleTimer > 1.0f)) return;
  IRandom* random = CPlatform::Get() ? CPlatform::Get()->GetRandom() : nullptr;
  if (!random) return;
  // The mask leaves 0 to 32767, so each idle gets about a quarter of the draws. The last quarter
  // picks -1, which StartInput ignores.
  const u32 r = static_cast<u32>(random->NextSigned()) & 0x7FFF;
  const i32 picked = r <= 8192 ? m_iInputIdleA : r <= 16384 ? m_iInputIdleB : r <= 24576 ? m_iInputIdleC : -1;
  m_iIdleInput = picked;
  StartInput(picked, 1.0f, -1.0f, 2.0f);
  // This wait matters for a draw that starts nothing; once an idle is active, the busy test sets
  // the timer to -5 instead.
  m_fIdleTimer = -2.0f - random->RandScale(5.0f);
}

float CGamePuppet::UpdateLocomotion(float speed) {
  // Folds the legs yaw so that p is 0 at 0, 90 and 180 degrees and 0.25 at 45 and 135. The factor
  // below is then 1 along the axes and about 1.414 on the diagonals.
  const float p = std::fmod(std::fabs(m_fMoveYaw) / 180.0f, 0.5f);
  const float diagonal = 1.0f / std::sqrt(4.0f * p * p + (1.0f - 2.0f * p) * (1.0f - 2.0f * p));

  // The gait eases towards 1 for running, 0.5 for walking and the speed itself when slower, by a
  // fixed share per frame.
  if (speed > 0.5f) {
    m_fGait += (1.0f - m_fGait) * m_pInputs->m_fRunT;
  } else if (speed > 0.05f) {
    m_fGait += (0.5f - m_fGait) * m_pInputs->m_fFastWalkT;
  } else {
    m_fGait += (speed - m_fGait) * m_pInputs->m_fSlowWalkT;
  }

  float ground = 0.0f;
  float rate = 0.0f;
  if (m_fGait > kMoveThreshold) {
    const float crouch = m_fCrouchAnimVel;
    const float walk = crouch + (m_fWalkAnimVel - crouch) * m_fStance;
    const float run = crouch + (m_fRunAnimVel - crouch) * m_fStance;
    // Maps 0, 0.5 and 1 to standing, walk and run velocity, straight in between: with walk 2 and
    // run 6, x = 0.25 gives 1 and x = 0.75 gives 4.
    auto velocity = [&](float x) {
      if (x <= 0.0f) return 0.0f;
      if (x <= 0.5f) return 2.0f * x * walk;
      return walk + (run - walk) * std::clamp(2.0f * (x - 0.5f), 0.0f, 1.0f);
    };
    ground = m_fSpeedScale * m_fMovementSpeed * velocity(speed);
    const float gaitVelocity = velocity(m_fGait);
    // The clips play at the ratio of real ground speed to the speed the current gait stands for,
    // so the feet keep pace with the ground. The test avoids dividing by almost nothing.
    rate = gaitVelocity > 0.1f ? diagonal * ground / gaitVelocity : 0.0f;
  }
  m_pInputs->SetChannel(kChannelMoveSpeed, rate);
  m_pInputs->SetChannel(kChannelMove, m_fGait);
  return ground;
}

}  // namespace vost
