// The touch controls in the game's headless scripted run, on chapter 1's
// floor 0 as the run command's script reaches it: a finger dragged on the
// left half walks the player the way the chase camera shows the drag, and
// a drag and release on the right half fires the pistol in hand once; the
// transcript of the run is the same twice.

#include "../foundation/ExternalTool.h"
#include "GameRun.h"
#include "TranscriptText.h"
#include "cameras/Camera.h"
#include "characters/GameCharacter.h"
#include "gameapp/App.h"
#include "gameworld/GameWorld.h"
#include "hud/UIIngame.h"
#include "platform/linux/GamePlatform.h"
#include "scenegraph/SGSpatialBlock.h"
#include "states/AppStateGame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>

namespace vost {
namespace {

using test::ReadFile;

/// The drag on the move half, screen pixels; the aim drag on the right.
constexpr float kDragX = 100.0f;
constexpr float kDragY = 40.0f;
constexpr u32 kWalkTicks = 60;

const char* const kScript =
    "wait state MENU\n"
    "console set /savegame.current_profile.statistics.selected_chapter = 0\n"
    "console set /savegame.current_profile.statistics.selected_floor = 0\n"
    "console fe_startstage\n"
    "wait state LOAD\n"
    "wait 120\n"
    "tap 200 150\n"
    "wait state GAME\n"
    "wait 130\n"
    "touch began 300 300\n"
    "wait 1\n"
    "touch moved 350 320\n"
    "wait 1\n"
    "touch moved 400 340\n"
    "wait 70\n"
    "touch ended 400 340\n"
    "wait 20\n"
    "touch began 1000 300\n"
    "wait 1\n"
    "touch moved 1050 300\n"
    "wait 1\n"
    "touch moved 1100 300\n"
    "wait 40\n"
    "touch ended 1100 300\n"
    "wait 60\n"
    "quit\n";

/// What the run shows of the controls, frame by frame.
struct SControlsWatch {
  bool m_bWalking = false;
  u32 m_uWalkFrames = 0;
  Vec3 m_vStart;
  Vec3 m_vExpected;
  Vec3 m_vWalked;
  u32 m_uLastCount = 0;
  u32 m_uProjectilesAdded = 0;
  bool m_bAimed = false;

  void Watch() {
    CApp* app = CApp::Get();
    const auto* game = app ? dynamic_cast<const CAppStateGame*>(app->GetCurrentState()) : nullptr;
    CGameWorld* world = game ? game->GetWorld() : nullptr;
    UIIngame* root = game ? game->GetIngame() : nullptr;
    CGameCharacter* player = world ? world->m_LocalPlayer.Get() : nullptr;
    UIControls* controls = root ? root->GetControls() : nullptr;
    if (!player || !controls) return;
    const u32 count = world->m_Projectiles.GetCount();
    if (count > m_uLastCount) m_uProjectilesAdded += count - m_uLastCount;
    m_uLastCount = count;
    m_bAimed = m_bAimed || controls->m_AimStick.m_Stick.m_bActive;

    const bool active = controls->m_MoveStick.m_Stick.m_bActive;
    if (active && !m_bWalking) {
      m_bWalking = true;
      m_vStart = player->GetPosition();
      // The drag turned by the camera, as the stick turns it.
      const Matrix43& view = root->GetCamera()->GetSpatial()->m_World.m_Transform;
      const Vec3 w = view[0] * kDragX + view[1] * kDragY;
      m_vExpected = Normalise(Vec3{-w.x, 0.0f, -w.z});
    }
    if (m_bWalking && m_uWalkFrames < kWalkTicks && ++m_uWalkFrames == kWalkTicks) {
      const Vec3 walked = player->GetPosition() - m_vStart;
      m_vWalked = Vec3{walked.x, 0.0f, walked.z};
    }
  }
};

struct SControlsRun {
  test::ScratchDir dir;
  SGameOptions options;

  SControlsRun() {
    std::ofstream(dir.GetPath() / "script.input") << kScript;
    options.m_bHeadless = true;
    options.m_uiFrames = 900;
    options.m_sDataFolder = VOST_GAMEDATA;
    options.m_sInputPath = (dir.GetPath() / "script.input").c_str();
  }
  int Run(const char* name, SControlsWatch* watch) {
    options.m_sUserFolder = (dir.GetPath() / name).c_str();
    options.m_sTranscriptPath = (dir.GetPath() / (std::string(name) + ".txt")).c_str();
    return RunGame(options, [watch](CGamePlatform&, u32) {
      if (watch) watch->Watch();
    });
  }
  std::string Transcript(const char* name) const { return ReadFile(dir.GetPath() / (std::string(name) + ".txt")); }
};

TEST(ControlsRunTest, ADragWalksThePlayerAndAnAimReleaseFiresThePistolOnce) {
  SControlsRun run;
  SControlsWatch watch;
  ASSERT_EQ(run.Run("first", &watch), 0);
  ASSERT_TRUE(watch.m_bWalking) << "the drag took the move stick";
  ASSERT_EQ(watch.m_uWalkFrames, kWalkTicks);
  const float walked = watch.m_vWalked.Length();
  ASSERT_GT(walked, 0.5f) << "the player walked";
  const float cosine = Dot(watch.m_vWalked * (1.0f / walked), watch.m_vExpected);
  EXPECT_GT(cosine, std::cos(30.0f * 3.14159265f / 180.0f)) << "within 30 degrees of the drag";
  EXPECT_TRUE(watch.m_bAimed);
  EXPECT_EQ(watch.m_uProjectilesAdded, 1u) << "one pistol shot";

  ASSERT_EQ(run.Run("second", nullptr), 0);
  EXPECT_EQ(run.Transcript("first"), run.Transcript("second"));
}

}  // namespace
}  // namespace vost
