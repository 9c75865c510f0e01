// The particle manager's simulation: its own random generator, the limit,
// ageing, motion, spin, bounce and the swap removal of dead records.

#include "ParticleTestSupport.h"
#include "app/EngineServices.h"
#include "foundation/QuickRand.h"

#include <cmath>

namespace vost {
namespace {

using test::ParticleTest;
using ParticleManagerSim = ParticleTest;

// Drives the particle pool one step at a time and checks records by slot number. The first two
// tests stand alone; the others run on a fixture that gives each a fresh manager, two materials
// and a camera. A typical test sets fields on an emitter instance, emits, steps, then reads slots
// back. The fields must be set before the emission they are meant for, since a record takes its
// life, spin and gravity from the instance at that moment. Live records fill the slots from 0 up,
// and a separate write index decides where a new one goes once the pool is full.
TEST(ParticleManager, TheApplicationsCreatorMakesAnEmptyPool) {
  RegisterParticleManagerCreator();
  ASSERT_NE(CEngineServices::GetParticleManagerCreator(), nullptr);
  CParticleManager* manager = CEngineServices::GetParticleManagerCreator()();
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(manager->GetMaxParticles(), 1500);
  EXPECT_EQ(manager->GetParticleLimit(), 1500);
  EXPECT_EQ(manager->GetLiveCount(), 0);
  EXPECT_EQ(manager->GetMaterialCount(), 0u);
  EXPECT_EQ(manager->m_fRateScale, 1.0f);
  for (u32 i : {0u, 1499u}) {
    const CParticle& record = manager->GetParticle(i);
    EXPECT_EQ(record.m_afRect[2], 1.0f);
    EXPECT_EQ(record.m_afRect[3], 1.0f);
    EXPECT_EQ(record.m_pMaterial, nullptr);
    EXPECT_EQ(record.m_uiFlags, 0u);
  }
  CEngineServices::GetParticleManagerDestroyer()(manager);
  CEngineServices::Clear();
}

TEST(ParticleManager, TheGeneratorIsTheParticlesOwnAndStartsFromZero) {
  CParticleManager::ResetRandom();
  // A network session reseeds the shared generator; particles do not notice.
  QuickRand::Seed(12345);
  // rand() after srand(0) in the classic C runtime.
  for (u32 expected : {38u, 7719u, 21238u, 2437u}) EXPECT_EQ(CParticleManager::NextRandom(), expected);
  // Draws the fifth number of the same sequence, 8855, and scales it to about 0.27. Dividing by
  // 32768, one more than the largest draw, keeps the result below 1.
  EXPECT_EQ(CParticleManager::NextUniform(), 8855.0f / 32768.0f);
  QuickRand::Seed(0);
}

TEST_F(ParticleManagerSim, MaterialsAreReadUpToTheFirstMissingNumber) {
  ASSERT_EQ(Manager().GetMaterialCount(), 2u);
  EXPECT_EQ(Manager().GetMaterial(0)->m_RenderCall.m_eBlendMode, 1u);
  EXPECT_EQ(Manager().GetMaterial(1)->m_RenderCall.m_eBlendMode, 3u);
  const CRenderCall& record = Manager().GetMaterial(0)->m_RenderCall;
  EXPECT_EQ(record.m_uFlags, u32(RCF_TRANSPARENT | RCF_NO_DEPTH_WRITE | RCF_TWO_SIDED));
  EXPECT_EQ(record.m_eColorMode, 0u);
  EXPECT_EQ(Manager().FindMaterial(nullptr, String("MAT1")), Manager().GetMaterial(1));
  EXPECT_EQ(Manager().FindMaterial(nullptr, String("mat7")), nullptr);
  EXPECT_EQ(Manager().FindMaterial(nullptr, String()), nullptr);
  // The sine table by whole degree, with its own constant for pi.
  EXPECT_NEAR(Manager().Sin(90), 1.0f, 1e-6f);
  // Not quite 0: the figure equals the sine of 180 degrees with pi taken as 3.1415, and the
  // tolerance is tight enough to reject an exact cosine.
  EXPECT_NEAR(Manager().Cos(90), 0.0000927f, 1e-6f);
  EXPECT_EQ(Manager().Sin(370), Manager().Sin(10));
  EXPECT_EQ(Manager().Cos(-90), Manager().Cos(270));
}

TEST_F(ParticleManagerSim, TheLimitIsClampedAndDiscardsRecordsPastIt) {
  // The last case leaves the limit at 1500, so the ten records emitted below all fit.
  const struct { i32 asked, limit; } kCases[] = {{0, 1}, {-4, 1}, {5000, 1500}, {700, 700}, {1500, 1500}};
  for (const auto& c : kCases) {
    Manager().SetParticleLimit(c.asked);
    EXPECT_EQ(Manager().GetParticleLimit(), c.limit) << c.asked;
  }
  CParticleEmitterInstance* instance = Make("plain");
  instance->m_fLifeTime = 5.0f;
  for (int i = 0; i < 10; ++i) instance->EmitAt({}, {}, 0.0f);
  EXPECT_EQ(Manager().GetLiveCount(), 10);
  // Lowering the limit cuts the live count and the write index from 10 to 4 at once, without
  // waiting for a step.
  Manager().SetParticleLimit(4);
  EXPECT_EQ(Manager().GetLiveCount(), 4);
  EXPECT_EQ(Manager().GetWriteIndex(), 4);
}

TEST_F(ParticleManagerSim, AFullPoolReplacesTheRecordAtTheWriteIndex) {
  CParticleEmitterInstance* instance = Make("plain");
  instance->m_fLifeTime = 5.0f;
  for (int i = 0; i < 1500; ++i) instance->EmitAt({float(i), 0, 0}, {}, 0.0f);
  EXPECT_EQ(Manager().GetLiveCount(), 1500);
  EXPECT_EQ(Manager().GetWriteIndex(), 0);
  // Emission 1501 finds no free slot and overwrites slot 0, whose x was 0. The live count stays at
  // 1500 and only the write index moves on.
  instance->EmitAt({-1, 0, 0}, {}, 0.0f);
  EXPECT_EQ(Manager().GetLiveCount(), 1500);
  EXPECT_EQ(Manager().GetWriteIndex(), 1);
  EXPECT_EQ(Manager().GetParticle(0).m_vPosition.x, -1.0f);
}

TEST_F(ParticleManagerSim, RaisingTheLimitAfterTheWriteIndexWrappedTakesFreeRecords) {
  CParticleEmitterInstance* instance = Make("steady");
  Manager().SetParticleLimit(3);
  for (int i = 0; i < 4; ++i) instance->EmitAt({float(i), 0, 0}, {}, 0.0f);
  EXPECT_EQ(Manager().GetWriteIndex(), 1);
  Manager().SetParticleLimit(10);
  // Slot 0 already holds x = 3, since the fourth emission wrapped onto it, and the write index is
  // 1. With the limit raised, this record must go to free slot 3; following the index would
  // destroy the live record with x = 1.
  instance->EmitAt({7, 0, 0}, {}, 0.0f);
  ASSERT_EQ(Manager().GetLiveCount(), 4);
  const float expected[4] = {3, 1, 2, 7};
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(Manager().GetParticle(i).m_vPosition.x, expected[i]) << i;
  // Five emissions, four live: replacing a record also has to give back its count on the material.
  EXPECT_EQ(Manager().GetMaterial(0)->m_uiLiveCount, 4u);
}

TEST_F(ParticleManagerSim, WithoutACameraNothingAgesOrMoves) {
  CParticleEmitterInstance* instance = Make("plain", true);
  instance->m_fLifeTime = 1.0f;
  instance->m_fDuration = 1.0f;
  instance->InitLifeTime();
  instance->EmitAt({0, 0, 0}, {1, 0, 0}, 0.0f);
  Manager().SetCamera(nullptr);
  // Five steps of 1/30 s would otherwise take about 0.17 off both the life and the countdown.
  Step(5);
  EXPECT_EQ(Manager().GetParticle(0).m_fLife, 1.0f);
  EXPECT_EQ(Manager().GetParticle(0).m_vPosition.x, 0.0f);
  EXPECT_EQ(instance->m_fCountdown, 1.0f);
  // A camera that is gone counts as none.
  {
    TSmartPtr<CSGCamera> gone = new CSGCamera();
    // The manager must not keep the camera alive: once the block ends, an owning pointer would let
    // the steps below age the particle.
    Manager().SetCamera(gone.Get());
  }
  Step(5);
  EXPECT_EQ(Manager().GetParticle(0).m_fLife, 1.0f);
}

TEST_F(ParticleManagerSim, AParticleWhoseLifeReachesZeroDiesAndTheLastTakesItsSlot) {
  CParticleEmitterInstance* instance = Make("plain");
  instance->m_fLifeTime = 0.5f;
  instance->EmitAt({1, 0, 0}, {}, 0.0f);
  instance->m_fLifeTime = 2.0f;
  instance->EmitAt({2, 0, 0}, {3, 0, 0}, 0.0f);
  // The first record reaches exactly 0 and dies, and the second moves into slot 0. That slot must
  // then be visited again: 2 + 3 x 0.5 = 3.5, where moving on to the next slot would leave x at 2.
  Step(1, 0.5f);
  ASSERT_EQ(Manager().GetLiveCount(), 1);
  EXPECT_EQ(Manager().GetWriteIndex(), 1);
  // The moved record was stepped in the same call.
  EXPECT_EQ(Manager().GetParticle(0).m_vPosition.x, 3.5f);
  EXPECT_EQ(Manager().GetParticle(0).m_fLife, 1.5f);
  Step(1, 1.5f);
  EXPECT_EQ(Manager().GetLiveCount(), 0);
  EXPECT_EQ(Manager().GetWriteIndex(), 0);
}

TEST_F(ParticleManagerSim, SpinTurnsByThirtiethsAndWrapsOnce) {
  CParticleEmitterInstance* instance = Make("plain");
  instance->m_fLifeTime = 10.0f;
  // Equal bounds take the random draw out of the result.
  instance->m_fMinAngleVelocity = instance->m_fMaxAngleVelocity = 12.0f;
  // A step of 1/60 s is half a thirtieth, so a velocity of 12 adds 6 degrees. 359 becomes 365 and
  // wraps to 5, while 354 lands on 360 and stays there, because only angles above 360 wrap.
  const struct { float start, after; } kCases[] = {{0, 6}, {359, 5}, {354, 360}, {-3, 3}};
  for (const auto& c : kCases) {
    instance->EmitAt({}, {}, 0.0f);
    CParticle& particle = Manager().GetParticle(u32(Manager().GetLiveCount() - 1));
    particle.m_fAngle = c.start;
  }
  Step(1, 1.0f / 60.0f);
  for (u32 i = 0; i < 4; ++i) EXPECT_NEAR(Manager().GetParticle(i).m_fAngle, kCases[i].after, 1e-4f) << i;
}

TEST_F(ParticleManagerSim, DragActsPerStepNotPerSecond) {
  CParticleEmitterInstance* instance = Make("plain");
  instance->m_fLifeTime = 10.0f;
  instance->m_fDrag = 0.9f;
  for (float dt : {1.0f / 30.0f, 1.0f / 60.0f}) {
    // With room for one record, each pass replaces slot 0, so the checks below read the particle
    // just emitted.
    Manager().SetParticleLimit(1);
    instance->EmitAt({}, {10, 0, 10}, 0.0f);
    Step(1, dt);
    EXPECT_FLOAT_EQ(Manager().GetParticle(0).m_vVelocity.x, 9.0f) << dt;
    EXPECT_FLOAT_EQ(Manager().GetParticle(0).m_vVelocity.z, 9.0f) << dt;
  }
}

TEST_F(ParticleManagerSim, ABouncingParticleComesToRestAboveTheGround) {
  CParticleEmitterInstance* instance = Make("burst");
  instance->m_fLifeTime = 100.0f;
  instance->m_fGravity = -10.0f;
  for (float bounciness : {0.5f, 1.0f}) {
    Manager().SetParticleLimit(1);
    instance->m_fBounciness = bounciness;
    instance->EmitAt({0, 1, 0}, {}, 0.0f);
    // The reference stays good through all 600 steps: they cover 10 s of a life of 100, so the
    // record neither dies nor changes slot.
    CParticle& particle = Manager().GetParticle(0);
    particle.m_fSpin = 3.0f;
    float highestAfterBounce = 0.0f;
    bool bounced = false;
    for (int i = 0; i < 600; ++i) {
      Step(1, 1.0f / 60.0f);
      bounced = bounced || particle.m_vVelocity.y > 0.0f;
      // Skipping the first two seconds leaves out the initial drop from height 1, so only the
      // height kept after repeated bounces counts.
      if (bounced && i > 120) highestAfterBounce = std::fmax(highestAfterBounce, particle.m_vPosition.y);
    }
    if (bounciness == 0.5f) {
      EXPECT_FLOAT_EQ(particle.m_vPosition.y, 0.075f);
      EXPECT_EQ(particle.m_vVelocity.y, 0.0f);
      EXPECT_EQ(particle.m_fSpin, 0.0f);
      EXPECT_EQ(particle.m_fGravity, 0.0f);
    } else {
      EXPECT_GT(highestAfterBounce, 0.85f);
      // Gravity is cleared on the record when it comes to rest, so an unchanged value shows that
      // this one is still bouncing.
      EXPECT_EQ(particle.m_fGravity, -10.0f);
    }
  }
}

TEST_F(ParticleManagerSim, RateTenAndLifeTwoEmitEveryTenthOfASecond) {
  CParticleEmitterInstance* instance = Make("steady");
  ASSERT_EQ(instance->GetTileCount(), 1u);
  // A step that never lands exactly on the interval.
  const float dt = 0.033f;
  Step(1, dt);
  // The accumulator starts at 0: one particle in the first step.
  EXPECT_EQ(Manager().GetLiveCount(), 1);
  EXPECT_FLOAT_EQ(instance->m_fAccumulator, 0.1f - dt);
  EXPECT_FLOAT_EQ(Manager().GetEmissionLoad(), 20.0f);
  EXPECT_FLOAT_EQ(Manager().GetEffectiveLoad(), 20.0f);
  // Thirty steps cover 0.99 s, with emissions due at 0, 0.1 and so on up to 0.9: ten in all, none
  // old enough to die.
  Step(29, dt);
  EXPECT_EQ(Manager().GetLiveCount(), 10);
  const CParticle& particle = Manager().GetParticle(0);
  EXPECT_EQ(particle.m_pMaterial, Manager().GetMaterial(0));
  EXPECT_EQ(Manager().GetMaterial(0)->m_uiLiveCount, 10u);
  EXPECT_EQ(particle.m_afRect[2], 0.5f);
}

TEST_F(ParticleManagerSim, AnOversubscribedPoolSlowsDistantEmittersOnly) {
  CParticleEmitterInstance* near = Make("steady");
  CParticleEmitterInstance* far = Make("steady");
  near->m_Transform.Translation() = {0, 0, -10};  // at the camera
  near->m_uFlags |= CParticleEmitterInstance::kNeverCulled;
  far->m_Transform.Translation() = {0, 0, 190};
  Manager().SetParticleLimit(10);
  Step(1, 0.033f);
  // Loads of 40 against a limit of 10 throttle the next step.
  EXPECT_FLOAT_EQ(Manager().GetEmissionLoad(), 40.0f);
  for (int i = 0; i < 20; ++i) {
    const float e = Manager().GetEmissionLoad() / 10.0f;
    // Read before the step, which is throttled by the loads of the step before it. With both loads
    // at 40, t = 4 x 4 = 16.
    const float t = std::fmax(1.0f, e * (Manager().GetEffectiveLoad() / 10.0f));
    Step(1, 0.033f);
    // The far emitter is 200 from the camera. For t = 16 its interval is 1.6 x (1 - 0.9375 / 5) =
    // 1.3 s; at distance 0 the same formula gives back 0.1, the full rate.
    const float farInterval = 0.1f * t * (1.0f - (1.0f - 1.0f / t) / (1.0f + 0.02f * 200.0f));
    // At t = 1 the formula gives 0.1 at any distance, so the check below would prove nothing about
    // throttling.
    ASSERT_GT(t, 1.5f);
    // The emitter at the camera keeps its full rate; the far one slows.
    EXPECT_NEAR(Manager().GetEffectiveLoad(), 20.0f + 2.0f / farInterval, 0.01f) << i;
  }
}

}  // namespace
}  // namespace vost
