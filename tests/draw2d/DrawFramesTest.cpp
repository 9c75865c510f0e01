// Bars and frames assembled from tiles, through the recording device.

#include "DrawTestSupport.h"

#include <cmath>

namespace vost::test {
namespace {

// Checks bars and frames that the drawer puts together from separate cap, middle, corner, edge and
// centre tiles. SetUp adds six tiles of known size and texture position, and Quads records what
// one group of draw calls produces between Begin and End. The tests then compare quad count,
// order, bounds, texture coordinates and colours with values worked out from the tile sizes.
// Several also check that a draw call leaves the alignment word or colours as the caller set them.
class DrawFrames : public DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    m_pCap = AddTile("cap", {0, 0, 0.25f, 0.25f}, 10, 12);
    m_pMiddle = AddTile("middle", {0.25f, 0, 0.25f, 0.25f}, 8, 12);
    m_pCorner = AddTile("corner", {0, 0.5f, 0.25f, 0.25f}, 8, 8);
    // The edges are one pixel along their side and 8 across it, the same thickness as the corner,
    // so they can be stretched between two corners.
    m_pEdgeH = AddTile("edgeh", {0.5f, 0.5f, 0.125f, 0.25f}, 1, 8);
    m_pEdgeV = AddTile("edgev", {0.5f, 0.75f, 0.25f, 0.125f}, 8, 1);
    m_pCentre = AddTile("centre", {0.75f, 0.75f, 0.25f, 0.25f}, 4, 4);
  }

  template <typename F>
  std::vector<Quad> Quads(F&& draw) {
    // Drops the quads of earlier calls, since the tests index the result from zero.
    Device().m_aDraws.clear();
    Begin();
    draw();
    End();
    return Device().AllQuads();
  }

  CPlateTile* m_pCap = nullptr;
  CPlateTile* m_pMiddle = nullptr;
  CPlateTile* m_pCorner = nullptr;
  CPlateTile* m_pEdgeH = nullptr;
  CPlateTile* m_pEdgeV = nullptr;
  CPlateTile* m_pCentre = nullptr;
};

TEST_F(DrawFrames, ATiledBarSnapsToWholeMiddlePieces) {
  // The caps take 20 and each middle piece 8, with the number of pieces rounded to the nearest: 47
  // leaves 27 / 8 = 3.4, so 3 pieces and 44; 48 leaves 3.5, so 4 pieces and 52. A width below the
  // caps still draws both, so the result can exceed what was asked.
  const std::pair<float, float> table[] = {{45, 44}, {47, 44}, {48, 52}, {10, 20}};
  for (const auto& [width, drawn] : table) {
    float result = 0;
    const std::vector<Quad> q =
        Quads([&, w = width] { result = Draw().DrawTiledBar(m_pCap, m_pMiddle, m_pCap, 0, 0, 0, 0, 0, w); });
    EXPECT_EQ(result, drawn) << width;
    EXPECT_EQ(Draw().GetThreePartSize(width, m_pCap, m_pMiddle, m_pCap, 0), (Vec2{drawn, 12})) << width;
    // Two caps plus the middle pieces: a drawn width of 44 gives 2 + 24 / 8 = 5 quads.
    EXPECT_EQ(q.size(), size_t(2 + (drawn - 20) / 8)) << width;
    ASSERT_FALSE(q.empty());
    EXPECT_EQ(Bounds(q.back()).x + 10, drawn) << width;
  }
  // Without a middle tile neither call falls back to the caps alone; both report zero size.
  EXPECT_EQ(Draw().DrawTiledBar(m_pCap, nullptr, m_pCap, 0, 0, 0, 0, 0, 45), 0.0f);
  EXPECT_EQ(Draw().GetThreePartSize(45, m_pCap, nullptr, m_pCap, 0), (Vec2{0, 0}));
}

TEST_F(DrawFrames, AStretchBarsGradientRunsOnAcrossItsParts) {
  Draw().m_uColor0 = 0xff000000u;
  Draw().m_uColor1 = 0xff0000ffu;
  float result = 0;
  const std::vector<Quad> q = Quads([&] {
    // Alignment 0x04 centres the bar on x: 60 wide at 100 starts at 70, and the middle fills the
    // 40 left between the caps.
    Draw().m_iAlign = 0x04;
    result = Draw().DrawStretchBar(m_pCap, m_pMiddle, m_pCap, 0x80, 0x80, 0x80, 100, 0, 60);
    EXPECT_EQ(Draw().m_iAlign, 0x04);
  });
  EXPECT_EQ(result, 60.0f);
  ASSERT_EQ(q.size(), 3u);
  EXPECT_EQ(Bounds(q[0]), (Rect{70, 0, 10, 12}));
  EXPECT_EQ(Bounds(q[1]), (Rect{80, 0, 40, 12}));
  EXPECT_EQ(Bounds(q[2]), (Rect{120, 0, 10, 12}));
  EXPECT_EQ(q[0][0].color, 0xff000000u);
  EXPECT_EQ(q[2][1].color, 0xff0000ffu);
  // Vertex 0 is at the left and vertex 1 at the right, so each seam must have one colour on both
  // sides or the gradient would show a step.
  for (int part = 0; part < 2; ++part) EXPECT_EQ(q[part][1].color, q[part + 1][0].color) << part;
  // The first cap ends 10 of 60 along the bar, so its blue is 255 / 6 = 42.5, cut to 42.
  EXPECT_EQ(q[0][1].color & 0xff, u32(255 * (10.0f / 60.0f)));
  EXPECT_EQ(Draw().m_uColor0, 0xff000000u);
  EXPECT_EQ(Draw().m_uColor1, 0xff0000ffu);
}

TEST_F(DrawFrames, ANarrowStretchBarDrawsTheCapsInTheCallersColours) {
  Draw().m_uColor0 = 0xff000000u;
  Draw().m_uColor1 = 0xff0000ffu;
  const std::vector<Quad> q =
      Quads([&] { Draw().DrawStretchBar(m_pCap, m_pMiddle, m_pCap, 0x80, 0x80, 0x80, 0, 0, 0); });
  // At width 0 the caps keep their full 10 pixels and the middle is left out. Each cap then
  // carries the whole gradient instead of its share of it.
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(Bounds(q[1]).x, 10.0f);
  EXPECT_EQ(q[0][1].color, 0xff0000ffu);
  EXPECT_EQ(q[1][0].color, 0xff000000u);
}

/// How many of `quads` cover the centre of each unit cell of `area`; and
/// whether any covers a cell outside it (within a margin of 4).
std::vector<int> Coverage(const std::vector<Quad>& quads, const Rect& area, bool& outside) {
  std::vector<int> cells(size_t(area.width * area.height), 0);
  outside = false;
  for (const Quad& q : quads) {
    const Rect b = Bounds(q);
    for (float y = area.y - 4 + 0.5f; y < area.y + area.height + 4; y += 1) {
      for (float x = area.x - 4 + 0.5f; x < area.x + area.width + 4; x += 1) {
        if (x < b.x || x > b.x + b.width || y < b.y || y > b.y + b.height) continue;
        if (x < area.x || y < area.y || x > area.x + area.width || y > area.y + area.height) {
          // A cell outside the area has no slot in the vector, so it is only flagged; counting it
          // would index out of range or into another row.
          outside = true;
          continue;
        }
        ++cells[size_t(y - area.y) * size_t(area.width) + size_t(x - area.x)];
      }
    }
  }
  return cells;
}

TEST_F(DrawFrames, AScaledFrameTilesItsRectangleWithoutGapsOrOverlaps) {
  for (const float scale : {1.0f, 2.0f}) {
    Draw().m_fUniformScale = scale;
    const Rect area{10, 20, 100, 60};
    const std::vector<Quad> q =
        Quads([&] { Draw().DrawFrame(area, m_pCorner, m_pEdgeH, m_pEdgeV, m_pCentre, 0, 15, kTileScaled); });
    // At scale 2 the corners are 16 x 16 while the rectangle keeps its size, so the edges and
    // centre shrink to 68 and 28 to fit.
    ASSERT_EQ(q.size(), 9u);
    bool outside = false;
    const std::vector<int> cells = Coverage(q, area, outside);
    EXPECT_FALSE(outside) << scale;
    for (size_t i = 0; i < cells.size(); ++i) {
      // The 100 here is the area's width and has to change with it, or the message names the wrong
      // cell.
      ASSERT_EQ(cells[i], 1) << "scale " << scale << " cell " << i % 100 << "," << i / 100;
    }
    EXPECT_EQ(Bounds(q[0]), (Rect{10, 20, 8 * scale, 8 * scale}));
  }
}

TEST_F(DrawFrames, FrameCornersAreOneTileMirroredOutwards) {
  const std::vector<Quad> q = Quads([&] {
    Draw().DrawFrameDefault(Rect{0, 0, 40, 40}, m_pCorner, m_pEdgeH, m_pEdgeV, 0, 15, 0);
  });
  ASSERT_EQ(q.size(), 8u);
  // Drawing order: top-left, top edge, top-right, left, right, bottom-left,
  // bottom edge, bottom-right. The corner's UV {0, 0.5, 0.25, 0.25}.
  const std::pair<int, std::pair<float, float>> corners[] = {
      {0, {0.0f, 0.5f}}, {2, {0.25f, 0.5f}}, {5, {0.0f, 0.75f}}, {7, {0.25f, 0.75f}}};
  // A right-hand corner starts at u 0 + 0.25 and a bottom one at v 0.5 + 0.25, which flips the
  // single tile on that axis.
  for (const auto& [index, uv] : corners) {
    EXPECT_EQ(q[index][0].u, uv.first) << index;
    EXPECT_EQ(q[index][0].v, uv.second) << index;
  }
  EXPECT_EQ(Bounds(q[7]), (Rect{32, 32, 8, 8}));
  EXPECT_EQ(Bounds(q[4]), (Rect{32, 8, 8, 24}));
}

TEST_F(DrawFrames, AFrameMovesByTheAlignmentWordAndKeepsIt) {
  Rect moved;
  Quads([&] {
    Draw().m_iAlign = 0x14;
    moved = Draw().DrawFrame(Rect{100, 100, 40, 20}, m_pCorner, m_pEdgeH, m_pEdgeV, nullptr, 0, 15, 0);
    EXPECT_EQ(Draw().m_iAlign, 0x14);
  });
  // Alignment 0x14 centres on both axes: 100 - 40 / 2 = 80 and 100 - 20 / 2 = 90.
  EXPECT_EQ(moved, (Rect{80, 90, 40, 20}));
  // A missing edge tile makes the call return an empty rectangle.
  EXPECT_EQ(Draw().DrawFrame(Rect{0, 0, 40, 20}, m_pCorner, nullptr, m_pEdgeV, nullptr, 0, 15, 0), Rect{});
}

}  // namespace
}  // namespace vost::test
