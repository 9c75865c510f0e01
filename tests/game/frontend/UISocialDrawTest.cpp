// The social rows through the real UI drawer into the recording device at UI
// scale 0.5: what each row writes (the texts are decided before they are
// placed), which images it draws in what colour, and that a row whose node
// is gone draws nothing.

#include "UIDrawSupport.h"
#include "analytics/SocialNodes.h"
#include "foundation/NumberFormat.h"
#include "frontend/UIButton.h"
#include "frontend/UIChooseFriend.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "frontend/UISocialDraw.h"
#include "gameworld/BareServices.h"
#include "input/GameInput.h"
#include "render/Texture.h"
#include "social/PhotoCache.h"

#include <string>

namespace vost::test {
namespace {

// Builds social nodes by hand, then checks them at two levels: the text functions, which turn a
// node into strings without drawing, and the row drawers, whose recorded quads are sorted by atlas
// tile and checked for count, colour and place. The fixture adds the tiles the rows need, loads
// the atlas from them and installs a number format, since the scores are written with separators.
// A drawer gets all it needs from the draw context and a row view of button and node, so changing
// a field and drawing again is enough to test another case. This helper turns a null string into
// an empty one, so that texts compare by value.
std::u16string Text(const StringW& text) { return text.GetCStr() ? std::u16string(text.GetCStr()) : std::u16string(); }

/// A photo cache that answers one texture for every player, noting who
/// was asked for.
class CFixedPhotos : public CPhotoCache {
 public:
  CFixedPhotos() : CPhotoCache(nullptr) {}
  // The texture is null until a test sets one, which stands for a photo that has not arrived; the
  // request is noted either way.
  CTexture* GetPhoto(const StringW& playerId) override {
    m_aAsked.push_back(Text(playerId));
    return m_spTexture.Get();
  }
  TSmartPtr<CTexture> m_spTexture;
  std::vector<std::u16string> m_aAsked;
};

class UISocialDrawTest : public UIDrawFixture {
 protected:
  void SetUp() override {
    UIDrawFixture::SetUp();
    const struct {
      const char* name;
      u16 w, h;
    } images[] = {{"FRAME_SELEDGE", 40, 150},       {"FRAME_SELSTRAIGHT", 40, 150},
                  {"FRAME_PROFILEIMG", 100, 100},   {"ICON_PROFILEDEFAULT", 90, 90},
                  {"ICON_CHALLENGE_FLOOR", 80, 80}, {"ICON_CHALLENGE_ACHIEVEMENT", 80, 80},
                  {"BUTTON_REFRESH", 120, 120}};
    float u = 0.5f;
    for (const auto& image : images) {
      m_aTiles.push_back(AddTile(image.name, {u, 0.0f, 0.01f, 0.01f}, image.w, image.h));
      // The tiles are 0.01 wide and 0.02 apart, so no two share texture coordinates and a quad can
      // be matched to its image.
      u += 0.02f;
    }
    // The atlas is loaded after the tiles are added, so that the images can find them by name.
    UIAtlas_Load(m_spTiles.Get());
    // Every part differs, so a mix-up of channels would show: packed at full opacity this is FF,
    // BF, 7F, 3F from alpha down to red.
    m_Setup.RGB_LBTINT = Color4{1.0f, 0.25f, 0.5f, 0.75f};
    m_Setup.m_pInput = &m_Input;
    m_Context.m_pDraw = &Draw2D();
    m_Context.m_pSetup = &m_Setup;
    m_Button.m_Rect = Rect{124.5f, 70, 775, 55};
    m_spFormat = new CNumberFormat();
    m_spFormat->SetSeparator(',');
    // The texts reach the format through this global instance, which TearDown clears before the
    // fixture's own pointer goes.
    CNumberFormat::SetInstance(m_spFormat.Get());
  }
  void TearDown() override {
    CNumberFormat::SetInstance(nullptr);
    UIDrawFixture::TearDown();
  }

  // Hides the base function of the same name and takes an image instead of a tile; a test that has
  // only a tile must name the base.
  std::vector<Quad> Of(const std::vector<Quad>& quads, EUIImage image) { return UIDrawFixture::Of(quads, Tile(image)); }

  std::vector<Quad> DrawRow(UIDraw::SocialRowDrawer drawer, CDBNode* node) {
    SSocialRowView row;
    row.m_pButton = &m_Button;
    row.m_Node = node;
    return Quads([&] { drawer(m_Context, row); });
  }

  static Vec2 Centre(const Rect& r) { return {r.x + 0.5f * r.width, r.y + 0.5f * r.height}; }
  void SetGamepadFade(float fade) {
    // Mode and fade are set together, so a fade of 0 also means touch mode.
    m_Input.GetFadeState().m_uiMode = fade > 0.0f ? CGameInput::kModeGamepad : CGameInput::kModeTouch;
    m_Input.GetFadeState().m_fFade = fade;
  }

  TSmartPtr<CNumberFormat> m_spFormat;
  CGameInput m_Input;
  UISetup m_Setup;
  SUIDrawContext m_Context;
  UIButton m_Button;
};

TEST_F(UISocialDrawTest, FriendTextsFollowTheBestScore) {
  TSmartPtr<CDBFriend> none = new CDBFriend();
  // A name with format marks would come out changed, or read arguments that do not exist, if it
  // were ever used as a format.
  none->m_sDisplayName = StringW(u"%s%d");
  const SSocialRowTexts without = UIDraw::SocialFriendTexts(*none);
  EXPECT_EQ(Text(without.m_sRank), u"#---");
  EXPECT_EQ(Text(without.m_sScore), u"---");
  EXPECT_EQ(Text(without.m_sSide), u"ui_ch_invite");
  EXPECT_EQ(Text(without.m_sName), u"%s%d") << "a display name is a text, never a format";

  TSmartPtr<CDBFriend> zero = new CDBFriend();
  // Zero is a real score: it is shown as 0 and turns the side text from an invitation into a
  // challenge. Only a friend whose score was never set gets the dashes.
  zero->m_iBestScore = 0;
  zero->m_uRank = 4;
  const SSocialRowTexts with = UIDraw::SocialFriendTexts(*zero);
  EXPECT_EQ(Text(with.m_sRank), u"#4");
  EXPECT_EQ(Text(with.m_sScore), u"0");
  EXPECT_EQ(Text(with.m_sSide), u"ui_ch_challenge");
}

TEST_F(UISocialDrawTest, ScoreTextsNameTheFloorFromOne) {
  TSmartPtr<CDBLeaderboardScore> score = new CDBLeaderboardScore();
  score->m_uRank = 3;
  // The upper half holds a 7 that must not reach the text, so the row shows 1,234 and not a number
  // above thirty billion.
  score->m_iScore = (i64{7} << 32) | 1234;
  score->m_sPlayerId = StringW(u"nobody");
  const struct {
    u64 context;
    const char16_t* line;
  } cases[] = {{0, u"ui_floor ?"}, {0x0000000000020000ull, u"ui_floor 1"}, {0x0000000004020000ull, u"ui_floor 5"}};
  for (const auto& c : cases) {
    score->m_uUserData = c.context;
    const SSocialRowTexts texts = UIDraw::SocialScoreTexts(nullptr, *score);
    EXPECT_EQ(Text(texts.m_sLine), c.line);
    EXPECT_EQ(Text(texts.m_sRank), u"#3");
    EXPECT_EQ(Text(texts.m_sName), u"...") << "no name table";
    EXPECT_EQ(Text(texts.m_sScore), u"1,234") << "the low 32 bits";
  }
}

TEST_F(UISocialDrawTest, ChallengeTextsByTypeAndState) {
  TSmartPtr<CDBChallenge> challenge = new CDBChallenge();
  challenge->m_sDisplayName = StringW(u"Ann");
  // This is above the 32-bit range, so a score cut to its low half, as the leaderboard's is, would
  // fail here.
  challenge->m_iScore = 5000000000;
  const struct {
    i32 type, state;
    const char16_t* side;
    bool line;
  } cases[] = {{1, 1, u"ui_ch_respond", true},
               {1, 2, u"ui_ch_completed", true},
               {2, 3, u"ui_ch_declined", false},
               {3, 0, u"", false},
               {1, 4, u"", true}};
  for (const auto& c : cases) {
    challenge->m_iType = c.type;
    challenge->m_iState = c.state;
    const SSocialRowTexts texts = UIDraw::SocialChallengeTexts(nullptr, *challenge);
    EXPECT_EQ(Text(texts.m_sSide), c.side) << c.type << " " << c.state;
    EXPECT_EQ(texts.m_sLine.IsEmpty(), !c.line) << c.type;
    EXPECT_EQ(texts.m_sScore.IsEmpty(), !c.line) << "only a score challenge shows its score";
    if (c.line) {
      EXPECT_EQ(Text(texts.m_sScore), u"5,000,000,000") << "64 bits";
    }
  }
}

TEST_F(UISocialDrawTest, LocalPlayerTintsTheBackgroundOnly) {
  TSmartPtr<CDBLeaderboardScore> score = new CDBLeaderboardScore();
  score->m_bLocalPlayer = true;
  const auto quads = DrawRow(&UIDraw::SocialScoreRow, score.Get());
  const auto background = Of(quads, EUIImage::LBOARD_LONGBUTTON);
  ASSERT_EQ(background.size(), 1u);
  // The tint packs to FFBF7F3F, which cannot be mistaken for the untinted white.
  EXPECT_EQ(background[0][0].color, PackColor(m_Setup.RGB_LBTINT, 1.0f));
  const auto photo = Of(quads, EUIImage::ICON_PROFILEDEFAULT);
  ASSERT_EQ(photo.size(), 1u) << "no photo cache: the default picture";
  EXPECT_EQ(photo[0][0].color, 0xFFFFFFFFu);

  score->m_bLocalPlayer = false;
  // The same node and button are drawn again, so the tint has to come from the flag at each draw.
  EXPECT_EQ(Of(DrawRow(&UIDraw::SocialScoreRow, score.Get()), EUIImage::LBOARD_LONGBUTTON)[0][0].color, 0xFFFFFFFFu);
}

TEST_F(UISocialDrawTest, APhotoIsADiscInAFrameElseTheDefaultPicture) {
  CFixedPhotos photos;
  const Rect place{100, 100, 80, 60};
  auto quads = Quads([&] { UIDraw::SocialPhoto(Draw2D(), place, StringW(u"G:1"), 1.0f, &photos); });
  EXPECT_EQ(photos.m_aAsked, std::vector<std::u16string>{u"G:1"}) << "the cache is asked, and asks on";
  ASSERT_EQ(Of(quads, EUIImage::ICON_PROFILEDEFAULT).size(), 1u);
  // The place runs from 100 by 80 and 60, so its centre is 100 + 40 and 100 + 30.
  EXPECT_EQ(Centre(Bounds(Of(quads, EUIImage::ICON_PROFILEDEFAULT)[0])), (Vec2{140, 130}));
  EXPECT_TRUE(Of(quads, EUIImage::FRAME_PROFILEIMG).empty());

  photos.m_spTexture = new CTexture();
  quads = Quads([&] { UIDraw::SocialPhoto(Draw2D(), place, StringW(u"G:1"), 1.0f, &photos); });
  EXPECT_TRUE(Of(quads, EUIImage::ICON_PROFILEDEFAULT).empty());
  ASSERT_EQ(Of(quads, EUIImage::FRAME_PROFILEIMG).size(), 1u);
  EXPECT_EQ(Centre(Bounds(Of(quads, EUIImage::FRAME_PROFILEIMG)[0])), (Vec2{140, 130}));
  bool disc = false;
  // The photo is no atlas tile, so it is looked for by its texture among the device's draws.
  for (const SRecordedDraw& draw : Device().m_aDraws) disc = disc || draw.m_pTexture == photos.m_spTexture.Get();
  EXPECT_TRUE(disc) << "the photo's disc";
  // The corner starts from the first quad, so this relies on the disc being drawn before its
  // frame. Later frame quads are skipped, and only the smallest x and y are kept.
  Rect fan = Bounds(quads[0]);
  for (const Quad& q : quads) {
    if (!Of({q}, EUIImage::FRAME_PROFILEIMG).empty()) continue;
    const Rect b = Bounds(q);
    fan = Rect{std::min(fan.x, b.x), std::min(fan.y, b.y), 0, 0};
  }
  // Half of 80 less the inset of 4 is 36, so the disc's left edge lies at 104.
  EXPECT_NEAR(fan.x, 140.0f - 36.0f, 0.5f) << "radius: half the width inside an 8 s (4) inset";
}

TEST_F(UISocialDrawTest, ChallengeIconsByType) {
  TSmartPtr<CDBChallenge> challenge = new CDBChallenge();
  const struct {
    i32 type;
    // Type 3 has neither icon, yet its row still draws its background once.
    size_t floor, achievement;
  } cases[] = {{1, 1, 0}, {2, 0, 1}, {3, 0, 0}};
  for (const auto& c : cases) {
    challenge->m_iType = c.type;
    const auto quads = DrawRow(&UIDraw::SocialChallengeRow, challenge.Get());
    EXPECT_EQ(Of(quads, EUIImage::ICON_CHALLENGE_FLOOR).size(), c.floor) << c.type;
    EXPECT_EQ(Of(quads, EUIImage::ICON_CHALLENGE_ACHIEVEMENT).size(), c.achievement) << c.type;
    EXPECT_EQ(Of(quads, EUIImage::LBOARD_LONGBUTTON).size(), 1u);
  }
}

TEST_F(UISocialDrawTest, RowOfAGoneNodeDrawsNothing) {
  TSmartPtr<CDBFriend> node = new CDBFriend();
  SSocialRowView row;
  row.m_pButton = &m_Button;
  row.m_Node = node.Get();
  // The row's own reference is emptied before the node is released, while the button stays set, so
  // the missing node alone must stop the drawing.
  row.m_Node.Reset();
  node.Reset();
  for (UIDraw::SocialRowDrawer drawer : {&UIDraw::SocialScoreRow, &UIDraw::SocialFriendRow,
                                         &UIDraw::SocialChooseFriendRow, &UIDraw::SocialChallengeRow}) {
    EXPECT_TRUE(Quads([&] { drawer(m_Context, row); }).empty());
  }
}

TEST_F(UISocialDrawTest, SelectionBarShowsOnlyInGamepadMode) {
  TSmartPtr<CDBFriend> node = new CDBFriend();
  // Press and selection differ, so the alpha tells which one was used: 255 for the press in touch
  // mode, 0.5 x 255 cut to 127 for the selection in gamepad mode.
  m_Button.m_fPress = 1.0f;
  m_Button.m_fSelection = 0.5f;
  SetGamepadFade(0.0f);
  EXPECT_TRUE(Of(DrawRow(&UIDraw::SocialFriendRow, node.Get()), EUIImage::FRAME_SELEDGE).empty());
  const auto touch = Of(DrawRow(&UIDraw::SocialFriendRow, node.Get()), EUIImage::POPUP_BUTTON_SELECTED);
  ASSERT_EQ(touch.size(), 1u);
  EXPECT_EQ(touch[0][0].color >> 24, 255u) << "the highlight follows the press";

  SetGamepadFade(1.0f);
  const auto quads = DrawRow(&UIDraw::SocialFriendRow, node.Get());
  const auto edges = Of(quads, EUIImage::FRAME_SELEDGE);
  // The bar has one edge piece at each end, and the first lies 10 outside the button's left side.
  ASSERT_EQ(edges.size(), 2u);
  EXPECT_EQ(edges[0][0].color >> 24, 127u) << "the bar's alpha follows the selection";
  EXPECT_EQ(Bounds(edges[0]).x, 124.5f - 10.0f);
  EXPECT_EQ(Of(quads, EUIImage::POPUP_BUTTON_SELECTED)[0][0].color >> 24, 127u);
}

TEST_F(UISocialDrawTest, IconButtonWithoutRoomForItsLabel) {
  UIButton button;
  button.m_pIcon = Tile(EUIImage::BUTTON_REFRESH);
  // The 120 wide image is 60 at scale 0.5. A width of 80 leaves 20 beside it, which is too little
  // for a label.
  button.m_Rect = Rect{100, 100, 60 + 5 + 5 + 10, 60};
  const auto quads = Quads([&] { UIDraw::SocialIconButton(m_Context, button, "ui_challenges"); });
  const auto icons = Of(quads, EUIImage::BUTTON_REFRESH);
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(Bounds(icons[0]), (Rect{100, 100, 60, 60})) << "at the left place";
  // The drawer's alignment is read as a trace of the last placement: it changes to kAlignCentreY
  // once a label is placed.
  EXPECT_EQ(Draw2D().m_iAlign, kAlignCentre) << "no label was placed";

  button.m_Rect.width = 200;
  Quads([&] { UIDraw::SocialIconButton(m_Context, button, "ui_challenges"); });
  EXPECT_EQ(Draw2D().m_iAlign, kAlignCentreY) << "the label beside the icon";
  const auto alone = Of(Quads([&] { UIDraw::SocialIconButton(m_Context, button, ""); }), EUIImage::BUTTON_REFRESH);
  // With no label the icon moves to the middle: 100 + (200 - 60) / 2 = 170.
  EXPECT_EQ(Bounds(alone[0]), (Rect{170, 100, 60, 60})) << "centred without a label";
}

TEST_F(UISocialDrawTest, TheChooseFriendPageDimsTheScreenByItsFade) {
  CBareServices services;
  TSmartPtr<UIChooseFriend> page = UIChooseFriend::Create(services);
  EXPECT_TRUE(Quads([&] { page->Draw(m_Context); }).empty()) << "made hidden";
  // This skips the fade in, so the dimming is at its full strength without any update.
  page->ShowImmediately(true);
  const auto dims = UIDrawFixture::Of(Quads([&] { page->Draw(m_Context); }), m_pFlat);
  ASSERT_FALSE(dims.empty());
  // Alpha is 0.8 x 255 = 204, which is CC.
  EXPECT_EQ(dims[0][0].color, 0xCC000000u) << "black at 0.8";
  EXPECT_GE(Bounds(dims[0]).width, 1024.0f) << "the whole screen";
  EXPECT_GE(Bounds(dims[0]).height, 768.0f);
}

}  // namespace
}  // namespace vost::test
