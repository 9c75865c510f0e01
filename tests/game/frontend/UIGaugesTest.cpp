// The gauges through the real UI drawer into the recording device at UI
// scale 0.5: which images they draw, in which palette colour, how far a
// ring sweeps and a bar fills, and the numbers they write.

#include "UIDrawSupport.h"
#include "draw2d/TextBuilder.h"
#include "frontend/UIContext.h"
#include "frontend/UIGauges.h"
#include "frontend/UISetup.h"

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
      u16 w, h;
    } images[] = {{"ICON_LEVELCOG_BASE", 120, 120}, {"ICON_LEVELCOG_RIM", 120, 120},
                  {"ICON_LEVELCOG_GOLD", 130, 130}, {"ICON_WEAPONMAXUPGRADED", 140, 140},
                  {"ADDITIVE_SPARKLE", 64, 64},     {"OVERHEAT_BASE", 300, 80},
                  {"OVERHEAT_BAR", 160, 40},        {"CIRCLE", 64, 64},
                  {"ICON_OVERHEAT", 48, 48},        {"BRICK_RATING", 200, 80},
                  {"ICON_RATING", 40, 40},          {"ICON_BIOHAZARD", 32, 32}};
    float v = 0.5f;
    for (const Image& image : images) {
      AddTile(image.name, {0.9f, v, 0.01f, 0.01f}, image.w, image.h);
      v += 0.02f;
    }
    UIAtlas_Load(m_spTiles.Get());
    m_Setup.RGB_WHITE = Color4{1, 1, 1, 1};
    m_Setup.RGB_SPLASHBLUE = Color4{1, 0.4f, 0.7f, 1.0f};
    m_Setup.RGB_DARKERBLUE = Color4{1, 0.0f, 0.1f, 0.4f};
    m_Setup.RGB_BRIGHTBLUE = Color4{1, 0.2f, 0.6f, 1.0f};
    m_Setup.RGB_LIGHTGREEN = Color4{1, 0.5f, 1.0f, 0.5f};
    m_Setup.RGB_DARKGRAY = Color4{1, 0.3f, 0.3f, 0.3f};
    m_Setup.RGB_NEARBLACK = Color4{1, 0.05f, 0.05f, 0.05f};
    m_Context.m_pDraw = &Draw2D();
    m_Context.m_pSetup = &m_Setup;
  }

  static std::vector<Quad> Of(const std::vector<Quad>& quads, const CPlateTile* tile) {
    std::vector<Quad> out;
    if (!tile) return out;
    for (const Quad& q : quads) {
      bool inside = true;
      for (const SDrawVertex& p : q) {
        inside = inside && p.u >= tile->m_fU - 1e-6f && p.u <= tile->m_fU + tile->m_fDU + 1e-6f &&
                 p.v >= tile->m_fV - 1e-6f && p.v <= tile->m_fV + tile->m_fDV + 1e-6f;
      }
      if (inside) out.push_back(q);
    }
    return out;
  }
  u32 Pack(const Color4& c) const { return PackColor(c, 1.0f); }
  std::u16string Text() { return std::u16string(Draw2D().GetTextBuilder().GetText()); }

  UISetup m_Setup;
  SUIDrawContext m_Context;
};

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
    width = UIDraw::LevelCog(m_Context, false, Vec2{200, 200}, 9, 0.5f, 1.0f, 1.0f, 0.0f);
  });
  EXPECT_FLOAT_EQ(width, 60.0f);
  const std::vector<Quad> base = Of(quads, Tile(EUIImage::ICON_LEVELCOG_BASE));
  ASSERT_EQ(base.size(), 1u);
  EXPECT_EQ(base[0][0].color, Pack(m_Setup.RGB_SPLASHBLUE));
  const std::vector<Quad> rim = Of(quads, Tile(EUIImage::ICON_LEVELCOG_RIM));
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
  EXPECT_FLOAT_EQ(Draw2D().m_fUniformScale, 2.0f);
  Quads([&] { UIDraw::LevelCog(m_Context, false, Vec2{200, 200}, 3, 0.0f, 1.0f, 1.0f, 0.5f); });
  EXPECT_FLOAT_EQ(Draw2D().m_fUniformScale, 1.5f);
}

TEST_F(UIGaugesTest, OverheatGaugeFillsFromHalfHeat) {
  std::vector<Quad> quads = Quads([&] { UIDraw::OverheatGauge(m_Context, Vec2{300, 300}, 0.5f, 1.0f); });
  for (const Quad& q : quads) EXPECT_EQ(q[0].color >> 24, 0u);
  for (const Quad& q : Of(quads, Tile(EUIImage::OVERHEAT_BAR))) EXPECT_NEAR(Bounds(q).width, 0.0f, 0.01f);

  quads = Quads([&] { UIDraw::OverheatGauge(m_Context, Vec2{300, 300}, 0.75f, 1.0f); });
  const std::vector<Quad> bar = Of(quads, Tile(EUIImage::OVERHEAT_BAR));
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_NEAR(Bounds(bar[0]).width, 160.0f * 0.5f * 1.15f * 0.5f, 0.01f);
  EXPECT_EQ(bar[0][0].color, 0xFFFFFFFFu);
  const std::vector<Quad> icon = Of(quads, Tile(EUIImage::ICON_OVERHEAT));
  ASSERT_EQ(icon.size(), 1u);
  EXPECT_EQ(icon[0][0].color, 0xFF7F7F7Fu);
}

TEST_F(UIGaugesTest, OverheatedGaugeBlinksItsIcon) {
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
  EXPECT_EQ(base[0][0].color >> 24, 127u);
}

TEST_F(UIGaugesTest, RatingPlateLightsItsStars) {
  for (const i32 stars : {0, 5}) {
    Draw2D().SetPixelSnap(true);
    const std::vector<Quad> quads = Quads([&] { UIDraw::RatingPlate(m_Context, Vec2{400, 300}, stars, true, 1.0f); });
    const std::vector<Quad> plate = Of(quads, Tile(EUIImage::BRICK_RATING));
    ASSERT_EQ(plate.size(), 1u);
    EXPECT_EQ(plate[0][0].color, 0xFFFFE696u);
    const std::vector<Quad> icons = Of(quads, Tile(EUIImage::ICON_RATING));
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

TEST_F(UIGaugesTest, StatIconsAreTheBiohazard) {
  EXPECT_EQ(UIDraw::GetStatIcon(), Tile(EUIImage::ICON_BIOHAZARD));
  EXPECT_EQ(UIDraw::GetStatIcon2(7), Tile(EUIImage::ICON_BIOHAZARD));
  EXPECT_NE(UIDraw::GetStatIcon(), nullptr);
}

}  // namespace
}  // namespace vost::test
