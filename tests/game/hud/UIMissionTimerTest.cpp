// The mission clocks through the real UI drawer into the recording device at
// 1024 x 768: where the three blocks' backdrops stand, the countdown's value
// and colour, its end, the par dots, the stopwatch's text and the labels.
// The drawer holds the text tests' block face, so every text is formatted
// into the drawer's shared buffer, where the last one is read.

#include "../../draw2d/TextTestSupport.h"
#include "HudWidgetSupport.h"
#include "draw2d/TextBuilder.h"
#include "gameworld/GameWorld.h"
#include "hud/UIMissionTimer.h"

#include <string>

namespace vost::test {
namespace {

class UIMissionTimerTest : public HudWidgetFixture {
 protected:
  void SetUp() override {
    HudWidgetFixture::SetUp();
    for (i32 code : CBlockFace::kCodes) {
      AddTile(CBlockFace::TileName(code).c_str(), {static_cast<float>(code) / 4096.0f, 0.9f, 0.0f, 0.0f}, 10, 10);
    }
    m_spFonts = new CFontRegistry();
    m_spFonts->AddFont(String("block"), new CBlockFace(m_spTiles.Get()), 0, 1);
    Draw2D().Init(m_spFonts.Get(), m_spTiles.Get(), false);
  }
  std::vector<Quad> DrawClocks() {
    // Every font index the clocks ask for falls back on the one face.
    return Quads([&] {
      Draw2D().SetFont(0);
      UIMissionTimer::Draw(m_Countdown, m_Stopwatch, m_Draw);
    });
  }
  void Countdown(float seconds, const char* label = "") {
    m_Countdown.m_uActive = 1;
    m_Countdown.m_fRemaining = seconds;
    m_Countdown.m_sLabel = String(label);
  }
  /// The centres of the "LIGHTBLOB" quads, in drawing order.
  std::vector<Vec2> Blobs(const std::vector<Quad>& quads) {
    std::vector<Vec2> centres;
    for (const Quad& q : Of(quads, "LIGHTBLOB")) centres.push_back(Centre(Bounds(q)));
    return centres;
  }
  static std::u16string Formatted() { return CDrawBase::GetFormattedTextW(); }

  TSmartPtr<CFontRegistry> m_spFonts;
  UIMissionTimer m_Countdown;
  UIStopwatch m_Stopwatch;
};

TEST_F(UIMissionTimerTest, TheCountdownBlinksRedInItsLastThreeSeconds) {
  m_Setup.m_fAbsSine = 0.5f;
  const struct {
    float remaining;
    const char16_t* text;
    u32 colour;
  } cases[] = {{2.4f, u"2", 0xBF0000FFu},    // red at 0.5 + 0.5 x bounce
               {3.0f, u"3", 0xFFFFCCCCu},    // RGB_NORMAL
               {2.5f, u"2", 0xBF0000FFu},    // the format rounds half to even
               {-0.5f, u"0", 0xBF0000FFu}};  // expired: 0 for one more second
  for (const auto& c : cases) {
    Countdown(c.remaining);
    const std::vector<Quad> quads = DrawClocks();
    EXPECT_EQ(Formatted(), c.text) << c.remaining;
    EXPECT_EQ(Draw2D().m_uColor0, c.colour) << c.remaining;
    ASSERT_EQ(Blobs(quads).size(), 1u) << c.remaining;
    EXPECT_EQ(m_Countdown.m_uActive, 1);
  }

  Countdown(-1.0f);
  EXPECT_TRUE(DrawClocks().empty()) << "at -1 s it is gone";
  EXPECT_EQ(m_Countdown.m_uActive, 0);
  m_Countdown.m_fRemaining = 5.0f;
  EXPECT_TRUE(DrawClocks().empty()) << "and stays inactive";
}

TEST_F(UIMissionTimerTest, ATimedObjectiveMovesTheBlocksBelowItDown) {
  Countdown(10.0f);
  std::vector<Vec2> blobs = Blobs(DrawClocks());
  ASSERT_EQ(blobs.size(), 1u);
  EXPECT_EQ(blobs[0].x, 512.0f);
  EXPECT_EQ(blobs[0].y, 40.0f);
  const Rect size = Bounds(Of(DrawClocks(), "LIGHTBLOB")[0]);
  EXPECT_EQ(size.width, 32.0f) << "the countdown's backdrop at half its pixel size";

  m_spWorld->m_ObjectiveList.m_bTimed = true;
  m_spWorld->m_ObjectiveList.m_fElapsedTime = 75.5f;
  const std::vector<Quad> quads = DrawClocks();
  blobs = Blobs(quads);
  // The clock's backdrop, the two dots (empty, then filled under par) and
  // the countdown's backdrop.
  ASSERT_EQ(blobs.size(), 6u);
  EXPECT_EQ(blobs[0].y, 40.0f);
  EXPECT_EQ(Bounds(Of(quads, "LIGHTBLOB")[0]).width, 48.0f);
  EXPECT_EQ(blobs[5].y, 104.0f) << "64 pixels further down";
}

TEST_F(UIMissionTimerTest, ParDotsAreFilledOnlyUnderTheirParTimes) {
  CObjectiveList& list = m_spWorld->m_ObjectiveList;
  list.m_bTimed = true;
  list.m_fParTime0 = 30.0f;
  list.m_fParTime1 = 60.0f;
  const u32 empty = 0x7F993300u;  // RGB_BOXBLUEFILL at half opacity
  const u32 filled = 0xFFFFCCCCu;
  const struct {
    float elapsed;
    int leftFilled, rightFilled;
  } cases[] = {{10.0f, 1, 1}, {30.0f, 1, 0}, {45.0f, 1, 0}, {60.0f, 0, 0}};
  for (const auto& c : cases) {
    list.m_fElapsedTime = c.elapsed;
    const std::vector<Quad> quads = DrawClocks();
    int left = 0, right = 0, empties = 0;
    for (const Quad& q : Of(quads, "LIGHTBLOB")) {
      const Vec2 at = Centre(Bounds(q));
      if (at.y != 74.0f) continue;
      EXPECT_EQ(Bounds(q).width, 32.0f);
      if (q[0].color == empty) ++empties;
      if (q[0].color != filled) continue;
      (at.x == 501.0f ? left : right) += 1;
      EXPECT_TRUE(at.x == 501.0f || at.x == 523.0f) << at.x;
    }
    EXPECT_EQ(empties, 2) << c.elapsed;
    EXPECT_EQ(left, c.leftFilled) << c.elapsed << ": the left dot tests par_time1";
    EXPECT_EQ(right, c.rightFilled) << c.elapsed << ": the right dot tests par_time0";
  }
  EXPECT_EQ(Formatted(), u"01:00") << "the clock in minutes and seconds";
}

TEST_F(UIMissionTimerTest, TheStopwatchShowsWholeSecondsWhileItRuns) {
  m_Stopwatch.m_uRunning = 1;
  m_Stopwatch.m_fElapsed = 9.99f;
  std::vector<Vec2> blobs = Blobs(DrawClocks());
  ASSERT_EQ(blobs.size(), 1u);
  EXPECT_EQ(blobs[0].y, 40.0f);
  EXPECT_EQ(Formatted(), u"00:09");

  m_Stopwatch.m_uRunning = 0;
  EXPECT_TRUE(DrawClocks().empty()) << "stopped: hidden";
  m_Stopwatch.m_uRunning = 1;
  m_Stopwatch.m_fElapsed = -999.0f;
  EXPECT_TRUE(DrawClocks().empty()) << "never started";
}

TEST_F(UIMissionTimerTest, ALabelIsTextAndAnEmptyOneLeavesNoGap) {
  m_Stopwatch.m_uRunning = 1;
  m_Stopwatch.m_fElapsed = 1.0f;
  Countdown(10.0f);
  std::vector<Vec2> blobs = Blobs(DrawClocks());
  ASSERT_EQ(blobs.size(), 2u);
  EXPECT_EQ(blobs[1].y, 40.0f + 20.0f + 28.0f) << "the value 20 pixels below the block's start";

  Countdown(10.0f, "%d%%");
  const std::vector<Quad> quads = DrawClocks();
  blobs = Blobs(quads);
  ASSERT_EQ(blobs.size(), 2u);
  EXPECT_EQ(blobs[1].y, 40.0f + 40.0f + 28.0f) << "40 below it under a label";
  // The face has glyphs for "%" and "d" but none for digits.
  std::u16string shown;
  for (const Quad& q : quads) {
    const char16_t c = static_cast<char16_t>(q[0].u * 4096.0f + 0.5f);
    // Characters the face lacks fall back on its space.
    if (q[0].v == 0.9f && c != u' ') shown += c;
  }
  EXPECT_EQ(shown, u"%d%%") << "the label as its four characters, not a format";
}

}  // namespace
}  // namespace vost::test
