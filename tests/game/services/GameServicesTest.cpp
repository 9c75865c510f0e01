// The application's services face: there while the application lives and
// gone with it, and the engine's services it hands out are the engine
// application's own.

#include "../gameapp/AppTestSupport.h"
#include "services/GameServices.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

TEST(GameServicesTest, TheFaceIsTheApplicationWhileItLives) {
  EXPECT_EQ(IGameServices::Get(), nullptr);
  SAppWorld world;
  SAppWorld::UseServices();
  UseRecordingStates();
  CApp& app = world.Start();
  IGameServices* services = IGameServices::Get();
  ASSERT_NE(services, nullptr);
  EXPECT_EQ(services, IGameServices::Of(&app));
  EXPECT_EQ(IGameServices::Of(nullptr), nullptr);

  const CEngineGameApp& engine = app;
  EXPECT_EQ(services->GetEngineApp(), &engine);
  EXPECT_EQ(services->GetDBManager(), app.GetDBManager());
  EXPECT_EQ(services->GetParser(), app.GetParser());
  ASSERT_NE(engine.GetSoundManager(), nullptr);
  ASSERT_NE(engine.GetFactoryContext(), nullptr);
  EXPECT_EQ(services->GetSoundManager(), engine.GetSoundManager());
  EXPECT_EQ(services->GetFactoryContext(), engine.GetFactoryContext());
  EXPECT_EQ(services->GetParticleManager(), engine.GetParticleManager());
  EXPECT_EQ(services->GetRenderDevice(), engine.GetRenderDevice());
  EXPECT_EQ(services->GetPlatform(), engine.GetPlatform());
  EXPECT_EQ(services->GetPlateRegistry(), engine.GetPlateRegistry());

  delete world.app;
  world.app = nullptr;
  EXPECT_EQ(IGameServices::Get(), nullptr);
}

}  // namespace
}  // namespace vost::test
