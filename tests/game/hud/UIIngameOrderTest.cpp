// The in-game root's orders, with recording pages in the HUD's, stage-end
// page's and challenge page's places, recording banners, a recording world,
// camera and controls overlay: a tick runs the world, the camera, the
// phases and then the pages and the banners; a frame renders the world (its
// hooks reaching the HUD and the overlay) before the edge arrows, the pages,
// the banners and the deferred drawables; at the stage end the world stands
// and every page hears it; taps and keys go to the challenge page, the
// stage-end page and the HUD in that order; back reaches a stage-end page
// that takes it before pausing, and the keyboard's back key no page takes
// is back while the controller's goes nowhere; Reset reaches every page and
// clears the popup's buttons.

#include "../states/GameStateTestSupport.h"
#include "cameras/Camera.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "draw2d/UIAtlas.h"
#include "frontend/FXAtlas.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIChooseFriend.h"
#include "frontend/UIStageEnd.h"
#include "gameworld/BareServices.h"
#include "gameworld/GameWorld.h"
#include "hud/UIControls.h"
#include "hud/UIHud.h"
#include "hud/UIIngame.h"
#include "notices/UINotifications.h"
#include "scenegraph/SGNode.h"

#include <string>
#include <vector>

namespace vost::test {
namespace {

/// What reached the recorders, in order, and the root's clock each page
/// update saw.
struct SRecord {
  std::vector<std::string> m_aLog;
  std::vector<float> m_aUpdateTimes;
  std::vector<u8> m_aStageComplete;
  const UIIngame* m_pRoot = nullptr;
  void Note(const std::string& line) { m_aLog.push_back(line); }
  void Clear() {
    m_aLog.clear();
    m_aUpdateTimes.clear();
    m_aStageComplete.clear();
  }
};

/// Runs its hook after everything the frame drew before it.
class CDeferredNote : public IUIDeferredDrawable {
 public:
  explicit CDeferredNote(SRecord& record) : m_Record(record) {}
  void Draw(SUIDrawContext&) override { m_Record.Note("deferred.draw"); }

 private:
  SRecord& m_Record;
};

/// A page of type Base that records what reaches it; takes back when told.
template <typename Base>
class TRecordingPage : public Base {
 public:
  template <typename... Args>
  TRecordingPage(SRecord& record, const char* name, Args&... base) : Base(base...), m_Record(record), m_sName(name) {}
  void Update(SUIUpdateContext& context) override {
    m_Record.Note(m_sName + ".update");
    m_Record.m_aUpdateTimes.push_back(m_Record.m_pRoot ? m_Record.m_pRoot->GetTime() : -1.0f);
    m_Record.m_aStageComplete.push_back(context.m_uStageComplete);
  }
  void Draw(SUIDrawContext&) override { m_Record.Note(m_sName + ".draw"); }
  bool OnTap(SUIInputContext&) override {
    m_Record.Note(m_sName + ".tap");
    return false;
  }
  bool OnAction(const Event_Key&, SUIInputContext&) override {
    m_Record.Note(m_sName + ".key");
    return false;
  }
  bool OnBack(SUIInputContext&) override {
    m_Record.Note(m_sName + ".back");
    return m_bTakesBack;
  }
  void Reset(const Event_PlatformD*) override { m_Record.Note(m_sName + ".reset"); }
  bool m_bTakesBack = false;

 protected:
  SRecord& m_Record;
  std::string m_sName;
};

class CRecordingStageEnd : public TRecordingPage<UIStageEnd> {
 public:
  using TRecordingPage::TRecordingPage;
};

class CRecordingHud : public TRecordingPage<UIHud> {
 public:
  CRecordingHud(SRecord& record) : TRecordingPage(record, "hud"), m_Deferred(record) {}
  void Draw(SUIDrawContext& context) override {
    TRecordingPage::Draw(context);
    context.m_aDeferred.Append(&m_Deferred);
  }
  void OnLocalPlayerRendered(SUIWorldDrawContext&, CGameCharacter&) override { m_Record.Note("hud.player"); }
  void OnCharacterRendered(SUIWorldDrawContext&, CGameCharacter&, u32) override { m_Record.Note("hud.character"); }
  void DrawEdgeIndicator(SUIDrawContext&, const Vec2&, CGameCharacter&) override { m_Record.Note("hud.edge"); }

 private:
  CDeferredNote m_Deferred;
};

class CRecordingControls : public UIControls {
 public:
  explicit CRecordingControls(SRecord& record) : m_Record(record) {}
  void DrawWorld(SUIWorldDrawContext&) override { m_Record.Note("controls.world"); }

 private:
  SRecord& m_Record;
};

class CRecordingBanners : public UINotifications {
 public:
  explicit CRecordingBanners(SRecord& record) : m_Record(record) {}
  void Update(SUIUpdateContext&) override { m_Record.Note("banners.update"); }
  void Draw(SUIDrawContext&) override { m_Record.Note("banners.draw"); }

 private:
  SRecord& m_Record;
};

/// Its render draws the local player, another character and a plain
/// object, then ends, through the listener as the world's pass does.
class CRecordingWorld : public CGameWorld {
 public:
  explicit CRecordingWorld(SRecord& record) : m_Record(record) {}
  void Update(float) override {
    m_Record.Note("world.update");
    m_fTimeAtUpdate = m_Record.m_pRoot ? m_Record.m_pRoot->GetTime() : -1.0f;
  }
  void Render(CSGCamera*, u32) override {
    m_Record.Note("world.render");
    IWorldRenderListener& listener = GetRenderListener();
    listener.OnObjectRendered(m_LocalPlayer.Get());
    listener.OnObjectRendered(m_spOther.Get());
    listener.OnObjectRendered(m_spThing.Get());
    listener.OnWorldRendered();
  }
  TSmartPtr<CGameCharacter> m_spOther{new CGameCharacter()};
  TSmartPtr<CWorldObject> m_spThing{new CWorldObject()};
  float m_fTimeAtUpdate = -1.0f;

 private:
  SRecord& m_Record;
};

class CRecordingCamera : public CCamera {
 public:
  explicit CRecordingCamera(SRecord& record) : m_Record(record) {}
  void Animate(float dt) override {
    m_Record.Note("camera.animate");
    CCamera::Animate(dt);
  }

 private:
  SRecord& m_Record;
};

class UIIngameOrderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.StartOn(1024.0f, 768.0f);
    ASSERT_TRUE(world.RunToMenu());
    // A living player: a puppet and a scene node.
    m_spPlayer->SetPuppet(new CGamePuppet());
    TSmartPtr<CSGNode> node(new CSGNode());
    m_spPlayer->SetSceneNode(node.Get());
    m_spWorld->m_LocalPlayer = m_spPlayer.Get();
    m_spWorld->m_pCamera = m_spCamera.Get();
    // Another living character in the camera's view, for its edge arrow.
    CGameCharacter& other = *m_spWorld->m_spOther;
    other.SetPuppet(new CGamePuppet());
    TSmartPtr<CSGNode> otherNode(new CSGNode());
    otherNode->m_Spatial.m_Local.m_Transform[3] = Vec3{1, 0, 0};
    other.SetSceneNode(otherNode.Get());
    m_spWorld->AttachObject(&other);
    m_spCamera->SetFov(70);
    m_spCamera->SetAspect(1024.0f / 768.0f);
    m_spCamera->LookAt({0, 3, -10}, {0, 0, 0});
    m_spCamera->UpdateTransform(nullptr, 0);
    TSmartPtr<UINotifications>& banners = world.app->GetContext().m_spNotifications;
    m_spBanners = banners;
    banners = new CRecordingBanners(m_Record);
    m_spSession = MakeSession(world.app, m_spWorld.Get());
    ASSERT_TRUE(m_spSession);
    m_spRoot = UIIngame::Create(*m_spSession, *world.app);
    ASSERT_TRUE(m_spRoot);
    m_spStageEnd = new CRecordingStageEnd(m_Record, "stage_end", *world.app);
    m_Record.m_pRoot = m_spRoot.Get();
    m_spRoot->UseHud(m_spHud);
    m_spRoot->UseStageEnd(m_spStageEnd);
    m_spRoot->UseChallenge(m_spChallenge);
    m_spRoot->UseControls(m_spControls);
  }
  void TearDown() override {
    m_spRoot.Reset();
    m_spSession.Reset();
    world.app->GetContext().m_spNotifications = m_spBanners;
    m_spWorld.Reset();
    UIAtlas_Clear();
    FXAtlas_Clear();
  }
  /// The lines of the log that start with one of `prefixes`.
  std::vector<std::string> Only(std::initializer_list<const char*> prefixes) const {
    std::vector<std::string> lines;
    for (const std::string& line : m_Record.m_aLog) {
      for (const char* prefix : prefixes) {
        if (line.rfind(prefix, 0) == 0) lines.push_back(line);
      }
    }
    return lines;
  }

  static constexpr float kStep = 1.0f / 60.0f;
  SGameStateWorld world;
  SRecord m_Record;
  TSmartPtr<CGameCharacter> m_spPlayer{new CGameCharacter()};
  TSmartPtr<CRecordingCamera> m_spCamera{new CRecordingCamera(m_Record)};
  TSmartPtr<CRecordingWorld> m_spWorld{new CRecordingWorld(m_Record)};
  TSmartPtr<CRecordingHud> m_spHud{new CRecordingHud(m_Record)};
  /// The challenge page lists the friends of no social manager.
  CBareServices m_NoSocial;
  TSmartPtr<CRecordingStageEnd> m_spStageEnd;
  TSmartPtr<TRecordingPage<UIChooseFriend>> m_spChallenge{
      new TRecordingPage<UIChooseFriend>(m_Record, "challenge", m_NoSocial)};
  TSmartPtr<CRecordingControls> m_spControls{new CRecordingControls(m_Record)};
  TSmartPtr<CPlaySession> m_spSession;
  TSmartPtr<UIIngame> m_spRoot;
  /// The application's own banners, put back at the end.
  TSmartPtr<UINotifications> m_spBanners;
};

TEST_F(UIIngameOrderTest, ATickMovesTheWorldAndCameraThenThePhasesThenThePages) {
  TickPlay(*m_spRoot, kStep);
  EXPECT_EQ(m_Record.m_aLog, (std::vector<std::string>{"world.update", "camera.animate", "hud.update",
                                                       "stage_end.update", "challenge.update", "banners.update"}));
  EXPECT_EQ(m_spWorld->m_fTimeAtUpdate, 0.0f) << "the world moves before the phases";
  EXPECT_EQ(m_Record.m_aUpdateTimes, (std::vector<float>{kStep, kStep, kStep})) << "the pages after them";
  EXPECT_EQ(m_Record.m_aStageComplete, (std::vector<u8>{0, 0, 0}));
}

TEST_F(UIIngameOrderTest, AFrameRendersTheWorldThenThePagesThenTheDeferredDrawables) {
  DrawPlay(*m_spRoot);
  // The world's hooks: the local player to its own, another character to
  // the character hook, a plain object nowhere; the overlay at the end.
  EXPECT_EQ(m_Record.m_aLog, (std::vector<std::string>{"world.render", "hud.player", "hud.character", "controls.world",
                                                       "hud.edge", "hud.draw", "banners.draw", "stage_end.draw",
                                                       "challenge.draw", "deferred.draw"}));
  // The character hook hands the character's list the HUD's palette, which
  // its own x-ray and highlight passes colour it by.
  const UIFloatingMessages* list = m_spWorld->m_spOther->m_pFloatingMessages.Get();
  ASSERT_TRUE(list && list->GetOwnerPalette());
  const UISetup& setup = m_spRoot->GetSetup();
  EXPECT_EQ(list->GetOwnerPalette()->m_Player, setup.RGB_PLAYER);
  EXPECT_EQ(list->GetOwnerPalette()->m_Friendly, setup.RGB_FRIENDLY);
  EXPECT_EQ(list->GetOwnerPalette()->m_Unfriendly, setup.RGB_UNFRIENDLY);

  // A dead player's world reaches no hook and its HUD is not drawn.
  m_Record.Clear();
  m_spPlayer->SetPuppet(nullptr);
  ASSERT_TRUE(m_spPlayer->IsDead());
  DrawPlay(*m_spRoot);
  EXPECT_EQ(Only({"hud"}), std::vector<std::string>{});
  EXPECT_EQ(Only({"banners"}), std::vector<std::string>{"banners.draw"}) << "the banners still show";
}

TEST_F(UIIngameOrderTest, AtTheStageEndTheWorldStandsAndEveryPageHearsIt) {
  m_spRoot->MissionComplete();
  ASSERT_EQ(m_spRoot->GetPlayState(), UIIngame::kStageComplete);
  m_Record.Clear();
  TickPlay(*m_spRoot, kStep);
  EXPECT_TRUE(Only({"world"}).empty()) << "the world stands";
  EXPECT_EQ(Only({"hud", "stage_end", "challenge", "banners"}),
            (std::vector<std::string>{"hud.update", "stage_end.update", "challenge.update", "banners.update"}));
  EXPECT_EQ(m_Record.m_aStageComplete, (std::vector<u8>{1, 1, 1}));
  m_spRoot->Pause();
  EXPECT_EQ(m_spRoot->GetPlayState(), UIIngame::kStageComplete) << "no pause after the stage end";
}

TEST_F(UIIngameOrderTest, TapsAndKeysGoToTheChallengeThenTheStageEndThenTheHud) {
  CTrackedTouch touch(1);
  touch.m_iState = CTrackedTouch::kTap;
  m_spRoot->OnTouchReport(touch);
  EXPECT_EQ(Only({"hud", "stage_end", "challenge"}),
            (std::vector<std::string>{"challenge.tap", "stage_end.tap", "hud.tap"}));
  m_Record.Clear();
  m_spRoot->OnKey(Event_Key{});
  EXPECT_EQ(Only({"hud", "stage_end", "challenge"}),
            (std::vector<std::string>{"challenge.key", "stage_end.key", "hud.key"}));
}

TEST_F(UIIngameOrderTest, BackGoesToAStageEndPageThatTakesItBeforePausing) {
  m_spStageEnd->m_bTakesBack = true;
  EXPECT_TRUE(m_spRoot->Back());
  EXPECT_EQ(m_Record.m_aLog, (std::vector<std::string>{"challenge.back", "stage_end.back"}));
  EXPECT_EQ(m_spRoot->GetPlayState(), UIIngame::kPlaying);

  m_spStageEnd->m_bTakesBack = false;
  EXPECT_TRUE(m_spRoot->Back());
  EXPECT_EQ(m_spRoot->GetPlayState(), UIIngame::kPaused);
}

TEST_F(UIIngameOrderTest, ABackKeyNoPageTakesPausesAndThePausePageTakesTheNext) {
  // The keyboard's Escape: the second back key, with touch play's source.
  const Event_Key escape{64, Event_Key::kFlagDown, 2};
  m_spRoot->OnKey(Event_Key{64, 0, 2});
  EXPECT_EQ(m_spRoot->GetPlayState(), UIIngame::kPlaying) << "a key let go is no back";
  // The controller's B, and the keyboard's key bound to it, are the same
  // action, but a key no page takes goes nowhere.
  for (const u32 source : {3u, 2u}) {
    m_spRoot->OnKey(Event_Key{32, Event_Key::kFlagDown, source});
    EXPECT_EQ(m_spRoot->GetPlayState(), UIIngame::kPlaying) << "B from source " << source;
  }
  m_spRoot->OnKey(escape);
  EXPECT_EQ(Only({"challenge.back", "stage_end.back"}), (std::vector<std::string>{"challenge.back", "stage_end.back"}));
  EXPECT_EQ(m_spRoot->GetPlayState(), UIIngame::kPaused);
  m_spRoot->OnKey(escape);
  EXPECT_EQ(m_spRoot->GetPlayState(), UIIngame::kPlaying);
}

TEST_F(UIIngameOrderTest, ResetReachesEveryPageAndClearsThePopupsButtons) {
  m_spRoot->GetPopups().GetButtons().SetCount(2);
  m_spRoot->Reset(nullptr);
  EXPECT_EQ(Only({"hud", "stage_end", "challenge"}),
            (std::vector<std::string>{"stage_end.reset", "hud.reset", "challenge.reset"}));
  EXPECT_TRUE(m_spRoot->GetPopups().GetButtons().IsEmpty());
}

}  // namespace
}  // namespace vost::test
