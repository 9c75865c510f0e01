// The gauges through the real UI drawer into the recording device at UI
// scale 0.5: which images they draw, in which palette colour, how far a
// ring sweeps and a bar fills, and the numbers they write.

#include "../items/ComboTestSupport.h"
#include "UIDrawSupport.h"
#include "draw2d/TextBuilder.h"
#include "frontend/UIContext.h"
#include "frontend/UIGauges.h"
#include "frontend/UILayout.h"
#include "frontend/UISetup.h"
#include "progress/Profile.h"

#include <cmath>
#include <limits>

namespace vost::test {
namespace {

class UIGaugesTest : public UIDrawFixture {
 protected:
  void SetUp() override {
    UIDrawFixture::SetUp();
    struct Image {
      const char* name;
      // The image's size before the UI scale. At scale 0.5 the cog's 120 becomes the 60 pixels
      // that LevelCog answers.
      u16 w, h;
    } images[] = {{"ICON_LEVELCOG_BASE", 120, 120}, {"ICON_LEVELCOG_RIM", 120, 120},
                  {"ICON_LEVELCOG_GOLD", 130, 130}, {"ICON_WEAPONMAXUPGRADED", 140, 140},
                  {"ADDITIVE_SPARKLE", 64, 64},     {"OVERHEAT_BASE", 300, 80},
                  {"OVERHEAT_BAR", 160, 40},        {"CIRCLE", 64, 64},
                  {"ICON_OVERHEAT", 48, 48},        {"BRICK_RATING", 200, 80},
                  {"ICON_RATING", 40, 40},          {"ICON_BIOHAZARD", 32, 32},
                  {"ICON_KILLCOUNT", 72, 72},       {"COSTBAR_END", 30, 60},
                  {"COSTBAR_STRETCH", 16, 60},      {"ICON_CURRENCY", 50, 50}};
    float v = 0.5f;
    for (const Image& image : images) {
      // Every image gets a strip of its own in the atlas: the sixteen start at 0.5 and lie 0.02
      // apart, each 0.01 high. No two overlap, so a quad can be traced back to its image.
      AddTile(image.name, {0.9f, v, 0.01f, 0.01f}, image.w, image.h);
      v += 0.02f;
    }
    UIAtlas_Load(m_spTiles.Get());
    // Alpha comes first in these values. The eight colours all differ, so a quad's packed colour
    // is enough to tell which palette entry was used.
    m_Setup.RGB_WHITE = Color4{1, 1, 1, 1};
    m_Setup.RGB_SPLASHBLUE = Color4{1, 0.4f, 0.7f, 1.0f};
    m_Setup.RGB_DARKERBLUE = Color4{1, 0.0f, 0.1f, 0.4f};
    m_Setup.RGB_BRIGHTBLUE = Color4{1, 0.2f, 0.6f, 1.0f};
    m_Setup.RGB_LIGHTGREEN = Color4{1, 0.5f, 1.0f, 0.5f};
    m_Setup.RGB_DARKGRAY = Color4{1, 0.3f, 0.3f, 0.3f};
    m_Setup.RGB_NEARBLACK = Color4{1, 0.05f, 0.05f, 0.05f};
    m_Setup.RGB_SHIELDTINT = Color4{1, 0.9f, 0.8f, 0.2f};
    m_Context.m_pDraw = &Draw2D();
    m_Context.m_pSetup = &m_Setup;
  }

  u32 Pack(const Color4& c, float opacity = 1.0f) const { return PackColor(c, opacity); }
  /// The rectangles filled with the flat tile.
  std::vector<Quad> Filled(const std::vector<Quad>& quads) { return Of(quads, m_pFlat); }
  static void ExpectRect(const Rect& got, const Rect& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 0.01f) << what;
    EXPECT_NEAR(got.y, want.y, 0.01f) << what;
    EXPECT_NEAR(got.width, want.width, 0.01f) << what;
    EXPECT_NEAR(got.height, want.height, 0.01f) << what;
  }
  // Reads what the text builder holds now, which may be left from an earlier draw. Tests that
  // expect no number therefore put "none" in first and check that it is still there.
  std::u16string Text() { return std::u16string(Draw2D().GetTextBuilder().GetText()); }

  UISetup m_Setup;
  SUIDrawContext m_Context;
};

// Converting a float outside the integer's range, or a NaN, is undefined in C++, so these cases
// need answers of their own. 2147483648 is one more than the largest i32 and has to stop there,
// while -2147483648 is exactly the smallest and passes unchanged.
TEST(ToDisplayIntTest, TruncatesAndSaturates) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float in;
    i32 out;
  } cases[] = {{12.9f, 12},
               {-12.9f, -12},
               {nan, 0},
               {1e30f, std::numeric_limits<i32>::max()},
               {2147483648.0f, std::numeric_limits<i32>::max()},
               {-1e30f, std::numeric_limits<i32>::min()},
               {-2147483648.0f, std::numeric_limits<i32>::min()},
               {std::numeric_limits<float>::infinity(), std::numeric_limits<i32>::max()}};
  for (const auto& c : cases) EXPECT_EQ(ToDisplayInt(c.in), c.out) << c.in;
}

TEST_F(UIGaugesTest, StatBarNumbers) {
  const struct {
    float current;
    i32 format;
    const char16_t* text;
  } cases[] = {{0.25f, 1, u"25%"}, {12.5f, 0, u"13"}, {1e30f, 1, u"2147483647%"}, {-3.7f, 0, u"-3"}};
  // Format 1 writes a percentage, so 0.25 becomes 25%; format 0 writes the value itself. The
  // numbers fit adding a half and then cutting towards zero: 12.5 gives 13, and -3.7 becomes -3.2
  // and then -3. A huge value stops at the largest integer.
  for (const auto& c : cases) {
    const SStatBarValues values{0, c.current, 1, 1, c.format};
    Quads([&] { UIDraw::StatBar(m_Context, Rect{0, 0, 200, 20}, 10, true, values, 1.0f, 1.0f); });
    EXPECT_EQ(Text(), std::u16string(c.text)) << c.current;
  }
  // Without a usable maximum or potential nothing is drawn, the number neither.
  for (const SStatBarValues empty : {SStatBarValues{1, 1, 1, 0.00009f, 0}, SStatBarValues{1, 1, 0.00009f, 10, 0}}) {
    Draw2D().GetTextBuilder().Start(u"none");
    Quads([&] { UIDraw::StatBar(m_Context, Rect{0, 0, 200, 20}, 10, true, empty, 1.0f, 1.0f); });
    EXPECT_EQ(Text(), u"none");
  }
}

TEST_F(UIGaugesTest, LevelCogBelowTheTopLevelDrawsTheCogRingAndNumber) {
  float width = 0;
  std::vector<Quad> quads = Quads([&] {
    // Level 9 is the last that still gets a cog, a ring and a number; the next test shows 10
    // replacing all three with one icon.
    width = UIDraw::LevelCog(m_Context, false, Vec2{200, 200}, 9, 0.5f, 1.0f, 1.0f, 0.0f);
  });
  EXPECT_FLOAT_EQ(width, 60.0f);
  const std::vector<Quad> base = Of(quads, Tile(EUIImage::ICON_LEVELCOG_BASE));
  ASSERT_EQ(base.size(), 1u);
  EXPECT_EQ(base[0][0].color, Pack(m_Setup.RGB_SPLASHBLUE));
  const std::vector<Quad> rim = Of(quads, Tile(EUIImage::ICON_LEVELCOG_RIM));
  // The first rim quad is the dark ring and the bright sweep is laid over it. The sweep may take
  // several quads, so only a minimum is asked for. With progress 0 just the dark ring is left.
  ASSERT_GE(rim.size(), 2u);
  EXPECT_EQ(rim[0][0].color, Pack(m_Setup.RGB_DARKERBLUE));
  for (size_t i = 1; i < rim.size(); ++i) EXPECT_EQ(rim[i][0].color, Pack(m_Setup.RGB_BRIGHTBLUE));
  EXPECT_EQ(Text(), u"9");

  quads = Quads([&] { UIDraw::LevelCog(m_Context, false, Vec2{200, 200}, 9, 0.0f, 1.0f, 1.0f, 0.0f); });
  EXPECT_EQ(Of(quads, Tile(EUIImage::ICON_LEVELCOG_RIM)).size(), 1u);
}

TEST_F(UIGaugesTest, LevelCogPastTheTopLevelDrawsOneIcon) {
  for (bool maxIcon : {false, true}) {
    Draw2D().GetTextBuilder().Start(u"none");
    const std::vector<Quad> quads = Quads([&] {
      UIDraw::LevelCog(m_Context, maxIcon, Vec2{200, 200}, 10, 0.5f, 1.0f, 1.0f, 0.0f);
    });
    // A single quad in all means that the half-full progress is ignored at this level, and the
    // text left at "none" means that no number is written. The flag only chooses between the two
    // icons.
    ASSERT_EQ(quads.size(), 1u);
    const EUIImage want = maxIcon ? EUIImage::ICON_WEAPONMAXUPGRADED : EUIImage::ICON_LEVELCOG_GOLD;
    EXPECT_EQ(Of(quads, Tile(want)).size(), 1u);
    EXPECT_EQ(Text(), u"none");
  }
}

TEST_F(UIGaugesTest, LevelCogFlashPopsTheNumber) {
  const std::vector<Quad> quads = Quads([&] {
    UIDraw::LevelCog(m_Context, false, Vec2{200, 200}, 3, 0.0f, 1.0f, 1.0f, 1.0f);
  });
  const std::vector<Quad> sparkle = Of(quads, Tile(EUIImage::ADDITIVE_SPARKLE));
  ASSERT_EQ(sparkle.size(), 1u);
  EXPECT_EQ(sparkle[0][0].color >> 24, 252u);
  // The number's scale is one plus the flash: 1.0 doubles it and 0.5 gives 1.5. It is read from
  // the drawer after the call.
  EXPECT_FLOAT_EQ(Draw2D().m_fUniformScale, 2.0f);
  Quads([&] { UIDraw::LevelCog(m_Context, false, Vec2{200, 200}, 3, 0.0f, 1.0f, 1.0f, 0.5f); });
  EXPECT_FLOAT_EQ(Draw2D().m_fUniformScale, 1.5f);
}

TEST_F(UIGaugesTest, OverheatGaugeFillsFromHalfHeat) {
  std::vector<Quad> quads = Quads([&] { UIDraw::OverheatGauge(m_Context, Vec2{300, 300}, 0.5f, 1.0f); });
  // At half heat the gauge is still drawn, but with no alpha and an empty bar, so it can fade in
  // from there without a jump.
  for (const Quad& q : quads) EXPECT_EQ(q[0].color >> 24, 0u);
  for (const Quad& q : Of(quads, Tile(EUIImage::OVERHEAT_BAR))) EXPECT_NEAR(Bounds(q).width, 0.0f, 0.01f);

  quads = Quads([&] { UIDraw::OverheatGauge(m_Context, Vec2{300, 300}, 0.75f, 1.0f); });
  const std::vector<Quad> bar = Of(quads, Tile(EUIImage::OVERHEAT_BAR));
  ASSERT_EQ(bar.size(), 1u);
  // Heat from 0.5 to 1 is spread over the whole bar, so 0.75 fills half of it. The image's 160 at
  // UI scale 0.5 is 80, times 1.15 is 92, and half of that is 46 pixels.
  EXPECT_NEAR(Bounds(bar[0]).width, 160.0f * 0.5f * 1.15f * 0.5f, 0.01f);
  EXPECT_EQ(bar[0][0].color, 0xFFFFFFFFu);
  const std::vector<Quad> icon = Of(quads, Tile(EUIImage::ICON_OVERHEAT));
  ASSERT_EQ(icon.size(), 1u);
  // The icon brightens along with the bar: half filled gives half of 255, cut to 127, or 7F in
  // each colour channel, while alpha stays full.
  EXPECT_EQ(icon[0][0].color, 0xFF7F7F7Fu);
}

TEST_F(UIGaugesTest, OverheatedGaugeBlinksItsIcon) {
  // The two values sit on either side of the switch: 0.5 itself still shows the icon white, 0.49
  // turns it black. There is no shade in between.
  for (const float blink : {0.5f, 0.49f}) {
    m_Setup.m_fAbsSine = blink;
    const std::vector<Quad> quads = Quads([&] { UIDraw::OverheatGauge(m_Context, Vec2{300, 300}, 1.0f, 1.0f); });
    const std::vector<Quad> icon = Of(quads, Tile(EUIImage::ICON_OVERHEAT));
    ASSERT_EQ(icon.size(), 1u);
    EXPECT_EQ(icon[0][0].color, blink >= 0.5f ? 0xFFFFFFFFu : 0xFF000000u);
    EXPECT_FALSE(Of(quads, Tile(EUIImage::CIRCLE)).empty());
  }
  // Late in the cooldown the whole gauge fades: b = 1 - 5 x 0.1.
  const std::vector<Quad> quads = Quads([&] { UIDraw::OverheatGauge(m_Context, Vec2{300, 300}, 1.0f, 0.1f); });
  const std::vector<Quad> base = Of(quads, Tile(EUIImage::OVERHEAT_BASE));
  ASSERT_EQ(base.size(), 1u);
  // Half of 255 is 127.5, and packing the colour cuts it to 127.
  EXPECT_EQ(base[0][0].color >> 24, 127u);
}

TEST_F(UIGaugesTest, RatingPlateLightsItsStars) {
  for (const i32 stars : {0, 5}) {
    // Switched on beforehand to check that the plate leaves the setting as it found it. The stars
    // themselves are placed without snapping, since centres such as 333.4 and 386.6 are not on
    // whole or half pixels.
    Draw2D().SetPixelSnap(true);
    const std::vector<Quad> quads = Quads([&] { UIDraw::RatingPlate(m_Context, Vec2{400, 300}, stars, true, 1.0f); });
    const std::vector<Quad> plate = Of(quads, Tile(EUIImage::BRICK_RATING));
    ASSERT_EQ(plate.size(), 1u);
    EXPECT_EQ(plate[0][0].color, 0xFFFFE696u);
    const std::vector<Quad> icons = Of(quads, Tile(EUIImage::ICON_RATING));
    // There are three stars whatever the rating is. A rating of 0 leaves them all dark, and 5,
    // which is more than there are, lights them all without adding any.
    ASSERT_EQ(icons.size(), 3u);
    const Color4& want = stars ? m_Setup.RGB_LIGHTGREEN : m_Setup.RGB_NEARBLACK;
    // The plate is 100 x 40 from (310, 284); the stars' row starts 12 in and is 76 wide.
    const float at[3] = {0.15f, 0.5f, 0.85f};
    for (size_t k = 0; k < 3; ++k) {
      EXPECT_EQ(icons[k][0].color, Pack(want));
      const Rect r = Bounds(icons[k]);
      EXPECT_NEAR(r.x + r.width * 0.5f, 322.0f + at[k] * 76.0f, 0.01f) << k;
    }
    EXPECT_TRUE(Draw2D().m_bPixelSnap);
  }
}

TEST_F(UIGaugesTest, StatBarLightsCellsUpToBaseCurrentAndPotential) {
  ASSERT_NE(m_pFlat, nullptr);
  const Rect rect{100, 50, 400, 20};
  // Base 5, current 10 and potential 15 of 20 on a bar of twenty cells make one cell worth exactly
  // one, so the colours change at cells 5 and 10 and stop at 15.
  const SStatBarValues values{5, 10, 15, 20, 0};
  const std::vector<Quad> quads =
      Filled(Quads([&] { UIDraw::StatBar(m_Context, rect, 20, false, values, 1.0f, 0.8f); }));
  // The background, then cells 0-14; none after the potential.
  ASSERT_EQ(quads.size(), 16u);
  // The background takes half of the bar's opacity: 0.5 x 0.8 is 0.4, while the cells have the
  // full 0.8.
  EXPECT_EQ(quads[0][0].color, Pack(m_Setup.RGB_DARKGRAY, 0.5f * 0.8f));
  ExpectRect(Bounds(quads[0]), UILayout::SplitRowExtent(20, rect), "background");
  const TArray<Rect> row = UILayout::SplitRow(20, rect);
  for (u32 i = 0; i < 15; ++i) {
    const Color4& want = i < 5 ? m_Setup.RGB_LIGHTGREEN : i < 10 ? m_Setup.RGB_BRIGHTBLUE : m_Setup.RGB_SPLASHBLUE;
    EXPECT_EQ(quads[i + 1][0].color, Pack(want, 0.8f)) << "cell " << i;
    ExpectRect(Bounds(quads[i + 1]), row[i], "cell");
  }
}

TEST_F(UIGaugesTest, StatBarCellColours) {
  ASSERT_NE(m_pFlat, nullptr);
  // G green, B blue, S light blue, one letter a cell drawn; ten cells.
  const struct {
    SStatBarValues values;
    float scale;
    const char* cells;
  } cases[] = {{{0, 0.35f, 0.6f, 1, 0}, 1.0f, "GBBSSS"},  // base 0 still lights the first cell
               {{1, 1, 1, 1, 0}, 1.0f, "GGGGGGGGGG"},     {{1, 1, 1, 1, 0}, 0.5f, "GGGGG"},
               {{30, 40, 50, 20, 0}, 1.0f, "GGGGGGGGGG"},  // beyond the maximum: the whole bar
               {{0, 0, 0.01f, 1, 0}, 1.0f, "G"},          {{1, 1, 1, 0.00009f, 0}, 1.0f, ""},
               {{1, 1, 0.00009f, 1, 0}, 1.0f, ""}};
  // The first case traced: of ten cells, the base of 0 still lights one green, the current 0.35
  // reaches 3.5 cells and fills whole ones up to the third in blue, and the potential 0.6 adds
  // three more, giving GBBSSS. A scale of 0.5 lights five cells of a full bar where 1.0 lights
  // ten.
  for (const auto& c : cases) {
    const std::vector<Quad> quads = Filled(Quads([&] {
      UIDraw::StatBar(m_Context, Rect{0, 0, 200, 20}, 10, false, c.values, c.scale, 1.0f);
    }));
    std::string got;
    // Starts at 1 because quad 0 is the background. If nothing was drawn the loop does not run and
    // the string stays empty.
    for (size_t i = 1; i < quads.size(); ++i) {
      const u32 colour = quads[i][0].color;
      got += colour == Pack(m_Setup.RGB_LIGHTGREEN)   ? 'G'
             : colour == Pack(m_Setup.RGB_BRIGHTBLUE) ? 'B'
             : colour == Pack(m_Setup.RGB_SPLASHBLUE) ? 'S'
                                                      : '?';
    }
    EXPECT_EQ(got, c.cells) << c.values.base << " " << c.values.current << " " << c.values.potential << " "
                            << c.values.maximum << " x" << c.scale;
    EXPECT_EQ(quads.empty(), *c.cells == 0) << "the background goes with the cells";
  }
}

TEST_F(UIGaugesTest, StatRowPutsTheBarUnderTheLabelBesideTheIcon) {
  ASSERT_NE(m_pFlat, nullptr);
  const Rect rect{100, 100, 300, 40};
  const SStatBarValues values{0, 0.5f, 0.5f, 1, 0};
  const std::vector<Quad> quads = Quads([&] {
    UIDraw::StatRow(m_Context, rect, 10, false, Tile(EUIImage::ICON_BIOHAZARD), "ui_no_such_label", values, 1.0f, 0.5f);
  });
  const std::vector<Quad> icon = Of(quads, Tile(EUIImage::ICON_BIOHAZARD));
  ASSERT_EQ(icon.size(), 1u);
  ExpectRect(Bounds(icon[0]), Rect{100, 100, 16, 16}, "icon");
  EXPECT_EQ(icon[0][0].color, PackWhite(0.5f));
  // The bar starts 10 units (5 pixels) right of the 16-pixel icon and 24
  // units (12 pixels) down, and keeps the row's right and bottom edges.
  const std::vector<Quad> filled = Filled(quads);
  // One background and five cells: the current 0.5 of 1 lights half of ten. The base is 0 here,
  // yet the first cell is green.
  ASSERT_EQ(filled.size(), 1u + 5u);
  ExpectRect(Bounds(filled[0]), UILayout::SplitRowExtent(10, Rect{121, 112, 279, 28}), "bar");
  EXPECT_EQ(filled[1][0].color, Pack(m_Setup.RGB_LIGHTGREEN, 0.5f));
}

TEST_F(UIGaugesTest, KillCountCentresTheIconAndWritesTheCount) {
  Draw2D().GetTextBuilder().Start(u"none");
  const std::vector<Quad> quads = Quads([&] { UIDraw::KillCount(m_Context, Vec2{300, 200}, 12, 0.5f); });
  ASSERT_EQ(quads.size(), 1u);
  const std::vector<Quad> icon = Of(quads, Tile(EUIImage::ICON_KILLCOUNT));
  ASSERT_EQ(icon.size(), 1u);
  // The 72-unit icon is 36 pixels at this scale, so centring it on (300, 200) puts its corner 18
  // back on each axis, at (282, 182).
  ExpectRect(Bounds(icon[0]), Rect{282, 182, 36, 36}, "icon");
  EXPECT_EQ(icon[0][0].color, PackWhite(0.5f));
  EXPECT_EQ(Text(), u"12");
}

/// The price bar asks the active profile whether it can pay: an application
/// with its database.
class UIGaugesAppTest : public UIGaugesTest {
 protected:
  // Declared before the application, which is given its address. The platform is thus built first
  // and destroyed last.
  CComboPlatform m_Combo;
  CComboApp m_App{&m_Combo};
};

TEST_F(UIGaugesAppTest, CostBarTurnsRedWhenTheProfileCannotPay) {
  CDB_profile* profile = GetActiveProfile().Get();
  ASSERT_NE(profile, nullptr);
  // One short of the price of 300. The credit added at the end of the first round makes it exactly
  // 300, so the second round shows that having just the price is enough. The rounds cannot be
  // swapped.
  Stats::AddCredits(profile, 299);
  for (const bool affordable : {false, true}) {
    float width = 0;
    const std::vector<Quad> quads = Quads([&] { width = UIDraw::CostBar(m_Context, Vec2{600, 400}, 300, 1.0f); });
    const std::vector<Quad> stretch = Of(quads, Tile(EUIImage::COSTBAR_STRETCH));
    const std::vector<Quad> end = Of(quads, Tile(EUIImage::COSTBAR_END));
    const std::vector<Quad> coin = Of(quads, Tile(EUIImage::ICON_CURRENCY));
    ASSERT_EQ(stretch.size(), 1u);
    ASSERT_EQ(end.size(), 1u);
    ASSERT_EQ(coin.size(), 1u);
    const u32 bar = affordable ? Pack(m_Setup.RGB_SHIELDTINT) : 0xFF1E1E78u;
    EXPECT_EQ(stretch[0][0].color, bar) << affordable;
    EXPECT_EQ(end[0][0].color, bar) << affordable;
    EXPECT_EQ(coin[0][0].color, affordable ? 0xFFFFFFFFu : 0xFF3C3CE6u) << affordable;
    // The bar ends at the corner, the cap hangs off its left end, and the
    // answer spans both.
    const Rect r = Bounds(stretch[0]);
    const Rect cap = Bounds(end[0]);
    // The given point is the bar's lower right corner, so the bar grows to the left. The coin
    // shares that corner and lies within the bar, which is why it adds nothing to the answered
    // width.
    EXPECT_NEAR(r.x + r.width, 600.0f, 0.01f);
    EXPECT_NEAR(r.y + r.height, 400.0f, 0.01f);
    EXPECT_NEAR(cap.x + cap.width, r.x, 0.01f);
    EXPECT_NEAR(width, r.width + cap.width, 0.01f);
    const Rect c = Bounds(coin[0]);
    EXPECT_NEAR(c.x + c.width, 600.0f, 0.01f);
    EXPECT_NEAR(c.y + c.height, 400.0f, 0.01f);
    Stats::AddCredits(profile, 1);
  }
}

TEST_F(UIGaugesTest, StatIconsAreTheBiohazard) {
  EXPECT_EQ(UIDraw::GetStatIcon(), Tile(EUIImage::ICON_BIOHAZARD));
  EXPECT_EQ(UIDraw::GetStatIcon2(7), Tile(EUIImage::ICON_BIOHAZARD));
  // Without this check the two comparisons above would also hold if the icon and the tile were
  // both null.
  EXPECT_NE(UIDraw::GetStatIcon(), nullptr);
}

}  // namespace
}  // namespace vost::test
