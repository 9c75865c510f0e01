// The game program's run: the game's application started on the Linux
// platform shell, headless, as the program starts it, for 120 frames.

#include "AppTestSupport.h"
#include "platform/linux/Shell.h"

namespace vost::test {
namespace {

TEST(GameRunTest, TheApplicationRunsHeadlessOnTheShell) {
  SAppWorld world;
  SLinuxSettings settings = world.platform->GetSettings();
  world.platform.reset();
  Platform::SShellOptions options;
  options.m_uiFrameLimit = 120;
  u32 frames = 0;
  bool ready = false;
  options.m_AfterFrame = [&](CGamePlatform& platform, u32 frame) {
    frames = frame;
    if (frame == 1) {
      CApp* app = CApp::Get();
      ready = app && platform.GetApp() == app && app->GetDraw2D() && app->GetParser()->IsConsoleMode();
    }
  };
  // The tests' data folder holds its files loose, without archives.
  const i32 result = Platform::RunShell(
      settings,
      [](CPlatform* platform) -> CEngineGameApp* {
        CApp* app = CApp::Create(platform);
        if (app) app->SetArchivesRequired(false);
        return app;
      },
      options);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(frames, 120u);
  EXPECT_TRUE(ready);
  EXPECT_EQ(CApp::Get(), nullptr);
  CDBKindRegistry::Clear();
}

}  // namespace
}  // namespace vost::test
