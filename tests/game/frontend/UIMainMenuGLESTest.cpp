// The main menu at rest drawn on Mesa through the OpenGL ES drawer from the
// front end's generated plate at 1024 x 768, compared with its golden
// picture (VOST_UPDATE_CONTENT=1 rewrites it). A new player's menu: no
// profile, so the loadout's placeholders glow at the sine's peak, and no
// friends. The drawer has no fonts here, so the picture holds no text.

#include "UIPlateGLES.h"
#include "frontend/UIMainMenu.h"
#include "gameapp/App.h"

namespace vost::test {
namespace {

constexpr const char* kGolden = VOST_SOURCE_DIR "/tests/game/frontend/data/ui_main_menu.png";

class UIMainMenuGLES : public UIPlateGLES {
 protected:
  void SetUp() override {
    UIPlateGLES::SetUp();
    if (HasFatalFailure()) return;
    m_pApp = new CApp(m_spPlatform.get());
    // The palette entries the page reads, as the game's data gives them.
    m_Setup.RGB_WHITE = {1, 1, 1, 1};
    m_Setup.RGB_LIGHTGREEN = {1, 0.45f, 0.95f, 0.45f};
    m_Setup.RGB_DARKBLUE = {1, 0.04f, 0.1f, 0.22f};
    m_Setup.RGB_LBTINT = {1, 0.75f, 0.85f, 1};
    m_Setup.RGB_COIN = {1, 1, 0.8f, 0.25f};
    m_Setup.m_fAbsSine = 1.0f;
  }
  void TearDown() override {
    delete m_pApp;
    m_pApp = nullptr;
    UIPlateGLES::TearDown();
  }

  CApp* m_pApp = nullptr;
};

TEST_F(UIMainMenuGLES, TheMenuAtRestMatchesItsGoldenPicture) {
  TSmartPtr<UIMainMenu> page(UIMainMenu::Create());
  ASSERT_TRUE(page);
  SUIUpdateContext tick;
  tick.m_fDt = 1.0f / 60.0f;
  tick.m_pSetup = &m_Setup;
  for (u32 i = 0; i < 20; ++i) page->Update(tick);
  ASSERT_EQ(page->GetFade(), 1.0f);

  const std::vector<u8> rows = Render([&](CDrawBase&) { page->Draw(m_Context); });
  ExpectGolden(rows, kGolden, "ui_main_menu.png");
}

}  // namespace
}  // namespace vost::test
