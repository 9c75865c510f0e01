// The main menu at rest drawn on Mesa through the OpenGL ES drawer from the
// front end's generated plate at 1024 x 768, compared with its golden
// picture (VOST_UPDATE_CONTENT=1 rewrites it). A player with a pistol and
// an outfit whose empty secondary slot glows at the sine's peak, without
// friends (the application is not started, so has no social manager). The
// drawer has no fonts here, so the picture holds no text.

#include "UIPlateGLES.h"
#include "database/DBManager.h"
#include "files/FileDevice.h"
#include "frontend/UIMainMenu.h"
#include "gameapp/App.h"
#include "progress/Profile.h"
#include "progress/ProfileNodes.h"

namespace vost::test {
namespace {

constexpr const char* kGolden = VOST_SOURCE_DIR "/tests/game/frontend/data/ui_main_menu.png";

class UIMainMenuGLES : public UIPlateGLES {
 protected:
  void SetUp() override {
    UIPlateGLES::SetUp();
    if (HasFatalFailure()) return;
    m_pApp = new CApp(m_spPlatform.get());
    CDBManager& database = *m_pApp->GetDBManager();
    CFileDevice device(VOST_SOURCE_DIR "/tests/game/frontend/data", nullptr);
    database.SetFileSystem(&device);
    ASSERT_TRUE(database.LoadFile("main_menu_player.hxx", database.GetRoot()));
    database.SetFileSystem(nullptr);
    m_pApp->SetPlateRegistry(m_spTiles.Get());
    const TSmartPtr<CDB_profile> profile = GetActiveProfile();
    ASSERT_TRUE(profile);
    ASSERT_NE(profile->GetParent(), nullptr) << "made from the template, not the shared fallback";
    TSmartPtr<CDB_profile_stats> stats = GetProfileStatistics(profile.Get());
    ASSERT_TRUE(stats);
    stats->m_iSelectedFloor = 2;
    stats->m_iCredits = 12500;
    // The palette entries the page reads, as the game's data gives them.
    m_Setup.RGB_WHITE = {1, 1, 1, 1};
    m_Setup.RGB_LIGHTGREEN = {1, 0.45f, 0.95f, 0.45f};
    m_Setup.RGB_DARKBLUE = {1, 0.04f, 0.1f, 0.22f};
    m_Setup.RGB_LBTINT = {1, 0.75f, 0.85f, 1};
    m_Setup.RGB_COIN = {1, 1, 0.8f, 0.25f};
    m_Setup.RGB_BRIGHTBLUE = {1, 0.3f, 0.65f, 1};
    m_Setup.RGB_NEARBLACK = {1, 0.04f, 0.04f, 0.06f};
    m_Setup.RGB_DARKERBLUE = {1, 0.02f, 0.05f, 0.13f};
    m_Setup.RGB_SPLASHBLUE = {1, 0.15f, 0.5f, 0.95f};
    m_Setup.m_fAbsSine = 1.0f;
  }
  void TearDown() override {
    if (m_pApp) m_pApp->SetPlateRegistry(nullptr);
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
