// The social rows drawn on Mesa through the OpenGL ES drawer from the front
// end's generated plate at 1024 x 768, as the chapter board shows them: five
// scores (the third the local player's, tinted) under the page's toolbar,
// arrows and dots, with a friend and a challenge row below; compared with
// the golden picture (VOST_UPDATE_CONTENT=1 rewrites it).

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "../../draw2d/gles/DrawSupportGLES.h"
#include "analytics/SocialNodes.h"
#include "draw2d/Draw2D.h"
#include "draw2d/UIAtlas.h"
#include "frontend/UIButton.h"
#include "frontend/UIContext.h"
#include "frontend/UIDraw.h"
#include "frontend/UILayout.h"
#include "frontend/UISetup.h"
#include "frontend/UISocialDraw.h"

namespace vost::test {
namespace {

constexpr const char* kGolden = VOST_SOURCE_DIR "/tests/game/frontend/data/social_board.png";
constexpr u32 kSheetWidth = 1024;
constexpr u32 kSheetHeight = 768;

class UISocialGLES : public CDrawGLESTest {
 protected:
  void SetUp() override {
    CDrawGLESTest::SetUp();
    if (HasFatalFailure()) return;
    const std::filesystem::path ui = m_Scratch.GetPath() / "data" / "ui";
    std::filesystem::create_directories(ui);
    for (const char* name : {"ui.plate", "ui.png"}) {
      std::filesystem::copy_file(std::filesystem::path(VOST_SOURCE_DIR) / "data/archives/frontend/ui" / name,
                                 ui / name);
    }
    m_spPlate = new CDrawPlate();
    ASSERT_TRUE(m_spPlate->ReadPlateFile(m_pContext, String("ui/ui.plate"), String("ui/ui.png"), 0));
    UIAtlas_Load(m_spTiles.Get());
    MakeTargetAndDrawer(kSheetWidth, kSheetHeight, nullptr);
    m_spUI = new CDraw2D(2048, true, 1.0f, 1.0f);
    m_spUI->Init(nullptr, m_spTiles.Get(), false);
    m_spUI->SetScreenSize(Rect{0, 0, float(kSheetWidth), float(kSheetHeight)}, false);
    m_spUI->OnScreenSize(Vec2{float(kSheetWidth), float(kSheetHeight)});
    m_spDraw = m_spUI.Get();
    m_Setup.RGB_WHITE = {1, 1, 1, 1};
    m_Setup.RGB_LIGHTGREEN = {1, 0.45f, 0.95f, 0.45f};
    m_Setup.RGB_LBTINT = {1, 0.55f, 0.8f, 1.0f};
    m_Context.m_pDraw = m_spUI.Get();
    m_Context.m_pSetup = &m_Setup;
  }
  void TearDown() override {
    UIAtlas_Clear();
    if (m_spUI) m_spUI->OnScreenSize(Vec2{2048.0f, 1536.0f});
    m_spUI.Reset();
    m_spDraw.Reset();
    m_spPlate.Reset();
    CDrawGLESTest::TearDown();
  }

  void DrawRow(UIDraw::SocialRowDrawer drawer, CDBNode* node, const Rect& rect) {
    UIButton button;
    button.m_Rect = rect;
    SSocialRowView row;
    row.m_pButton = &button;
    row.m_Node = node;
    drawer(m_Context, row);
  }

  void DrawSheet() {
    const TArray<Rect> cells = UILayout::ListColumn(*m_spUI, 7, UIDraw::GetLongButtonSize(*m_spUI));
    for (u32 i = 0; i < 5; ++i) {
      TSmartPtr<CDBLeaderboardScore> score = new CDBLeaderboardScore();
      score->m_uRank = i + 1;
      score->m_iScore = 9000 - 1000 * i;
      score->m_bLocalPlayer = i == 2;
      Rect r = cells[i];
      r.y += 70;
      DrawRow(&UIDraw::SocialScoreRow, score.Get(), r);
    }
    TSmartPtr<CDBFriend> bea = new CDBFriend();
    bea->m_sDisplayName = StringW(u"Bea");
    Rect r = cells[5];
    r.y += 70;
    DrawRow(&UIDraw::SocialFriendRow, bea.Get(), r);
    TSmartPtr<CDBChallenge> challenge = new CDBChallenge();
    challenge->m_iType = 1;
    challenge->m_iState = 1;
    r = cells[6];
    r.y += 70;
    DrawRow(&UIDraw::SocialChallengeRow, challenge.Get(), r);

    const TArray<Rect> tools = UILayout::BottomLeftRow(*m_spUI, 2, UIScale::Vec2(Vec2{120, 120}));
    const EUIImage icons[] = {EUIImage::BUTTON_REFRESH, EUIImage::BUTTON_SORT};
    for (u32 i = 0; i < 2; ++i) {
      UIButton tool;
      tool.m_Rect = tools[i];
      tool.m_pIcon = UIAtlas_GetTile(icons[i]);
      UIDraw::SocialIconButton(m_Context, tool, "");
    }
    UIButton challenges;
    challenges.m_Rect = UILayout::BottomRightRow(*m_spUI, 1, UIScale::Vec2(Vec2{500, 120}))[0];
    challenges.m_pIcon = UIAtlas_GetTile(EUIImage::BUTTON_CHALLENGES);
    UIDraw::SocialIconButton(m_Context, challenges, "ui_challenges");
    UIButton left, right;
    left.m_Rect = UILayout::LeftEdgeRect(*m_spUI);
    right.m_Rect = UILayout::RightEdgeRect(*m_spUI);
    left.m_pIcon = right.m_pIcon = UIAtlas_GetTile(EUIImage::ARROW_LARGE_SWIPE);
    UIDraw::ArrowButton(m_Context, left, true);
    UIDraw::ArrowButton(m_Context, right, false);
    m_spUI->m_iAlign = kAlignCentre;
    m_spUI->m_uColor0 = PackWhite(1.0f);
    for (u32 i = 0; i < 5; ++i) {
      const EUIImage dot = i == 1 ? EUIImage::PAGE_FILLED : EUIImage::PAGE_EMPTY;
      m_spUI->DrawTile(Vec2{472.0f + 20.0f * i, 758.0f}, UIAtlas_GetTile(dot), 0, 0);
    }
  }

  TSmartPtr<CDrawPlate> m_spPlate;
  TSmartPtr<CDraw2D> m_spUI;
  UISetup m_Setup;
  SUIDrawContext m_Context;
};

TEST_F(UISocialGLES, TheChapterBoardMatchesItsGoldenPicture) {
  const std::vector<u8> rows = Render([&](CDrawBase&) { DrawSheet(); });
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = kSheetWidth;
  image.height = kSheetHeight;
  image.format = PNG_FORMAT_RGBA;
  EXPECT_TRUE(png_image_write_to_file(&image, "social_board.png", 0, rows.data(), 0, nullptr));
  if (std::getenv("VOST_UPDATE_CONTENT")) {
    ASSERT_TRUE(png_image_write_to_file(&image, kGolden, 0, rows.data(), 0, nullptr));
  }

  png_image golden;
  std::memset(&golden, 0, sizeof golden);
  golden.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&golden, kGolden)) << kGolden;
  golden.format = PNG_FORMAT_RGBA;
  ASSERT_EQ(golden.width, kSheetWidth);
  ASSERT_EQ(golden.height, kSheetHeight);
  std::vector<u8> expected(PNG_IMAGE_SIZE(golden));
  ASSERT_TRUE(png_image_finish_read(&golden, nullptr, expected.data(), 0, nullptr));
  size_t off = 0;
  for (size_t i = 0; i < rows.size(); i += 4) {
    for (size_t c = 0; c < 4; ++c) {
      if (std::abs(int(rows[i + c]) - int(expected[i + c])) > 2) {
        ++off;
        break;
      }
    }
  }
  EXPECT_LE(off, size_t(kSheetWidth) * kSheetHeight / 1000) << "pixels off by more than 2; see social_board.png";
}

}  // namespace
}  // namespace vost::test
