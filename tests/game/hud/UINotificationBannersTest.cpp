// The notification banners through the real UI drawer into the recording
// device at UI scale 0.5 (1024 x 768), updated in steps of 1/60 s: where
// the plate and images go, the ping ring and the sparkles over the banner's
// life, the kinds' colours and images, and the kill streak's texts.

#include "../frontend/UIDrawSupport.h"
#include "../gameapp/AppTestSupport.h"
#include "draw2d/TextBuilder.h"
#include "frontend/LocValues.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "hud/UINotificationBanners.h"

#include <algorithm>
#include <string>

namespace vost::test {
namespace {

// A queue of banners is driven by hand here: a test pushes a kind, steps the queue a counted
// number of updates, draws it into the recording device and looks the wanted image's quads up by
// atlas tile. Because the step is fixed, a number of updates names an exact moment in a banner's
// life, and the expected sizes follow from the spring curve at that moment. The fixture gives the
// images distinct tiles and the palette distinct colours, so a quad tells which image it shows and
// in which colour.
constexpr float kStep = 1.0f / 60.0f;
// Updates a banner takes: springing in, holding, sliding out.
constexpr int kIn = 20;
// One more than the 120 steps that make two seconds. With springing in and sliding out a banner
// lives 20 + 121 + 20 = 161 updates, and the tests that stop just before or after a change of
// state depend on that count.
constexpr int kHold = 121;
// The spring curve at its end: 0.05 + 0.95 x 0.98.
constexpr float kSettled = 0.981f;
// The 300 x 80 plate's top: at 80 % of 768 (614.4) it would reach, at its
// largest (1.14), the weapon cards at 768 - S(60 + 120 + 100) = 628; it
// stands so that it ends S(12) above them: 628 - 6 - 40 x 2.14.
constexpr float kTop = 536.4f;

// Holds the queue together with the contexts handed to its updates and draws. GoogleTest builds a
// new fixture for every test, so each starts with an empty queue.
class UINotificationBannersTest : public UIDrawFixture {
 protected:
  // The base fixture is set up first, since the tiles and the drawer used here are inherited. The
  // tiles are then added before the atlas is loaded from them, and the palette is filled before
  // any banner is drawn.
  void SetUp() override {
    UIDrawFixture::SetUp();
    // Sizes are in tile pixels and come out halved at UI scale 0.5: the 600 x 160 plate is drawn
    // 300 x 80, the 180 pixel high-score image 90 wide and the 64 pixel ring 32, before the
    // spring's scale.
    struct Image {
      EUIImage image;
      u16 w, h;
    } images[] = {{EUIImage::SPLASH_BACKGROUND, 600, 160},
                  {EUIImage::MM_PING, 64, 64},
                  {EUIImage::ADDITIVE_SPARKLE, 64, 64},
                  {EUIImage::SPLASHBG_COMMON, 200, 200},
                  {EUIImage::SPLASH_HIGHSCORE, 180, 180},
                  {EUIImage::SPLASHBG_WEAPON, 190, 190},
                  {EUIImage::SPLASH_WEAPONLEVEL, 100, 100},
                  {EUIImage::ICON_WEAPONMAXUPGRADED, 140, 140},
                  {EUIImage::SPLASHBG_POW, 170, 170},
                  {EUIImage::SPLASHBG_POWBREAK, 172, 172},
                  {EUIImage::SPLASH_OBJECTIVECOMPLETE, 160, 160},
                  {EUIImage::SPLASH_KILLSTREAK, 150, 150}};
    // Tiles 0.01 high are placed 0.02 apart, the twelve running from 0.5 to 0.73, so no two of
    // them overlap in the texture.
    float v = 0.5f;
    for (const Image& image : images) {
      AddTile(UIAtlas_GetName(image.image), {0.9f, v, 0.01f, 0.01f}, image.w, image.h);
      v += 0.02f;
    }
    // The icon is no member of the image enum, so its tile is kept for the test that passes it in
    // as banner data. At u = 0.8 it stays clear of the column at 0.9.
    m_pIcon = AddTile("weapon_icon", {0.8f, 0.5f, 0.01f, 0.01f}, 80, 80);
    UIAtlas_Load(m_spTiles.Get());
    // Every colour of the palette its own.
    const std::pair<Color4 UISetup::*, Color4> palette[] = {{&UISetup::RGB_LIGHTGREEN, {1, 0.5f, 1, 0.5f}},
                                                            {&UISetup::RGB_SPLASHBLUE, {1, 0.4f, 0.7f, 1}},
                                                            {&UISetup::RGB_BRIGHTBLUE, {1, 0.2f, 0.6f, 1}},
                                                            {&UISetup::RGB_SPLASHGOLD, {1, 1, 0.8f, 0.2f}},
                                                            {&UISetup::RGB_CREAM, {1, 1, 0.95f, 0.8f}},
                                                            {&UISetup::RGB_GREEN, {1, 0, 1, 0}},
                                                            {&UISetup::RGB_LBTINT, {1, 0.7f, 0.9f, 1}},
                                                            {&UISetup::RGB_REDBAR, {1, 0.6f, 0.1f, 0.1f}},
                                                            {&UISetup::RGB_RED, {1, 1, 0, 0}},
                                                            {&UISetup::RGB_DULLBLUE, {1, 0.3f, 0.35f, 0.5f}},
                                                            {&UISetup::RGB_WHITE, {1, 1, 1, 1}},
                                                            {&UISetup::RGB_MEDIUMPURPLE, {1, 0.6f, 0.4f, 0.8f}},
                                                            {&UISetup::RGB_LIGHTBLUE, {1, 0.6f, 0.8f, 1}}};
    for (const auto& [member, colour] : palette) m_Setup.*member = colour;
    // The services pointer is not set here. The kill-streak test, which needs localised texts,
    // supplies it itself.
    m_Draw.m_pDraw = &Draw2D();
    m_Draw.m_pSetup = &m_Setup;
    m_Update.m_pSetup = &m_Setup;
    m_Update.m_fDt = kStep;
  }

  // Advances the queue without drawing, so tests can jump to a moment: 60 updates are one second.
  void Step(int updates) {
    for (int i = 0; i < updates; ++i) m_spBanners->Update(m_Update);
  }
  std::vector<Quad> DrawBanners() {
    return Quads([&] { m_spBanners->Draw(m_Draw); });
  }
  using UIDrawFixture::Of;
  // Looks the image's tile up and passes it to the inherited overload. The using declaration above
  // is needed because this function would otherwise hide the base class's overloads of the same
  // name.
  std::vector<Quad> Of(const std::vector<Quad>& quads, EUIImage image) { return Of(quads, Tile(image)); }
  // Taken from the bounding box, so it also holds for a quad turned about its centre.
  static Vec2 Centre(const Quad& q) {
    const Rect r = Bounds(q);
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
  }
  // The alpha is the top byte of the packed colour. The first corner is read for the whole quad.
  static u32 Alpha(const Quad& q) { return q[0].color >> 24; }
  // Palette colours keep alpha in their first component, as the opaque red {1, 1, 0, 0} shows.
  u32 Pack(Color4 UISetup::*member) const { return PackColor(m_Setup.*member, 1.0f); }

  TSmartPtr<UINotificationBanners> m_spBanners{new UINotificationBanners()};
  UISetup m_Setup;
  SUIDrawContext m_Draw;
  SUIUpdateContext m_Update;
  CPlateTile* m_pIcon = nullptr;
};

TEST_F(UINotificationBannersTest, BannersPushedTogetherShowOneAfterAnother) {
  // The kinds are pushed out of numerical order, so a queue that sorted them would fail.
  for (const i32 kind : {3, 1, 5}) ASSERT_TRUE(m_spBanners->Push(kind, SNotificationData::GetEmpty()));
  // Each leaves the queue 161 updates (2 2/3 s) after it became the front one.
  for (const i32 next : {1, 5}) {
    // 160 updates reach the last one in which the banner is still sliding out. The single step
    // after it removes the banner and brings the next to the front.
    Step(kIn + kHold + kIn - 1);
    ASSERT_EQ(m_spBanners->GetFront()->m_iState, SNotification::kSlidingOut);
    Step(1);
    ASSERT_NE(m_spBanners->GetFront(), nullptr);
    EXPECT_EQ(m_spBanners->GetFront()->m_iKind, next);
    EXPECT_EQ(m_spBanners->GetFront()->m_fSlide, 0.0f) << "the next one starts on the following update";
  }
  Step(kIn + kHold + kIn);
  EXPECT_EQ(m_spBanners->GetCount(), 0u);
}

TEST_F(UINotificationBannersTest, ThePlateRisesCentredClearOfTheWeaponCards) {
  ASSERT_TRUE(m_spBanners->Push(0, SNotificationData::GetEmpty()));
  // Thirty updates into the hold the spring has come to rest, so the scale is kSettled and small
  // errors in timing do not matter.
  Step(kIn + 30);
  const std::vector<Quad> quads = DrawBanners();
  const std::vector<Quad> plate = Of(quads, EUIImage::SPLASH_BACKGROUND);
  ASSERT_EQ(plate.size(), 1u);
  // The 300 x 80 plate above the weapon cards, scaled about its centre.
  const Rect r = Bounds(plate[0]);
  // 300 x 0.981 = 294.3 wide. The scaling is about the centre, so the middle stays at 536.4 + 40 =
  // 576.4 whatever the scale.
  EXPECT_NEAR(r.width, 300 * kSettled, 0.01f);
  EXPECT_NEAR(r.height, 80 * kSettled, 0.01f);
  EXPECT_NEAR(r.x + r.width * 0.5f, 512.0f, 0.01f);
  EXPECT_NEAR(r.y + r.height * 0.5f, kTop + 40.0f, 0.01f);
  EXPECT_EQ(plate[0][0].color, 0xFF000000u);
  // The images stand 120 units (60 pixels) above the plate's top edge.
  const std::vector<Quad> image = Of(quads, EUIImage::SPLASH_HIGHSCORE);
  ASSERT_EQ(image.size(), 1u);
  EXPECT_NEAR(Centre(image[0]).x, 512.0f, 0.01f);
  // The offset of the image's centre is not scaled by the spring: it stands at 536.4 - 60 = 476.4,
  // while its size is, 90 x 0.981 = 88.29.
  EXPECT_NEAR(Centre(image[0]).y, kTop - 60.0f, 0.01f);
  EXPECT_NEAR(Bounds(image[0]).width, 90 * kSettled, 0.01f);
}

TEST_F(UINotificationBannersTest, AtTheTopOfItsSpringThePlateKeepsOffTheWeaponCards) {
  ASSERT_TRUE(m_spBanners->Push(5, SNotificationData::GetEmpty()));
  float lowest = 0.0f;
  // Drawn after every update of the spring, because the largest scale falls between its start and
  // its end. The lowest bottom edge seen is kept.
  for (int i = 0; i < kIn; ++i) {
    Step(1);
    const std::vector<Quad> plate = Of(DrawBanners(), EUIImage::SPLASH_BACKGROUND);
    ASSERT_EQ(plate.size(), 1u);
    lowest = std::max(lowest, Bounds(plate[0]).y + Bounds(plate[0]).height);
  }
  EXPECT_GT(lowest, kTop + 80.0f) << "it overshoots";
  // At scale 1.14 the bottom edge is at 576.4 + 40 x 1.14 = 622, exactly the limit of 628 - 6. The
  // hundredth allows for rounding.
  EXPECT_LE(lowest, 628.0f - 6.0f + 0.01f);
  // On a screen with room below, it keeps its place at 80 %.
  Draw2D().SetScreenSize(Rect{0, 0, 1024, 1536}, false);
  // 80 % of this height is 1228.8, and the limit that lifted the plate from 614.4 to 536.4 no
  // longer applies.
  EXPECT_NEAR(UINotificationBanners::GetPlace(m_Draw).y, 0.8f * 1536.0f, 0.01f);
}

TEST_F(UINotificationBannersTest, ThePingRingFadesOutAfterItsFirstSecond) {
  ASSERT_TRUE(m_spBanners->Push(0, SNotificationData::GetEmpty()));
  EXPECT_TRUE(Of(DrawBanners(), EUIImage::MM_PING).empty()) << "no ring before the first update";
  // 62 updates are 1.033 s, the last at which the ring is drawn; at 63, or 1.05 s, it is gone. Its
  // expected width is 32 x 3 x 2.583 = 248 pixels.
  Step(62);
  const std::vector<Quad> ring = Of(DrawBanners(), EUIImage::MM_PING);
  ASSERT_EQ(ring.size(), 1u);
  // Scale 3 x the clock (62 / 24), of a 32-pixel tile.
  EXPECT_NEAR(Bounds(ring[0]).width, 32.0f * 3.0f * 62.0f / 24.0f, 0.05f);
  Step(1);
  EXPECT_TRUE(Of(DrawBanners(), EUIImage::MM_PING).empty()) << "gone 1.04 s after the banner appeared";
}

TEST_F(UINotificationBannersTest, TheSparklesShineOnlyDuringTheHold) {
  ASSERT_TRUE(m_spBanners->Push(0, SNotificationData::GetEmpty()));
  // A fixed spin phase other than zero, so both sparkles are visibly turned and their angles can
  // be compared.
  m_Setup.m_fSpin = 0.7f;
  const struct {
    int updates;
    u32 alpha;
  } stages[] = {{10, 0}, {kIn + 60 - 10, 255}, {kHold - 60 + 5, 0}};
  // The steps add up from one stage to the next: 10 updates are in the spring, 80 are 60 into the
  // hold, and 146 are 5 past its end at 141.
  for (const auto& stage : stages) {
    Step(stage.updates);
    const std::vector<Quad> quads = DrawBanners();
    const std::vector<Quad> sparkles = Of(quads, EUIImage::ADDITIVE_SPARKLE);
    // Both sparkles are drawn even when fully transparent, so their alpha is tested and not their
    // absence.
    ASSERT_EQ(sparkles.size(), 2u);
    for (const Quad& q : sparkles) EXPECT_EQ(Alpha(q), stage.alpha) << "state " << m_spBanners->GetFront()->m_iState;
    // Turned by the spin phase one way and then the other.
    const float dx0 = sparkles[0][1].x - sparkles[0][0].x, dy0 = sparkles[0][1].y - sparkles[0][0].y;
    const float dx1 = sparkles[1][1].x - sparkles[1][0].x, dy1 = sparkles[1][1].y - sparkles[1][0].y;
    // The first two corners span one edge, whose slope gives the quad's turn. Opposite turns give
    // slopes of opposite sign.
    EXPECT_NEAR(dy0 / dx0, -dy1 / dx1, 0.001f);
    // Without this, two unturned sparkles would pass the comparison above, both slopes being zero.
    EXPECT_GT(std::abs(dy0), 0.1f);
    // In a blend of their own, between the plate's and the images'.
    std::vector<u32> blends;
    // Draws without quads are skipped, so the list holds the blend words of what was actually
    // drawn, in order.
    for (const SRecordedDraw& d : Device().m_aDraws) {
      if (!d.m_aQuads.empty()) blends.push_back(d.m_uBlendWord);
    }
    ASSERT_EQ(blends.size(), 3u);
    EXPECT_NE(blends[1], blends[0]);
    EXPECT_EQ(blends[2], blends[0]);
  }
}

TEST_F(UINotificationBannersTest, EachKindHasItsColoursAndImages) {
  using C = Color4 UISetup::*;
  // A null member pointer marks a kind whose plate is opaque black and not a palette colour.
  const C black = nullptr;
  // EUIImage::Count means that no image is expected, and common that SPLASHBG_COMMON is. Kinds 6
  // and 9 stand for the kill streaks; 10 and -1 lie just outside the known kinds and take kind 0's
  // colours with no image.
  const struct {
    i32 kind;
    C background, text;
    EUIImage image, extra;
    bool common;
  } kinds[] = {
      {0, black, &UISetup::RGB_LIGHTGREEN, EUIImage::SPLASH_HIGHSCORE, EUIImage::Count, false},
      {1, &UISetup::RGB_SPLASHBLUE, &UISetup::RGB_BRIGHTBLUE, EUIImage::SPLASHBG_WEAPON, EUIImage::SPLASH_WEAPONLEVEL,
       false},
      {2, &UISetup::RGB_SPLASHGOLD, &UISetup::RGB_CREAM, EUIImage::SPLASHBG_WEAPON, EUIImage::ICON_WEAPONMAXUPGRADED,
       false},
      {3, &UISetup::RGB_GREEN, &UISetup::RGB_LBTINT, EUIImage::SPLASHBG_POW, EUIImage::Count, false},
      {4, &UISetup::RGB_REDBAR, &UISetup::RGB_RED, EUIImage::SPLASHBG_POWBREAK, EUIImage::Count, false},
      {5, &UISetup::RGB_DULLBLUE, &UISetup::RGB_WHITE, EUIImage::SPLASH_OBJECTIVECOMPLETE, EUIImage::Count, true},
      {6, &UISetup::RGB_MEDIUMPURPLE, &UISetup::RGB_LIGHTBLUE, EUIImage::SPLASH_KILLSTREAK, EUIImage::Count, true},
      {9, &UISetup::RGB_MEDIUMPURPLE, &UISetup::RGB_LIGHTBLUE, EUIImage::SPLASH_KILLSTREAK, EUIImage::Count, true},
      {10, black, &UISetup::RGB_LIGHTGREEN, EUIImage::Count, EUIImage::Count, false},
      {-1, black, &UISetup::RGB_LIGHTGREEN, EUIImage::Count, EUIImage::Count, false}};
  const EUIImage kindImages[] = {
      EUIImage::SPLASH_HIGHSCORE,   EUIImage::SPLASHBG_WEAPON,          EUIImage::SPLASHBG_POW,
      EUIImage::SPLASHBG_POWBREAK,  EUIImage::SPLASH_OBJECTIVECOMPLETE, EUIImage::SPLASH_KILLSTREAK,
      EUIImage::SPLASH_WEAPONLEVEL, EUIImage::ICON_WEAPONMAXUPGRADED,   EUIImage::SPLASHBG_COMMON};
  for (const auto& k : kinds) {
    // The previous banner is only 50 updates into its 161, so without clearing it would still be
    // at the front and the new kind would wait behind it.
    m_spBanners->Clear();
    ASSERT_TRUE(m_spBanners->Push(k.kind, SNotificationData::GetEmpty()));
    Step(kIn + 30);
    const u32 background = k.background ? Pack(k.background) : 0xFF000000u;
    EXPECT_EQ(UINotificationBanners::GetBackgroundColour(k.kind, m_Draw), background) << k.kind;
    EXPECT_EQ(UINotificationBanners::GetTextColour(k.kind, m_Draw), Pack(k.text)) << k.kind;
    const std::vector<Quad> quads = DrawBanners();
    const std::vector<Quad> plate = Of(quads, EUIImage::SPLASH_BACKGROUND);
    ASSERT_EQ(plate.size(), 1u) << k.kind;
    EXPECT_EQ(plate[0][0].color, background) << k.kind;
    for (const EUIImage image : kindImages) {
      // Becomes 1 or 0, so an image belonging to another kind fails the test as surely as a
      // missing one.
      const size_t want = image == k.image || image == k.extra || (image == EUIImage::SPLASHBG_COMMON && k.common);
      EXPECT_EQ(Of(quads, image).size(), want) << k.kind << " " << UIAtlas_GetName(image);
    }
  }
}

TEST_F(UINotificationBannersTest, TheObjectiveImageStandsHigher) {
  float y[2] = {};
  const std::pair<i32, EUIImage> kinds[] = {{0, EUIImage::SPLASH_HIGHSCORE}, {5, EUIImage::SPLASH_OBJECTIVECOMPLETE}};
  for (int i = 0; i < 2; ++i) {
    m_spBanners->Clear();
    ASSERT_TRUE(m_spBanners->Push(kinds[i].first, SNotificationData::GetEmpty()));
    Step(kIn + 30);
    const std::vector<Quad> image = Of(DrawBanners(), kinds[i].second);
    ASSERT_EQ(image.size(), 1u);
    y[i] = Centre(image[0]).y;
  }
  // 50 units times the spring scale, at UI scale 0.5.
  EXPECT_NEAR(y[0] - y[1], 50.0f * kSettled * 0.5f, 0.01f);
}

TEST_F(UINotificationBannersTest, TheDataIconIsDrawnAtTheImagePoint) {
  SNotificationData data;
  // The icon travels with the pushed data, and the banner draws it at 476.4, where the kind's own
  // image stands, with the badge at 416.4.
  data.m_Icon = m_pIcon;
  ASSERT_TRUE(m_spBanners->Push(1, data));
  Step(kIn + 30);
  const std::vector<Quad> quads = DrawBanners();
  const std::vector<Quad> icon = Of(quads, m_pIcon);
  ASSERT_EQ(icon.size(), 1u);
  EXPECT_NEAR(Centre(icon[0]).y, kTop - 60.0f, 0.01f);
  // The level badge 120 units (60 pixels) above it.
  const std::vector<Quad> badge = Of(quads, EUIImage::SPLASH_WEAPONLEVEL);
  ASSERT_EQ(badge.size(), 1u);
  EXPECT_NEAR(Centre(badge[0]).y, kTop - 120.0f, 0.01f);
}

TEST_F(UINotificationBannersTest, ClearRemovesTheBannerAtOnce) {
  ASSERT_TRUE(m_spBanners->Push(6, SNotificationData::GetEmpty()));
  Step(kIn + 10);
  // Makes sure something was showing, or the empty draw after clearing would prove nothing.
  ASSERT_FALSE(DrawBanners().empty());
  m_spBanners->Clear();
  EXPECT_EQ(m_spBanners->GetCount(), 0u);
  EXPECT_TRUE(DrawBanners().empty());
  Step(1);
  EXPECT_EQ(m_spBanners->GetCount(), 0u);
}

TEST_F(UINotificationBannersTest, AnUnknownKindHasAnEmptyTitle) {
  ASSERT_TRUE(m_spBanners->Push(42, SNotificationData::GetEmpty()));
  Step(kIn + 30);
  // A text left in the builder beforehand tells an empty title from none at all: had nothing been
  // formatted, "before" would still be there.
  Draw2D().GetTextBuilder().Start(u"before");
  DrawBanners();
  EXPECT_EQ(std::u16string(Draw2D().GetTextBuilder().GetText()), u"");
  // Null services are accepted for these cases, where no text has to be looked up.
  EXPECT_TRUE(UINotificationBanners::GetTitle(nullptr, 42, SNotificationData::GetEmpty()).IsEmpty());
  EXPECT_TRUE(UINotificationBanners::GetSubtitle(nullptr, 0, SNotificationData::GetEmpty()).IsEmpty());
}

TEST_F(UINotificationBannersTest, AKillStreakShowsItsOwnKillsAndBonus) {
  SAppWorld world;
  world.Start();
  // The application's queue is the banner class.
  UINotifications* queue = world.app->GetNotifications();
  ASSERT_NE(dynamic_cast<UINotificationBanners*>(queue), nullptr);
  SNotificationData data;
  data.m_iKills = 10;
  data.m_iBonus = 500;
  ASSERT_TRUE(queue->Push(7, data));
  // Other values are stored first, so the texts come out right only if drawing replaces them with
  // the banner's own 10 and 500.
  LocValues::SetInt(world.app, "kills", 3);
  LocValues::SetInt(world.app, "bonus", 1);
  m_Draw.m_pServices = world.app;
  Quads([&] { queue->Draw(m_Draw); });
  // The builder holds the last text formatted, which is the subtitle.
  EXPECT_EQ(std::u16string(Draw2D().GetTextBuilder().GetText()), u"Slaughter bonus +500");
  // Resolved outside the banner, the string still says 10, so drawing has left the banner's count
  // in the shared values in place of the 3.
  EXPECT_EQ(CLocString("ui_notif_killstreak").ToString(), StringW(u"10 kill streak!"));

  // Spoilt again, to show that GetTitle stores the banner's count itself and does not rely on an
  // earlier draw.
  LocValues::SetInt(world.app, "kills", 3);
  EXPECT_EQ(UINotificationBanners::GetTitle(world.app, 7, data), StringW(u"10 kill streak!"));
  EXPECT_EQ(UINotificationBanners::GetSubtitle(world.app, 7, data), StringW(u"Slaughter bonus +500"));
}

}  // namespace
}  // namespace vost::test
