// A popup drawn on Mesa through the OpenGL ES drawer from the front end's
// generated plate and the game's fonts at 1024 x 768: the two-button popup
// with a title and an icon, fully faded in over a grey backdrop, compared
// with its golden picture (VOST_UPDATE_CONTENT=1 rewrites it).

#include <vector>

#include "UITextPlateGLES.h"
#include "frontend/UIPopupManager.h"

namespace vost::test {
namespace {

constexpr const char* kGolden = VOST_SOURCE_DIR "/tests/game/frontend/data/ui_popup.png";

class UIPopupGLES : public UITextPlateGLES {
 protected:
  void SetUp() override {
    UITextPlateGLES::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(ReadFontPlates());
    MakeDatabase();
    ASSERT_NO_FATAL_FAILURE(
        LoadSources(*m_pDatabase, VOST_SOURCE_DIR "/tests/game/frontend/data", {"ui_popups_test.hxx"}));
    ASSERT_NO_FATAL_FAILURE(LoadGameSources(*m_pDatabase, {"fonts.hxx"}));
    // The drawer writes its texts in the game's fonts.
    UseGameFonts(m_pDatabase->GetRoot());
    m_Setup.RGB_WHITE = {1, 1, 1, 1};
    m_Setup.RGB_BRIGHTBLUE = {1, 0.3f, 0.65f, 1};
    m_Setup.RGB_DARKBLUE = {1, 0.05f, 0.1f, 0.25f};
  }
  void TearDown() override {
    m_Popups.Close();
    UITextPlateGLES::TearDown();
  }

  UIPopupManager m_Popups{nullptr};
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
