// The HUD's widgets in the top-left corner and its pause button, drawn on
// Mesa through the OpenGL ES drawer from the front end's generated plate at
// 1024 x 768 over a grey backdrop, the local player at 40 % health and the
// heart at the top of a beat, compared with the golden picture
// (VOST_UPDATE_CONTENT=1 rewrites it), in the game's fonts, palette and
// English strings.

#include "../frontend/UITextPlateGLES.h"
#include "characters/GameCharacter.h"
#include "frontend/UIDraw.h"
#include "gameworld/GameWorld.h"
#include "hud/UIControlButton.h"
#include "hud/UIHeartMonitor.h"
#include "hud/UIScorePanel.h"

namespace vost::test {
namespace {

constexpr const char* kGolden = VOST_SOURCE_DIR "/tests/game/hud/data/ui_hud.png";

class UIHudGLES : public UITextPlateGLES {};

TEST_F(UIHudGLES, ScoreHeartHealthBarAndPauseButtonMatchTheirGoldenPicture) {
  TSmartPtr<CGameWorld> world(new CGameWorld());
  TSmartPtr<CGameCharacter> player(new CGameCharacter());
  player->GetVitals().m_fMaxHealth = 100.0f;
  player->GetVitals().m_fHealth = 40.0f;
  world->m_LocalPlayer = player.Get();
  m_Context.m_pWorld = world.Get();
  m_Setup.m_fAbsSine = 0.5f;

  UIScorePanel score;
  UIHeartMonitor heart;
  heart.m_fPulse = 0.9f;
  UIPauseButton pause;
  pause.m_fHighlight = 0.5f;
  ASSERT_NO_FATAL_FAILURE(UseGameTexts());
  const std::vector<u8> rows = Render([&](CDrawBase&) {
    m_spUI->m_iAlign = 0;
    m_spUI->m_uColor0 = 0xFF808080u;
    UIDraw::FillRect(*m_spUI, Rect{0, 0, float(kSheetWidth), float(kSheetHeight)});
    Vec2 below;
    UIScorePanel::Draw(score, m_Context, below);
    UIHeartMonitor::Draw(heart, m_Context, below);
    UIPauseButton::Draw(pause, m_Context);
  });
  ExpectGolden(rows, kGolden, "ui_hud.png");
}

}  // namespace
}  // namespace vost::test
