// The chapter floor page through the real UI drawer into the recording
// device at 1024 x 768 (UI scale 0.5): a floor row's images and colours,
// the page's layout round the shaft point, the floor list's size, the
// panel's difficulty tiers and arrows, the page's taps, cursor and unlock
// flash against the active profile, and, with the game's own images, rows
// that keep their parts inside their own band of the column.

#include "FloorSelectSupport.h"
#include "RecordingOperations.h"
#include "frontend/LocValues.h"
#include "frontend/UISetup.h"
#include "progress/ProfileNodes.h"

#include <cmath>
#include <string>

namespace vost::test {
namespace {

using Entry = UIChapterPage::FloorEntry;

class UIChapterPageTest : public FloorSelectFixture {
 protected:
  /// The quads of one row drawn at {100, 100, 200, 60} from chapter 0.
  std::vector<Quad> DrawRow(const Entry& entry) {
    return Quads([&] { UIChapterPage::DrawFloorEntry(m_Draw, entry, Chapter(0)); });
  }
  /// The row's images at the game's own sizes.
  void UseGamesRowImages() {
    for (const char* name :
         {"LEVEL_BTN", "ELEVATOR_CLOSED", "ELEVATOR_OPEN", "BRICK_RATING", "ICON_RATING", "ICON_PLAY"}) {
      UseGameArtSize(name);
    }
  }
  /// A page of chapter 0's three floors drawn with the game's row images
  /// (floor 1 selected, its door open); its rows are drawn one by one.
  TSmartPtr<UIChapterPage> ThreeFloorPage() {
    UseGamesRowImages();
    Chapter(0)->m_iStageCount = 3;
    TSmartPtr<UIChapterPage> page = Page(0);
    page->SetFade(1.0f);
    page->SetShaftPoint(Vec2{512.0f, 0.0f});
    Quads([&] { page->Draw(m_Draw); });
    return page;
  }
  static Entry Row(bool locked = false) {
    Entry entry;
    entry.m_Button.m_Rect = Rect{100, 100, 200, 60};
    entry.m_Button.m_bLocked = locked;
    return entry;
  }
};

TEST_F(UIChapterPageTest, TheButtonRunsFromGreyToWhiteWithTheHighlight) {
  const struct {
    bool locked;
    float press;
    u32 grey;
    size_t faces;
  } cases[] = {{true, 0.0f, 0x5A, 1},
               {false, 0.0f, 0x7F, 1},
               {false, 0.25f, 159, 2},
               {false, 0.5f, 191, 2},
               {false, 1.0f, 0xFF, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "press " << c.press << (c.locked ? " locked" : ""));
    Entry entry = Row(c.locked);
    entry.m_Button.m_fPress = c.press;
    const std::vector<Quad> faces = Of(DrawRow(entry), Tile(EUIImage::LEVEL_BTN));
    ASSERT_EQ(faces.size(), c.faces);
    EXPECT_EQ(faces[0][0].color, GreyWord(c.grey));
    if (c.faces == 2) {
      EXPECT_EQ(faces[1][0].color, 0xFFFFFFFFu) << "the highlight's white copy";
    }
  }
}

TEST_F(UIChapterPageTest, AFreshUnlockFlashesWhiteAndTheDoorFollowsLockAndSelection) {
  Entry flash = Row();
  flash.m_fUnlockFlash = 1.0f;
  std::vector<Quad> quads = DrawRow(flash);
  const std::vector<Quad> faces = Of(quads, Tile(EUIImage::LEVEL_BTN));
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[1][0].color, 0xFFFFFFFFu);
  std::vector<Quad> locks = Of(quads, Tile(EUIImage::ICON_LOCK));
  ASSERT_EQ(locks.size(), 1u) << "the padlock fades with the flash";
  EXPECT_TRUE(Of(quads, Tile(EUIImage::ELEVATOR_OPEN)).empty());

  Entry locked = Row(true);
  quads = DrawRow(locked);
  locks = Of(quads, Tile(EUIImage::ICON_LOCK));
  ASSERT_EQ(locks.size(), 1u);
  EXPECT_NEAR(Bounds(locks[0]).width, 64 * 0.5f * 0.37f, 1e-3f);
  EXPECT_EQ(locks[0][0].color, PackColor(m_Setup.RGB_DARKGRAY, 1.0f));
  EXPECT_TRUE(Of(quads, Tile(EUIImage::ICON_PLAY)).empty());

  Entry opening = Row();
  opening.m_fSelection = 0.5f;
  quads = DrawRow(opening);
  const std::vector<Quad> doors = Of(quads, Tile(EUIImage::ELEVATOR_OPEN));
  ASSERT_EQ(doors.size(), 1u);
  EXPECT_NEAR(Bounds(doors[0]).width, 0.8375f * 80 * 0.5f, 1e-3f);
  EXPECT_TRUE(Of(quads, Tile(EUIImage::ICON_LOCK)).empty());
}

TEST_F(UIChapterPageTest, ThePlayMarkFollowsTheSelectedFlagLockedOrNot) {
  for (bool locked : {false, true}) {
    Entry entry = Row(locked);
    entry.m_bSelected = true;
    const std::vector<Quad> marks = Of(DrawRow(entry), Tile(EUIImage::ICON_PLAY));
    ASSERT_EQ(marks.size(), 1u) << locked;
    const Rect b = Bounds(marks[0]);
    EXPECT_NEAR(b.x + b.width * 0.5f, 100 + 0.96f * 200, 1e-3f);
    EXPECT_NEAR(b.width, 64 * 0.5f * 0.6f, 1e-3f);
  }
}

TEST_F(UIChapterPageTest, WithTheGamepadTheCursorHighlightsAndShowsTheConfirmButton) {
  m_Input.GetFadeState().m_uiMode = CGameInput::kModeGamepad;
  m_Input.GetFadeState().m_fFade = 1.0f;
  for (bool locked : {false, true}) {
    Entry entry = Row(locked);
    entry.m_bSelected = true;
    entry.m_Button.m_fSelection = 0.5f;
    const std::vector<Quad> quads = DrawRow(entry);
    const std::vector<Quad> prompts = Of(quads, Tile(EUIImage::IOS_A));
    if (locked) {
      EXPECT_TRUE(prompts.empty());
      continue;
    }
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0][0].color, PackWhite(0.5f)) << "a x g x k";
    EXPECT_EQ(Of(quads, Tile(EUIImage::LEVEL_BTN))[0][0].color, GreyWord(191)) << "the cursor, not the selection";
  }
}

TEST_F(UIChapterPageTest, TheRatingPlateLightsTheFloorsBestRating) {
  GetFloorStats(ActiveProfile().Get(), Chapter(0), 1)->m_iBestRating = 2;
  for (i32 floor : {0, 1}) {
    Entry entry = Row();
    entry.m_iFloor = floor;
    u32 lit = 0;
    for (const Quad& q : Of(DrawRow(entry), Tile(EUIImage::ICON_RATING))) {
      if (q[0].color == PackColor(m_Setup.RGB_LIGHTGREEN, 1.0f)) ++lit;
    }
    EXPECT_EQ(lit, floor == 1 ? 2u : 0u) << floor;
  }
}

TEST_F(UIChapterPageTest, TheColumnHangsFromTheShaftPoint) {
  const TSmartPtr<UIChapterPage> page = Page(0);
  page->SetFade(1.0f);
  page->SetShaftPoint(Vec2{512.0f, 0.0f});
  const std::vector<Quad> quads = Quads([&] { page->Draw(m_Draw); });
  const auto expect = [](const Rect& got, const Rect& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.width, want.width, 0.01f) << what;
    EXPECT_NEAR(got.height, want.height, 0.01f) << what;
  };
  expect(page->GetListArea().m_View, Rect{256, 237.36f, 512, 530.64f}, "list area");
  ASSERT_EQ(page->GetFloors().GetCount(), 20u);
  expect(page->GetFloors()[0].m_Button.m_Rect, Rect{412, 267.36f, 200, 60}, "row 0");
  expect(page->GetFloors()[1].m_Button.m_Rect, Rect{412, 342.36f, 200, 60}, "row 1");
  expect(page->GetPanelRect(), Rect{673.45f, 267.36f, 311.6f, 415.53f}, "panel");

  const std::vector<Quad> shaft = Of(quads, Tile(EUIImage::LEVEL_SHAFT));
  // Ten tiles down from the top; the drawer drops the two below the screen.
  ASSERT_EQ(shaft.size(), 8u);
  expect(Bounds(shaft[0]), Rect{377, 0, 150, 100}, "first shaft tile");
  expect(Bounds(shaft[7]), Rect{377, 700, 150, 100}, "eighth shaft tile");
  for (const Quad& q : Of(quads, Tile(EUIImage::ICON_LOCK))) EXPECT_LT(Bounds(q).width, 19.0f) << "door locks only";

  const std::vector<Quad> flat = Of(quads, m_pFlat);
  const auto find = [&flat](float x, float width) -> const Quad* {
    for (const Quad& q : flat) {
      const Rect b = Bounds(q);
      if (std::fabs(b.x - x) < 0.01f && std::fabs(b.width - width) < 0.01f) return &q;
    }
    return nullptr;
  };
  const Quad* dark = find(443.0f, 45.0f);
  ASSERT_NE(dark, nullptr) << "dark strip";
  expect(Bounds(*dark), Rect{443, 10, 45, 768}, "dark strip");
  EXPECT_EQ((*dark)[0].color, PackColor(m_Setup.RGB_NEARBLACK, 1.0f));
  // The scroll strip {401, 237.36, 3, 530.64}: a vertical bar's track is
  // drawn centred on the strip's x.
  const Quad* scroll = find(399.5f, 3.0f);
  ASSERT_NE(scroll, nullptr) << "scroll strip";
  expect(Bounds(*scroll), Rect{399.5f, 237.36f, 3, 530.64f}, "scroll strip");
}

TEST_F(UIChapterPageTest, WithTheGamesImagesEveryRowKeepsToItsOwnBand) {
  // A row's door, rating tab, notice and score stand at fixed offsets from
  // its corner: a face smaller than they need leaves them over the next
  // row or beside the column.
  // Floor 1 selected (its door open), floor 2 locked.
  const TSmartPtr<UIChapterPage> page = ThreeFloorPage();
  ASSERT_EQ(page->GetFloors().GetCount(), 3u);
  for (u32 i = 0; i < 3; ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i);
    Entry entry = page->GetFloors()[i];
    entry.m_bSelected = i == 1;
    entry.m_fSelection = i == 1 ? 1.0f : 0.0f;
    entry.m_Button.m_bLocked = i == 2;
    const Rect r = entry.m_Button.m_Rect;
    const std::vector<Quad> quads = DrawRow(entry);
    // Rows stand 15 apart: each keeps to its half of the gaps; the rating
    // tab may reach a little past the face's right end.
    const float gap = 7.5f;
    for (const Quad& q : m_Text.Images(quads)) {
      const Rect b = Bounds(q);
      EXPECT_GE(b.y, r.y - gap);
      EXPECT_LE(b.y + b.height, r.y + r.height + gap);
      EXPECT_GE(b.x, r.x - gap);
      EXPECT_LE(b.x + b.width, r.x + 1.05f * r.width);
    }
    const std::vector<SDrawnText> texts = m_Text.Texts(quads);
    EXPECT_EQ(texts.size(), i == 2 ? 3u : 4u) << "caption, number, and the notice or the score's two";
    // The texts start on the face (the fixture's glyphs are wider than the
    // game's, so their ends tell nothing).
    for (const SDrawnText& text : texts) {
      SCOPED_TRACE(std::string(text.m_sText.begin(), text.m_sText.end()));
      EXPECT_GE(text.m_First.x, r.x);
      EXPECT_LT(text.m_First.x, r.x + r.width);
      EXPECT_GE(text.m_First.y, r.y);
      EXPECT_LE(text.m_First.y + text.m_First.height, r.y + r.height);
    }
  }
}

TEST_F(UIChapterPageTest, ALongScoreAndTheLockNoticeEndShortOfThePlayMarkAndTheTab) {
  // The score and the notice start at fixed offsets in large fonts: a
  // six-digit score would run into the play mark, the notice under the
  // rating tab over the face's top right corner. The fixture's glyphs are
  // wider than the game's, which makes the room tighter still.
  const TSmartPtr<UIChapterPage> page = ThreeFloorPage();
  ASSERT_EQ(page->GetFloors().GetCount(), 3u);
  // The play mark: 64 pixels at 0.6 on top of the UI scale, centred at
  // 0.96 of the row's width.
  const float mark = 0.6f * 0.5f * 64.0f;
  for (u32 i = 0; i < 3; ++i) {
    SCOPED_TRACE(testing::Message() << "row " << i);
    Entry entry = page->GetFloors()[i];
    entry.m_bSelected = i != 0;
    entry.m_fSelection = entry.m_bSelected ? 1.0f : 0.0f;
    entry.m_Button.m_bLocked = i == 2;
    entry.m_iBestScore = 987654;
    const Rect r = entry.m_Button.m_Rect;
    const std::vector<Quad> quads = DrawRow(entry);
    const std::vector<SDrawnText> texts = m_Text.Texts(quads);
    ASSERT_EQ(texts.size(), i == 2 ? 3u : 4u);
    const SDrawnText& last = texts.back();
    const float playLeft = r.x + 0.96f * r.width - 0.5f * mark;
    if (i == 2) {
      const std::vector<Quad> tab = Of(quads, Tile(EUIImage::BRICK_RATING));
      ASSERT_EQ(tab.size(), 1u);
      EXPECT_LE(last.Right(), Bounds(tab[0]).x) << "the notice";
      EXPECT_GT(last.Right(), Bounds(tab[0]).x - 10.0f) << "shrunk no more than it must";
      continue;
    }
    EXPECT_EQ(last.m_sText.size(), 7u) << "987,654";
    EXPECT_LE(last.Right(), playLeft) << "the score";
    const std::vector<Quad> play = Of(quads, Tile(EUIImage::ICON_PLAY));
    ASSERT_EQ(play.size(), i == 1 ? 1u : 0u);
    if (i == 1) {
      EXPECT_NEAR(Bounds(play[0]).x, playLeft, 1e-3f);
    }
  }
}

TEST_F(UIChapterPageTest, WithTheGamepadALongScoreEndsShortOfTheConfirmButton) {
  // The controller's confirm button stands left of the play mark, on the
  // score's line: the score shrinks to end short of it as of the mark.
  const TSmartPtr<UIChapterPage> page = ThreeFloorPage();
  UseGameArtSize("IOS_A");
  m_Input.GetFadeState().m_uiMode = CGameInput::kModeGamepad;
  m_Input.GetFadeState().m_fFade = 1.0f;
  Entry entry = page->GetFloors()[0];
  entry.m_bSelected = true;
  entry.m_fSelection = 1.0f;
  entry.m_Button.m_fSelection = 1.0f;
  entry.m_iBestScore = 2147483647;
  const std::vector<Quad> quads = DrawRow(entry);
  const std::vector<Quad> prompts = Of(quads, Tile(EUIImage::IOS_A));
  ASSERT_EQ(prompts.size(), 1u);
  const Rect button = Bounds(prompts[0]);
  const std::vector<SDrawnText> texts = m_Text.Texts(quads);
  const SDrawnText* score = CGlyphText::FindText(texts, u"2,147,483,647");
  ASSERT_NE(score, nullptr);
  EXPECT_LE(score->Right(), button.x);
}

TEST_F(UIChapterPageTest, AChapterThatNeedsStarsShowsTheBigLockOverItsRows) {
  const TSmartPtr<UIChapterPage> page = Page(1);
  page->SetFade(1.0f);
  page->SetShaftPoint(Vec2{512.0f, 0.0f});
  const std::vector<Quad> quads = Quads([&] { page->Draw(m_Draw); });
  u32 big = 0;
  size_t lockAt = 0;
  size_t lastRow = 0;
  for (size_t i = 0; i < quads.size(); ++i) {
    if (!Of({quads[i]}, Tile(EUIImage::LEVEL_BTN)).empty()) lastRow = i;
    if (Of({quads[i]}, Tile(EUIImage::ICON_LOCK)).empty()) continue;
    const Rect b = Bounds(quads[i]);
    if (std::fabs(b.width - 20.0f) > 0.01f) continue;
    ++big;
    lockAt = i;
    EXPECT_NEAR(b.x, 502.0f, 0.01f);
    EXPECT_NEAR(b.y + b.height * 0.5f, 337.36f + 330.64f * 0.5f, 0.01f);
  }
  EXPECT_EQ(big, 1u);
  ASSERT_GT(lastRow, 0u);
  EXPECT_GT(lockAt, lastRow) << "drawn over the rows";
  EXPECT_EQ(lockAt, quads.size() - 1) << "last, after the scroll indicator";
}

TEST_F(UIChapterPageTest, TheListHoldsTheStageCountUpTo255Floors) {
  const struct {
    i32 stages;
    u32 rows;
  } cases[] = {{0, 0}, {300, 255}, {-4, 0}, {3, 3}};
  for (const auto& c : cases) {
    Chapter(2)->m_iStageCount = c.stages;
    const TSmartPtr<UIChapterPage> page = Page(2);
    page->SetFade(1.0f);
    Quads([&] { page->Draw(m_Draw); });
    EXPECT_EQ(page->GetFloors().GetCount(), c.rows) << c.stages;
  }
  // No rows: the backdrop is the dark red band from the top of the screen.
  Chapter(2)->m_iStageCount = 0;
  const TSmartPtr<UIChapterPage> empty = Page(2);
  empty->SetFade(1.0f);
  const std::vector<Quad> flat = Of(Quads([&] { empty->Draw(m_Draw); }), m_pFlat);
  ASSERT_FALSE(flat.empty());
  const Rect band = Bounds(flat[0]);
  EXPECT_NEAR(band.x, 0.0f, 0.01f);
  EXPECT_NEAR(band.y, 0.0f, 0.01f);
  EXPECT_NEAR(band.width, 1024.0f, 0.01f);
  EXPECT_NEAR(band.height, 768.0f, 0.01f);
  EXPECT_EQ(flat[0][0].color, PackColor(m_Setup.RGB_DARKRED, 1.0f));
  const TSmartPtr<UIChapterPage> hidden = Page(0);
  EXPECT_TRUE(Quads([&] { hidden->Draw(m_Draw); }).empty());
  EXPECT_TRUE(hidden->GetFloors().IsEmpty()) << "no list at fade 0";
}

TEST_F(UIChapterPageTest, ThePanelShowsTheDifficultyTierAndTheNeighbourArrows) {
  const struct {
    i32 difficulty;
    const char16_t* key;
    size_t icons;
  } tiers[] = {{4, u"diff_easy", 1},  {5, u"diff_medium", 2}, {18, u"diff_medium", 2},
               {19, u"diff_hard", 3}, {28, u"diff_hard", 3},  {29, u"diff_very_hard", 4}};
  const TSmartPtr<UIChapterPage> page = Page(0);
  Open(*page);
  for (const auto& t : tiers) {
    Chapter(0)->m_iDifficulty = t.difficulty;
    const std::vector<Quad> quads = Quads([&] { page->DrawOverlay(m_Draw); });
    EXPECT_EQ(Of(quads, Tile(EUIImage::ICON_BIOHAZARD)).size(), t.icons) << t.difficulty;
    EXPECT_NE(CGlyphText::FindText(m_Text.Texts(quads), t.key), nullptr) << t.difficulty;
  }
  const size_t arrows[] = {1, 2, 1};
  for (u32 i = 0; i < 3; ++i) {
    const TSmartPtr<UIChapterPage> other = Page(i);
    Open(*other);
    const std::vector<Quad> quads = Quads([&] { other->DrawOverlay(m_Draw); });
    EXPECT_EQ(Of(quads, Tile(EUIImage::ARROW_LARGE_SWIPE)).size(), arrows[i]) << i;
    EXPECT_EQ(other->HasPreviousChapter(), i > 0);
    EXPECT_EQ(other->HasNextChapter(), i < 2);
  }
  page->SetFade(0.5f);
  page->DrawOverlay(m_Draw);
  EXPECT_EQ(m_Draw.m_fAlpha, 0.5f) << "the fade times the finished glide";
  page->Show(false);
  m_Draw.m_fAlpha = 1.0f;
  page->DrawOverlay(m_Draw);
  EXPECT_EQ(m_Draw.m_fAlpha, 0.0f) << "hidden: the panel is gone at once";
}

TEST_F(UIChapterPageTest, ThePanelHoldsItsIconsAndTheArrowsKeepOffItOnEachScreen) {
  // The game's icon and arrow, four icons after the longest tier's text, on
  // the middle chapter (both arrows) of a phone's screen and a tablet's two.
  UseGamesRowImages();
  UseGameArtSize("ICON_BIOHAZARD");
  UseGameArtSize("ARROW_LARGE_SWIPE");
  Chapter(1)->m_iDifficulty = 29;
  const Vec2 screens[] = {{1334, 750}, {1024, 768}, {2048, 1536}};
  for (const Vec2& screen : screens) {
    SCOPED_TRACE(testing::Message() << screen.x << " x " << screen.y);
    Draw2D().SetScreenSize(Rect{0, 0, screen.x, screen.y}, false);
    Draw2D().OnScreenSize(screen);
    const TSmartPtr<UIChapterPage> page = Page(1);
    Open(*page);
    page->SetShaftPoint(Vec2{0.5f * screen.x, 0.0f});
    Quads([&] { page->Draw(m_Draw); });
    const std::vector<Quad> quads = Quads([&] { page->DrawOverlay(m_Draw); });
    const Rect panel = page->GetPanelRect();
    const std::vector<Quad> icons = Of(quads, Tile(EUIImage::ICON_BIOHAZARD));
    ASSERT_EQ(icons.size(), 4u);
    for (const Quad& q : icons) {
      const Rect b = Bounds(q);
      EXPECT_GE(b.x, panel.x);
      EXPECT_LE(b.x + b.width, panel.x + panel.width + 0.01f);
    }
    const std::vector<Quad> arrows = Of(quads, Tile(EUIImage::ARROW_LARGE_SWIPE));
    ASSERT_EQ(arrows.size(), 2u);
    for (const Quad& q : arrows) {
      const Rect b = Bounds(q);
      EXPECT_TRUE(b.x + b.width <= panel.x || b.x >= panel.x + panel.width)
          << "an arrow from " << b.x << " to " << b.x + b.width << " over the panel from " << panel.x << " to "
          << panel.x + panel.width;
    }
  }
}

TEST_F(UIChapterPageTest, AClosedChapterTellsHowManyStarsItNeeds) {
  const TSmartPtr<UIChapterPage> page = Page(1);
  Open(*page);
  ChapterStats(0)->m_iRatingTotal = 1;
  Quads([&] { page->DrawOverlay(m_Draw); });
  EXPECT_EQ(CDBNode::GetIntByURL(LocValues::GetNode(&m_App), CDBURL("stars"), 0), 2);
}

TEST_F(UIChapterPageTest, ThePanelsFirstSeparatorMakesRoomForTheStarsNeeded) {
  // The separators are the panel's flat rectangles 0.7 of its width wide;
  // the title's anchor is 70 s below the panel box, whose top is 10 s above
  // the panel rectangle.
  // An open chapter's difficulty separator is the panel's first; a closed
  // one's follows the line over the stars it still needs (3: chapter 0 has
  // earned none).
  const struct {
    u32 chapter;
    size_t index;
    float below;
    i32 stars;
  } cases[] = {{0, 0, 50.0f, 0}, {1, 1, 95.0f, 3}};
  for (const auto& c : cases) {
    LocValues::SetInt(&m_App, "stars", 0);
    const TSmartPtr<UIChapterPage> page = Page(c.chapter);
    Open(*page);
    const std::vector<Quad> quads = Quads([&] { page->DrawOverlay(m_Draw); });
    const Rect panel = page->GetPanelRect();
    const float anchor = panel.y - 5.0f + 35.0f;
    std::vector<float> lines;
    for (const Quad& q : Of(quads, m_pFlat)) {
      const Rect b = Bounds(q);
      if (std::fabs(b.width - 0.7f * panel.width) < 0.01f) lines.push_back(b.y);
    }
    ASSERT_GT(lines.size(), c.index) << c.chapter;
    EXPECT_NEAR(lines[c.index], anchor + c.below, 0.01f) << c.chapter;
    EXPECT_NEAR(lines[c.index + 1], anchor + c.below + 50.0f, 0.01f) << "the difficulty row between, " << c.chapter;
    EXPECT_EQ(CDBNode::GetIntByURL(LocValues::GetNode(&m_App), CDBURL("stars"), 0), c.stars);
  }
}

TEST_F(UIChapterPageTest, ThePanelCountsStarsAndShowsNoRankWithoutANetwork) {
  const TSmartPtr<UIChapterPage> page = Page(0);
  Open(*page);
  ChapterStats(0)->m_iRatingTotal = 37;
  const std::vector<SDrawnText> texts = m_Text.Texts(Quads([&] { page->DrawOverlay(m_Draw); }));
  EXPECT_NE(CGlyphText::FindText(texts, u"37/60"), nullptr);
  u32 norank = 0;
  for (const SDrawnText& t : texts) norank += t.m_sText == u"ui_rank_norank" ? 1u : 0u;
  EXPECT_EQ(norank, 3u) << "the rank, weekly and all-time rows";
}

TEST_F(UIChapterPageTest, TapsSelectRecordAndThenReturnToTheMainMenu) {
  CRecordingOperations commands;
  m_Context.m_pOperations = &commands;
  ChapterStats(0)->m_iFloorsCompleted = 2;
  ProfileStats()->m_iSelectedChapter = 1;
  const TSmartPtr<UIChapterPage> page = Page(0);
  page->Show(true);
  page->Update(m_Update);
  Touch(Vec2{500, 300}, Vec2{500, 300}, false);
  EXPECT_TRUE(page->OnTap(m_Context)) << "swallowed while fading in";
  EXPECT_EQ(page->GetHighlight(), -1);
  Open(*page);
  EXPECT_EQ(page->GetHighlight(), 0) << "not the selected chapter: floor 0, nothing selected";
  for (const Entry& e : page->GetFloors()) EXPECT_FALSE(e.m_bSelected);

  TapOn(*page, page->GetFloors()[5].m_Button.m_Rect);
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_locked"});
  EXPECT_EQ(page->GetHighlight(), -1);
  EXPECT_EQ(ProfileStats()->m_iSelectedChapter, 1);

  TapOn(*page, page->GetFloors()[2].m_Button.m_Rect);
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_action"});
  EXPECT_EQ(page->GetHighlight(), 2);
  for (u32 i = 0; i < page->GetFloors().GetCount(); ++i) EXPECT_EQ(page->GetFloors()[i].m_bSelected, i == 2) << i;
  EXPECT_EQ(ProfileStats()->m_iSelectedChapter, 0);
  EXPECT_EQ(ProfileStats()->m_iSelectedFloor, 2);
  EXPECT_FALSE(Challenge());
  EXPECT_TRUE(commands.m_aRun.empty());

  TapOn(*page, page->GetFloors()[2].m_Button.m_Rect);
  EXPECT_EQ(commands.m_aRun, std::vector<std::string>{"fe_main"});
}

TEST_F(UIChapterPageTest, TheCursorSkipsLockedFloorsWrapsAndDoesNotRecord) {
  ChapterStats(0)->m_iFloorsCompleted = 2;
  ProfileStats()->m_iSelectedChapter = 0;
  ProfileStats()->m_iSelectedFloor = 2;
  const TSmartPtr<UIChapterPage> page = Page(0);
  Open(*page);
  ASSERT_EQ(page->GetHighlight(), 2);
  ProfileStats()->m_iSelectedFloor = 7;
  EXPECT_TRUE(page->OnAction(Key(20), m_Context));
  EXPECT_EQ(page->GetHighlight(), 0) << "wraps past the locked floors";
  EXPECT_TRUE(page->GetFloors()[0].m_bSelected);
  EXPECT_EQ(page->GetScrollTarget(), 0);
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_action"});
  EXPECT_TRUE(page->OnAction(Key(19), m_Context));
  EXPECT_EQ(page->GetHighlight(), 2);
  EXPECT_EQ(ProfileStats()->m_iSelectedFloor, 7) << "the cursor records nothing";

  Quads([&] { page->Draw(m_Draw); });
  EXPECT_EQ(page->GetScrollTarget(), -1);
  EXPECT_NEAR(page->GetListArea().m_Slider.GetTarget(), 384.0f - (20.0f + 10.0f + 2 * 75.0f), 1e-3f);

  EXPECT_FALSE(page->OnAction(Key(8), m_Context)) << "chapter steps leave the action to the pages after";
  EXPECT_FALSE(page->OnAction(Key(7), m_Context));
  Played();

  ChapterStats(0)->m_iFloorsCompleted = 0;
  Chapter(0)->m_iRequiredRating = 5;
  page->Update(m_Update);
  EXPECT_TRUE(page->OnAction(Key(20), m_Context));
  EXPECT_EQ(page->GetHighlight(), 2) << "every floor locked";
  EXPECT_TRUE(Played().empty());
}

TEST_F(UIChapterPageTest, AFloorThatUnlocksOnScreenFlashesForTwoThirdsOfASecond) {
  const TSmartPtr<UIChapterPage> page = Page(0);
  Open(*page);
  Entry& floor3 = page->GetFloors()[3];
  ASSERT_TRUE(floor3.m_Button.m_bLocked);
  ChapterStats(0)->m_iFloorsCompleted = 3;
  for (int i = 0; i < 40; ++i) page->Update(m_Update);
  EXPECT_GT(floor3.m_fUnlockFlash, 0.0f);
  EXPECT_LT(floor3.m_fUnlockFlash, 1e-5f);
  page->Update(m_Update);
  EXPECT_EQ(floor3.m_fUnlockFlash, 0.0f);
  EXPECT_FALSE(floor3.m_Button.m_bLocked);
}

}  // namespace
}  // namespace vost::test
