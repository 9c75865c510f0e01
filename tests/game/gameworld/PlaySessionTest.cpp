// The floor's session on its own, over services that stand for the
// application's: the order of its tick, what its view decides in it, the
// world's render through the view's camera, and the floor's end, heard
// from its own world, whose rules run once a floor between the view's two
// halves.

#include "cameras/Camera.h"
#include "cameras/UICameraChase.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "foundation/AssertRecorder.h"
#include "gameworld/BareServices.h"
#include "gameworld/GameWorld.h"
#include "gameworld/PlaySession.h"
#include "input/GameInput.h"
#include "platform/InputDevice.h"
#include "platform/Platform.h"
#include "scenegraph/SGAnimation.h"
#include "services/FloorRequest.h"
#include "sound/SoundManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace vost::test {
namespace {

using SessionLog = std::vector<std::string>;

/// A platform whose keys the test holds down.
class CKeysPlatform final : public CPlatform {
 public:
  bool IsKeyDown(u32 key) override { return m_Held.count(key) != 0; }
  void Log(const char*) override {}
  std::set<u32> m_Held;
};

/// The application's services with a sound manager, the game's input and
/// a platform of held keys; counts and logs the saves.
class CSessionServices final : public CBareServices {
 public:
  explicit CSessionServices(SessionLog& log) : m_Log(log) {}
  CPlatform* GetPlatform() const override { return &m_Platform; }
  CSoundManager* GetSoundManager() const override { return &m_Sounds; }
  bool SaveGame() override {
    ++m_uSaves;
    m_Log.push_back("save");
    return true;
  }

  mutable CSoundManager m_Sounds;
  mutable CKeysPlatform m_Platform;
  u32 m_uSaves = 0;

 private:
  SessionLog& m_Log;
};

class CSessionWorld : public CGameWorld {
 public:
  explicit CSessionWorld(SessionLog& log) : m_Log(log) {}
  void Update(float) override { m_Log.push_back("world.update"); }
  void Render(CSGCamera* camera, u32) override {
    m_pRenderedThrough = camera;
    GetRenderListener().OnWorldRendered();
  }
  CSGCamera* m_pRenderedThrough = nullptr;

 private:
  SessionLog& m_Log;
};

class CSessionCamera : public CCamera {
 public:
  explicit CSessionCamera(SessionLog& log) : m_Log(log) {}
  void Animate(float dt) override {
    m_Log.push_back("camera.animate");
    CCamera::Animate(dt);
  }

 private:
  SessionLog& m_Log;
};

class CSessionView final : public IPlayView {
 public:
  explicit CSessionView(SessionLog& log) : m_Log(log) {}
  CCamera* GetCamera() override { return m_pCamera; }
  bool IsFreeCameraActive() override {
    m_Log.push_back("view.free");
    return false;
  }
  bool AllowsDirectMovement() override {
    m_Log.push_back("view.keys");
    return m_bKeys;
  }
  bool BeforeWorldUpdate(float) override {
    m_Log.push_back("view.before");
    return m_bAdvance;
  }
  void OnFloorEnding() override { m_Log.push_back("view.ending"); }
  void ShowFloorEnd() override { m_Log.push_back("view.end"); }
  CCamera* m_pCamera = nullptr;
  bool m_bAdvance = true;
  bool m_bKeys = false;

 private:
  SessionLog& m_Log;
};

class CSessionListener final : public IWorldRenderListener {
 public:
  void OnWorldRendered() override { ++m_uEnds; }
  void OnObjectRendered(CWorldObject*) override {}
  u32 m_uEnds = 0;
};

class PlaySessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_spWorld->m_LocalPlayer = m_spPlayer.Get();
    m_spWorld->m_vFocusPoint = Vec3{1.0f, 2.0f, 3.0f};
    m_View.m_pCamera = m_spCamera.Get();
    m_spSession->UseWorld(m_spWorld.Get());
    m_spSession->SetView(&m_View);
  }

  SessionLog m_Log;
  CSessionServices m_Services{m_Log};
  TSmartPtr<CSessionWorld> m_spWorld{new CSessionWorld(m_Log)};
  TSmartPtr<CSessionCamera> m_spCamera{new CSessionCamera(m_Log)};
  TSmartPtr<CGameCharacter> m_spPlayer{new CGameCharacter()};
  CSessionView m_View{m_Log};
  TSmartPtr<CPlaySession> m_spSession{new CPlaySession(m_Services, SFloorRequest{String("chapter_1"), 2, 1002})};
};

TEST_F(PlaySessionTest, ATickRunsThePlayersInputTheViewTheWorldThenTheCamera) {
  struct {
    bool gamepad;
    bool advance;
    SessionLog log;
  } const cases[] = {
      {false, true, {"view.free", "view.keys", "view.before", "world.update", "camera.animate"}},
      {false, false, {"view.free", "view.keys", "view.before", "camera.animate"}},
      // The pad's move is the player's own: the keys are not asked.
      {true, true, {"view.before", "world.update", "camera.animate"}},
  };
  for (const auto& c : cases) {
    m_Log.clear();
    m_Services.GetGameInput().GetFadeState().m_uiMode = c.gamepad ? CGameInput::kModeGamepad : CGameInput::kModeTouch;
    m_View.m_bAdvance = c.advance;
    m_spSession->Tick(1.0f / 60.0f);
    EXPECT_EQ(m_Log, c.log) << c.gamepad << c.advance;
  }
  // The listener hears from above the world's focus point.
  EXPECT_EQ(m_Services.m_Sounds.GetListener().Translation(), (Vec3{1.0f, 2.0f + CPlaySession::kListenerLift, 3.0f}));
}

TEST_F(PlaySessionTest, AHeldSideKeyWalksTheSameWayOnTheScreenUntilItIsLetGo) {
  // The player with a scene node, followed by the world's chase camera
  // from behind.
  m_spPlayer->SetPuppet(new CGamePuppet());
  m_spPlayer->GetPuppet()->m_pScene = new CSGAnimation();
  m_spPlayer->SetSceneNode(m_spPlayer->GetPuppet()->m_pScene.Get());
  CUICameraChase& chase = *m_spWorld->m_spChaseCamera;
  m_spWorld->m_pCamera = &chase;
  m_View.m_pCamera = &chase;
  m_View.m_bKeys = true;
  chase.SetTarget(m_spPlayer.Get());
  const Vec3 bearing = chase.m_vView;

  // Held right for two seconds, the player walking as the world would move
  // it: along the screen's right each tick, which stays the world's way.
  m_Services.m_Platform.m_Held = {kKeyRight};
  Vec3 first;
  Vec3 at;
  for (int tick = 0; tick < 120; ++tick) {
    m_spSession->Tick(1.0f / 60.0f);
    const Vec3 walk = m_spPlayer->GetMotion().GetMoveDir();
    const Vec3 right = -chase.GetSpatial()->m_World.m_Transform[0];
    // Within the one-step root's error of the screen's right, every tick.
    ASSERT_GT(Dot(walk, right), 0.995f) << "tick " << tick;
    if (tick == 0) first = walk;
    ASSERT_GT(Dot(walk, first), 0.995f) << "tick " << tick;
    at = at + walk * 0.1f;
    Matrix43 place = kMatrix43Identity;
    place.Translation() = at;
    m_spPlayer->SetTransform(place);
    m_spPlayer->GetSceneNode()->UpdateTransform(nullptr, 0);
    chase.Apply();
  }
  EXPECT_NEAR(chase.m_vView.x, bearing.x, 1e-4f) << "the camera kept its bearing";
  EXPECT_NEAR(chase.m_vView.z, bearing.z, 1e-4f);

  // Let go, the camera follows as it does for any other walk.
  m_Services.m_Platform.m_Held.clear();
  m_spSession->Tick(1.0f / 60.0f);
  EXPECT_FALSE(chase.m_bHoldBearing);
}

TEST_F(PlaySessionTest, WithoutAViewTheWorldAdvancesThroughItsOwnCamera) {
  m_spSession->SetView(nullptr);
  m_spWorld->m_pCamera = m_spCamera.Get();
  m_spSession->Tick(1.0f / 60.0f);
  EXPECT_EQ(m_Log, (SessionLog{"world.update", "camera.animate"}));
}

TEST_F(PlaySessionTest, TheWorldRendersThroughTheViewsCameraToTheListenerGiven) {
  CSessionListener listener;
  m_spSession->RenderWorld(&listener);
  EXPECT_EQ(m_spWorld->m_pRenderedThrough, m_spCamera.Get());
  EXPECT_EQ(listener.m_uEnds, 1u);
}

TEST_F(PlaySessionTest, TheFloorEndsOnceAndTheWorldStandsFromThen) {
  EXPECT_FALSE(m_spSession->HasFloorEnded());
  EXPECT_TRUE(m_spSession->EndFloor());
  EXPECT_FALSE(m_spSession->EndFloor()) << "paid and saved once";
  EXPECT_TRUE(m_spSession->HasFloorEnded());
  EXPECT_EQ(m_Services.m_uSaves, 1u);
  EXPECT_EQ(m_Log, (SessionLog{"view.ending", "save", "view.end"})) << "the view is told around the end rules";
  m_Log.clear();
  m_spSession->Tick(1.0f / 60.0f);
  EXPECT_EQ(m_Log, (SessionLog{"view.free", "view.keys", "view.before", "camera.animate"}));

  // The next floor's world ends again.
  m_spSession->UseWorld(m_spWorld.Get());
  EXPECT_TRUE(m_spSession->EndFloor());
  EXPECT_EQ(m_Services.m_uSaves, 2u);
}

TEST_F(PlaySessionTest, TheFloorEndsWhenItsOwnWorldSaysSo) {
  m_spWorld->RaiseFloorEnd();
  m_spWorld->RaiseFloorEnd();
  EXPECT_TRUE(m_spSession->HasFloorEnded());
  EXPECT_EQ(m_Log, (SessionLog{"view.ending", "save", "view.end"})) << "once";

  // The next floor's world is the one heard; the last one's end is not this
  // floor's.
  const TSmartPtr<CSessionWorld> last = m_spWorld;
  m_spWorld = new CSessionWorld(m_Log);
  m_spSession->UseWorld(m_spWorld.Get());
  m_Log.clear();
  last->RaiseFloorEnd();
  EXPECT_FALSE(m_spSession->HasFloorEnded());
  EXPECT_TRUE(m_Log.empty());
  m_spWorld->RaiseFloorEnd();
  EXPECT_TRUE(m_spSession->HasFloorEnded());
  EXPECT_EQ(m_Services.m_uSaves, 2u);

  // A session gone leaves its world's end to no one.
  m_spSession.Reset();
  m_spWorld->RaiseFloorEnd();
  EXPECT_EQ(m_spWorld->GetFloorEnd().GetListenerCount(), 0u);
}

TEST_F(PlaySessionTest, ANullWorldIsAssertedAndLeavesTheSessionWithoutOne) {
  CAssertRecorder recorder;
  m_spSession->UseWorld(nullptr);
  EXPECT_EQ(recorder.GetCount(), 1);
  EXPECT_STREQ(recorder.GetLast().m_pCondition, "world");
  // As after a failed load: the view's share and its camera run, no world.
  EXPECT_EQ(m_spSession->GetWorld(), nullptr);
  m_Log.clear();
  m_spSession->Tick(1.0f / 60.0f);
  EXPECT_EQ(m_Log, (SessionLog{"view.before", "camera.animate"}));
  CSessionListener listener;
  m_spSession->RenderWorld(&listener);
  EXPECT_EQ(listener.m_uEnds, 0u);
  EXPECT_EQ(m_spWorld->m_pRenderedThrough, nullptr);
  // The world it held before is no longer heard.
  m_spWorld->RaiseFloorEnd();
  EXPECT_FALSE(m_spSession->HasFloorEnded());
}

}  // namespace
}  // namespace vost::test
