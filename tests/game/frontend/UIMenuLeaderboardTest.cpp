// The main menu's leaderboard preview through the real UI drawer into the
// recording device at UI scale 0.5: the six row slots and their
// separators, the local player's highlighted row whether signed in or not,
// the skipped children, the message without friends, the rows' texts and
// the photo or the default picture; with the debug face, where a long rank
// is cut and a long name shrunk.

#include "GlyphTextSupport.h"
#include "OptionsTestSupport.h"
#include "analytics/SocialNodes.h"
#include "database/DBNode.h"
#include "draw2d/FontRegistry.h"
#include "draw2d/GlyphFont.h"
#include "foundation/NumberFormat.h"
#include "frontend/UIMainMenu.h"
#include "frontend/UIMenuLeaderboard.h"
#include "render/Texture.h"
#include "social/PhotoCache.h"

#include <string>

namespace vost::test {
namespace {

using L = UIMenuLeaderboard;

// The null check matters because building a std::u16string from a null pointer is undefined. A
// string that holds no buffer therefore compares equal to empty text.
std::u16string Text(const StringW& text) { return text.GetCStr() ? std::u16string(text.GetCStr()) : std::u16string(); }

void ExpectRect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.x, want.x, 1e-3f);
  EXPECT_NEAR(got.y, want.y, 1e-3f);
  EXPECT_NEAR(got.width, want.width, 1e-3f);
  EXPECT_NEAR(got.height, want.height, 1e-3f);
}

/// A photo for the players the test names, none for the others.
class CSomePhotos : public CPhotoCache {
 public:
  CSomePhotos() : CPhotoCache(nullptr) {}
  CTexture* GetPhoto(const StringW& playerId) override {
    // Both fields must be set before any id gets a photo. In the default state even an empty id,
    // which equals the empty m_sWith, yields the null m_spTexture, so the avatar falls back to the
    // default picture.
    return Text(playerId) == m_sWith ? m_spTexture.Get() : nullptr;
  }
  std::u16string m_sWith;
  TSmartPtr<CTexture> m_spTexture;
};

/// Signed in with a score, or signed out.
class CScoredNetwork : public CLeaderboards {
 public:
  // When signed out it returns false and leaves the user as it came, so the row has no score to
  // write and shows dashes. The 1200 given when signed in appears as "1,200" through the fixture's
  // number format.
  bool UpdateLocalUser(CLeaderboardUser& user) override {
    if (!m_bSignedIn) return false;
    user.SetDisplayName(StringW(u"Ada"));
    user.SetID(StringW(u"G:ada"));
    user.SetScore(1200, 3, 0x00010000u);
    return true;
  }
  bool m_bSignedIn = true;
};

class UIMenuLeaderboardTest : public OptionsFixture {
 protected:
  void SetUp() override {
    OptionsFixture::SetUp();
    // Of recognises a picture by its tile, so the pictures these tests count or measure need a
    // tile of their own on the plate.
    AddImages({{"MENU_LEADERBOARD", 96, 96},
               {"FADING_LINE", 256, 4},
               {"FRAME_PROFILEIMG", 112, 112},
               {"ICON_PROFILEDEFAULT", 96, 96}},
              0.46f);
    m_spFormat = new CNumberFormat();
    m_spFormat->SetSeparator(',');
    // The number format is a process-wide instance. The expected texts such as "1,200" and
    // "#1,234,567" depend on the comma set here, and TearDown clears the instance again so that no
    // later test meets this fixture's object.
    CNumberFormat::SetInstance(m_spFormat.Get());
    m_Friends = m_App.Path("test_social.friends");
    m_Sources.m_Friends = m_Friends;
    m_Sources.m_pNetwork = &m_Network;
    m_Sources.m_pPhotos = &m_Photos;
    m_Button.m_Rect = Rect{50, 230.4f, 409.6f, 460.8f};
  }
  void TearDown() override {
    CNumberFormat::SetInstance(nullptr);
    // The friends node is held twice, here and in m_Sources. Both references are dropped before
    // the base fixture, whose m_App made the node, is torn down.
    m_Friends.Reset();
    m_Sources = {};
    OptionsFixture::TearDown();
  }
  // Declaring this overload hides the base's Of, which takes a tile. That is why the base version
  // is called by its qualified name here and in Glyphs.
  std::vector<Quad> Of(const std::vector<Quad>& quads, EUIImage image) { return UIDrawFixture::Of(quads, Tile(image)); }
  // The defaults stand for a friend without a score (-1) and without a rank (0). The name doubles
  // as the player id. The returned record is the one in the friends node, so a test can change it
  // and draw again.
  CDBFriend& AddFriend(const char16_t* name, i64 score = -1, u32 rank = 0) {
    TSmartPtr<CDBFriend> node = CDBFriend::AddTo(m_Friends);
    EXPECT_TRUE(node);
    node->m_sDisplayName = StringW(name);
    node->m_sPlayerId = StringW(name);
    node->m_iBestScore = score;
    node->m_uRank = rank;
    return *node;
  }
  void AddFriends(u32 n) {
    // All these friends share one name and id, so the counts hold only if each AddTo makes a new
    // child rather than finding the one already there.
    for (u32 i = 0; i < n; ++i) AddFriend(u"friend");
  }
  std::vector<Quad> DrawPanel() {
    return Quads([&] { L::Draw(m_Draw, m_Button, m_Sources); });
  }
  // The builder holds just the text written last, so this can check a row's final text or the lone
  // message, but not the texts before them.
  std::u16string LastText() { return Draw2D().GetTextBuilder().GetText(); }

  TSmartPtr<CNumberFormat> m_spFormat;
  CDBNodePtr m_Friends;
  CScoredNetwork m_Network;
  CSomePhotos m_Photos;
  L::SSources m_Sources;
  UIButton m_Button;
};

TEST_F(UIMenuLeaderboardTest, SixRowSlotsAtMostFiveFriendsAndTheirSeparators) {
  const Rect list = L::ListRect(m_Button.m_Rect);
  // A slot is a sixth of the list however many rows are filled, so two friends leave the lower
  // three slots empty instead of stretching the rows.
  const float rowHeight = list.height / 6.0f;
  // Rows are the local player plus at most five friends: 2 give 3, while 5 and 9 both give 6.
  // Separators do not simply follow the rows: three rows have a line under each, five friends
  // leave the sixth row without one, and nine friends put a line under the sixth too.
  const struct {
    u32 friends;
    u32 rows, separators;
  } cases[] = {{2, 3, 3}, {5, 6, 5}, {9, 6, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.friends << " friends");
    // The cases share one friends node, so the children of the case before must go, or the second
    // case would count 2 + 5 friends.
    m_Friends.RemoveChildren([](const CDBNodePtr&) { return true; });
    AddFriends(c.friends);
    m_Friends.FindOrCreateChild("node", "plain");
    ASSERT_EQ(L::CollectFriends(m_Friends).GetCount(), c.friends) << "the plain child is skipped";
    const std::vector<Quad> quads = DrawPanel();
    // No player has a photo in this test, so every row draws the default picture and counting
    // those pictures counts the rows.
    const std::vector<Quad> photos = Of(quads, EUIImage::ICON_PROFILEDEFAULT);
    ASSERT_EQ(photos.size(), c.rows);
    for (u32 i = 0; i < c.rows; ++i) {
      // Comparing middles checks that each picture is centred in its slot without depending on the
      // picture's size. Index 0 is the topmost slot.
      EXPECT_NEAR(Bounds(photos[i]).y + 0.5f * Bounds(photos[i]).height, list.y + (i + 0.5f) * rowHeight, 1e-3f) << i;
    }
    const std::vector<Quad> lines = Of(quads, EUIImage::FADING_LINE);
    ASSERT_EQ(lines.size(), c.separators);
    for (u32 i = 0; i < c.separators; ++i) {
      // Line i lies at the bottom of slot i: it is 2 units thick, its lower edge is on the slot
      // boundary, and it stops 3 units short of the list at either end.
      ExpectRect(Bounds(lines[i]), Rect{list.x + 3.0f, list.y + (i + 1) * rowHeight - 2.0f, list.width - 6.0f, 2.0f});
    }
    EXPECT_EQ(Of(quads, EUIImage::POPUP_BUTTON).size(), 1u) << "only the local player's row is highlighted";
  }
}

TEST_F(UIMenuLeaderboardTest, WithoutFriendsTheMessageReplacesTheList) {
  // A null friends node and a node without children must look the same, so both are drawn.
  for (const bool node : {false, true}) {
    m_Sources.m_Friends = node ? m_Friends : CDBNodePtr();
    const std::vector<Quad> quads = DrawPanel();
    EXPECT_EQ(LastText(), u"ui_no_friends_found") << node;
    EXPECT_TRUE(Of(quads, EUIImage::POPUP_BUTTON).empty()) << "no local row either";
    EXPECT_TRUE(Of(quads, EUIImage::ICON_PROFILEDEFAULT).empty());
    ASSERT_EQ(Of(quads, EUIImage::MENU_LEADERBOARD).size(), 1u) << "the panel's title stays";
  }
}

TEST_F(UIMenuLeaderboardTest, APressedPanelBrightensItsBoxAndTitle) {
  m_Setup.RGB_DARKBLUE = Color4{1.0f, 0.0f, 0.1f, 0.3f};
  m_Draw.m_fAlpha = 0.8f;
  // The press is limited to 1, so 3.0 looks like 1.0. At 0.5 smoothstep gives 0.25 * (3 - 1) =
  // 0.5, so the box's factor is 0.6 + 0.4 * 0.5 = 0.8, and the title's grey is 0.5 + 0.5 * 0.5 =
  // 0.75, which is 191 or 0xBF of 255.
  const struct {
    float press;
    float box;
    u32 title;
  } cases[] = {
      {0.0f, 0.6f, 0x7F7F7F},
      {0.5f, 0.6f + 0.4f * 0.5f, 0xBFBFBF},
      {1.0f, 1.0f, 0xFFFFFF},
      {3.0f, 1.0f, 0xFFFFFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "press " << c.press);
    m_Button.m_fPress = c.press;
    const std::vector<Quad> quads = DrawPanel();
    const std::vector<Quad> box = Of(quads, EUIImage::BOXROUND_CORNER);
    ASSERT_EQ(box.size(), 4u);
    EXPECT_EQ(box[0][0].color, PackColor(m_Setup.RGB_DARKBLUE, c.box * 0.8f)) << "smoothstep of the highlight";
    ExpectRect(Bounds(box[0]), Rect{m_Button.m_Rect.x - 4.0f, m_Button.m_Rect.y - 4.0f, 16, 16});
    const std::vector<Quad> title = Of(quads, EUIImage::MENU_LEADERBOARD);
    ASSERT_EQ(title.size(), 1u);
    // The top byte is the drawer's alpha alone: 0.8 * 255 = 204 = 0xCC. The press changes the
    // title's colour but not its opacity.
    EXPECT_EQ(title[0][0].color, (0xCCu << 24) | c.title) << "grey to white at the alpha";
  }
}

TEST_F(UIMenuLeaderboardTest, TheLocalRowIsHighlightedSignedInOrOut) {
  const Rect row{60, 300, 390, 60};
  for (const bool signedIn : {true, false}) {
    m_Network.m_bSignedIn = signedIn;
    const std::vector<Quad> quads = Quads([&] {
      // The friend list is empty, so the local row is the only one drawn and LastText can only
      // come from it. The rectangle is six rows tall because the drawing divides it into six
      // slots, which makes the first slot equal to `row`.
      L::DrawFriendRows(m_Draw, Rect{row.x, row.y, row.width, 6 * row.height}, {}, m_Sources, 0.5f);
    });
    const std::vector<Quad> bar = Of(quads, EUIImage::POPUP_BUTTON);
    ASSERT_EQ(bar.size(), 1u) << signedIn;
    // The bar is inset by 3 units on every side and ends 2 units higher still, the thickness of a
    // separator. For this row it runs from y 303 to 355.
    ExpectRect(Bounds(bar[0]), Rect{row.x + 3, row.y + 3, row.width - 6, row.height - 6 - 2});
    EXPECT_EQ(bar[0][0].color, 0x7F73AFAAu) << "the sand tint at the alpha";
    EXPECT_EQ(LastText(), signedIn ? u"1,200" : u"---") << "the score is the row's last text";
  }
}

TEST_F(UIMenuLeaderboardTest, RowTextsShowRankNameAndScoreOrDashes) {
  // Rank and score are independent: either can be missing while the other shows. A score of 0 is a
  // real score and is written "0"; only -1 turns into dashes, and only rank 0 leaves the rank
  // empty.
  const struct {
    i64 score;
    u32 rank;
    const char16_t* rankText;
    const char16_t* scoreText;
  } cases[] = {
      {-1, 0, u"", u"---"},
      {4500, 12, u"#12", u"4,500"},
      {0, 1234567, u"#1,234,567", u"0"},
      {-1, 7, u"#7", u"---"},
  };
  for (const auto& c : cases) {
    // The "%s" in the name would be replaced or misread if the name were ever used as a format
    // string, so it has to come back unchanged.
    CDBFriend& record = AddFriend(u"Bo %s", c.score, c.rank);
    const L::SRowTexts texts = L::RowTexts(record);
    EXPECT_EQ(Text(texts.m_sRank), c.rankText) << c.rank;
    EXPECT_EQ(Text(texts.m_sName), u"Bo %s") << "a name is plain text";
    EXPECT_EQ(Text(texts.m_sScore), c.scoreText) << c.score;
  }
}

TEST_F(UIMenuLeaderboardTest, APhotoIsADiscInItsFrameElseTheDefaultPicture) {
  const Rect square{100, 100, 60, 60};
  m_Photos.m_sWith = u"G:1";
  m_Photos.m_spTexture = new CTexture();
  auto quads = Quads([&] { L::DrawAvatar(Draw2D(), square, StringW(u"G:2"), &m_Photos, 1.0f); });
  const std::vector<Quad> none = Of(quads, EUIImage::ICON_PROFILEDEFAULT);
  ASSERT_EQ(none.size(), 1u);
  // The 60-unit square is inset by 4 units a side, which gives 104 and 60 - 8 = 52. The frame
  // around a photo must fill the same rectangle.
  ExpectRect(Bounds(none[0]), Rect{104, 104, 52, 52});
  EXPECT_TRUE(Of(quads, EUIImage::FRAME_PROFILEIMG).empty());

  quads = Quads([&] { L::DrawAvatar(Draw2D(), square, StringW(u"G:1"), &m_Photos, 1.0f); });
  EXPECT_TRUE(Of(quads, EUIImage::ICON_PROFILEDEFAULT).empty());
  const std::vector<Quad> frame = Of(quads, EUIImage::FRAME_PROFILEIMG);
  ASSERT_EQ(frame.size(), 1u);
  ExpectRect(Bounds(frame[0]), Rect{104, 104, 52, 52});
  bool disc = false;
  // Only the left and top edges are gathered. They start far out so that the first quad always
  // replaces them.
  Rect fan{1e9f, 1e9f, 0, 0};
  for (const SRecordedDraw& draw : Device().m_aDraws) {
    // The photo is a texture of its own and not a tile of the plate, so Of cannot find it; its
    // draws are picked by their texture instead.
    if (draw.m_pTexture != m_Photos.m_spTexture.Get()) continue;
    disc = true;
    for (const Quad& q : draw.m_aQuads) fan = Rect{std::min(fan.x, Bounds(q).x), std::min(fan.y, Bounds(q).y), 0, 0};
  }
  EXPECT_TRUE(disc) << "the photo's disc";
  EXPECT_NEAR(fan.x, 130.0f - 26.0f, 0.5f) << "radius: half the square inside an 8 s (4) inset";
}

/// The debug face as every font of the set, with tiles for the glyphs of
/// ranks, scores, dashes and the names "B" and "o" only, each told apart by its
/// texture coordinates.
class UIMenuLeaderboardTextTest : public UIMenuLeaderboardTest {
 protected:
  void SetUp() override {
    UIMenuLeaderboardTest::SetUp();
    float u = 0.7f;
    for (const char16_t c : std::u16string(u"#0123456789,.-Bo")) {
      // The tile's name ends in the character's code, so "#" (35) becomes DEBUG_FONT_34_35. The
      // name must be exact for the font to find its glyph.
      const std::string name = "DEBUG_FONT_34_" + std::to_string(static_cast<int>(c));
      m_Glyphs.emplace_back(AddTile(name.c_str(), {u, 0.9f, 0.001f, 0.001f}, 10, 10), c);
      // The step of 0.005 is wider than a tile's 0.001, so no two glyphs share texture coordinates
      // and a quad identifies one character.
      u += 0.005f;
    }
    m_spFonts = new CFontRegistry();
    // Every font index from 0 to 12 gets the same face, so whichever of them the row picks for a
    // text, its glyphs are the tiles made above.
    for (int i = 0; i <= 12; ++i) {
      CGlyphFont* font = CreateGlyphFont(String("debug_font"), m_spTiles.Get());
      ASSERT_NE(font, nullptr);
      ASSERT_GE(m_spFonts->AddFont(String(("font" + std::to_string(i)).c_str()), font, 0, 0), 0);
    }
    Draw2D().Init(m_spFonts.Get(), m_spTiles.Get(), false);
  }
  /// The characters `quads` draw, in order, with the right edge of the last.
  std::u16string Glyphs(const std::vector<Quad>& quads, float* right = nullptr) {
    std::u16string text;
    for (const Quad& q : quads) {
      for (const auto& [tile, c] : m_Glyphs) {
        // Quads that match no glyph tile, such as the photo or a bar, are passed over. Testing one
        // quad at a time keeps the characters in drawing order. If nothing matches, `right` keeps
        // the caller's value.
        if (UIDrawFixture::Of({q}, tile).empty()) continue;
        text += c;
        if (right) *right = Bounds(q).x + Bounds(q).width;
      }
    }
    return text;
  }

  TSmartPtr<CFontRegistry> m_spFonts;
  std::vector<std::pair<CPlateTile*, char16_t>> m_Glyphs;
};

TEST_F(UIMenuLeaderboardTextTest, ALongRankIsCutWithDotsAtTwoFifthsOfTheTextWidth) {
  // A 200 x 60 row: a 52-unit photo, so the texts are 200 - 52 - 10 - 18 =
  // 120 wide and the rank at most 48.
  const Rect row{60, 300, 200, 60};
  const float tx = row.x + 52.0f + 5.0f;
  CDBFriend& record = AddFriend(u"B", 0, 1234567);
  std::vector<Quad> quads = Quads([&] { L::DrawFriendRow(m_Draw, row, record, false, false, nullptr, 1.0f); });
  Draw2D().SetFont(7);
  ASSERT_GT(Draw2D().GetTextWidthW(u"#1,234,567"), 48.0f) << "the whole rank would not fit";
  float right = 0.0f;
  std::u16string drawn = Glyphs(quads);
  ASSERT_FALSE(drawn.empty());
  ASSERT_EQ(drawn.substr(drawn.size() - 2), u"B0") << "the name, then the score";
  // The row draws rank, name and score in that order. With the name "B" and the score 0 the last
  // two characters are theirs, and what remains is the rank as it was cut.
  drawn.resize(drawn.size() - 2);
  EXPECT_EQ(drawn.substr(0, 2), u"#1");
  ASSERT_GE(drawn.size(), 5u);
  EXPECT_EQ(drawn.substr(drawn.size() - 3), u"...");
  // The dots must replace characters, not merely follow the whole rank, so the result has to be
  // shorter than the full text with dots added.
  EXPECT_LT(drawn.size(), std::u16string(u"#1,234,567...").size());
  // The rank's glyphs: every glyph but the name's and the score's.
  std::vector<Quad> rank;
  for (const Quad& q : quads) {
    if (!Glyphs({q}).empty()) rank.push_back(q);
  }
  // These are the same last two glyphs, name and score, now dropped as quads so that the rank's
  // edges can be measured.
  rank.resize(rank.size() - 2);
  Glyphs(rank, &right);
  EXPECT_NEAR(Bounds(rank.front()).x, tx, 2.0f) << "the rank starts at the texts' left";
  EXPECT_LE(right, tx + 48.0f) << "the cut rank ends within two fifths of the texts' width";

  // A short rank is written whole.
  record.m_uRank = 42;
  quads = Quads([&] { L::DrawFriendRow(m_Draw, row, record, false, false, nullptr, 1.0f); });
  EXPECT_EQ(Glyphs(quads), u"#42B0");
}

TEST_F(UIMenuLeaderboardTextTest, ALongNameShrinksToTheTextWidth) {
  const Rect row{60, 300, 200, 60};
  const float tx = row.x + 52.0f + 5.0f;
  const float tw = 120.0f;
  const std::u16string name = u"BoooooooooooooooooooooooooooooooB";
  Draw2D().SetFont(7);
  ASSERT_GT(Draw2D().GetTextWidthW(name.c_str()), tw) << "too wide as it stands";
  // The default score of -1 makes the row end in three dashes. They are cut off below by resizing
  // to the name's length, which works because each character is one quad.
  CDBFriend& record = AddFriend(name.c_str());
  const std::vector<Quad> quads = Quads([&] { L::DrawFriendRow(m_Draw, row, record, false, false, nullptr, 1.0f); });
  std::vector<Quad> glyphs;
  for (const Quad& q : quads) {
    if (!Glyphs({q}).empty()) glyphs.push_back(q);
  }
  ASSERT_EQ(Glyphs(glyphs), name + u"---") << "the whole name, then no score";
  glyphs.resize(name.size());
  EXPECT_NEAR(Bounds(glyphs.front()).x, tx, 2.0f);
  EXPECT_LE(Bounds(glyphs.back()).x + Bounds(glyphs.back()).width, tx + tw + 2.0f)
      << "shrunk to the width (a glyph may overhang its advance)";
  // The texts' bottom lies 10 units above the row's, here at 300 + 60 - 10 = 350. A shrunk name
  // must keep that base line and not float up.
  EXPECT_LE(Bounds(glyphs.back()).y + Bounds(glyphs.back()).height, row.y + row.height - 10.0f + 0.5f)
      << "standing on the texts' bottom";
}

TEST_F(UIMenuLeaderboardTest, ARowsRankAndScoreStandOverItsNameOnEachScreen) {
  // The game's fonts, and the main menu's own column on a phone's screen
  // and a tablet's two: the rows' two lines keep apart and within the row.
  Load("fonts.hxx", VOST_SOURCE_DIR "/data/db");
  CGlyphText glyphs;
  glyphs.InstallGameFonts(m_spTiles.Get(), Draw2D(), m_App.Path("game.fonts"),
                          [&](const char* name, const Rect& uv, u16 w, u16 h) { return AddTile(name, uv, w, h); });
  CDBFriend& ada = AddFriend(u"Ada Vance", 15200, 1);
  // Only the first and last glyph of a text are compared here, so a text's vertical extent is
  // taken from those two.
  const auto bottom = [](const SDrawnText& t) {
    return std::max(t.m_First.y + t.m_First.height, t.m_Last.y + t.m_Last.height);
  };
  const auto top = [](const SDrawnText& t) { return std::min(t.m_First.y, t.m_Last.y); };
  const Vec2 screens[] = {{1334, 750}, {1024, 768}, {2048, 1536}};
  for (const Vec2& screen : screens) {
    SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y);
    // The screen size has to be in place before the menu is created and laid out, because Layout
    // takes its view rectangle and wide-screen choice from the drawer.
    Draw2D().SetScreenSize(Rect{0, 0, screen.x, screen.y}, false);
    Draw2D().OnScreenSize(screen);
    TSmartPtr<UIMainMenu> menu = UIMainMenu::Create(m_App);
    menu->SetFade(1.0f);
    menu->Layout(Draw2D().m_rcView, Draw2D().IsWideScreen());
    const Rect list = L::ListRect(menu->GetButton(UIMainMenu::kLeaderboard).m_Rect);
    // This is the second of the six slots, the one right under the local player's, at the real
    // size the menu's button gives it on this screen.
    const Rect row{list.x, list.y + list.height / 6.0f, list.width, list.height / 6.0f};
    const std::vector<SDrawnText> texts =
        glyphs.Texts(Quads([&] { L::DrawFriendRow(m_Draw, row, ada, true, false, nullptr, 1.0f); }));
    const SDrawnText* rank = CGlyphText::FindText(texts, u"#1");
    const SDrawnText* name = CGlyphText::FindText(texts, u"Ada Vance");
    const SDrawnText* score = CGlyphText::FindText(texts, u"15,200");
    // FindText's results are dereferenced below, so a text that was not found has to end the test
    // here.
    ASSERT_TRUE(rank && name && score);
    EXPECT_LE(bottom(*rank), top(*name)) << "the rank over the name";
    EXPECT_LE(bottom(*score), top(*name)) << "the score over the name";
    // Rank and score share the upper line, so they must also keep apart sideways: the rank ends
    // before the score begins.
    EXPECT_LE(rank->Right(), score->m_First.x);
    for (const SDrawnText* text : {rank, name, score}) {
      EXPECT_GE(top(*text), row.y);
      EXPECT_LE(bottom(*text), row.y + row.height);
    }
  }
}

}  // namespace
}  // namespace vost::test
