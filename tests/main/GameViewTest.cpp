// What the play state's camera shows at the end of the run command's script
// (tools/play/first_floor.input), played on the data folder the project's
// tools build. Headless: the player, brought in by the entry's elevator,
// walks where the script's held keys steer it and stops when they are let
// go; it stands on the floor; the chase camera looks down on it with the
// floor around it in the lower half of the view; the world's main pass
// draws, and the player's body is in the frame where the camera puts it. In a window
// (under xvfb-run): the same transcript and, within 2 levels a channel on
// 99.9% of the pixels, the same 1334 x 750 last frame.

#include "../foundation/ExternalTool.h"
#include "../platform_linux/DisplayLock.h"
#include "GameRun.h"
#include "TranscriptText.h"
#include "cameras/Camera.h"
#include "characters/GameCharacter.h"
#include "gameapp/App.h"
#include "gameworld/GameWorld.h"
#include "input/GameInput.h"
#include "platform/linux/GamePlatform.h"
#include "platform/linux/LinuxGLSurface.h"
#include "platform/linux/PlatformDisplay.h"
#include "platform/linux/Shell.h"
#include "states/AppStateGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace vost {
namespace {

using test::ReadFile;

/// Past the end of the script's walk and of the elevator's two-second ride.
constexpr u32 kFrames = 400;

/// What the test reads of the last frame.
struct SView {
  bool m_bInGame = false;
  Vec3 m_vPlayer;
  float m_fGround = 0.0f;
  Vec3 m_vEye;
  Vec3 m_vForward;
  /// The body (1 unit above the feet) and the floor 2 units in front of
  /// the player, toward the camera, in pixels from the top left; false
  /// when behind the eye.
  bool m_bBodyProjected = false;
  Vec2 m_vBody;
  bool m_bFloorProjected = false;
  Vec2 m_vFloor;
  u32 m_uMainPassDraws = 0;
  u32 m_uWidth = 0, m_uHeight = 0;
  /// RGBA, rows bottom-up as GL reads them.
  std::vector<u8> m_aPixels;

  /// The largest channel difference between the pixels at (x, y) and
  /// (x2, y2), both from the top left.
  int Difference(u32 x, u32 y, u32 x2, u32 y2) const {
    const u8* p = &m_aPixels[((m_uHeight - 1 - y) * m_uWidth + x) * 4];
    const u8* q = &m_aPixels[((m_uHeight - 1 - y2) * m_uWidth + x2) * 4];
    return std::max({std::abs(p[0] - q[0]), std::abs(p[1] - q[1]), std::abs(p[2] - q[2])});
  }
};

void ReadView(SView& view) {
  CApp* app = CApp::Get();
  const auto* game = app ? dynamic_cast<const CAppStateGame*>(app->GetCurrentState()) : nullptr;
  CGameWorld* world = game ? game->GetWorld() : nullptr;
  CGameCharacter* player = world ? world->m_LocalPlayer.Get() : nullptr;
  CCamera* camera = world ? world->m_pCamera : nullptr;
  CLinuxGLSurface* surface = Platform::GetDisplaySurface();
  if (!player || !camera || !surface) return;
  view.m_bInGame = true;
  view.m_vPlayer = player->GetPosition();
  const CWorldGrid::SGridCell& cell =
      world->m_Grid.FindCell(CWorldGrid::KeyFromPoint(view.m_vPlayer.x, view.m_vPlayer.z));
  view.m_fGround = static_cast<float>(cell.m_iFloor + cell.m_iOccupantHeight) / 256.0f;
  const Matrix43& eye = camera->GetSpatial()->m_World.m_Transform;
  view.m_vEye = eye.Translation();
  view.m_vForward = eye[2];
  view.m_uWidth = surface->GetWidth();
  view.m_uHeight = surface->GetHeight();
  const float w = static_cast<float>(view.m_uWidth), h = static_cast<float>(view.m_uHeight);
  view.m_bBodyProjected = camera->ProjectToRect(view.m_vBody, view.m_vPlayer + Vec3{0, 1, 0}, w, h);
  Vec3 towardEye = view.m_vEye - view.m_vPlayer;
  towardEye.y = 0.0f;
  const Vec3 floorPoint = Vec3{view.m_vPlayer.x, view.m_fGround, view.m_vPlayer.z} + Normalise(towardEye) * 2.0f;
  view.m_bFloorProjected = camera->ProjectToRect(view.m_vFloor, floorPoint, w, h);
  const SRenderStats& stats = world->GetRenderStats();
  view.m_uMainPassDraws = stats.m_QueuedDraws.m_uiValue + stats.m_ImmediateDraws.m_uiValue;
  view.m_aPixels.resize(static_cast<size_t>(view.m_uWidth) * view.m_uHeight * 4);
  if (!surface->ReadPixels(0, 0, view.m_uWidth, view.m_uHeight, view.m_aPixels.data())) view.m_aPixels.clear();
}

/// The player's move requests over the run: each new heading the request
/// takes (a turn of more than 60 degrees), and whether the game input was
/// ever in gamepad mode on the floor.
struct SWalk {
  std::vector<Vec3> m_aHeadings;
  bool m_bGamepadMode = false;
  bool m_bMovingAtEnd = false;

  void Watch() {
    CApp* app = CApp::Get();
    const auto* game = app ? dynamic_cast<const CAppStateGame*>(app->GetCurrentState()) : nullptr;
    CGameWorld* world = game ? game->GetWorld() : nullptr;
    const CGameCharacter* player = world ? world->m_LocalPlayer.Get() : nullptr;
    if (!player) return;
    m_bGamepadMode = m_bGamepadMode || app->GetGameInput().IsGamepadMode();
    m_bMovingAtEnd = player->IsMoving();
    if (!player->IsMoving()) return;
    const Vec3 heading = player->GetMotion().GetMoveDir();
    if (m_aHeadings.empty() || Dot(m_aHeadings.back(), heading) < 0.5f) m_aHeadings.push_back(heading);
  }
};

/// The run command's script, played for kFrames frames from an empty user
/// folder of its own (`name`), writing `name`.txt and `name`.png.
struct SFirstFloorRun {
  test::ScratchDir dir;
  SGameOptions options;

  SFirstFloorRun() {
    std::filesystem::copy_file(VOST_SOURCE_DIR "/tools/play/first_floor.input", dir.GetPath() / "script.input");
    options.m_uiFrames = kFrames;
    options.m_sDataFolder = VOST_GAMEDATA;
    options.m_sInputPath = (dir.GetPath() / "script.input").c_str();
  }
  int Run(const char* name, bool headless, SView* view = nullptr, SWalk* walk = nullptr) {
    options.m_bHeadless = headless;
    options.m_sUserFolder = (dir.GetPath() / name).c_str();
    options.m_sTranscriptPath = (dir.GetPath() / (std::string(name) + ".txt")).c_str();
    options.m_sPngPath = Png(name).c_str();
    return RunGame(options, [view, walk](CGamePlatform&, u32 frame) {
      if (walk) walk->Watch();
      if (view && frame == kFrames) ReadView(*view);
    });
  }
  std::filesystem::path Png(const char* name) const { return dir.GetPath() / (std::string(name) + ".png"); }
  std::string Transcript(const char* name) const { return ReadFile(dir.GetPath() / (std::string(name) + ".txt")); }
};

TEST(GameViewTest, AtTheEndOfTheFirstFloorsScriptTheCameraLooksDownOnThePlayerStandingOnTheFloor) {
  SFirstFloorRun run;
  SView view;
  SWalk walk;
  ASSERT_EQ(run.Run("headless", true, &view, &walk), 0);
  ASSERT_TRUE(view.m_bInGame) << "the run reaches the floor";

  // The script holds W, then D: the keyboard keeps the game out of gamepad
  // mode, so each held key steers the player (W and D a right angle apart
  // through the camera) and letting go stops it.
  EXPECT_FALSE(walk.m_bGamepadMode);
  ASSERT_EQ(walk.m_aHeadings.size(), 2u) << "one heading for W, one for D";
  EXPECT_NEAR(Dot(walk.m_aHeadings[0], walk.m_aHeadings[1]), 0.0f, 0.05f);
  EXPECT_FALSE(walk.m_bMovingAtEnd) << "released";

  // The elevator's ride ends with the player on the floor, not above it
  // (the chase camera's eye is 7.5 above the world's origin, not above the
  // player: a player floating up there is seen from below, against the sky).
  EXPECT_NEAR(view.m_vPlayer.y, view.m_fGround, 0.01f);
  EXPECT_NEAR(view.m_vEye.y, 7.5f, 1e-4f);
  EXPECT_LT(view.m_vForward.y, -0.5f) << "the camera looks down";

  // The player in the middle of the frame, the floor in front of it in the
  // lower half.
  ASSERT_TRUE(view.m_bBodyProjected);
  ASSERT_NEAR(view.m_vBody.x, view.m_uWidth * 0.5f, view.m_uWidth * 0.1f);
  ASSERT_NEAR(view.m_vBody.y, view.m_uHeight * 0.5f, view.m_uHeight * 0.15f);
  ASSERT_TRUE(view.m_bFloorProjected);
  EXPECT_GT(view.m_vFloor.y, view.m_uHeight * 0.5f);
  EXPECT_LT(view.m_vFloor.y, static_cast<float>(view.m_uHeight));

  // The main pass drew the world's objects, the player among them: its body
  // stands out from the floor beside it (60 pixels to the left, the same
  // row), where the floor alone would be near-uniform. Not a brightness
  // test: a player walking away from the lamp shows its unlit side.
  EXPECT_GT(view.m_uMainPassDraws, 0u);
  ASSERT_EQ(view.m_aPixels.size(), static_cast<size_t>(view.m_uWidth) * view.m_uHeight * 4);
  const u32 bx = static_cast<u32>(view.m_vBody.x), by = static_cast<u32>(view.m_vBody.y);
  int contrast = 0;
  for (u32 y = by - 6; y <= by + 6; ++y) {
    for (u32 x = bx - 6; x <= bx + 6; ++x) contrast = std::max(contrast, view.Difference(x, y, bx - 60, y));
  }
  EXPECT_GT(contrast, 15) << "the player's body at " << bx << ", " << by;
}

TEST(GameViewTest, InAWindowTheFirstFloorsScriptWritesTheSameTranscriptAndFrame) {
  if (!Platform::HasDisplay()) GTEST_SKIP() << "no display to open a window on (run under xvfb-run)";
  test::CDisplayLock display;
  SFirstFloorRun run;
  ASSERT_EQ(run.Run("headless", true), 0);
  ASSERT_EQ(run.Run("windowed", false), 0);
  const std::string headless = run.Transcript("headless");
  EXPECT_NE(headless.find(" state LOAD GAME\n"), std::string::npos) << headless;
  EXPECT_EQ(run.Transcript("windowed"), headless);
  const std::string comparison =
      test::RunTool("/usr/bin/python3 '" VOST_SOURCE_DIR "/tests/tools/viewer/data/compare_frames.py' '" +
                    run.Png("headless").string() + "' '" + run.Png("windowed").string() + "'");
  EXPECT_NE(comparison.find("size 1334x750 1334x750"), std::string::npos) << comparison;
  std::istringstream words(comparison);
  std::string word;
  double within2 = 0.0;
  while (words >> word) {
    if (word == "within2") words >> within2;
  }
  EXPECT_GE(within2, 0.999) << comparison;
}

}  // namespace
}  // namespace vost
