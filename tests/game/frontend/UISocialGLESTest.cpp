// The social rows drawn on Mesa through the OpenGL ES drawer from the front
// end's generated plate at 1024 x 768, as the chapter board shows them: five
// scores (the third the local player's, tinted) under the page's toolbar,
// arrows and dots, with a friend and a challenge row below, in the game's
// fonts, palette and English strings; compared with the golden picture
// (VOST_UPDATE_CONTENT=1 rewrites it).

#include "UITextPlateGLES.h"
#include "analytics/SocialNodes.h"
#include "frontend/UIButton.h"
#include "frontend/UIDraw.h"
#include "frontend/UILayout.h"
#include "frontend/UISocialDraw.h"

namespace vost::test {
namespace {

constexpr const char* kGolden = VOST_SOURCE_DIR "/tests/game/frontend/data/social_board.png";

class UISocialGLES : public UITextPlateGLES {
 protected:
  void SetUp() override {
    UITextPlateGLES::SetUp();
    if (HasFatalFailure()) return;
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
      static constexpr const char* kNames[5] = {"Ada Vance", "Bram Okoro", "Player One", "Cleo Marsh", "Dov Lind"};
      score->m_sDisplayName.AssignWideFromUtf8(kNames[i]);
      // The rows name a player by the network's name table, as a loaded board does.
      const std::string id = "player" + std::to_string(i + 1);
      score->m_sPlayerId = StringW(std::u16string(id.begin(), id.end()).c_str());
      m_spPlatform->GetLeaderboards()->SetPlayerName(id.c_str(), kNames[i]);
      // Scored on floor 3 - i of chapter 1.
      score->m_uUserData = MakeScoreContext(1000 + 2 - i, 2 - (i % 3), String("chapter_1"));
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
    challenge->m_sDisplayName = StringW(u"Cleo Marsh");
    challenge->m_iScore = 4200;
    challenge->m_uStageContext = MakeScoreContext(1001, 1, String("chapter_1"));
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
};

TEST_F(UISocialGLES, TheChapterBoardMatchesItsGoldenPicture) {
  ASSERT_NO_FATAL_FAILURE(UseGameTexts({"progress.hxx"}));
  ExpectGolden(Render([&](CDrawBase&) { DrawSheet(); }), kGolden, "social_board.png");
}

}  // namespace
}  // namespace vost::test
