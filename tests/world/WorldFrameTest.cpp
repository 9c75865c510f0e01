// The world's tick and render: deferred removals before the walks, objects
// attached during the walk updated in the same tick, the physics step left
// out while the world skips it, nothing created while rendering, the render
// flag and the device's statistics record restored.

#include "../scenegraph/MeshTestSupport.h"
#include "WorldFixtures.h"
#include "world/PhysicsWorld.h"

namespace vost::test {
namespace {

using WorldFrameTest = SWorldFixture;

TEST_F(WorldFrameTest, UpdateRunsDeferredRemovalsThenTheWalks) {
  CTestWorld world(db);
  CTestObject* a = Spawn(world);
  CTestObject* b = Spawn(world);
  world.AttachObject(a);
  world.AttachObject(b);
  TSmartPtr<CWorldObject> held(b);
  world.InPhysicsCallback([&] { world.Remove(held); });
  CTestObject* late = nullptr;
  a->m_OnUpdate = [&](CTestObject*) {
    if (!late) {
      late = Spawn(world);
      world.AttachObject(late);
    }
  };
  HookLog().clear();
  world.Update(1.0f / 30);
  ASSERT_NE(late, nullptr);
  EXPECT_EQ(HookLog(), (std::vector<std::string>{"destroy:2", "update:1", "update:3"}));
  EXPECT_TRUE(world.GetDeferredRemovals().IsEmpty());
}

/// A body that only counts the physics world's steps.
class CCountingBody : public CRigidbody {
 public:
  explicit CCountingBody(CPhysicsWorld& world) {
    m_pPhysicsWorld = &world;
    m_uFlags |= kFlagNeverDeactivate;
    world.GetActiveBodies().Append(this);
  }
  void Integrate(float) override { ++m_iSteps; }
  int m_iSteps = 0;
};

TEST_F(WorldFrameTest, TheSkipPhysicsFlagKeepsTheUpdateFromSteppingPhysics) {
  CTestWorld world(db);
  ASSERT_NE(world.GetPhysicsWorld(), nullptr);
  CCountingBody body(*world.GetPhysicsWorld());
  EXPECT_FALSE(world.GetSkipPhysics());
  world.Update(1.0f / 30);
  EXPECT_EQ(body.m_iSteps, 1);
  world.SetSkipPhysics(true);
  world.Update(1.0f / 30);
  world.Update(1.0f / 30);
  EXPECT_EQ(body.m_iSteps, 1);
  world.SetSkipPhysics(false);
  world.Update(1.0f / 30);
  EXPECT_EQ(body.m_iSteps, 2);
}

TEST_F(WorldFrameTest, NothingIsCreatedWhileRenderingAndTheDeviceIsLeftAsFound) {
  CMeshRecordingDevice device;
  CRenderDevice::Set(&device);
  SRenderStats outer;
  device.SetStats(&outer);
  CTestWorld world(db);
  CTestObject* a = Spawn(world);
  world.AttachObject(a);
  CWorldObject* made = a;
  a->m_OnPreRender = [&](CTestObject*) {
    made = Spawn(world);
    EXPECT_NE(world.GetFlags() & CWorld::kFlagRendering, 0u);
  };
  world.SetFlags(0x40);
  world.Render(nullptr, 1);
  EXPECT_EQ(made, nullptr);
  EXPECT_EQ(world.GetFlags(), 0x40u);
  EXPECT_EQ(device.SetStats(nullptr), &outer);
  CRenderDevice::Set(nullptr);
}

}  // namespace
}  // namespace vost::test
