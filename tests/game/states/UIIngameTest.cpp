// The in-game root over a world with a local player and a camera of its
// own: held direction keys into the player's move request (turned by the
// camera, half speed on the walk axis, nothing in gamepad mode), the
// listener over the focus point, back pausing the world while camera and
// sound go on, "camera_set" without such a camera, the settings' command
// and notice re-reading the controls, and the HUD's places in the orders (a counting
// HUD in its place).

#include "GameStateTestSupport.h"
#include "cameras/Camera.h"
#include "cameras/UICameraChase.h"
#include "cameras/UICameraFree.h"
#include "cameras/UICameraSG.h"
#include "characters/GameCharacter.h"
#include "draw2d/Draw2D.h"
#include "draw2d/Draw3D.h"
#include "draw2d/UIAtlas.h"
#include "frontend/FXAtlas.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIGameSubClass.h"
#include "gameworld/GameWorld.h"
#include "hud/UIHud.h"
#include "hud/UIIngame.h"
#include "hud/UIPause.h"
#include "input/GameInput.h"
#include "notices/PlayNotices.h"
#include "progress/Profile.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGNode.h"
#include "services/GameServices.h"

#include <cmath>
#include <vector>

namespace vost::test {
namespace {

/// Counts its updates instead of running them.
class CCountingWorld : public CGameWorld {
 public:
  // No call to the base, so nothing in the world moves during a tick; the count alone shows
  // whether the root let the world run.
  void Update(float) override { ++m_uUpdates; }
  // Hangs a scene under the world without loading a mission, which gives "camera_set" a graph to
  // search for camera names.
  void UseScene(CSGGroup* scene) { m_spSceneRoot = scene; }
  u32 m_uUpdates = 0;
};

// Unlike the counting world, this camera passes each call on to CCamera after noting it, so it
// still works as a camera while the tests watch it.
class CCountingCamera : public CCamera {
 public:
  void Animate(float dt) override {
    ++m_uAnimates;
    CCamera::Animate(dt);
  }
  void OnViewport(const Rect& viewport) override {
    m_Viewport = viewport;
    CCamera::OnViewport(viewport);
  }
  u32 m_uAnimates = 0;
  Rect m_Viewport;
};

/// A HUD that counts what reaches it; takes every tap and key.
class CCountingHud : public UIHud {
 public:
  // None of these overrides calls UIHud, so the HUD's own state, such as its alpha, stays
  // untouched here. The test of the fade therefore uses the root's real HUD instead.
  void Update(SUIUpdateContext&) override { ++m_uUpdates; }
  void Draw(SUIDrawContext&) override { ++m_uDraws; }
  // Counts a release only when it comes without an event, which is how the root lets go of
  // everything at once; a release for one particular touch adds nothing.
  void OnRelease(const STouchEvent* event) override { m_uReleases += event ? 0 : 1; }
  // The comma operator counts first and then answers true, so the caller sees the tap as handled
  // and has no reason to offer it further.
  bool OnTap(SUIInputContext&) override { return ++m_uTaps, true; }
  bool OnAction(const Event_Key&, SUIInputContext&) override { return ++m_uKeys, true; }
  void Reset(const Event_PlatformD*) override { ++m_uResets; }
  void DrawEdgeIndicator(SUIDrawContext&, const Vec2&, CGameCharacter&) override { ++m_uEdges; }
  u32 m_uUpdates = 0, m_uTaps = 0, m_uKeys = 0, m_uDraws = 0, m_uReleases = 0, m_uResets = 0, m_uEdges = 0;
};

/// A page added to the root that records the activity events it hears.
class CActivityPage : public UIGameSubClass {
 public:
  void OnAppActivity(const Event_Active& event) override { m_aInactive.push_back(event.m_uiInactive); }
  std::vector<u8> m_aInactive;
};

// Each test gets a started application and a root made over a counting world. Members are
// destroyed in reverse order, so the player and the camera, declared after the application's
// world, go while the application still exists.
class UIIngameTest : public ::testing::Test {
 protected:
  // The player and the camera are put into the world before the root is made over it. A failed
  // assertion here skips the test body, but TearDown still runs, so it has to cope with pointers
  // that were never filled.
  void SetUp() override {
    world.StartOn(1024.0f, 768.0f);
    ASSERT_TRUE(world.RunToMenu());
    m_spWorld = new CCountingWorld();
    m_spWorld->m_LocalPlayer = m_spPlayer.Get();
    m_spWorld->m_pCamera = m_spCamera.Get();
    m_spRoot = MakeIngame(world.app, m_spWorld.Get());
    ASSERT_TRUE(m_spRoot);
  }
  // The root goes before the world it was made over. The two atlases are reached through free
  // functions and not through the fixture, so they are emptied here to keep one test's images out
  // of the next.
  void TearDown() override {
    m_spRoot.Reset();
    m_spWorld.Reset();
    UIAtlas_Clear();
    FXAtlas_Clear();
  }

  SGameStateWorld world;
  TSmartPtr<CGameCharacter> m_spPlayer{new CGameCharacter()};
  TSmartPtr<CCountingCamera> m_spCamera{new CCountingCamera()};
  TSmartPtr<CCountingWorld> m_spWorld;
  TSmartPtr<UIIngame> m_spRoot;
};

TEST_F(UIIngameTest, HeldKeysBecomeTheMoveRequestThroughTheCamera) {
  // The keys are a bit mask: 1 is left, 2 is right, 4 is up, and 3 holds left and right together.
  // With this camera, left comes out as +x and right as -x.
  struct SCase {
    const char* name;
    u32 keys;
    float walk;
    Vec3 direction;
    float amount;
  };
  // Before each case the request is (0, 0, 1) at 0.7.
  const SCase cases[] = {
      {"left key", 1, 0.0f, {1, 0, 0}, 1.0f},
      {"left key walking", 1, 1.0f, {1, 0, 0}, 0.5f},
      {"right key", 2, 0.0f, {-1, 0, 0}, 1.0f},
      {"up only: vertical after the turn", 4, 0.0f, {0, 0, 1}, 0.7f},
      {"left and right cancel", 3, 0.0f, {0, 0, 1}, 0.0f},
      {"no key", 0, 0.0f, {0, 0, 1}, 0.0f},
  };
  // The request is set anew for each case, because the case before has changed it. The odd amount
  // 0.7 tells three outcomes apart: a key held gives 1.0 or 0.5, a stopped player gives 0.0, and
  // an untouched request stays at 0.7, as with "up only", where nothing is left on the ground
  // after the turn.
  for (const SCase& c : cases) {
    m_spPlayer->GetMotion().SetMoveInput(Vec3{0, 0, 1}, 0.7f);
    world.Keys().m_uiKeys = c.keys;
    world.Keys().m_fWalk = c.walk;
    TickPlay(*m_spRoot, 1.0f / 60.0f);
    EXPECT_NEAR(m_spPlayer->GetMotion().GetMoveAmount(), c.amount, 1e-6f) << c.name;
    // With an amount of zero the direction means nothing, so it is compared just for the cases
    // that move.
    if (c.amount > 0.0f) {
      // The character normalises with the fast inverse square root.
      const Vec3 direction = m_spPlayer->GetMotion().GetMoveDir();
      EXPECT_NEAR(direction.x, c.direction.x, 5e-3f) << c.name;
      EXPECT_NEAR(direction.y, c.direction.y, 5e-3f) << c.name;
      EXPECT_NEAR(direction.z, c.direction.z, 5e-3f) << c.name;
    }
  }
}

TEST_F(UIIngameTest, GamepadModeLeavesTheRequestAlone) {
  // The root alone: the controls overlay's own pad step stops a player
  // whose stick rests.
  m_spRoot->UseControls(nullptr);
  // An amount of 0.7 can come neither from the left key, which would give 1.0, nor from resting
  // keys, which would give 0.0, so finding it again after both ticks proves that the key step was
  // skipped.
  m_spPlayer->GetMotion().SetMoveInput(Vec3{0, 0, 1}, 0.7f);
  world.app->GetGameInput().GetFadeState().m_uiMode = CGameInput::kModeGamepad;
  world.Keys().m_uiKeys = 1;
  TickPlay(*m_spRoot, 1.0f / 60.0f);
  EXPECT_NEAR(m_spPlayer->GetMotion().GetMoveAmount(), 0.7f, 1e-6f);
  world.Keys().m_uiKeys = 0;
  TickPlay(*m_spRoot, 1.0f / 60.0f);
  EXPECT_NEAR(m_spPlayer->GetMotion().GetMoveAmount(), 0.7f, 1e-6f) << "not stopped either";
}

TEST_F(UIIngameTest, BackPausesTheWorldWhileCameraAndSoundGoOn) {
  // The y of 2 becomes 12 in the listener, while x and z are taken over as they are. After the
  // pause the focus point moves to (4, 0, 0), and the listener has to follow to (4, 10, 0).
  m_spWorld->m_vFocusPoint = Vec3{1, 2, 3};
  TickPlay(*m_spRoot, 0.5f);
  EXPECT_EQ(m_spWorld->m_uUpdates, 1u);
  EXPECT_EQ(m_spCamera->m_uAnimates, 1u);
  const Vec3 listener = world.app->GetSoundManager()->GetListener().rows[3];
  EXPECT_EQ(listener, (Vec3{1, 12, 3})) << "ten above the focus point";

  EXPECT_TRUE(m_spRoot->Back());
  EXPECT_EQ(m_spRoot->GetPlayState(), UIIngame::kPaused);
  m_spWorld->m_vFocusPoint = Vec3{4, 0, 0};
  TickPlay(*m_spRoot, 0.5f);
  EXPECT_EQ(m_spWorld->m_uUpdates, 1u) << "the world stands still";
  EXPECT_EQ(m_spCamera->m_uAnimates, 2u) << "the camera goes on";
  EXPECT_EQ(world.app->GetSoundManager()->GetListener().rows[3], (Vec3{4, 10, 0})) << "the listener goes on";
  // Two ticks of 0.5 make 1.0, so the root's own clock runs on through the pause although the
  // world was updated once.
  EXPECT_FLOAT_EQ(m_spRoot->GetTime(), 1.0f);

  EXPECT_TRUE(m_spRoot->Back());
  EXPECT_EQ(m_spRoot->GetPlayState(), UIIngame::kPlaying);
  TickPlay(*m_spRoot, 0.5f);
  EXPECT_EQ(m_spWorld->m_uUpdates, 2u);
}

TEST_F(UIIngameTest, PhasesRunWithTimeAndTheSpinTurnsOnceInFiveSeconds) {
  // 300 ticks of 1/60 make 5 seconds. At that time sin(2.4 * 5) = sin(12) is about -0.537, which
  // gives a pulse of about 0.232 and an absolute sine of about 0.537.
  for (int i = 0; i < 300; ++i) TickPlay(*m_spRoot, 1.0f / 60.0f);
  const UISetup& setup = m_spRoot->GetSetup();
  EXPECT_NEAR(m_spRoot->GetTime(), 5.0f, 1e-3f);
  EXPECT_NEAR(setup.m_fPulse, std::sin(2.4f * 5.0f) * 0.5f + 0.5f, 1e-3f);
  EXPECT_NEAR(setup.m_fAbsSine, std::fabs(std::sin(2.4f * 5.0f)), 1e-3f);
  EXPECT_NEAR(setup.m_fTenSecondFraction, 0.5f, 1e-3f);
  EXPECT_GE(setup.m_fSpin, 0.0f);
  EXPECT_LE(setup.m_fSpin, UISetup::kTurn);
  // After 5 seconds the spin stands right at the wrap. The rounding summed over 300 ticks decides
  // whether it reads just above 0 or just below a full turn, so both ends are accepted.
  EXPECT_TRUE(setup.m_fSpin < 0.01f || setup.m_fSpin > UISetup::kTurn - 0.01f) << "one whole turn: " << setup.m_fSpin;
}

TEST_F(UIIngameTest, CameraSetWithoutSuchCameraAnswersFalseAndKeepsTheCamera) {
  // An empty group makes the search run over a real scene and find nothing, instead of ending
  // early for want of a scene.
  m_spWorld->UseScene(new CSGGroup());
  TArray<String> args;
  args.Append(String("no_such_camera"));
  EXPECT_FALSE(m_spRoot->OnStateCommand("camera_set", args));
  EXPECT_EQ(m_spRoot->GetCamera(), m_spCamera.Get());
  EXPECT_TRUE(m_spRoot->OnStateCommand("anim", args)) << "no cut-scene: nothing to attach";
}

TEST_F(UIIngameTest, CameraSetViewsThroughTheNamedSceneCamera) {
  TSmartPtr<CSGGroup> scene(new CSGGroup());
  TSmartPtr<CSGCamera> placed(new CSGCamera());
  placed->SetNameFromCString("Intro_Cam");
  ASSERT_TRUE(scene->AddChild(placed.Get()));
  m_spWorld->UseScene(scene.Get());
  TArray<String> args;
  args.Append(String("intro_cam"));
  EXPECT_TRUE(m_spRoot->OnStateCommand("camera_set", args)) << "names compared without case";
  // The root does not view through the placed node itself: the world holds a camera of its own,
  // m_spSGCamera, and that one keeps the placed node as its source.
  EXPECT_EQ(m_spRoot->GetCamera(), m_spWorld->m_spSGCamera.Get());
  EXPECT_EQ(m_spWorld->m_spSGCamera->m_Source.Get(), placed.Get());
}

TEST_F(UIIngameTest, AppliedSettingsReachTheControlsAndAfterTheScreenNothingComplains) {
  // Three settings are written and "static sticks" is left out, so the check that it stays false
  // shows that a missing entry does not switch the option on.
  const CDBNodePtr settings = FindOrMakePath(world.Root(), "savegame.settings");
  settings->SetBool("flip_sticks", true);
  settings->SetReal("move_sens", 0.75f);
  settings->SetBool("gun_after_throw", true);
  // Emptied here so that the search for "Invalid" at the end sees just the lines logged from the
  // first Apply on.
  world.platform->m_Log.clear();
  Settings::Apply();
  const UISetup& setup = m_spRoot->GetSetup();
  EXPECT_TRUE(setup.m_bFlipSticks);
  EXPECT_FALSE(setup.m_bStaticSticks);
  EXPECT_FLOAT_EQ(setup.m_fMoveSens, 0.75f);
  EXPECT_TRUE(setup.m_bGunAfterThrow);
  // The command leaves with the screen; applying the settings then runs
  // nothing, quietly.
  m_spRoot.Reset();
  Settings::Apply();
  EXPECT_EQ(world.app->GetDBManager()->GetCommands().Find(String(UIIngame::kControlsChanged)), nullptr);
  for (const std::string& line : world.platform->m_Log) EXPECT_EQ(line.find("Invalid"), std::string::npos) << line;
}

TEST_F(UIIngameTest, TheControlsNoticeAndTheCommandBothReloadTheSettings) {
  const CDBNodePtr settings = FindOrMakePath(world.Root(), "savegame.settings");
  // The two ways get different values, 0.75 for the notice and 0.5 for the command, so the second
  // check cannot pass on what the first reload left behind.
  settings->SetReal("move_sens", 0.75f);
  PlayNotices::RaiseControlsChanged();
  EXPECT_FLOAT_EQ(m_spRoot->GetSetup().m_fMoveSens, 0.75f);
  settings->SetReal("move_sens", 0.5f);
  world.app->ExecuteCommandLine(String(UIIngame::kControlsChanged));
  EXPECT_FLOAT_EQ(m_spRoot->GetSetup().m_fMoveSens, 0.5f);
  // Dropping the root must also take its listener away; one left behind would be called for a
  // screen that no longer exists.
  m_spRoot.Reset();
  EXPECT_EQ(PlayNotices::ControlsChanged().GetListenerCount(), 0u) << "the screen leaves the notice with it";
}

TEST_F(UIIngameTest, ThePopupManagerIsUpdatedOnlyWhileItShowsAPopup) {
  const CDBNodePtr ui = world.Node("/game.ui");
  const CDBNodePtr first = ui.FindOrCreateChild("ui_Popup", "ingame_test_first");
  const CDBNodePtr second = ui.FindOrCreateChild("ui_Popup", "ingame_test_second");
  UIPopupManager& popups = m_spRoot->GetPopups();
  // The popup is up before the first tick, which is why the world has no update at all after 121
  // ticks, and not merely fewer.
  m_spRoot->ShowPopup(first, 0);
  ASSERT_TRUE(popups.IsShowing());
  TickPlay(*m_spRoot, 1.0f / 60.0f);
  EXPECT_GT(popups.GetFade(), 0.0f) << "fading in";
  // Two seconds of ticks, enough for the fade to end at exactly 1.
  for (int i = 0; i < 120; ++i) TickPlay(*m_spRoot, 1.0f / 60.0f);
  EXPECT_EQ(popups.GetFade(), 1.0f);
  EXPECT_EQ(m_spWorld->m_uUpdates, 0u) << "the world stands while a popup shows";

  // Closed, the manager is left alone: its fade stays where it was, and the
  // next popup shows at that strength at once.
  popups.Close();
  // These 120 ticks give the world 120 updates, one each, so it starts again with the first tick
  // after the popup is closed.
  for (int i = 0; i < 120; ++i) TickPlay(*m_spRoot, 1.0f / 60.0f);
  EXPECT_EQ(popups.GetFade(), 1.0f);
  EXPECT_EQ(m_spWorld->m_uUpdates, 120u);
  m_spRoot->ShowPopup(second, 0);
  ASSERT_TRUE(popups.IsShowing()) << "no popup is up: the request is taken";
  EXPECT_EQ(popups.GetFade(), 1.0f);
  popups.Close();
}

TEST_F(UIIngameTest, TheChaseCameraIsHandedThePointAheadOfTheMovingPlayer) {
  TSmartPtr<CSGNode> node(new CSGNode());
  // The lead point is the node's position plus the move direction times the amount: (3, 0, 4) and
  // about (0, 0, 1) at 0.5 give about (3, 0, 4.5). The expected value is built from the player's
  // own getters, because his normalised direction is not exact and the comparison is.
  node->GetSpatial()->m_World.m_Transform[3] = Vec3{3, 0, 4};
  m_spPlayer->SetSceneNode(node.Get());
  m_spWorld->m_spChaseCamera = new CUICameraChase();
  m_spWorld->m_pCamera = m_spWorld->m_spChaseCamera.Get();
  m_spCamera.Reset();  // the cached camera dies, the chase camera follows
  // Gamepad mode and no overlay: nothing stops the request.
  m_spRoot->UseControls(nullptr);
  world.app->GetGameInput().GetFadeState().m_uiMode = CGameInput::kModeGamepad;
  m_spPlayer->GetMotion().SetMoveInput(Vec3{0, 0, 1}, 0.5f);
  TickPlay(*m_spRoot, 1.0f / 60.0f);
  const Vec3 expected = Vec3{3, 0, 4} + m_spPlayer->GetMotion().GetMoveDir() * m_spPlayer->GetMotion().GetMoveAmount();
  EXPECT_EQ(m_spWorld->m_spChaseCamera->m_vLeadPoint, expected);
  EXPECT_GT(m_spPlayer->GetMotion().GetMoveAmount(), 0.0f);

  // Another current camera takes nothing.
  m_spWorld->m_spChaseCamera->m_vLeadPoint = Vec3{};
  m_spWorld->m_pCamera = m_spWorld->m_spFreeCamera.Get();
  TickPlay(*m_spRoot, 1.0f / 60.0f);
  EXPECT_EQ(m_spWorld->m_spChaseCamera->m_vLeadPoint, Vec3{});
  // The node is a local and dies before the fixture's player does, so the player lets go of it
  // first.
  m_spPlayer->SetSceneNode(nullptr);
}

TEST_F(UIIngameTest, TheSticksSitInTheBottomCornersOfTheScreen) {
  // The expected places hold for this scale. On a screen of 1024 by 768 each stick's centre lies
  // 150 from its side and from the bottom: x is 150 or 1024 - 150 = 874, and y is 768 - 150 = 618.
  ASSERT_EQ(UIScale::Get(), 0.5f);
  UISetup& setup = m_spRoot->GetSetup();
  DrawPlay(*m_spRoot);
  EXPECT_EQ(setup.m_vLeftStick, (Vec2{150, 618}));
  EXPECT_EQ(setup.m_vRightStick, (Vec2{874, 618}));

  // Flipping swaps the two places, and the new ones are there after the next draw, hence the
  // second DrawPlay.
  setup.m_bFlipSticks = true;
  DrawPlay(*m_spRoot);
  EXPECT_EQ(setup.m_vLeftStick, (Vec2{874, 618}));
  EXPECT_EQ(setup.m_vRightStick, (Vec2{150, 618}));
}

TEST_F(UIIngameTest, ResetTellsTheCameraTheScreen) {
  TickPlay(*m_spRoot, 1.0f / 60.0f);
  m_spRoot->Reset(nullptr);
  EXPECT_EQ(m_spCamera->m_Viewport, (Rect{0, 0, 1024, 768}));
}

TEST_F(UIIngameTest, ResetReachesTheHud) {
  TSmartPtr<CCountingHud> hud(new CCountingHud());
  m_spRoot->UseHud(hud);
  m_spRoot->Reset(nullptr);
  EXPECT_EQ(hud->m_uResets, 1u);
  // The fixture's player has no body and counts as dead, which would keep the HUD from drawing;
  // without a player it draws.
  m_spWorld->m_LocalPlayer = nullptr;
  DrawPlay(*m_spRoot);
  EXPECT_EQ(hud->m_uDraws, 1u);
  EXPECT_EQ(hud->m_uEdges, 0u) << "no living character in the world";
}

TEST_F(UIIngameTest, TheFreeCameraTurnsWithRawTouchesThatTheControllerDoesNotKeep) {
  m_spWorld->m_spFreeCamera = new CUICameraFree(IGameServices::Get());
  m_spWorld->m_pCamera = m_spWorld->m_spFreeCamera.Get();
  // The root keeps the camera it used before. Once that one is gone, the next tick takes the
  // world's current camera, and until then the free camera does not count as active.
  m_spCamera.Reset();
  TickPlay(*m_spRoot, 1.0f / 60.0f);  // the cache takes the current camera
  ASSERT_TRUE(m_spRoot->IsFreeCameraActive());
  STouchEvent event;
  event.m_uiState = kTouchMoved;
  event.m_iDeltaX = 256;
  EXPECT_TRUE(m_spRoot->OnRawTouch(event));
  EXPECT_NE(m_spWorld->m_spFreeCamera->m_fYaw, 0.0f);
  EXPECT_EQ(m_spRoot->GetTouchController()->GetCount(), 0u);
}

TEST_F(UIIngameTest, TheFreeCameraTakesTheKeyAPlatformEventCarriesUnlessATransitionRuns) {
  // Key 32 held with both modifier flags: the value's low half the code,
  // its high half the flags.
  Event_Platform held;
  // The value is 0x00070020: key 32 in the low 16 bits and three flag bits above them.
  held.m_uiValue = 32u | (0x7u << 16);
  held.m_uiKind = Event_Key::kSourceGameController;
  EXPECT_TRUE(m_spRoot->OnPlatformEvent(held)) << "handled without the free camera";
  m_spWorld->m_spFreeCamera = new CUICameraFree(IGameServices::Get());
  CUICameraFree& free = *m_spWorld->m_spFreeCamera;
  EXPECT_FALSE(free.m_abKeys[0] || free.m_abKeys[1] || free.m_abKeys[2]) << "another camera is active";

  // Active now, the camera takes the same event that is first dropped and then accepted, so the
  // transition flag alone makes the difference.
  m_spWorld->m_pCamera = &free;
  m_spCamera.Reset();
  TickPlay(*m_spRoot, 1.0f / 60.0f);
  ASSERT_TRUE(m_spRoot->IsFreeCameraActive());
  m_spRoot->GetTransition().m_bRunning = true;
  EXPECT_TRUE(m_spRoot->OnPlatformEvent(held));
  EXPECT_FALSE(free.m_abKeys[0] || free.m_abKeys[1] || free.m_abKeys[2]) << "dropped during the transition";
  m_spRoot->GetTransition().m_bRunning = false;
  EXPECT_TRUE(m_spRoot->OnPlatformEvent(held));
  EXPECT_TRUE(free.m_abKeys[0] && free.m_abKeys[1] && free.m_abKeys[2]);

  // Another key lets go of the flags it does not carry, not of key 32.
  Event_Platform other;
  // Key 40 carries 0x2 alone of the three flag bits: the second entry stays on and the third goes
  // off. The first belongs to key 32 and is left as it was.
  other.m_uiValue = 40u | (0x2u << 16);
  EXPECT_TRUE(m_spRoot->OnPlatformEvent(other));
  EXPECT_TRUE(free.m_abKeys[0]);
  EXPECT_TRUE(free.m_abKeys[1]);
  EXPECT_FALSE(free.m_abKeys[2]);
}

TEST_F(UIIngameTest, PauseWordsTurnOptionsOffInAnyLetterCase) {
  // The words are looked for anywhere in the text, not split at spaces: "no_localno_options" still
  // turns off the second and third options. The cut "no_wor" matches nothing, and an empty text
  // leaves all five on.
  struct {
    const char* words;
    bool on[5];
  } const cases[] = {
      {"", {true, true, true, true, true}},
      {"NO_BACK no_world", {false, true, true, false, true}},
      {"no_localno_options", {true, false, false, true, true}},
      {"fadeout disable no_wor", {true, true, true, true, true}},
  };
  for (const auto& c : cases) {
    const UIIngame::SPauseOptions options = UIIngame::ReadPauseOptions(String(c.words));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(options.m_abOn[i], c.on[i]) << c.words << " option " << i + 1;
  }

  // The text is read when the pause starts. Had the second Pause read the now empty text, the
  // first option would be on again; it stays off because the game is already paused.
  m_spWorld->m_ObjectiveList.m_sPauseType = "NO_BACK no_world";
  m_spRoot->Pause();
  m_spWorld->m_ObjectiveList.m_sPauseType = "";
  m_spRoot->Pause();
  EXPECT_EQ(m_spRoot->GetPlayState(), UIIngame::kPaused);
  EXPECT_FALSE(m_spRoot->GetPauseOptions().m_abOn[0]) << "the second pause did nothing";
  EXPECT_TRUE(m_spRoot->GetPauseOptions().m_abOn[1]);
}

TEST_F(UIIngameTest, TheChallengePageShownTakesInputBeforeTheOtherPages) {
  TSmartPtr<CCountingHud> page(new CCountingHud());
  m_spRoot->UseHud(page);
  ASSERT_TRUE(m_spRoot->GetStageEnd() && m_spRoot->GetChallenge());
  CTrackedTouch touch(1);
  touch.m_iState = CTrackedTouch::kTap;

  m_spRoot->GetChallenge()->Show(true);
  // Touch and key are answered with true although the HUD behind counts nothing, so the challenge
  // page has swallowed both.
  EXPECT_TRUE(m_spRoot->OnTouchReport(touch));
  EXPECT_TRUE(m_spRoot->OnKey(Event_Key{}));
  EXPECT_EQ(page->m_uTaps + page->m_uKeys, 0u);
  // The first back goes to the page and closes it, which leaves the game playing. The same touch
  // and key then reach the HUD.
  EXPECT_TRUE(m_spRoot->Back());
  EXPECT_FALSE(m_spRoot->GetChallenge()->IsShown()) << "back closed it";
  EXPECT_EQ(m_spRoot->GetPlayState(), UIIngame::kPlaying);

  EXPECT_TRUE(m_spRoot->OnTouchReport(touch));
  EXPECT_TRUE(m_spRoot->OnKey(Event_Key{}));
  EXPECT_EQ(page->m_uTaps, 1u);
  EXPECT_EQ(page->m_uKeys, 1u);
}

TEST_F(UIIngameTest, WhilePausedNoPageIsUpdated) {
  TSmartPtr<CCountingHud> page(new CCountingHud());
  m_spRoot->UseHud(page);
  TickPlay(*m_spRoot, 1.0f / 60.0f);
  EXPECT_EQ(page->m_uUpdates, 1u);
  m_spRoot->Pause();
  TickPlay(*m_spRoot, 1.0f / 60.0f);
  EXPECT_EQ(page->m_uUpdates, 1u);
  m_spRoot->Resume();
  TickPlay(*m_spRoot, 1.0f / 60.0f);
  EXPECT_EQ(page->m_uUpdates, 2u);
}

TEST_F(UIIngameTest, ADeadPlayersHudIsNotDrawnAndReleasesEveryTick) {
  TSmartPtr<CCountingHud> page(new CCountingHud());
  m_spRoot->UseHud(page);
  // A precondition of the counts below: the HUD is held back for a dead player, and a bodiless
  // character is one.
  ASSERT_TRUE(m_spPlayer->IsDead()) << "a character without a body";
  for (int i = 0; i < 3; ++i) TickPlay(*m_spRoot, 1.0f / 60.0f);
  DrawPlay(*m_spRoot);
  EXPECT_EQ(page->m_uReleases, 3u);
  EXPECT_EQ(page->m_uDraws, 0u);

  m_spWorld->m_LocalPlayer = nullptr;
  TickPlay(*m_spRoot, 1.0f / 60.0f);
  DrawPlay(*m_spRoot);
  // Still 3 after a fourth tick: with no player there is nothing to release for.
  EXPECT_EQ(page->m_uReleases, 3u);
  EXPECT_EQ(page->m_uDraws, 1u) << "without a player the HUD draws";
}

TEST_F(UIIngameTest, TheHudFadesOutWhilePausedAndTakesTheCutSceneFlag) {
  UIHud* hud = m_spRoot->GetHud();
  ASSERT_TRUE(hud);
  EXPECT_EQ(hud->m_uCutscene, 0);
  m_spRoot->Pause();
  EXPECT_EQ(hud->m_uVisible, 0) << "faded out";
  // Half a second passes, yet the alpha stays at 1, because the fade moves in the HUD's update and
  // no page is updated during a pause.
  TickPlay(*m_spRoot, 0.5f);
  EXPECT_EQ(hud->m_fAlpha, 1.0f) << "while paused the HUD is not updated";
  m_spRoot->Resume();
  EXPECT_EQ(hud->m_uVisible, 1);
  // Paused and resumed with no tick between, the HUD is visible again before its next update, so
  // the alpha never starts to fall.
  m_spRoot->Pause();
  m_spRoot->Resume();
  TickPlay(*m_spRoot, 0.1f);
  EXPECT_EQ(hud->m_fAlpha, 1.0f);

  // The first root was made without this flag and reads 0. A second root over the same world is
  // made after the flag is set, and its HUD has 1.
  FindOrMakePath(world.Root(), "game.current")->SetBool("is_cutscene", true);
  TSmartPtr<UIIngame> cutscene(MakeIngame(world.app, m_spWorld.Get()));
  ASSERT_TRUE(cutscene && cutscene->GetHud());
  EXPECT_EQ(cutscene->GetHud()->m_uCutscene, 1);
}

TEST_F(UIIngameTest, AWorldWithoutACameraPlaysSixtyFramesThroughTheGameState) {
  world.MakeMission(1);
  world.EnterGame();
  CGameWorld* played = world.Game().GetWorld();
  UIIngame* root = world.Game().GetIngame();
  ASSERT_TRUE(played && root);
  // Every camera pointer the world offers is cleared, so the root has none to fall back on.
  played->m_pCamera = nullptr;
  played->m_spChaseCamera = nullptr;
  played->m_spFreeCamera = nullptr;
  played->m_spSGCamera = nullptr;
  // Entering the game may already have moved the clock, so the 60 ticks are measured as a
  // difference of one second.
  const float start = root->GetTime();
  for (int frame = 0; frame < 60; ++frame) {
    world.Tick();
    world.Draw();
  }
  EXPECT_EQ(root->GetCamera(), nullptr);
  EXPECT_NEAR(root->GetTime() - start, 1.0f, 1e-3f) << "every tick ran";
  ASSERT_TRUE(root->GetHud());
  EXPECT_EQ(root->GetHud()->m_PauseButton.m_Rect, (Rect{256, 648, 90, 90})) << "the HUD drew";
}

TEST_F(UIIngameTest, TheBillboardsFaceTheCameraAlongTheGround) {
  // The camera looks along +x: its rows are right (0, 0, -1), up, forward.
  for (Matrix43* m : {&m_spCamera->GetSpatial()->m_World.m_Transform, &m_spCamera->GetSpatial()->m_Local.m_Transform}) {
    (*m)[0] = Vec3{0, 0, -1};
    (*m)[1] = Vec3{0, 1, 0};
    (*m)[2] = Vec3{1, 0, 0};
  }
  // The world and the local matrix were given the same axes, so the result does not depend on
  // which of them is read.
  DrawPlay(*m_spRoot);
  for (u32 index = 0; index < IGameServices::kDraw3DCount; ++index) {
    CDraw3D* draw = world.app->GetDraw3D(index);
    ASSERT_TRUE(draw) << index;
    // Axes stored negated, times the extents of 0.01.
    const Matrix33& ground = draw->GetSlot(0);
    // Right is (0, 0, -1); negated and scaled by 0.01 it has z = 0.01. Forward (1, 0, 0) gives x =
    // -0.01 in slot 0, and slot 1 has the view's up (0, 1, 0) in that row instead, so y = -0.01.
    EXPECT_NEAR(ground[0].z, 0.01f, 1e-6f) << "right";
    EXPECT_NEAR(ground[1].x, -0.01f, 1e-6f) << "forward along the ground";
    const Matrix33& view = draw->GetSlot(1);
    EXPECT_NEAR(view[0].z, 0.01f, 1e-6f);
    EXPECT_NEAR(view[1].y, -0.01f, 1e-6f) << "the view's up";
  }
}

TEST_F(UIIngameTest, LosingAndRegainingTheScreenIsThePausePagesAlone) {
  TSmartPtr<CActivityPage> page(new CActivityPage());
  ASSERT_TRUE(m_spRoot->AddPage(page.Get()));
  m_spRoot->Pause();
  // The loss of the screen and its return, both while paused: the added page must hear neither.
  m_spRoot->OnAppActivity(Event_Active{1, 0});
  m_spRoot->OnAppActivity(Event_Active{0, 0});
  EXPECT_TRUE(page->m_aInactive.empty());
  ASSERT_TRUE(m_spRoot->GetPause());
  EXPECT_TRUE(m_spRoot->GetPause()->IsOpen());
  EXPECT_FALSE(m_spRoot->GetPause()->GetMapPage()->GetMinimap()->GetTarget()) << "the map's target is let go";
}

TEST_F(UIIngameTest, DuringTheTransitionInputIsTakenAndReachesNothingButReleases) {
  TSmartPtr<CCountingHud> hud(new CCountingHud());
  m_spRoot->UseHud(hud);
  // The flag is set by hand, so no real transition has to be played. Each input call still answers
  // true, which keeps the input from being offered elsewhere.
  m_spRoot->GetTransition().m_bRunning = true;
  CTrackedTouch touch(1);
  touch.m_iState = CTrackedTouch::kTap;
  STouchEvent event;
  event.m_uiState = kTouchBegan;
  EXPECT_TRUE(m_spRoot->OnRawTouch(event));
  EXPECT_TRUE(m_spRoot->OnTouchBegin(touch));
  EXPECT_TRUE(m_spRoot->OnTouchReport(touch));
  EXPECT_TRUE(m_spRoot->OnKey(Event_Key{}));
  EXPECT_TRUE(m_spRoot->Back());
  EXPECT_EQ(m_spRoot->GetTouchController()->GetCount(), 0u) << "the raw touch was not fed";
  EXPECT_EQ(hud->m_uTaps + hud->m_uKeys, 0u);
  EXPECT_EQ(m_spRoot->GetPlayState(), UIIngame::kPlaying) << "back did not pause";
  // A release gets through even now, so the HUD can let go of what was held.
  m_spRoot->OnTouchRelease(nullptr);
  EXPECT_EQ(hud->m_uReleases, 1u);

  m_spRoot->GetTransition().m_bRunning = false;
  EXPECT_TRUE(m_spRoot->Back());
  EXPECT_EQ(m_spRoot->GetPlayState(), UIIngame::kPaused);
  EXPECT_TRUE(m_spRoot->Back());
  EXPECT_EQ(m_spRoot->GetPlayState(), UIIngame::kPlaying) << "back again resumes";
}

// --- The pause page ------------------------------------------------------------------------

TEST_F(UIIngameTest, PausingOpensThePausePageAloneUpdatedAndResumingClosesIt) {
  UIPause* pause = m_spRoot->GetPause();
  ASSERT_TRUE(pause);
  // Has to be set before Pause, which reads it.
  m_spWorld->m_ObjectiveList.m_sPauseType = "no_options";
  m_spRoot->Pause();
  EXPECT_TRUE(pause->IsOpen());
  EXPECT_FALSE(pause->GetOptions()[UIPause::kOptionShowOptions]);
  EXPECT_EQ(pause->GetEntryCount(), 2u) << "resume and go home";
  TickPlay(*m_spRoot, 1.0f / 60.0f);
  // One tick of 1/60 raises the fade by 4/60, about 0.067, a rate of four per second, so the page
  // is updated although the other pages stand still.
  EXPECT_NEAR(pause->GetFade(), 4.0f / 60.0f, 1e-6f);
  m_spRoot->Resume();
  EXPECT_FALSE(pause->IsOpen());
  EXPECT_FALSE(pause->GetMapPage()->GetMinimap()->IsShown());
  // Playing, the pause page updates with the others and fades out.
  TickPlay(*m_spRoot, 1.0f / 60.0f);
  // One tick takes the fade from about 0.067 back to exactly 0.
  EXPECT_EQ(pause->GetFade(), 0.0f);
}

}  // namespace
}  // namespace vost::test
