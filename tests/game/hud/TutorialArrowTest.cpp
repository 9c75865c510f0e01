// The tutorial arrow: its quads on the recording device (head turned along
// the arrow, body ending short of the head at the UI scale, the text
// anchor), and one arrow drawn from the front end's plate on Mesa, checked
// by its pixels and written as tutorial_arrow.png (in the test's working
// folder) for a person to look at.

#include <png.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../../draw2d/DrawTestSupport.h"
#include "../../draw2d/gles/DrawSupportGLES.h"
#include "draw2d/Draw2D.h"
#include "draw2d/UIAtlas.h"
#include "hud/TutorialArrow.h"

namespace vost::test {
namespace {

constexpr float kPi = 3.14159265f;

/// Point `p` in the arrow's frame: along its direction and across it.
Vec2 InFrame(const Vec2& p, const Vec2& origin, const Vec2& along) {
  const Vec2 q = p - origin;
  return {Dot(q, along), q.x * -along.y + q.y * along.x};
}

class TutorialArrowTest : public DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    m_spDraw = new CDraw2D(2048, true, 1.0f, 1.0f);
    m_spDraw->Init(nullptr, m_spTiles.Get(), false);
    m_pHead = AddTile("ARROW_HEAD", {0.0f, 0.0f, 0.5f, 0.5f}, 32, 32);
    m_pBody = AddTile("ARROW_BODY", {0.5f, 0.0f, 0.25f, 0.5f}, 16, 32);
    UIAtlas_Load(m_spTiles.Get());
  }
  void TearDown() override {
    UIAtlas_Clear();
    SetUIScale(1.0f);
    DrawFixture::TearDown();
  }
  CDraw2D& Draw2D() { return static_cast<CDraw2D&>(*m_spDraw); }
  /// The reference screen times `scale` gives that UI scale.
  void SetUIScale(float scale) { Draw2D().OnScreenSize(Vec2{2048.0f * scale, 1536.0f * scale}); }
  Vec2 Arrow(const Vec2& from, const Vec2& to, bool textOnLeft) {
    Device().m_aDraws.clear();
    Begin();
    const Vec2 anchor = DrawTutorialArrow(Draw2D(), from, to, textOnLeft);
    End();
    return anchor;
  }

  CPlateTile* m_pHead = nullptr;
  CPlateTile* m_pBody = nullptr;
};

TEST_F(TutorialArrowTest, PointsTooCloseDrawNothing) {
  const Vec2 to{100, 100};
  EXPECT_EQ(Arrow({100, 100.3f}, to, true), to);
  EXPECT_TRUE(Device().AllQuads().empty());
  EXPECT_NE(Arrow({100, 100.32f}, to, true), to);
  EXPECT_EQ(Device().AllQuads().size(), 2u);
}

TEST_F(TutorialArrowTest, TheAngleIsMeasuredFromTheScreensYAxis) {
  struct SCase {
    Vec2 d;
    float angle;
  } cases[] = {{{0, 1}, 0.0f}, {{1, 0}, -kPi / 2}, {{1, 1}, -kPi / 4}, {{-1, 1}, kPi / 4}};
  for (const SCase& t : cases) {
    const Vec2 to{200, 200};
    Arrow(to - t.d * 100.0f, to, true);
    EXPECT_NEAR(m_spDraw->m_fAngle, t.angle, 1e-5f) << t.d.x << "," << t.d.y;
    EXPECT_EQ(m_spDraw->m_iAlign, 0);
  }
}

TEST_F(TutorialArrowTest, TheHeadPointsAlongTheArrowAndTheBodyStopsShortOfIt) {
  struct SCase {
    float scale;
    Vec2 from, to;
  } cases[] = {{1.0f, {100, 100}, {100, 300}}, {1.0f, {50, 400}, {350, 0}}, {0.5f, {300, 100}, {100, 100}}};
  for (const SCase& t : cases) {
    SetUIScale(t.scale);
    Arrow(t.from, t.to, true);
    const std::vector<Quad> quads = Device().AllQuads();
    ASSERT_EQ(quads.size(), 2u);
    const Vec2 d = t.to - t.from;
    const Vec2 along = d * (1.0f / std::sqrt(Dot(d, d)));
    const float s = t.scale;

    // The head: centred on `to`, 32 by 32 at the scale, the image's top
    // (its point) ahead along the arrow.
    Vec2 tip{};
    for (const SDrawVertex& v : quads[0]) {
      const Vec2 p = InFrame({v.x, v.y}, t.to, along);
      EXPECT_NEAR(std::abs(p.x), 16 * s, 1e-3f);
      EXPECT_NEAR(std::abs(p.y), 16 * s, 1e-3f);
      if (v.v == m_pHead->m_fV) tip = tip + p * 0.5f;
    }
    EXPECT_NEAR(tip.x, 16 * s, 1e-3f) << "the point leads";
    EXPECT_NEAR(tip.y, 0.0f, 1e-3f);

    // The body: from `from` to 16 before the head's centre, 16 wide.
    float nearEnd = 1e9f, farEnd = -1e9f, left = 1e9f, right = -1e9f;
    for (const SDrawVertex& v : quads[1]) {
      const Vec2 p = InFrame({v.x, v.y}, t.from, along);
      nearEnd = std::min(nearEnd, p.x);
      farEnd = std::max(farEnd, p.x);
      left = std::min(left, p.y);
      right = std::max(right, p.y);
    }
    EXPECT_NEAR(nearEnd, 0.0f, 1e-3f);
    EXPECT_NEAR(farEnd, std::sqrt(Dot(d, d)) - 16 * s, 1e-3f) << s;
    EXPECT_NEAR(right - left, 16 * s, 1e-3f);
  }
}

TEST_F(TutorialArrowTest, TheTextAnchorLiesHalfAHeadBesideAndAboveTheHead) {
  const Vec2 to{200, 100};
  EXPECT_EQ(Arrow({100, 300}, to, true), (Vec2{184, 84}));
  EXPECT_EQ(Arrow({100, 300}, to, false), (Vec2{216, 84}));
  SetUIScale(0.5f);
  EXPECT_EQ(Arrow({100, 300}, to, false), (Vec2{208, 92}));
}

class TutorialArrowGLES : public CDrawGLESTest {
 protected:
  void TearDown() override {
    UIAtlas_Clear();
    CDrawGLESTest::TearDown();
  }
  const u8* At(const std::vector<u8>& rows, const Vec2& p) const {
    return &rows[(size_t(p.y) * m_uWidth + size_t(p.x)) * 4];
  }
};

TEST_F(TutorialArrowGLES, AnArrowFromTheFrontEndPlate) {
  const std::filesystem::path ui = m_Scratch.GetPath() / "data" / "ui";
  std::filesystem::create_directories(ui);
  for (const char* name : {"ui.plate", "ui.png"}) {
    std::filesystem::copy_file(std::filesystem::path(VOST_SOURCE_DIR) / "data/archives/frontend/ui" / name, ui / name);
  }
  TSmartPtr<CDrawPlate> plate = new CDrawPlate();
  ASSERT_TRUE(plate->ReadPlateFile(m_pContext, String("ui/ui.plate"), String("ui/ui.png"), 0));
  UIAtlas_Load(m_spTiles.Get());
  ASSERT_NE(UIAtlas_GetTile(EUIImage::ARROW_HEAD), nullptr);
  ASSERT_NE(UIAtlas_GetTile(EUIImage::ARROW_BODY), nullptr);

  MakeTargetAndDrawer(128, 128, nullptr);
  TSmartPtr<CDraw2D> draw = new CDraw2D(2048, true, 1.0f, 1.0f);
  draw->Init(nullptr, m_spTiles.Get(), false);
  draw->SetScreenSize(Rect{0, 0, 128, 128}, false);
  m_spDraw = draw.Get();
  ASSERT_EQ(UIScale::Get(), 1.0f);

  const Vec2 from{20, 108};
  const Vec2 to{96, 32};
  const std::vector<u8> rows = Render([&](CDrawBase&) { DrawTutorialArrow(*draw, from, to, true); });

  const Vec2 along = (to - from) * (1.0f / std::sqrt(Dot(to - from, to - from)));
  const Vec2 across{-along.y, along.x};
  auto lit = [&](const Vec2& p) { return At(rows, p)[0] > 128; };
  // The head's point is ahead, its base behind; beside the point is dark.
  EXPECT_TRUE(lit(to + along * 10.0f));
  EXPECT_TRUE(lit(to - along * 12.0f + across * 10.0f));
  EXPECT_TRUE(lit(to - along * 12.0f - across * 10.0f));
  EXPECT_FALSE(lit(to + along * 12.0f + across * 12.0f));
  EXPECT_FALSE(lit(to + along * 12.0f - across * 12.0f));
  // The shaft runs back to the start, 8 wide.
  EXPECT_TRUE(lit(from + along * 20.0f));
  EXPECT_TRUE(lit((from + to) * 0.5f));
  EXPECT_FALSE(lit((from + to) * 0.5f + across * 8.0f));
  EXPECT_FALSE(lit(Vec2{10, 10}));

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = m_uWidth;
  image.height = m_uHeight;
  image.format = PNG_FORMAT_RGBA;
  const std::string drawn = ::testing::TempDir() + "tutorial_arrow.png";
  EXPECT_TRUE(png_image_write_to_file(&image, drawn.c_str(), 0, rows.data(), 0, nullptr));
}

}  // namespace
}  // namespace vost::test
