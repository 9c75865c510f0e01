// The puppet's frame at 60 updates a second: starting, braking, reversing
// and turning the legs, the standing body's step turn and snap, idle
// variations, the ground speed of the gaits, the diagonal factor and the
// motion along the legs, the yaw targets' kept atan2 and the kept sine and
// cosine; the control operations' edge cases; a dead body's fall.

#include "CharacterFixtures.h"
#include "characters/CharacterVitals.h"
#include "characters/DBFXPuppetInputs.h"
#include "scenegraph/DBBlendTree.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGSpatialBlock.h"
#include "scenegraph/SGUtil.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

namespace vost::test {
namespace {

constexpr float kDt = 1.0f / 60;

/// The ground direction at `degrees` of the puppet's relative yaw from an
/// unturned scene (6.283 radians to the turn, as the puppet counts).
Vec3 Direction(float degrees) {
  const float a = degrees / 360.0f * 6.283f;
  return Vec3{-std::sin(a), 0, std::cos(a)};
}

class PuppetUpdateTest : public PuppetFixture {
 protected:
  void SetUp() override {
    m_spPuppet = Build("boxman");
    ASSERT_TRUE(m_spPuppet);
  }
  void TearDown() override { m_spPuppet.Reset(); }

  CGamePuppet& P() { return *m_spPuppet; }
  void Run(u32 updates) {
    for (u32 i = 0; i < updates; ++i) P().Update(kDt);
  }
  const Matrix43& Transform() { return P().GetScene()->GetSpatial()->m_Local.m_Transform; }
  /// The scene's heading, degrees as the puppet counts them.
  float Heading() {
    const Vec3& z = Transform()[2];
    return std::atan2(-z.x, z.z) / 6.283f * 360.0f;
  }
  float Channel(EPuppetChannel channel) { return P().GetInputs()->GetChannel(channel); }
  bool Active(i32 input) { return P().GetBlendTree()->IsInputActive(input); }

  TSmartPtr<CGamePuppet> m_spPuppet;
};

TEST_F(PuppetUpdateTest, ASmallRequestNeverStartsAndBrakesToNothing) {
  P().SetMoveInput(Vec3{0, 0, 1}, 0.2f);
  for (u32 i = 0; i < 30; ++i) {
    P().Update(kDt);
    ASSERT_EQ(P().GetSpeed(), 0.0f) << i;
  }
  EXPECT_EQ(Transform().Translation(), (Vec3{0, 0, 0}));

  P().SetMoveInput(Vec3{0, 0, 1}, 1.0f);
  P().Update(kDt);
  ASSERT_EQ(P().GetSpeed(), 1.0f);
  P().SetMoveInput(Vec3{0, 0, 1}, 0.2f);
  // Down by 8 a second until it lands on 0.2 (six steps, and one more for
  // what single precision leaves over), then to nothing at once.
  u32 updates = 0;
  while (P().GetSpeed() > 0.2f && updates < 8) {
    const float before = P().GetSpeed();
    P().Update(kDt);
    ++updates;
    EXPECT_NEAR(P().GetSpeed(), std::max(before - 8.0f * kDt, 0.2f), 1e-6f) << updates;
  }
  EXPECT_GE(updates, 6u);
  EXPECT_LE(updates, 7u);
  EXPECT_EQ(P().GetSpeed(), 0.2f);
  P().Update(kDt);
  EXPECT_EQ(P().GetSpeed(), 0.0f);
}

TEST_F(PuppetUpdateTest, AReversalBrakesBeforeTheLegsTurnThenSpeedsUp) {
  P().SetMoveInput(Direction(0), 1.0f);
  P().Update(kDt);
  ASSERT_EQ(P().GetSpeed(), 1.0f);
  P().SetMoveInput(Direction(180), 1.0f);
  float speed = 1.0f;
  for (u32 i = 0; i < 4; ++i) {
    P().Update(kDt);
    speed -= 13.0f * kDt;
    EXPECT_NEAR(P().GetSpeed(), speed, 1e-5f) << i;
    EXPECT_NEAR(P().m_fMoveYaw, 0.0f, 1e-3f) << "the legs keep their way";
  }
  P().Update(kDt);
  EXPECT_EQ(P().GetSpeed(), 0.0f);
  // Once stopped the legs take the new way, and the speed comes back.
  if (std::fabs(P().m_fMoveYaw) < 90.0f) P().Update(kDt);
  EXPECT_NEAR(std::fabs(P().m_fMoveYaw), 180.0f, 0.1f);
  P().Update(kDt);
  EXPECT_EQ(P().GetSpeed(), 1.0f);
}

TEST_F(PuppetUpdateTest, TurningByFortyFiveDegreesCostsNoSpeed) {
  P().SetMoveInput(Direction(0), 1.0f);
  P().Update(kDt);
  P().SetMoveInput(Direction(45), 1.0f);
  P().Update(kDt);
  EXPECT_NEAR(P().GetSpeed(), 1.0f, 1e-4f);
  // The legs took the way at once; the body then follows them.
  EXPECT_NEAR(P().m_fMoveYaw + Heading(), 45.0f, 1e-3f);
}

TEST_F(PuppetUpdateTest, AStandingAimerStepsNinetyDegreesPastSeventy) {
  P().m_fAimYaw = 75.0f;
  P().SetAimDir(Direction(75));
  std::vector<float> remaining;
  for (u32 i = 0; i < 7; ++i) {
    P().Update(kDt);
    remaining.push_back(P().m_fTurnRemaining);
  }
  const float step = 945.0f * kDt;
  EXPECT_NEAR(remaining[0], 90.0f - step, 1e-3f);
  EXPECT_NEAR(remaining[4], 90.0f - 5 * step, 1e-3f);
  EXPECT_EQ(remaining[5], 0.0f);
  EXPECT_EQ(remaining[6], 0.0f) << "one step at a time";
  EXPECT_NEAR(Heading(), 90.0f, 1e-2f);
  // The aim kept its world direction: 75 - 90.
  EXPECT_NEAR(P().m_fAimYaw, -15.0f, 1e-2f);
  EXPECT_EQ(P().m_fTurnSignal, 0.0f);
}

TEST_F(PuppetUpdateTest, WithAThresholdOfFortyFiveTheBodySnapsAtOnce) {
  P().m_fAimRotLBThreshold = 45.0f;
  P().m_fAimYaw = 50.0f;
  P().SetAimDir(Direction(50));
  P().Update(kDt);
  EXPECT_NEAR(Heading(), 50.0f, 1e-2f);
  EXPECT_NEAR(P().m_fAimYaw, 0.0f, 1e-2f);
  float signal = 0.75f;
  for (u32 i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(P().m_fTurnSignal, signal) << i;
    EXPECT_FLOAT_EQ(Channel(kChannelRotateLower), signal) << i;
    P().Update(kDt);
    signal *= 0.75f;
  }
}

TEST_F(PuppetUpdateTest, IdleVariationsComeSixSecondsAfterThePuppetFallsIdle) {
  // Busy aiming, then idle.
  P().SetAimDir(Direction(0));
  P().Update(kDt);
  P().StopAiming();
  u32 idle = 0;
  u32 lastBusy = 0;
  Random().m_Signed = {8192};
  for (u32 i = 1; i <= 600 && !idle; ++i) {
    P().Update(kDt);
    if (P().m_fIdleTimer == -5.0f) lastBusy = i;
    if (P().m_iIdleInput >= 0) idle = i;
  }
  ASSERT_GT(idle, 0u);
  EXPECT_NEAR(static_cast<float>(idle - lastBusy), 360.0f, 2.0f);
  EXPECT_EQ(P().m_iIdleInput, P().m_iInputIdleA);
  EXPECT_TRUE(Active(P().m_iInputIdleA));

  const struct {
    i32 r;
    i32 input;
  } draws[] = {{8192, P().m_iInputIdleA},
               {8193, P().m_iInputIdleB},
               {24576, P().m_iInputIdleC},
               {24577, -1},
               {0x7FFF0000 | 8192, P().m_iInputIdleA}};
  for (const auto& draw : draws) {
    SCOPED_TRACE(draw.r);
    P().StopActions();
    P().m_fIdleTimer = 1.5f;
    Random().m_Signed = {draw.r};
    Random().m_Floats = {0.5f};
    P().Update(kDt);
    EXPECT_EQ(P().m_iIdleInput, draw.input);
    EXPECT_EQ(P().m_fIdleTimer, -2.0f - 2.5f);
  }
}

TEST_F(PuppetUpdateTest, TheGroundSpeedFollowsTheGaitsAndTheLegs) {
  const struct {
    float amount;
    float ground;
  } upright[] = {{0.25f, 0.75f}, {0.5f, 1.5f}, {0.75f, 2.75f}, {1.0f, 4.0f}};
  for (const auto& c : upright) {
    SCOPED_TRACE(c.amount);
    P().SetMoveInput(Direction(0), c.amount);
    Run(30);
    ASSERT_GT(P().m_fGait, 0.2f);
    const Vec3 before = Transform().Translation();
    P().Update(kDt);
    EXPECT_NEAR(Transform().Translation().z - before.z, c.ground * kDt, 1e-5f);
  }
  P().Crouch();
  Run(30);
  ASSERT_EQ(P().m_fStance, 0.0f);
  const Vec3 before = Transform().Translation();
  P().Update(kDt);
  EXPECT_NEAR(Transform().Translation().z - before.z, 0.8f * kDt, 1e-5f);
}

TEST_F(PuppetUpdateTest, TheDiagonalFactorAndTheMotionAlongTheLegs) {
  // Aiming straight ahead holds the body; the legs take the movement's way.
  const struct {
    float degrees;
    float diagonal;
    float turn;
  } cases[] = {{45, 1.4142f, 1.0f}, {90, 1.0f, 0.625f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.degrees);
    m_spPuppet = Build("boxman");
    P().SetAimDir(Direction(0));
    P().m_fGait = 0.5f;
    P().SetMoveInput(Direction(c.degrees), 0.5f);
    const Vec3 before = Transform().Translation();
    P().Update(kDt);
    EXPECT_NEAR(Channel(kChannelMoveSpeed), c.diagonal, 2e-4f);
    EXPECT_NEAR(P().m_fMoveYaw, c.degrees, 1e-2f);
    // 1.5 units a second at half speed, times the turn factor squared.
    const Vec3 moved = Transform().Translation() - before;
    const Vec3 expected = Direction(c.degrees) * (1.5f * kDt * c.turn * c.turn);
    EXPECT_NEAR(moved.x, expected.x, 1e-4f);
    EXPECT_NEAR(moved.z, expected.z, 1e-4f);
  }
}

TEST_F(PuppetUpdateTest, ActionsPlayOnceAndUnknownOnesChangeNothing) {
  P().m_fIdleTimer = 1.5f;
  Random().m_Signed = {0};
  P().Update(kDt);
  ASSERT_EQ(P().m_iIdleInput, P().m_iInputIdleA);
  EXPECT_FALSE(P().PlayAction("no_such_input"));
  EXPECT_EQ(P().m_iIdleInput, P().m_iInputIdleA);
  EXPECT_TRUE(Active(P().m_iInputIdleA));

  EXPECT_TRUE(P().PlayAction("fire"));
  EXPECT_EQ(P().m_iIdleInput, -1);
  EXPECT_FALSE(P().PlayAction("FIRE"));
  EXPECT_EQ(P().m_iActionInput, P().m_iInputFire);
  // An unknown name while an action plays stops it.
  EXPECT_FALSE(P().PlayAction("no_such_input"));
  EXPECT_EQ(P().m_iActionInput, -1);

  // The action ends when the tree lets its input go.
  EXPECT_TRUE(P().PlayAction("interact"));
  EXPECT_TRUE(P().IsBusy());
  u32 updates = 0;
  while (P().m_iActionInput >= 0 && updates < 300) {
    P().Update(kDt);
    ++updates;
  }
  EXPECT_LT(updates, 300u);
  EXPECT_FALSE(P().IsBusy());
}

TEST_F(PuppetUpdateTest, HitReactionsByDirection) {
  const struct {
    i32 code;
    i32 input;
  } cases[] = {{0, P().m_iInputDamageLeft},    {1, P().m_iInputDamageRight}, {2, P().m_iInputDamageBack},
               {3, P().m_iInputDamageForward}, {7, P().m_iInputDamageLeft},  {-1, P().m_iInputDamageLeft}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    P().GetBlendTree()->ResetInputs();
    P().PlayHitReaction(c.code);
    for (i32 input :
         {P().m_iInputDamageLeft, P().m_iInputDamageRight, P().m_iInputDamageBack, P().m_iInputDamageForward}) {
      EXPECT_EQ(Active(input), input == c.input) << input;
    }
  }
}

TEST_F(PuppetUpdateTest, DyingWritesTheFallAndRevivingWaitsForTheAction) {
  for (bool gib : {true, false}) {
    m_spPuppet = Build("boxman");
    Random().m_Floats = {0.75f};
    P().DieFalling(Direction(30), gib);
    EXPECT_EQ(Channel(kChannelDeathType), gib ? 1.0f : 0.0f);
    EXPECT_NEAR(Channel(kChannelDeathYaw), 30.0f, 1e-3f);
    EXPECT_EQ(Channel(kChannelKillYaw), 90.0f);
    EXPECT_TRUE(P().IsDead());
    EXPECT_TRUE(P().IsDying());
  }
  // A fall straight down falls along the first axis.
  P().DieFalling(Vec3{0, -1, 0}, false);
  EXPECT_NEAR(Channel(kChannelDeathYaw), -90.0f, 0.01f);

  Run(60);
  EXPECT_GT(P().m_fDeathTime, 0.0f);
  EXPECT_TRUE(P().PlayAction("interact"));
  P().Revive();
  EXPECT_TRUE(P().IsDead());
  EXPECT_EQ(P().m_iActionInput, P().m_iInputInteract);
  EXPECT_TRUE(P().IsDying());
  // The update cuts the action of a dead puppet; then it revives.
  P().Update(kDt);
  EXPECT_EQ(P().m_iActionInput, -1);
  P().Revive();
  EXPECT_FALSE(P().IsDead());
  EXPECT_FALSE(P().IsDying());
}

TEST_F(PuppetUpdateTest, ADeadBodyLiesOnTheGroundTheWayItFellWithItsFeetOnIt) {
  // Its back, left, front and right, and ways between its falls, half way
  // between two and off the middle.
  for (float yaw : {-180.0f, -90.0f, 0.0f, 90.0f, 45.0f, 11.25f, -100.0f, 163.0f}) {
    SCOPED_TRACE(yaw);
    m_spPuppet = Build("boxman");
    const Vec3 fall = Direction(yaw);
    P().DieFalling(fall, false);
    Run(90);
    P().GetScene()->UpdateTransform(nullptr, 0);
    const CSGObject* body = SG::FindByName(P().GetScene(), "body");
    ASSERT_NE(body, nullptr);
    const Matrix43& lying = body->GetSpatial()->m_World.m_Transform;
    // Its up axis points the way it fell and its middle lies low.
    EXPECT_GT(Dot(lying[1] * (1.0f / lying[1].Length()), fall), 0.9f);
    EXPECT_LT(lying.Translation().y, 0.3f);

    const std::vector<SDrawnPart> parts = DrawnParts(P().GetScene());
    const auto part = [&parts](const char* name) {
      for (const SDrawnPart& p : parts) {
        if (p.m_sName == name) return p.m_aCorners;
      }
      ADD_FAILURE() << "no part " << name;
      return std::vector<Vec3>{};
    };
    // The torso's frame (its rows are unit axes).
    const auto local = [&lying](const Vec3& p) {
      const Vec3 d = p - lying.Translation();
      return Vec3{Dot(d, lying[0]), Dot(d, lying[1]), Dot(d, lying[2])};
    };
    // The torso's box in its own frame.
    Vec3 low{1e9f, 1e9f, 1e9f}, high{-1e9f, -1e9f, -1e9f};
    for (const Vec3& corner : part("body")) {
      const Vec3 c = local(corner);
      low = Vec3{std::min(low.x, c.x), std::min(low.y, c.y), std::min(low.z, c.z)};
      high = Vec3{std::max(high.x, c.x), std::max(high.y, c.y), std::max(high.z, c.z)};
    }
    // Each foot lies against the torso's lower end, under it.
    for (const char* name : {"L_foot", "R_foot"}) {
      SCOPED_TRACE(name);
      const std::vector<Vec3> foot = part(name);
      ASSERT_FALSE(foot.empty());
      float top = -1e9f;
      Vec3 middle;
      for (const Vec3& corner : foot) {
        const Vec3 c = local(corner);
        top = std::max(top, c.y);
        middle = middle + c * (1.0f / static_cast<float>(foot.size()));
      }
      EXPECT_NEAR(top, low.y, 0.02f) << "the foot meets the torso's lower end";
      EXPECT_LE(std::fabs(middle.x), high.x);
      EXPECT_LE(std::fabs(middle.z), high.z);
    }
    // The whole figure lies on the ground the death finds room for: from
    // where it stood along the fall, no wider than the widest shoulders.
    const Vec3 across{-fall.z, 0, fall.x};
    for (const SDrawnPart& p : parts) {
      for (const Vec3& corner : p.m_aCorners) {
        const Vec3 flat{corner.x, 0, corner.z};
        EXPECT_GE(Dot(flat, fall), -0.01f) << p.m_sName;
        EXPECT_LE(Dot(flat, fall), CCharacterVitals::kFallenReach) << p.m_sName;
        EXPECT_LE(std::fabs(Dot(flat, across)), CCharacterVitals::kFallenHalfWidth) << p.m_sName;
      }
    }
  }
}

TEST_F(PuppetUpdateTest, EmergingOnlyFromUnderground) {
  P().Emerge();
  EXPECT_EQ(P().m_fSubmerged, 0.0f);
  EXPECT_EQ(P().m_fEmergeTime, 1.0f);
  P().Submerge();
  P().Update(kDt);
  EXPECT_EQ(Channel(kChannelSubmerged), 1.0f);
  P().Emerge();
  EXPECT_EQ(P().m_fEmergeTime, 0.0f);
  P().Update(kDt);
  EXPECT_FLOAT_EQ(Channel(kChannelEmergeTime), kDt);
}

TEST_F(PuppetUpdateTest, AnImmobilePuppetStaysButAims) {
  P().m_bMobile = false;
  P().SetMoveInput(Direction(0), 1.0f);
  P().SetAimDir(Direction(30));
  Run(10);
  EXPECT_EQ(P().GetSpeed(), 0.0f);
  EXPECT_EQ(Transform().Translation(), (Vec3{0, 0, 0}));
  EXPECT_GT(P().m_fAiming, 0.5f);
  EXPECT_NEAR(P().m_fAimYaw, 30.0f, 0.5f);
}

TEST_F(PuppetUpdateTest, AnAimUpOrDownOfAnyLengthPitchesToTheLimitNotToNoNumber) {
  // The pitch is the asin of the direction's height: past 1 it has none,
  // and a pitch of no number would make the whole aim vector none.
  for (const float height : {2.0f, -3.0f}) {
    SCOPED_TRACE(height);
    P().SetAimDir(Vec3{0, height, 1});
    Run(30);
    EXPECT_NEAR(P().m_fAimPitch, height > 0 ? 60.0f : -60.0f, 0.01f);
    const Vec3& aim = *P().GetAimTarget();
    EXPECT_TRUE(std::isfinite(aim.x) && std::isfinite(aim.y) && std::isfinite(aim.z));
  }
}

TEST_F(PuppetUpdateTest, TheFeetTouchDownInTurnWhileWalking) {
  P().SetMoveInput(Direction(0), 0.5f);
  u32 left = 0;
  u32 right = 0;
  for (u32 i = 0; i < 120; ++i) {
    P().Update(kDt);
    P().GetScene()->UpdateTransform(nullptr, 0);
    const u32 step = P().GetFootstep();
    left += (step & CGamePuppet::kFootLeft) ? 1 : 0;
    right += (step & CGamePuppet::kFootRight) ? 1 : 0;
  }
  // Two seconds of walking, one cycle a second.
  EXPECT_GE(left, 1u);
  EXPECT_GE(right, 1u);
  EXPECT_LE(left + right, 6u);
}

TEST_F(PuppetUpdateTest, TheYawTargetsAreTheAtan2OfEachQuestion) {
  // The aim and the movement share one kept atan2: aiming where it goes,
  // elsewhere, or not at all, each answer is atan2's of its own question
  // against the rows as they stood before the tick turned the body.
  auto yawOf = [](const Vec3& flat, const Matrix43& rows) {
    const float degrees = std::atan2(-Dot(flat, rows[0]), Dot(flat, rows[2])) / 6.283f * 360.0f;
    if (degrees > 180.0f) return degrees - 360.0f;
    if (degrees < -180.0f) return degrees + 360.0f;
    return degrees;
  };
  for (u32 i = 0; i < 120; ++i) {
    const float move = static_cast<float>(i / 20) * 37.0f;
    const bool aiming = i % 3 != 0;
    const Matrix43 rows = Transform();
    P().SetMoveInput(Direction(move), 1.0f);
    if (aiming) {
      P().SetAimDir(Direction(i % 2 ? move : move + 50.0f));
      ASSERT_EQ(P().m_fAimYawTarget, yawOf(P().m_vAimDirFlat, rows)) << i;
    } else {
      P().StopAiming();
    }
    P().Update(kDt);
    if (aiming) {
      ASSERT_EQ(P().m_fAimYawTarget, yawOf(P().m_vAimDirFlat, rows)) << i;
    }
    ASSERT_EQ(P().m_fMoveYawTarget, yawOf(P().m_vMoveDirFlat, rows)) << i;
  }
}

TEST(SinCosMemoTest, EveryAnswerIsSinAndCosOfItsOwnAngleToTheBit) {
  // Each angle asked twice, new and again; +0 (the memo's first key) and
  // -0, and the NaNs, are told apart by their bits.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  CSinCosMemo memo;
  for (const float angle : {0.0f, -0.0f, 1.5f, -3.0f, 100000.0f, 1e-40f, nan, -nan, 6.283f, inf}) {
    for (int ask = 0; ask < 2; ++ask) {
      float sine = 1.0f;
      float cosine = 1.0f;
      memo.Get(angle, sine, cosine);
      EXPECT_EQ(std::bit_cast<u32>(sine), std::bit_cast<u32>(std::sin(angle))) << angle;
      EXPECT_EQ(std::bit_cast<u32>(cosine), std::bit_cast<u32>(std::cos(angle))) << angle;
    }
  }
}

TEST_F(PuppetUpdateTest, TheWeaponHidesWhileReloadingOrInteracting) {
  EXPECT_FALSE(P().IsWeaponHidden());
  P().StartReload(1.0f);
  EXPECT_TRUE(P().IsReloading());
  EXPECT_TRUE(P().IsBusy());
  Run(30);
  EXPECT_TRUE(P().IsWeaponHidden());
  EXPECT_EQ(Channel(kChannelReload), 1.0f);
  Run(60);
  EXPECT_FALSE(P().IsReloading());
  EXPECT_FALSE(P().IsWeaponHidden());
  P().PlayInteract();
  Run(20);
  EXPECT_TRUE(P().IsBusy());
  EXPECT_TRUE(P().IsWeaponHidden());
}

TEST_F(PuppetUpdateTest, StanceQueriesTellTheWantedFromTheCurrent) {
  EXPECT_TRUE(P().IsUpright(false));
  EXPECT_FALSE(P().IsCrouched(true));
  P().Crouch();
  EXPECT_TRUE(P().IsCrouched(true));
  EXPECT_FALSE(P().IsCrouched(false));
  EXPECT_TRUE(P().IsUpright(true));
  EXPECT_FALSE(P().IsUpright(false));
  Run(12);
  EXPECT_TRUE(P().IsCrouched(false));
  EXPECT_FALSE(P().IsUpright(true));
  // Not aiming: 900 from the aim weight.
  EXPECT_EQ(P().GetAimError(), 900.0f);
  EXPECT_FALSE(P().AlwaysFalse());
}

TEST_F(PuppetUpdateTest, TheWalkingClipsCarryTheMotionNodeAtTheirGait) {
  const struct {
    float amount;
    float travel;
  } cases[] = {{0.5f, 1.5f}, {1.0f, 4.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.amount);
    m_spPuppet = Build("boxman");
    P().SetMoveInput(Direction(0), c.amount);
    Run(120);
    // The gait and clip rate have settled: one cycle a second.
    float travelled = 0.0f;
    for (u32 i = 0; i < 60; ++i) {
      P().Update(kDt);
      travelled += P().GetScene()->GetMotion(P().m_iMotionTrack).z;
    }
    EXPECT_NEAR(travelled, c.travel, 0.05f);
  }
}

}  // namespace
}  // namespace vost::test
