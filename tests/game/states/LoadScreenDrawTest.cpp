// The loading screen's picture at 1024 x 768: fitted with bands above and
// below, and the two half-screen bands when there is no picture to show.

#include "StatesTestSupport.h"
#include "draw2d/UIAtlas.h"
#include "files/DBResource.h"
#include "frontend/FXAtlas.h"
#include "frontend/LoadScreen.h"
#include "render/Texture.h"

namespace vost::test {
namespace {

// Draws the loading screen at 1024 x 768 and checks the layout through the quads the test device
// records. A test first points "load_screen" of "/game.current" at a screen node, with or without
// a usable picture. Drawn() then renders one frame and returns the bounding box of each quad in
// draw order, so the expectations depend on that order as well as on the sizes. The textures carry
// only a width and height, which is enough to work out the fit.
class CSizedTexture : public CTexture {
 public:
  CSizedTexture(u32 width, u32 height) {
    m_Size.m_width = width;
    m_Size.m_height = height;
  }
};

class LoadScreenDrawTest : public ::testing::Test {
 public:
  void SetUp() override {
    world.StartOn(1024.0f, 768.0f);
    ASSERT_TRUE(world.RunToMenu());
  }
  void TearDown() override {
    UIAtlas_Clear();
    FXAtlas_Clear();
  }
  std::vector<Rect> Drawn(float fade) {
    // Quads recorded while the menu ran, or by an earlier case, would otherwise be counted among
    // this frame's boxes.
    world.device->m_aDraws.clear();
    CDraw2D* draw = world.app->GetDraw2D();
    draw->DrawBeginUntracked();
    CLoadScreen::Draw(draw, fade);
    draw->DrawEndUntracked(0);
    std::vector<Rect> boxes;
    for (const Quad& quad : world.device->AllQuads()) boxes.push_back(Bounds(quad));
    return boxes;
  }
  /// "/game.loading.screen_a" with an "img" holding `object`.
  void ShowImage(CRefObject* object) {
    const CDBNodePtr screen = world.Node("/game.loading.screen_a");
    const CDBNodePtr image = screen.FindOrCreateChild("tex", "img");
    ASSERT_TRUE(image);
    static_cast<CDBResource*>(image.GetNode())->SetObject(object);
    world.Node("/game.current")->SetString("load_screen", "/game.loading.screen_a");
  }

  SStatesWorld world;
};

void ExpectBox(const Rect& box, const Rect& expected) {
  EXPECT_FLOAT_EQ(box.x, expected.x);
  EXPECT_FLOAT_EQ(box.y, expected.y);
  EXPECT_FLOAT_EQ(box.width, expected.width);
  EXPECT_FLOAT_EQ(box.height, expected.height);
}

TEST_F(LoadScreenDrawTest, AWidePictureIsFittedWithBandsAboveAndBelow) {
  ShowImage(new CSizedTexture(512, 256));
  const std::vector<Rect> boxes = Drawn(1.0f);
  ASSERT_EQ(boxes.size(), 3u);
  // The width limits the scale: 1024 / 512 = 2, so 256 rows become 512. The 256 rows left over
  // split into 128 above and 128 below, and the lower band starts at 128 + 512 = 640.
  ExpectBox(boxes[0], {0, 128, 1024, 512});
  ExpectBox(boxes[1], {0, 0, 1024, 128});
  ExpectBox(boxes[2], {0, 640, 1024, 128});
  EXPECT_EQ(world.device->m_aDraws.back().m_aQuads.back()[0].color, 0xFF000000u);
}

TEST_F(LoadScreenDrawTest, WithoutAPictureTwoBandsCoverTheScreen) {
  struct SCase {
    const char* what;
    std::function<void(LoadScreenDrawTest&)> prepare;
  };
  // The cases run in order on one world, so each sets "load_screen" itself rather than relying on
  // what the previous one left there.
  const SCase cases[] = {
      {"no load_screen", [](LoadScreenDrawTest& t) { t.world.Node("/game.current")->SetString("load_screen", ""); }},
      {"no img",
       [](LoadScreenDrawTest& t) {
         t.world.Node("/game.current")->SetString("load_screen", "/game.loading.screen_a");
       }},
      {"an img that is no texture",
       [](LoadScreenDrawTest& t) {
         const CDBNodePtr screen = t.world.Node("/game.loading.screen_b");
         ASSERT_TRUE(screen.LoadResources(t.world.app->GetFactoryContext(), 0));
         t.world.Node("/game.current")->SetString("load_screen", "/game.loading.screen_b");
       }},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare(*this);
    const std::vector<Rect> boxes = Drawn(0.5f);
    ASSERT_EQ(boxes.size(), 2u);
    ExpectBox(boxes[0], {0, 0, 1024, 384});
    ExpectBox(boxes[1], {0, 384, 1024, 384});
    // Half of 255 is 127.5, cut to 127; it sits in the top byte, with the colour bytes zero for
    // black.
    EXPECT_EQ(world.device->AllQuads()[0][0].color, 127u << 24) << "black at the fade's alpha";
  }
}

}  // namespace
}  // namespace vost::test
