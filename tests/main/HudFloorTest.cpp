// The HUD over a generated floor: chapter 1's floor 0, reached as the run
// command's script reaches it, played headless on a tablet's 1024 x 768
// screen (the device model "iPad1,1") from the data folder the project's
// tools build. Two frames of the one run are compared with their committed
// golden pictures, within 2 levels a channel on 99.9% of the pixels
// (VOST_UPDATE_CONTENT=1 rewrites them): the floor as the elevator's ride
// ends, with the score panel, heart, health bar, pause button, rating stars,
// task schedule and weapon panel; and the same floor a moment later with
// its widgets brought up: a scripted countdown, a waypoint's marker with its
// grown line and label, the player's two weapons on the panel, a kill
// streak of 3 and a running special. On the tablet the sticks sit S(220) in
// from the bottom corners. The pictures are rewritten with
//
//   VOST_UPDATE_CONTENT=1 build/test/tests/main/main_tests --gtest_filter='HudFloorTest.*'

#include <png.h>

#include "../foundation/ExternalTool.h"
#include "app/DBLookup.h"
#include "characters/GameCharacter.h"
#include "database/DBURL.h"
#include "draw2d/Draw2D.h"
#include "gameapp/App.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameWorld.h"
#include "gameworld/Objective.h"
#include "hud/UICharacterOverlays.h"
#include "hud/UIIngame.h"
#include "items/ComboState.h"
#include "items/DBComboPowerDef.h"
#include "platform/linux/FrameStepClock.h"
#include "platform/linux/GamePlatform.h"
#include "platform/linux/InputScript.h"
#include "platform/linux/LinuxGLSurface.h"
#include "platform/linux/LinuxSettings.h"
#include "platform/linux/PlatformDisplay.h"
#include "platform/linux/Shell.h"
#include "scenegraph/SGCamera.h"
#include "states/AppStateGame.h"
#include "states/AppStates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vost {
namespace {

constexpr u32 kWidth = 1024;
constexpr u32 kHeight = 768;
/// Frames in "GAME" before the first picture: the elevator's two-second
/// ride is over and the HUD has faded in.
constexpr u32 kSettleFrames = 140;
/// Frames from bringing the widgets up to the second picture: the kill
/// streak's panel has faded in (13 updates).
constexpr u32 kWidgetFrames = 20;
constexpr u32 kFrameLimit = 900;

/// The script starts the countdown on the frame after the first picture,
/// through the console as a floor's script would.
const char* const kScript =
    "wait state MENU\n"
    "console set /savegame.current_profile.statistics.selected_chapter = 0\n"
    "console set /savegame.current_profile.statistics.selected_floor = 0\n"
    "console fe_startstage\n"
    "wait state LOAD\n"
    "wait 120\n"
    "tap 200 150\n"
    "wait state GAME\n"
    "wait 140\n"
    "console UI_countdown ESCAPE 12 none\n"
    "wait 30\n"
    "quit\n";

CAppStateGame* GetGame() {
  CApp* app = CApp::Get();
  return app ? dynamic_cast<CAppStateGame*>(app->GetCurrentState()) : nullptr;
}

/// The display's pixels, RGBA, top row first; empty when there is no
/// display of the tablet's size.
std::vector<u8> ReadFrame() {
  CLinuxGLSurface* surface = Platform::GetDisplaySurface();
  if (!surface || surface->GetWidth() != kWidth || surface->GetHeight() != kHeight) return {};
  std::vector<u8> rows(size_t(kWidth) * kHeight * 4);
  if (!surface->ReadPixels(0, 0, kWidth, kHeight, rows.data())) return {};
  // GL reads the bottom row first.
  const size_t stride = size_t(kWidth) * 4;
  std::vector<u8> flipped(rows.size());
  for (u32 y = 0; y < kHeight; ++y) std::memcpy(&flipped[y * stride], &rows[(kHeight - 1 - y) * stride], stride);
  return flipped;
}

/// What the run shows: the two pictures and what the test reads beside
/// them.
struct SFloorRun {
  int m_iExit = -1;
  u32 m_uGameFrame = 0;
  std::vector<u8> m_aHud;
  std::vector<u8> m_aWidgets;
  float m_fUIScale = 0.0f;
  Vec2 m_vLeftStick, m_vRightStick;
  u32 m_uWeapons = 0;
  i32 m_iStreak = 0;
  bool m_bSpecialRunning = false;
  bool m_bMarkerOnScreen = false;
  bool m_bCountdownActive = false;
  /// The player's laser in the first picture: its length and screen points
  /// along its solid stretch, a tenth of it apart.
  float m_fLaserLength = 0.0f;
  bool m_bLaserSmoke = false;
  std::vector<Vec2> m_aLaserPoints;
  /// The waypoint the added objective marks, kept for the run.
  TSmartPtr<CDBGameLocator> m_spWaypoint;

  /// After the first picture: a waypoint beside the player marked long
  /// enough for its line and label to show, three kills in a streak and a
  /// special running in slot 0 (the floor's own, else the database's
  /// first).
  void BringUpWidgets(CGameWorld& world) {
    CGameCharacter* player = world.m_LocalPlayer.Get();
    if (!player) return;
    m_spWaypoint = new CDBGameLocator();
    m_spWaypoint->SetPosition(player->GetPosition() + Vec3{2.5f, 0.0f, 1.0f});
    TSmartPtr<CObjective> objective(new CObjective());
    objective->m_pWorld = &world;
    objective->m_bHidden = false;
    objective->m_Target = m_spWaypoint.Get();
    objective->m_bOnScreen = true;
    objective->m_fOnScreenTime = 3.0f;
    world.m_ObjectiveList.m_aObjectives.Append(objective);

    CComboState* combo = world.m_spComboState.Get();
    if (!combo) return;
    for (int i = 0; i < 3; ++i) combo->OnKill(nullptr, nullptr);
    CComboSlot* slot = combo->GetSlot(0);
    if (!slot->m_Special.Get()) {
      const CDBNodePtr specials = GetDBNode(CApp::Get(), "/game.combo.specials");
      for (u32 i = 0; specials && i < specials->GetChildCount(); ++i) {
        if (auto* def = KindCast<CDBComboSpecialDef>(specials->GetChild(i))) {
          slot->m_Special = def;
          break;
        }
      }
    }
    // Half way through the shortest special's two seconds.
    slot->m_fActiveLeft = 1.0f;
  }

  void TakeLaser(CGameWorld& world, CSGCamera* camera) {
    CGameCharacter* player = world.m_LocalPlayer.Get();
    if (!player || !camera) return;
    const UICharacterOverlays::SLaserBeam beam =
        UICharacterOverlays::CastLaserSight(*player, UICharacterOverlays::kLaserLength);
    m_fLaserLength = beam.m_fLength;
    const CDBNodePtr special = GetDBNode(CApp::Get(), "/game.special");
    m_bLaserSmoke = special.IsValid() && special.ResolveURL(CDBURL("laser_smoke")).IsResourceLoaded();
    for (int i = 1; i <= 7; ++i) {
      Vec2 at;
      if (camera->WorldToScreen(at, beam.m_vMuzzle - beam.m_vAim * (beam.m_fLength * 0.1f * float(i))))
        m_aLaserPoints.push_back(at);
    }
  }

  void AfterFrame(u32 frame) {
    CAppStateGame* game = GetGame();
    CGameWorld* world = game ? game->GetWorld() : nullptr;
    UIIngame* root = game ? game->GetIngame() : nullptr;
    if (!world || !root) return;
    if (m_uGameFrame == 0) m_uGameFrame = frame;
    const u32 since = frame - m_uGameFrame;
    if (since == kSettleFrames) {
      m_aHud = ReadFrame();
      m_fUIScale = UIScale::Get();
      m_vLeftStick = root->GetSetup().m_vLeftStick;
      m_vRightStick = root->GetSetup().m_vRightStick;
      TakeLaser(*world, root->GetCamera());
      BringUpWidgets(*world);
    } else if (since == kSettleFrames + kWidgetFrames) {
      m_aWidgets = ReadFrame();
      const CGameCharacter* player = world->m_LocalPlayer.Get();
      m_uWeapons = player ? player->GetGear().GetWeapons().GetCount() : 0;
      CComboState* combo = world->m_spComboState.Get();
      m_iStreak = combo ? combo->GetStreakKills() : 0;
      m_bSpecialRunning = combo && combo->GetSlot(0)->IsActive() && combo->GetSlot(0)->GetIcon();
      const CObjectiveList& list = world->m_ObjectiveList;
      m_bMarkerOnScreen = list.GetCount() > 0 && list.GetAt(list.GetCount() - 1)->m_bOnScreen;
      m_bCountdownActive = root->GetHud() && root->GetHud()->m_Countdown.m_uActive;
    }
  }

  /// The floor played once, from an empty user folder, on the script's
  /// fixed clock.
  void Play() {
    test::ScratchDir dir;
    SLinuxSettings settings = SLinuxSettings::FromEnvironment();
    settings.m_sDataFolder = VOST_GAMEDATA;
    settings.m_sUserFolder = (dir.GetPath() / "user").c_str();
    settings.m_sExportFolder = String();
    settings.m_sBindingsFile = String();
    settings.m_sCloudFolder = String();
    settings.m_bCloudAllowed = false;
    settings.m_sDeviceModel = "iPad1,1";
    std::filesystem::create_directories(settings.m_sUserFolder.GetCStr());

    CInputScript script;
    String error;
    ASSERT_TRUE(script.Parse(kScript, error)) << error.GetCStr();
    bool failed = false;
    bool quit = false;
    CInputScriptPlayer::SHooks hooks;
    hooks.m_CurrentState = []() -> String {
      const CApp* app = CApp::Get();
      const CAppState* state = app ? app->GetCurrentState() : nullptr;
      return state ? state->GetName() : String();
    };
    hooks.m_Failed = [&failed](const SInputStep& step, const char* why) {
      failed = true;
      ADD_FAILURE() << "script line " << step.m_uiLine << ": " << why;
    };
    hooks.m_Quit = [&quit](const SInputStep&) { quit = true; };
    CInputScriptPlayer player(script, hooks);

    RegisterGameStates();
    // The tablet ticks at 60 a second: one tick a frame.
    CFrameStepClock clock(1.0 / 60.0);
    Platform::SShellOptions shell;
    shell.m_uiFrameLimit = kFrameLimit;
    shell.m_pClock = &clock;
    shell.m_bPaced = false;
    shell.m_AfterFrame = [&](CGamePlatform& platform, u32 frame) {
      clock.NextFrame();
      player.AfterFrame(platform, frame);
      AfterFrame(frame);
    };
    m_iExit = Platform::RunShell(
        settings, [](CPlatform* platform) -> CEngineGameApp* { return CApp::Create(platform); }, shell);
    EXPECT_FALSE(failed);
    EXPECT_TRUE(quit) << "the script ran to its quit";
  }
};

/// Writes `rows` to `name` in the tests' temporary folder, and over
/// `golden` when content is being updated; then expects every pixel but one
/// in a thousand within 2 levels of `golden`.
void ExpectGolden(const std::vector<u8>& rows, const std::string& golden, const char* name) {
  ASSERT_EQ(rows.size(), size_t(kWidth) * kHeight * 4) << "no 1024 x 768 frame was read";
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kWidth;
  image.height = kHeight;
  image.format = PNG_FORMAT_RGBA;
  const std::string drawn = ::testing::TempDir() + name;
  EXPECT_TRUE(png_image_write_to_file(&image, drawn.c_str(), 0, rows.data(), 0, nullptr));
  if (std::getenv("VOST_UPDATE_CONTENT")) {
    ASSERT_TRUE(png_image_write_to_file(&image, golden.c_str(), 0, rows.data(), 0, nullptr));
  }
  png_image expected;
  std::memset(&expected, 0, sizeof expected);
  expected.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&expected, golden.c_str())) << golden;
  expected.format = PNG_FORMAT_RGBA;
  ASSERT_EQ(expected.width, kWidth);
  ASSERT_EQ(expected.height, kHeight);
  std::vector<u8> want(PNG_IMAGE_SIZE(expected));
  ASSERT_TRUE(png_image_finish_read(&expected, nullptr, want.data(), 0, nullptr));
  size_t off = 0;
  for (size_t i = 0; i < rows.size(); i += 4) {
    for (size_t c = 0; c < 4; ++c) {
      if (std::abs(int(rows[i + c]) - int(want[i + c])) > 2) {
        ++off;
        break;
      }
    }
  }
  EXPECT_LE(off, size_t(kWidth) * kHeight / 1000) << "pixels off by more than 2; see " << drawn;
}

class HudFloorTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_pRun = new SFloorRun();
    s_pRun->Play();
  }
  static void TearDownTestSuite() {
    delete s_pRun;
    s_pRun = nullptr;
  }
  void SetUp() override {
    ASSERT_EQ(s_pRun->m_iExit, 0);
    ASSERT_NE(s_pRun->m_uGameFrame, 0u) << "the run reached the floor";
  }
  static SFloorRun* s_pRun;
};

SFloorRun* HudFloorTest::s_pRun = nullptr;

TEST_F(HudFloorTest, TheHudOverTheFloorMatchesItsGoldenFrame) {
  ExpectGolden(s_pRun->m_aHud, VOST_TEST_DATA_DIR "/hud_floor.png", "hud_floor.png");
}

// The golden frame's tolerance lets a beam two pixels wide come and go
// unseen, so the beam is looked for on its own.
TEST_F(HudFloorTest, ThePlayersLaserRunsRedToTheWallAhead) {
  // The start faces the far wall 7 units from the pistol; the beam leaves
  // from its muzzle, 0.16 ahead of the grip.
  EXPECT_NEAR(s_pRun->m_fLaserLength, 6.89f, 0.05f);
  EXPECT_TRUE(s_pRun->m_bLaserSmoke) << "the beam drifts in its smoke texture";
  const std::vector<u8>& frame = s_pRun->m_aHud;
  ASSERT_EQ(frame.size(), size_t(kWidth) * kHeight * 4);
  ASSERT_EQ(s_pRun->m_aLaserPoints.size(), 7u) << "the beam projects onto the screen";
  // The floor is bluish grey: its red never stands above its blue.
  for (const Vec2& at : s_pRun->m_aLaserPoints) {
    SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
    int redness = -255;
    const int y = int(at.y);
    for (int x = int(at.x) - 3; x <= int(at.x) + 3; ++x) {
      if (x < 0 || y < 0 || x >= int(kWidth) || y >= int(kHeight)) continue;
      const u8* p = &frame[(size_t(y) * kWidth + size_t(x)) * 4];
      redness = std::max(redness, int(p[0]) - std::max(int(p[1]), int(p[2])));
    }
    EXPECT_GE(redness, 24) << "no red beam within 3 pixels";
  }
}

TEST_F(HudFloorTest, TheFloorsWidgetsMatchTheirGoldenFrame) {
  EXPECT_EQ(s_pRun->m_uWeapons, 2u) << "the pistol and the grenades";
  EXPECT_TRUE(s_pRun->m_bCountdownActive);
  EXPECT_EQ(s_pRun->m_iStreak, 3);
  EXPECT_TRUE(s_pRun->m_bSpecialRunning);
  EXPECT_TRUE(s_pRun->m_bMarkerOnScreen) << "the waypoint's marker is drawn";
  ExpectGolden(s_pRun->m_aWidgets, VOST_TEST_DATA_DIR "/hud_floor_widgets.png", "hud_floor_widgets.png");
}

TEST_F(HudFloorTest, OnATabletTheSticksSitTwoHundredAndTwentyInFromTheCorners) {
  // S(220) = 110 at the UI scale of 0.5.
  ASSERT_EQ(s_pRun->m_fUIScale, 0.5f);
  EXPECT_EQ(s_pRun->m_vLeftStick, (Vec2{110, 658}));
  EXPECT_EQ(s_pRun->m_vRightStick, (Vec2{914, 658}));
}

}  // namespace
}  // namespace vost
