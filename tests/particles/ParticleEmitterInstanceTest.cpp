// Emitter instances: when they emit (countdown, visibility, culling), how
// they place and launch particles, and what EmitAt refuses.

#include "ParticleTestSupport.h"
#include "scenegraph/SGSpatial.h"

#include <cmath>

namespace vost {
namespace {

using test::ParticleTest;
using ParticleEmitterInstanceTest = ParticleTest;
using I = CParticleEmitterInstance;

// Reads the bit as the last step left it, so a change to the emitter shows only after another
// Step.
bool Emits(const CParticleEmitterInstance* instance) { return (instance->m_uFlags & I::kEmit) != 0; }

TEST_F(ParticleEmitterInstanceTest, ACountdownEmitsForItsDurationAndRestartsOnlyAfterIt) {
  CParticleEmitterInstance* instance = Make("watcher");
  // Clearing this bit leaves the countdown in charge; otherwise the emitter would also emit merely
  // for being visible.
  instance->m_uFlags &= ~I::kActiveWhenVisible;
  EXPECT_EQ(instance->m_fCountdown, 0.0f);
  instance->InitLifeTime();
  EXPECT_EQ(instance->m_fCountdown, 2.0f);
  // 120 steps of 1/60 second make up the 2 second countdown. The sum is subject to rounding, so
  // the last emitting step may fall one earlier or later.
  int emitting = 0;
  for (int i = 0; i < 120; ++i) {
    if (i == 30) instance->InitLifeTime();  // running: changes nothing
    Step(1, 1.0f / 60.0f);
    emitting += Emits(instance) ? 1 : 0;
  }
  EXPECT_NEAR(emitting, 120, 1);
  // This also catches a restart by the InitLifeTime call at step 30. Such a restart would keep the
  // emitter running until step 150, and the count of 120 in the loop would not show it.
  Step(2, 1.0f / 60.0f);
  EXPECT_FALSE(Emits(instance));
  instance->InitLifeTime();
  EXPECT_EQ(instance->m_fCountdown, 2.0f);
  // Ends a countdown that has just been started, so the next step does not emit.
  instance->ResetLifeTime();
  Step();
  EXPECT_FALSE(Emits(instance));
}

TEST_F(ParticleEmitterInstanceTest, AHiddenOwnerStopsContinuousEmission) {
  TSmartPtr<CSGSpatial> owner = new CSGSpatial();
  m_Instances.emplace_back(Manager().CreateEmitter(Emitter("watcher"), owner.Get()));
  CParticleEmitterInstance* instance = m_Instances.back().Get();
  Step();
  EXPECT_TRUE(Emits(instance));
  // The flag is set on the owner alone. The step has to carry it over into the instance's own
  // hidden bit and stop the emission.
  owner->m_uiFlags |= CSGObject::kFlagHidden;
  Step();
  EXPECT_FALSE(Emits(instance));
  EXPECT_TRUE(instance->m_uFlags & I::kHidden);
  owner->m_uiFlags &= ~CSGObject::kFlagHidden;
  Step();
  EXPECT_TRUE(Emits(instance));
}

TEST_F(ParticleEmitterInstanceTest, ACulledEmitterThatDisablesWhenCulledDoesNotEvenCountDown) {
  CParticleEmitterInstance* instance = Make("watcher", true);
  instance->m_Transform.Translation() = {0, 0, -50};  // behind the camera
  Step();
  EXPECT_TRUE(instance->m_uFlags & I::kCulled);
  EXPECT_FALSE(Emits(instance));
  // Never culled: treated as visible wherever it is.
  instance->m_uFlags |= I::kNeverCulled;
  // The emitter is still behind the camera, so the changed result comes from the new flag alone.
  Step();
  EXPECT_FALSE(instance->m_uFlags & I::kCulled);
  EXPECT_TRUE(Emits(instance));
}

TEST_F(ParticleEmitterInstanceTest, SphericalEmissionStartsOnTheXAxisAndRisesAlongY) {
  CParticleEmitterInstance* instance = Make("fountain");
  instance->m_Transform.Translation() = {2, 3, 4};
  instance->EmitOne();
  ASSERT_EQ(Manager().GetLiveCount(), 1);
  const CParticle& particle = Manager().GetParticle(0);
  // The emitter stands at (2, 3, 4) and the particle at (3, 3, 4), one unit out along x. It leaves
  // straight up at a speed of 5.
  EXPECT_NEAR(particle.m_vPosition.x, 3.0f, 1e-4f);
  EXPECT_NEAR(particle.m_vPosition.y, 3.0f, 1e-4f);
  EXPECT_NEAR(particle.m_vPosition.z, 4.0f, 1e-4f);
  EXPECT_NEAR(particle.m_vVelocity.x, 0.0f, 0.001f);
  EXPECT_NEAR(particle.m_vVelocity.y, 5.0f, 1e-4f);
  EXPECT_NEAR(particle.m_vVelocity.z, 0.0f, 1e-4f);
}

TEST_F(ParticleEmitterInstanceTest, SphericalRadiiLieBetweenTheRootOfMinTimesMaxAndMax) {
  CParticleEmitterInstance* instance = Make("shell");
  // Both start outside the possible range, so the first particle replaces them.
  float least = 2.0f, most = 0.0f;
  for (int i = 0; i < 300; ++i) {
    instance->EmitOne();
    // No step runs inside the loop, so particle i is the one just emitted, still at its starting
    // place, and its distance from the origin is the chosen radius.
    const float r = Manager().GetParticle(u32(i)).m_vPosition.Length();
    least = std::fmin(least, r);
    most = std::fmax(most, r);
  }
  EXPECT_GE(least, 0.4999f);
  // Together with the check on the largest radius, this requires the 300 samples to reach near
  // both ends of the range from 0.5 to 1, not merely to stay inside it.
  EXPECT_LT(least, 0.55f);
  EXPECT_LE(most, 1.0001f);
  EXPECT_GT(most, 0.95f);
}

TEST_F(ParticleEmitterInstanceTest, EmitAtTakesTheTimeOffsetOffTheLife) {
  CParticleEmitterInstance* instance = Make("fountain");
  // The fountain's particles live for 1 second. An offset of -1 leaves no life, so none is
  // created, while -0.25 leaves 0.75. The position stays exactly as given.
  instance->EmitAt({1, 2, 3}, {0, 1, 0}, -1.0f);
  EXPECT_EQ(Manager().GetLiveCount(), 0);
  instance->EmitAt({1, 2, 3}, {0, 1, 0}, -0.25f);
  ASSERT_EQ(Manager().GetLiveCount(), 1);
  EXPECT_EQ(Manager().GetParticle(0).m_fLife, 0.75f);
  EXPECT_EQ(Manager().GetParticle(0).m_vPosition, (Vec3{1, 2, 3}));
}

TEST_F(ParticleEmitterInstanceTest, ADestroyedInstanceLeavesTheListAndItsParticlesSeeItGone) {
  CParticleEmitterInstance* instance = Make("fountain");
  instance->EmitOne();
  EXPECT_EQ(Manager().GetParticle(0).m_wpEmitter.Get(), instance);
  EXPECT_EQ(Manager().GetEmitters().GetCount(), 1u);
  // Drops the last reference to the instance. Its particle lives on with a null emitter pointer,
  // so code that updates particles has to expect that.
  m_Instances.clear();
  EXPECT_EQ(Manager().GetEmitters().GetCount(), 0u);
  EXPECT_EQ(Manager().GetParticle(0).m_wpEmitter.Get(), nullptr);
  EXPECT_EQ(Manager().GetLiveCount(), 1);
}

TEST_F(ParticleEmitterInstanceTest, TheTileListEndsAtTheFirstMissingNameAndSkipsUnmatchedMaterials) {
  CParticleEmitterInstance* instance = Make("broken_list");
  ASSERT_EQ(instance->GetTileCount(), 1u);
  EXPECT_EQ(instance->GetTile(0).m_pMaterial, Manager().GetMaterial(1));
  EXPECT_EQ(instance->GetTile(0).m_afRect[0], 0.0f);
  EXPECT_EQ(instance->GetTile(0).m_afRect[3], 0.5f);
  // No material of that name and a plate without texture: no tile.
  EXPECT_EQ(Make("unmatched")->GetTileCount(), 0u);
}

TEST_F(ParticleEmitterInstanceTest, AWorldEmitterStartsParticlesAtItsOffsetWithoutDrifting) {
  CParticleEmitterInstance* instance = Make("steady");
  instance->m_vLocalOffset = {0, 1, 0};
  // The offset (0, 1, 0) picks the second row, (1, 0, 0). Adding the translation (3, 0, 0) gives
  // (4, 0, 0), where each particle has to start.
  instance->m_Transform = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {3, 0, 0}}};  // y carried to x
  Step(30, 0.033f);
  // The emitter's own position leaves the offset out. An offset added again on each step would
  // show up here or as particles spread along x.
  EXPECT_EQ(instance->GetWorldPosition(), (Vec3{3, 0, 0}));
  ASSERT_GT(Manager().GetLiveCount(), 5);
  for (i32 i = 0; i < Manager().GetLiveCount(); ++i)
    EXPECT_EQ(Manager().GetParticle(u32(i)).m_vPosition, (Vec3{4, 0, 0}));
}

TEST_F(ParticleEmitterInstanceTest, AnInstanceOutlivingItsManagerIsInert) {
  CParticleEmitterInstance* instance = Make("steady");
  // The instance is still held by m_Instances. After this it has neither a manager nor a list, and
  // emitting must do nothing instead of reaching for them.
  m_spManager.reset();
  EXPECT_EQ(instance->GetManager(), nullptr);
  EXPECT_EQ(instance->GetList(), nullptr);
  instance->EmitAt({}, {}, 0.0f);
  instance->EmitOne();
  // Destroys the instance after its manager, so its destructor has to cope with there being no
  // list to leave.
  m_Instances.clear();
}

}  // namespace
}  // namespace vost
