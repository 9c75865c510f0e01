// The touch-controls overlay in the in-game root, over a world with a live
// local player (a bare puppet) and a camera: a tap the overlay takes on its
// weapon-switch zone switches weapons through the HUD, taps the HUD takes
// never reach the overlay, and the keys move the player only while the
// overlay is active (not while a page blocks input, nor while paused).

#include "GameStateTestSupport.h"
#include "cameras/Camera.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "draw2d/UIAtlas.h"
#include "frontend/FXAtlas.h"
#include "frontend/TrackedTouch.h"
#include "gameworld/GameWorld.h"
#include "hud/UIControls.h"
#include "hud/UIHud.h"
#include "hud/UIIngame.h"
#include "input/GameInput.h"
#include "scenegraph/SGNode.h"

namespace vost::test {
namespace {

/// A HUD that takes no tap and counts its weapon switches.
class CSwitchingHud : public UIHud {
 public:
  bool OnTap(SUIInputContext&) override { return m_bTakeTaps; }
  void SwitchWeapon(SUIInputContext&) override { ++m_uSwitches; }
  bool m_bTakeTaps = false;
  u32 m_uSwitches = 0;
};

class UIIngameControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.StartOn(1024.0f, 768.0f);
    ASSERT_TRUE(world.RunToMenu());
    m_spPlayer->SetPuppet(new CGamePuppet());
    TSmartPtr<CSGNode> node(new CSGNode());
    m_spPlayer->SetSceneNode(node.Get());
    m_spWorld->m_LocalPlayer = m_spPlayer.Get();
    m_spWorld->m_pCamera = m_spCamera.Get();
    m_spRoot = MakeIngame(world.app, m_spWorld.Get());
    ASSERT_TRUE(m_spRoot && m_spRoot->GetControls());
    m_spRoot->UseHud(m_spHud);
  }
  void TearDown() override {
    m_spRoot.Reset();
    m_spWorld.Reset();
    UIAtlas_Clear();
    FXAtlas_Clear();
  }
  void Tick() { TickPlay(*m_spRoot, 1.0f / 60.0f); }

  SGameStateWorld world;
  TSmartPtr<CGameCharacter> m_spPlayer{new CGameCharacter()};
  TSmartPtr<CCamera> m_spCamera{new CCamera()};
  TSmartPtr<CGameWorld> m_spWorld{new CGameWorld()};
  TSmartPtr<CSwitchingHud> m_spHud{new CSwitchingHud()};
  TSmartPtr<UIIngame> m_spRoot;
};

TEST_F(UIIngameControlsTest, ATapOnTheSwitchZoneSwitchesWeaponsThroughTheHud) {
  UIControls& controls = *m_spRoot->GetControls();
  controls.m_WeaponSwitchZone = Rect{492.0f, 492.4f, 512.0f, 275.6f};
  TSmartPtr<CTrackedTouch> tap(new CTrackedTouch(1));
  tap->m_iState = CTrackedTouch::kTap;
  tap->m_bDown = false;
  tap->m_Start.m_vScreen = tap->m_Current.m_vScreen = Vec2{600, 600};
  EXPECT_TRUE(m_spRoot->OnTouchReport(*tap));
  EXPECT_EQ(m_spHud->m_uSwitches, 1u);

  // A tap the HUD takes is not the overlay's.
  m_spHud->m_bTakeTaps = true;
  EXPECT_TRUE(m_spRoot->OnTouchReport(*tap));
  EXPECT_EQ(m_spHud->m_uSwitches, 1u);
  // Outside the zone a quick tap on the aim half is the aim stick's.
  m_spHud->m_bTakeTaps = false;
  tap->m_Start.m_vScreen = tap->m_Current.m_vScreen = Vec2{600, 200};
  EXPECT_TRUE(m_spRoot->OnTouchReport(*tap));
  EXPECT_EQ(m_spHud->m_uSwitches, 1u);
}

TEST_F(UIIngameControlsTest, TheKeysMoveThePlayerOnlyWhileTheOverlayIsActive) {
  world.Keys().m_uiKeys = 1;
  Tick();
  EXPECT_GT(m_spPlayer->GetMotion().GetMoveAmount(), 0.0f);

  // A page that blocked input during the last tick.
  m_spRoot->GetSetup().m_bInputBlocked = true;
  m_spPlayer->GetMotion().SetMoveInput(Vec3{0, 0, 1}, 0.7f);
  TickPlay(*m_spRoot, 1.0f / 60.0f);
  EXPECT_EQ(m_spPlayer->GetMotion().GetMoveAmount(), 0.0f);

  // Paused, the overlay is disabled; resumed, enabled.
  m_spRoot->Pause();
  EXPECT_EQ(m_spRoot->GetControls()->m_uEnabled, 0);
  Tick();
  EXPECT_EQ(m_spPlayer->GetMotion().GetMoveAmount(), 0.0f);
  m_spRoot->Resume();
  EXPECT_EQ(m_spRoot->GetControls()->m_uEnabled, 1);
  Tick();
  EXPECT_GT(m_spPlayer->GetMotion().GetMoveAmount(), 0.0f);
}

TEST_F(UIIngameControlsTest, InGamepadModeTheOverlayStopsAPlayerWhoseStickRests) {
  world.app->GetGameInput().GetFadeState().m_uiMode = CGameInput::kModeGamepad;
  world.Keys().m_uiKeys = 1;
  m_spPlayer->GetMotion().SetMoveInput(Vec3{0, 0, 1}, 0.7f);
  Tick();
  // The pad is read with the pages, after the world; its stop reaches the
  // player before the world moves in the next tick.
  EXPECT_EQ(world.app->GetGameInput().GetPlayerMove().m_eKind, SPlayerMove::kStop);
  Tick();
  EXPECT_EQ(m_spPlayer->GetMotion().GetMoveAmount(), 0.0f) << "the keys do not move it either";
}

}  // namespace
}  // namespace vost::test
