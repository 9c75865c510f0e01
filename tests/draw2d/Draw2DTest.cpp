// CDraw2D: the UI scale, the screen questions, the font set it picks and the
// composites that draw the UI image table's pieces.

#include "TextTestSupport.h"
#include "draw2d/Draw2D.h"
#include "draw2d/UIAtlas.h"

#include <gtest/gtest.h>

namespace vost {
namespace {

using test::Bounds;
using test::Quad;

// Runs the UI drawer over a recording device and compares the quads, fonts and sizes that come out
// with worked values. A typical test sets a screen size, which fixes the global UI scale, draws
// between Begin() and End(), and then reads the recorded quads. The composites take their pieces
// from the global UI image table, so those tests add tiles and load the table before drawing. Both
// globals outlive the drawer, and TearDown puts them back for the next test.
class Draw2DTest : public test::TextFixture {
 protected:
  void SetUp() override {
    test::TextFixture::SetUp();
    // Replaces the base fixture's drawer; the static_cast in Ui() depends on this object being a
    // CDraw2D.
    m_spDraw = new CDraw2D(1.0f, 1.0f);
    Draw().Init(m_spFonts.Get(), m_spTiles.Get(), false);
  }
  void TearDown() override {
    // A height of 1536 gives scale 1, which is what tests outside this fixture may count on.
    Ui().OnScreenSize(Vec2{2048.0f, 1536.0f});
    UIAtlas_Clear();
    test::TextFixture::TearDown();
  }
  CDraw2D& Ui() { return static_cast<CDraw2D&>(Draw()); }
};

TEST_F(Draw2DTest, UIScaleFollowsTheScreen) {
  struct Case {
    float w, h, scale;
  };
  // The scale is height / 1536 with a floor of 0.3: 768 gives 0.5, and 320 would give 0.21 but is
  // raised to 0.3. The third case tells height from width, as 2732 / 2048 is slightly more than
  // 2048 / 1536.
  const Case cases[] = {{1024, 768, 0.5f}, {2048, 1536, 1.0f}, {2732, 2048, 2048.0f / 1536.0f}, {480, 320, 0.3f}};
  for (const Case& c : cases) {
    Ui().OnScreenSize(Vec2{c.w, c.h});
    EXPECT_FLOAT_EQ(UIScale::Get(), c.scale) << c.w;
  }
  // A zero width leaves the scale alone; the height by itself would have given 0.5.
  Ui().OnScreenSize(Vec2{0.0f, 768.0f});
  EXPECT_FLOAT_EQ(UIScale::Get(), 0.3f);

  Ui().OnScreenSize(Vec2{1024.0f, 768.0f});
  EXPECT_FLOAT_EQ(UIScale::Float(10.0f), 5.0f);
  EXPECT_FLOAT_EQ(UIScale::Round(10.0f), 5.0f);
  EXPECT_FLOAT_EQ(UIScale::Vec2(Vec2{2.0f, 4.0f}).y, 2.0f);
  Ui().OnScreenSize(Vec2{2048.0f, 1536.0f});
  // Rounding 0.4 to the nearest whole number would give 0, but the answer is 1, so a thin size
  // does not vanish.
  EXPECT_FLOAT_EQ(UIScale::Round(0.4f), 1.0f);
}

TEST_F(Draw2DTest, ScreenQuestions) {
  struct Case {
    float w, h;
    bool small, wide;
  };
  // Height 748 still counts as small and 749 does not. At height 640 the width decides: 1024 is
  // not wide, 1136 is.
  const Case cases[] = {{1024, 748, true, false},
                        {1024, 749, false, false},
                        {1024, 640, true, false},
                        {1136, 640, true, true},
                        {1024, 768, false, false}};
  for (const Case& c : cases) {
    // Both questions read the view rectangle, so it is set directly and the UI scale stays out of
    // it.
    Draw().m_rcView = Rect{0.0f, 0.0f, c.w, c.h};
    EXPECT_EQ(Ui().IsSmallScreen(), c.small) << c.w << "x" << c.h;
    EXPECT_EQ(Ui().IsWideScreen(), c.wide) << c.w << "x" << c.h;
  }
}

TEST_F(Draw2DTest, FontSetIsScaledBelowOne) {
  Ui().OnScreenSize(Vec2{1024.0f, 768.0f});
  Begin();
  Draw().SetFont(0);
  End();
  ASSERT_NE(Draw().GetCurrentFont(), nullptr);
  // At scale 0.5 the drawer selects from a set of its own, whose faces have half the line height.
  EXPECT_NE(Draw().GetFontSet(), m_spFonts.Get());
  EXPECT_FLOAT_EQ(Draw().GetCurrentFont()->m_fLineHeight, 0.5f * test::CBlockFace::kSize);

  Ui().OnScreenSize(Vec2{2048.0f, 1536.0f});
  Begin();
  // Selected again after the size change; at scale 1 index 0 gives the original face from the
  // registered set.
  Draw().SetFont(0);
  End();
  EXPECT_EQ(Draw().GetFontSet(), m_spFonts.Get());
  EXPECT_EQ(Draw().GetCurrentFont(), m_pFace);
}

TEST_F(Draw2DTest, TileSlotsDrawAtTheUIScale) {
  Ui().OnScreenSize(Vec2{1024.0f, 768.0f});
  Begin();
  Ui().DrawTile(Vec2{0.0f, 0.0f}, m_pPlain, 0, 0);
  Ui().DrawTileScaled(2.0f, Vec2{0.0f, 0.0f}, m_pPlain, 0, 0);
  End();
  const std::vector<Quad> quads = m_spDevice->AllQuads();
  ASSERT_EQ(quads.size(), 2u);
  // The tile is 32 by 16 units: 32 * 0.5 = 16 here, and 32 * 2 * 0.5 = 32 for the scaled call.
  EXPECT_FLOAT_EQ(Bounds(quads[0]).width, 16.0f);
  EXPECT_FLOAT_EQ(Bounds(quads[1]).width, 32.0f);
  EXPECT_FLOAT_EQ(Ui().GetTileSize(m_pPlain).y, 8.0f);
  EXPECT_FLOAT_EQ(Ui().GetTileSize(nullptr).x, 0.0f);
}

TEST_F(Draw2DTest, GlowBarCapsAndMiddle) {
  AddTile("GLOW_LEFT", {0.0f, 0.0f, 0.25f, 0.25f}, 8, 8);
  AddTile("GLOW_MID", {0.5f, 0.0f, 0.25f, 0.25f}, 8, 8);
  // Loaded after the tiles are added, since the table is filled from the map.
  UIAtlas_Load(m_spTiles.Get());
  Begin();
  Draw().m_iAlign = kAlignCentreX;
  Ui().DrawThreePartBar(Rect{100.0f, 10.0f, 100.0f, 20.0f});
  End();
  const std::vector<Quad> quads = m_spDevice->AllQuads();
  ASSERT_EQ(quads.size(), 3u);
  // Centred on x = 100, a width of 100 runs from 50 to 150. Two caps of 35 leave 30 for the
  // middle, from 85 to 115.
  EXPECT_EQ(Bounds(quads[0]), (Rect{50.0f, 10.0f, 35.0f, 20.0f}));
  EXPECT_EQ(Bounds(quads[1]), (Rect{85.0f, 10.0f, 30.0f, 20.0f}));
  EXPECT_EQ(Bounds(quads[2]), (Rect{115.0f, 10.0f, 35.0f, 20.0f}));
  // The right cap reuses GLOW_LEFT, so its first vertex takes the tile's right edge, u = 0.25.
  EXPECT_FLOAT_EQ(quads[2][0].u, 0.25f);  // mirrored
  EXPECT_EQ(Draw().m_iAlign, kAlignCentreX);
}

TEST_F(Draw2DTest, SpinnerTurnsOncePerUnitOfTime) {
  AddTile("BIOHAZARD_SPINNER", {0.0f, 0.0f, 1.0f, 1.0f}, 64, 64);
  UIAtlas_Load(m_spTiles.Get());
  Begin();
  Ui().DrawSpinner(Vec2{100.0f, 100.0f}, 1.25f, 1.0f);
  // Read now, because the next call overwrites the angle.
  const float angle = Draw().m_fAngle;
  Ui().DrawSpinner(Vec2{100.0f, 100.0f}, 0.25f, 1.0f);
  End();
  EXPECT_FLOAT_EQ(angle, Draw().m_fAngle);
  // Whole turns drop out: 1.25 leaves 0.25, a quarter of a full circle.
  EXPECT_NEAR(angle, 6.283f / 4.0f, 1e-5f);
  const std::vector<Quad> quads = m_spDevice->AllQuads();
  ASSERT_EQ(quads.size(), 2u);
  EXPECT_EQ(quads[0][0].color, 0x7fffffffu);
}

TEST_F(Draw2DTest, ClockWipeRevealsClockwise) {
  struct Case {
    float f;
    std::vector<std::vector<std::pair<float, float>>> quads;
  };
  // The hand starts at the top of the centre line. At 0.125 it points to the top right corner, so
  // one quad from the centre is enough. At 0.625 the finished right half is one quad, and a second
  // reaches from the centre to the bottom left corner. Corners that are not needed repeat the
  // hand's end, which at 0.25 leaves the second quad without area.
  const Case cases[] = {
      {0.125f, {{{50, 50}, {50, 0}, {100, 0}, {100, 0}}}},
      {0.25f, {{{50, 0}, {100, 0}, {100, 50}, {50, 50}}, {{50, 50}, {100, 50}, {100, 50}, {100, 50}}}},
      {0.625f, {{{50, 0}, {100, 0}, {100, 100}, {50, 100}}, {{50, 50}, {50, 100}, {0, 100}, {0, 100}}}},
  };
  for (const Case& c : cases) {
    // The device keeps adding to its list, so the previous case's draws must go first.
    m_spDevice->m_aDraws.clear();
    Begin();
    Ui().DrawTileClockWipe(Rect{0.0f, 0.0f, 100.0f, 100.0f}, m_pPlain, c.f);
    End();
    const std::vector<Quad> quads = m_spDevice->AllQuads();
    ASSERT_EQ(quads.size(), c.quads.size()) << c.f;
    for (size_t i = 0; i < quads.size(); ++i) {
      for (size_t v = 0; v < 4; ++v) {
        EXPECT_NEAR(quads[i][v].x, c.quads[i][v].first, 1e-3f) << c.f << " " << i << " " << v;
        EXPECT_NEAR(quads[i][v].y, c.quads[i][v].second, 1e-3f) << c.f << " " << i << " " << v;
      }
    }
  }
}

}  // namespace
}  // namespace vost
