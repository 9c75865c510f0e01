// Shapes: free quads, the textured disc, rings, segmented rings, lines and
// the vignette, through the recording device.

#include "DrawTestSupport.h"

#include <array>
#include <cmath>

namespace vost::test {
namespace {

// Runs the drawer's shape calls against a recording device and checks the quads that come out
// corner by corner, along with returned sizes and the drawer state left behind. Quads() brackets
// one drawing step with Begin and End and hands back what the device recorded. Colours can be set
// before it, but the alignment word has to be set inside the lambda, since Begin clears it.
class DrawShapes : public DrawFixture {
 protected:
  /// The quads one drawing step makes inside its own bracket.
  template <typename F>
  std::vector<Quad> Quads(F&& draw) {
    // The recorder appends to this list, so quads of an earlier bracket would be returned again
    // without the clear.
    Device().m_aDraws.clear();
    Begin();
    draw();
    End();
    return Device().AllQuads();
  }
};

TEST_F(DrawShapes, ColouredQuadCornersConvertTheirFractions) {
  // After x and y come alpha, then the low, middle and third colour bytes. Corner 0 clamps 1.5 to
  // ff and -0.2 to 00, and 0.5 becomes 127.5, cut to 7f, which gives 0xffff7f00.
  const SColoredVertex corners[4] = {
      {0, 0, 1.5f, -0.2f, 0.5f, 1}, {10, 0, 1, 1, 1, 1}, {10, 10, 0, 0, 0, 0}, {0, 10, 1, 1, 0, 0}};
  const std::vector<Quad> q = Quads([&] { Draw().DrawColoredQuadTile(corners, m_pPlain); });
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0][0].color, 0xffff7f00u);
  EXPECT_EQ(q[0][2].color, 0u);
  EXPECT_EQ(q[0][3].color, 0xff0000ffu);
  EXPECT_EQ(q[0][1].u, 0.75f);
  EXPECT_EQ(q[0][2].v, 0.75f);
  EXPECT_TRUE(Quads([&] { Draw().DrawColoredQuadTile(corners, nullptr); }).empty());
}

TEST_F(DrawShapes, ATexturedQuadAddressesItsTileFromZeroToOne) {
  // The last two numbers are fractions of the tile, not of the texture: 0.5 across lands at u =
  // 0.25 + 0.5 * 0.5 = 0.5, and 1 down at v = 0.5 + 0.25 = 0.75.
  const STexturedVertex corners[4] = {
      {0, 0, 1, 1, 1, 1, 0, 0}, {10, 0, 1, 1, 1, 1, 1, 0}, {10, 10, 1, 1, 1, 1, 1, 1}, {0, 10, 1, 1, 1, 1, 0.5f, 1}};
  const std::vector<Quad> q = Quads([&] { Draw().DrawTexturedQuad(corners, m_pPlain, nullptr); });
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0][0].u, 0.25f);
  EXPECT_EQ(q[0][2].u, 0.75f);
  EXPECT_EQ(q[0][3].u, 0.5f);
  EXPECT_EQ(q[0][3].v, 0.75f);
}

TEST_F(DrawShapes, TheDiscTakesOneSegmentPerEightUnitsOfRimAndAtLeastEight) {
  TSmartPtr<CTexture> texture = new CTexture();
  // The quad count is one below the segment count. Radius 100 has a rim of 628.3, which holds 78
  // whole steps of 8 and gives 77 quads; radius 10 holds 7, is raised to 8 and gives 7.
  const std::pair<float, size_t> table[] = {{10, 7}, {100, 77}, {0, 7}};
  for (const auto& [radius, quads] : table) {
    // Starts at a value no row expects, so the 0 returned for radius 0 must have been written by
    // the call.
    float result = -1;
    const std::vector<Quad> q = Quads([&] { result = Draw().DrawTexturedCircle(texture.Get(), 0, 50, 50, radius, 4); });
    EXPECT_EQ(q.size(), quads) << radius;
    EXPECT_EQ(result, radius);
  }
  EXPECT_EQ(Draw().DrawTexturedCircle(nullptr, 0, 50, 50, 10, 4), 0.0f);
}

TEST_F(DrawShapes, DiscQuadsAreFanTrianglesFromTheCentre) {
  TSmartPtr<CTexture> texture = new CTexture();
  const std::vector<Quad> q = Quads([&] { Draw().DrawTexturedCircle(texture.Get(), 0, 50, 60, 10, 4); });
  ASSERT_FALSE(q.empty());
  // Corners 0 and 1 both sit on the centre, which folds the quad into a triangle; corners 2 and 3
  // are the rim points where it starts and ends.
  for (const Quad& quad : q) {
    EXPECT_EQ(quad[0].x, 50.0f);
    EXPECT_EQ(quad[1].y, 60.0f);
    EXPECT_NEAR(std::hypot(quad[3].x - 50, quad[3].y - 60), 10.0f, 1e-4f);
  }
  // The first rim point is straight up, the last one a full turn on.
  EXPECT_NEAR(q.front()[2].y, 50.0f, 1e-3f);
  EXPECT_NEAR(q.back()[3].y, 50.0f, 1e-3f);
}

TEST_F(DrawShapes, ARingHas29QuadsAndACloseOnlyAtAFullTurn) {
  EXPECT_EQ(Quads([&] { Draw().DrawRingSolid(0, 0, 0, 5, 10, 6.283f, 1); }).size(), 30u);
  EXPECT_EQ(Quads([&] { Draw().DrawRingSolid(0, 0, 0, 5, 10, 3.0f, 1); }).size(), 29u);
  // With an inner radius of 0 the inner corners, 0 and 3, fall on the centre. That is (10, 10) and
  // not (0, 0), because with a cleared alignment word the position is the top left of the ring's
  // box.
  const std::vector<Quad> pie = Quads([&] { Draw().DrawRingSolid(0, 0, 0, 0, 10, 3.0f, 1); });
  for (const Quad& quad : pie) {
    EXPECT_EQ(quad[0].x, 10.0f);
    EXPECT_EQ(quad[3].y, 10.0f);
  }
  // Refused in turn: a negative inner radius, an inner radius beyond the outer one, and an empty
  // sweep.
  for (const auto& bad : {std::array<float, 3>{-1, 10, 1}, {11, 10, 1}, {5, 10, 0}}) {
    EXPECT_EQ(Draw().DrawRingSolid(0, 0, 0, bad[0], bad[1], bad[2], 1), 0.0f);
  }
}

TEST_F(DrawShapes, RingGradientFlagsShadeInnerToOuterOrAlongTheSweep) {
  Draw().m_uColor0 = 0xff000001u;
  Draw().m_uColor1 = 0xff000002u;
  // Flag 0x40 puts m_uColor1 on the outer corners 1 and 2. Adding 0x80 turns the shading along the
  // sweep, so corners 2 and 3 at the far end take it.
  const std::pair<u32, std::array<u32, 4>> table[] = {{0x00, {1, 1, 1, 1}}, {0x40, {1, 2, 2, 1}}, {0xc0, {1, 1, 2, 2}}};
  for (const auto& [flags, colors] : table) {
    const std::vector<Quad> q = Quads([&, f = flags] { Draw().DrawRingSolid(f, 0, 0, 5, 10, 1, 1); });
    ASSERT_FALSE(q.empty());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q[0][i].color & 0xff, colors[i]) << flags << " corner " << i;
  }
}

TEST_F(DrawShapes, PixelSnapTruncatesTheRingCentreTowardZero) {
  Draw().SetPixelSnap(true);
  // Rounding down would send -0.5 to -1, and rounding to nearest would send 10.7 to 11; both
  // values are needed to pin truncation.
  for (const auto& [given, snapped] : {std::pair{10.7f, 10.0f}, std::pair{-0.5f, 0.0f}}) {
    const std::vector<Quad> q = Quads([&, g = given] {
      Draw().m_iAlign = 0x14;
      Draw().DrawRingSolid(0, g, g, 0, 4, 3.0f, 1);
    });
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(q[0][0].x, snapped);
    EXPECT_EQ(q[0][0].y, snapped);
  }
}

TEST_F(DrawShapes, SegmentedRingsFitTheTurnAndStepByArcLength) {
  // Ten arcs of 1.0 do not fit: six, one sub-step per 4 units of rim.
  const std::vector<Quad> six = Quads([&] { Draw().DrawSegmentedRing(10, 0, 0, 0, 4, 8, 1.0f, 1.0f); });
  // At outer radius 8 an arc of 1.0 is 8 units long, so it takes two steps of 4.
  EXPECT_EQ(six.size(), 6u * 2);
  // Detail 0: every arc a single quad, which spans the arc exactly.
  const std::vector<Quad> four = Quads([&] { Draw().DrawSegmentedRing(4, 0, 0, 0, 4, 8, 1.5f, 0.0f); });
  ASSERT_EQ(four.size(), 4u);
  // The angle the arcs leave over is shared equally between them: 0.283 / 4 = 0.07075, so the
  // second arc starts at 1.57075.
  const float gap = (6.283f - 4 * 1.5f) / 4.0f;
  const float end = std::atan2(four[0][2].y - 8, four[0][2].x - 8);
  EXPECT_NEAR(end, 1.5f, 1e-4f);
  const float nextStart = std::atan2(four[1][1].y - 8, four[1][1].x - 8);
  EXPECT_NEAR(nextStart, 1.5f + gap, 1e-4f);
  EXPECT_EQ(Draw().DrawSegmentedRing(4, 0, 0, 0, 4, 8, 7.0f, 1.0f), 0.0f);
}

TEST_F(DrawShapes, AShortLineDrawsNothingAndLeavesTheState) {
  Draw().m_fAngle = 0.25f;
  std::vector<Quad> q = Quads([&] {
    Draw().m_iAlign = 0x22;
    Draw().DrawTileLineAB(Vec2{0, 0}, Vec2{0.3f, 0}, m_pPlain, 0, 2);
    // Checked before End, so that only the line call lies between setting the word and reading it.
    EXPECT_EQ(Draw().m_iAlign, 0x22);
  });
  EXPECT_TRUE(q.empty());
  EXPECT_EQ(Draw().m_fAngle, 0.25f);
}

TEST_F(DrawShapes, ALineStandsTheTileAcrossTheSegment) {
  const std::vector<Quad> q = Quads([&] { Draw().DrawTileLineAB(Vec2{10, 10}, Vec2{50, 10}, m_pPlain, 0, 4); });
  ASSERT_EQ(q.size(), 1u);
  // Top edge (V of the tile's top) at the start point, bottom at the end.
  EXPECT_NEAR((q[0][0].x + q[0][1].x) / 2, 10.0f, 1e-3f);
  EXPECT_NEAR((q[0][2].x + q[0][3].x) / 2, 50.0f, 1e-3f);
  EXPECT_EQ(q[0][0].v, 0.5f);
  const Rect box = Bounds(q[0]);
  EXPECT_NEAR(box.y, 8.0f, 1e-3f);
  EXPECT_NEAR(box.height, 4.0f, 1e-3f);
}

TEST_F(DrawShapes, TheVignetteShadesFromTransparentToTheColoursAlpha) {
  Draw().DrawVignette(0x80ff0000u, 0, 0.0f, 1.0f);
  // The call overwrites both colours and the alignment word and does not restore them, so a later
  // draw must set its own.
  EXPECT_EQ(Draw().m_uColor0, 0x00ff0000u);
  EXPECT_EQ(Draw().m_uColor1, 0x80ff0000u);
  EXPECT_EQ(Draw().m_iAlign, 0x14);
  const std::vector<Quad> q = Quads([&] { Draw().DrawVignette(0x80ff0000u, 0, 0.0f, 1.0f); });
  ASSERT_EQ(q.size(), 30u);
  // Inner edge at 0.3 R, outer at 0.7 R about the view's centre (R = 640).
  EXPECT_NEAR(std::hypot(q[0][0].x - 320, q[0][0].y - 240), 0.3f * 640, 0.01f);
  EXPECT_NEAR(std::hypot(q[0][1].x - 320, q[0][1].y - 240), 0.7f * 640, 0.01f);
  EXPECT_EQ(q[0][0].color, 0x00ff0000u);
  EXPECT_EQ(q[0][1].color, 0x80ff0000u);
}

TEST_F(DrawShapes, QuadPointColoursFollowTheRingFlags) {
  Draw().m_uColor0 = 1;
  Draw().m_uColor1 = 2;
  // The points are used as given, and the Rect is the UV area: its far edges are at 0.5 + 0.25 =
  // 0.75.
  const std::vector<Quad> q = Quads([&] {
    Draw().EmitQuadPoints({0, 0}, {1, 0}, {1, 1}, {0, 1}, Rect{0.5f, 0.5f, 0.25f, 0.25f}, 0x40);
  });
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(q[0][1].color, 2u);
  EXPECT_EQ(q[0][2].u, 0.75f);
  EXPECT_EQ(q[0][3].v, 0.75f);
}

}  // namespace
}  // namespace vost::test
