// A popup drawn on Mesa through the OpenGL ES drawer from the front end's
// generated plate and the game's fonts at 1024 x 768: the two-button popup
// with a title and an icon, fully faded in over a grey backdrop, compared
// with its golden picture (VOST_UPDATE_CONTENT=1 rewrites it).

#include <string>
#include <vector>

#include "UIPlateGLES.h"
#include "database/DBKindRegistry.h"
#include "database/DBManager.h"
#include "draw2d/FontRegistry.h"
#include "files/FileDevice.h"
#include "frontend/UIPopupManager.h"
#include "gameapp/GameKinds.h"
#include "kinds/EngineDBKinds.h"

namespace vost::test {
namespace {

constexpr const char* kGolden = VOST_SOURCE_DIR "/tests/game/frontend/data/ui_popup.png";

class UIPopupGLES : public UIPlateGLES {
 protected:
  void SetUp() override {
    UIPlateGLES::SetUp();
    if (HasFatalFailure()) return;
    std::filesystem::copy(std::filesystem::path(VOST_SOURCE_DIR) / "data/archives/data/fonts",
                          m_Scratch.GetPath() / "data" / "fonts", std::filesystem::copy_options::recursive);
    for (const char* face : {"debug_font_34", "aldrich_small_40", "aldrich_48_93", "arial_russia_47"}) {
      TSmartPtr<CDrawPlate> plate = new CDrawPlate();
      const std::string base = std::string("fonts/") + face;
      ASSERT_TRUE(
          plate->ReadPlateFile(m_pContext, String((base + ".plate").c_str()), String((base + ".png").c_str()), 0));
      m_aFontPlates.push_back(plate);
    }

    RegisterEngineDBKinds();
    m_pDatabase = new CDBManager();
    RegisterGameKinds(*m_pDatabase);
    CFileDevice popups(VOST_SOURCE_DIR "/tests/game/frontend/data", nullptr);
    m_pDatabase->SetFileSystem(&popups);
    ASSERT_TRUE(m_pDatabase->LoadFile("ui_popups_test.hxx", m_pDatabase->GetRoot()));
    CFileDevice game(VOST_SOURCE_DIR "/data/db", nullptr);
    m_pDatabase->SetFileSystem(&game);
    ASSERT_TRUE(m_pDatabase->LoadFile("fonts.hxx", m_pDatabase->GetRoot()));
    m_pDatabase->SetFileSystem(nullptr);
    m_spFonts = new CFontRegistry();
    CFontRegistry::ReadFontDefs(m_spFonts.Get(), m_pDatabase->GetRoot().ResolveString(String("/game.fonts")),
                                m_spTiles.Get());
    // The drawer writes its texts in the game's fonts.
    m_spUI->Init(m_spFonts.Get(), m_spTiles.Get(), false);
    m_Setup.RGB_WHITE = {1, 1, 1, 1};
    m_Setup.RGB_BRIGHTBLUE = {1, 0.3f, 0.65f, 1};
    m_Setup.RGB_DARKBLUE = {1, 0.05f, 0.1f, 0.25f};
  }
  void TearDown() override {
    m_Popups.Close();
    delete m_pDatabase;
    m_pDatabase = nullptr;
    CDBKindRegistry::Clear();
    m_spFonts.Reset();
    m_aFontPlates.clear();
    UIPlateGLES::TearDown();
  }

  std::vector<TSmartPtr<CDrawPlate>> m_aFontPlates;
  TSmartPtr<CFontRegistry> m_spFonts;
  CDBManager* m_pDatabase = nullptr;
  UIPopupManager m_Popups;
};

TEST_F(UIPopupGLES, AFadedInPopupMatchesItsGoldenPicture) {
  const CDBNodePtr node = m_pDatabase->GetRoot().ResolveString(String("/game.ui.test_popups.golden"));
  ASSERT_TRUE(m_Popups.ShowRef(node, 0));
  m_Popups.Update(0.25f);
  ASSERT_EQ(m_Popups.GetFade(), 1.0f);
  const std::vector<u8> rows = Render([&](CDrawBase&) {
    m_spUI->DrawFadeColor(1.0f, 0xFF808080u);
    m_Popups.Draw(m_Context);
  });
  ASSERT_EQ(m_Popups.GetButtons().GetCount(), 2u);
  // Outside the box the grey is darkened by black at half the fade.
  for (u32 c = 0; c < 3; ++c) EXPECT_NEAR(rows[(5 * kSheetWidth + 5) * 4 + c], 64, 2) << "channel " << c;

  ExpectGolden(rows, kGolden, "ui_popup.png");
}

}  // namespace
}  // namespace vost::test
