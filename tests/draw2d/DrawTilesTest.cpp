// One tile or texture as one quad: corners, UVs and colours by flag, the
// alignment word, culling, the quarter turns, cropping, fitting and anchors.

#include "DrawTestSupport.h"

#include <cmath>

namespace vost::test {
namespace {

// Draws single tiles and textures and compares the resulting quad with hand-worked corners, UVs
// and colours, and the returned size with the size drawn. DrawOne() is the usual path: it clears
// the recorder, opens a bracket, sets the alignment word, draws and returns the first quad. Tests
// of other drawing calls open their own bracket and read the device directly. Angle, scales and
// colours live in the drawer and carry over from one draw to the next, so tests set them again
// where it matters.
class DrawTiles : public DrawFixture {
 protected:
  /// Draws one tile and returns the quad it made (empty when none); the
  /// alignment word is m_iAlign (Draw_Begin clears the drawer's).
  Quad DrawOne(const Rect& rect, CPlateTile* tile, u32 flags, u32 mask = 0, float* result = nullptr) {
    Device().m_aDraws.clear();
    Begin();
    Draw().m_iAlign = m_iAlign;
    const float width = Draw().DrawTile(rect, tile, flags, mask);
    if (result) *result = width;
    End();
    const std::vector<Quad> quads = Device().AllQuads();
    return quads.empty() ? Quad{} : quads[0];
  }
  // Keeps its value between DrawOne calls, so a test that changes it affects its later draws too.
  i32 m_iAlign = 0;
};

TEST_F(DrawTiles, APlainTileIsOneQuadOverTheRectangle) {
  Draw().m_uColor0 = 0x80402010u;
  float width = 0;
  const Quad quad = DrawOne(Rect{10, 20, 40, 30}, m_pPlain, 0, 0, &width);
  EXPECT_EQ(width, 40.0f);
  ASSERT_EQ(quad.size(), 4u);
  // Corners run clockwise from the top left. The right edge is at u = 0.25 + 0.5 and the bottom at
  // v = 0.5 + 0.25.
  const SDrawVertex expected[4] = {{10, 20, 0x80402010u, 0.25f, 0.5f},
                                   {50, 20, 0x80402010u, 0.75f, 0.5f},
                                   {50, 50, 0x80402010u, 0.75f, 0.75f},
                                   {10, 50, 0x80402010u, 0.25f, 0.75f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(quad[i].x, expected[i].x) << i;
    EXPECT_EQ(quad[i].y, expected[i].y) << i;
    EXPECT_EQ(quad[i].color, expected[i].color) << i;
    EXPECT_EQ(quad[i].u, expected[i].u) << i;
    EXPECT_EQ(quad[i].v, expected[i].v) << i;
  }
}

TEST_F(DrawTiles, FlagsMirrorGradeAndSkewTheQuad) {
  Draw().m_uColor0 = 0xff0000ffu;
  Draw().m_uColor1 = 0xffff0000u;
  Draw().m_fItalicSkew = 3.0f;
  const u32 c0 = 0xff0000ffu, c1 = 0xffff0000u;
  struct SCase {
    u32 flags;
    float lu, tv;   // top-left UV
    u32 colors[4];  // TL, TR, BR, BL
    float topShift;
  } const cases[] = {
      {0x0001, 0.75f, 0.5f, {c0, c0, c0, c0}, 0},  {0x0002, 0.25f, 0.75f, {c0, c0, c0, c0}, 0},
      {0x0003, 0.75f, 0.75f, {c0, c0, c0, c0}, 0}, {0x0040, 0.25f, 0.5f, {c0, c0, c1, c1}, 0},
      {0x0080, 0.25f, 0.5f, {c0, c1, c1, c0}, 0},  {0x00c0, 0.25f, 0.5f, {c0, c1, c1, c0}, 0},
      {0x0400, 0.25f, 0.5f, {c0, c0, c0, c0}, 3},
  };
  for (const SCase& c : cases) {
    const Quad q = DrawOne(Rect{10, 20, 40, 30}, m_pPlain, c.flags);
    ASSERT_EQ(q.size(), 4u) << c.flags;
    EXPECT_EQ(q[0].u, c.lu) << c.flags;
    EXPECT_EQ(q[0].v, c.tv) << c.flags;
    // The opposite corner mirrors the first.
    EXPECT_EQ(q[2].u, 1.0f - c.lu) << c.flags;
    // Top and bottom v add up to 0.5 + 0.75 = 1.25 whichever way the tile is mirrored, so the sum
    // less one gives the other.
    EXPECT_EQ(q[2].v, 1.25f - c.tv) << c.flags;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(q[i].color, c.colors[i]) << c.flags << " corner " << i;
    EXPECT_EQ(q[0].x, 10 + c.topShift) << c.flags;
    EXPECT_EQ(q[1].x, 50 + c.topShift) << c.flags;
    // The skew slides the top edge; the bottom left corner stays put.
    EXPECT_EQ(q[3].x, 10.0f) << c.flags;
  }
}

TEST_F(DrawTiles, TheAlignmentWordMovesTheQuadUnlessMasked) {
  m_iAlign = 0x22;
  // 0x22 makes the position the bottom right corner: 100 - 40 = 60 and 100 - 30 = 70. 0x14 centres
  // the quad on it, and mask 0x0100 ignores the word.
  EXPECT_EQ(Bounds(DrawOne(Rect{100, 100, 40, 30}, m_pPlain, 0)), (Rect{60, 70, 40, 30}));
  m_iAlign = 0x14;
  EXPECT_EQ(Bounds(DrawOne(Rect{100, 100, 40, 30}, m_pPlain, 0)), (Rect{80, 85, 40, 30}));
  EXPECT_EQ(Bounds(DrawOne(Rect{100, 100, 40, 30}, m_pPlain, 0, 0x0100)), (Rect{100, 100, 40, 30}));
}

TEST_F(DrawTiles, AQuadOutsideTheViewIsCulledUnlessMasked) {
  float width = -1;
  EXPECT_TRUE(DrawOne(Rect{2000, 0, 10, 10}, m_pPlain, 0, 0, &width).empty());
  EXPECT_EQ(width, 0.0f);
  // This quad ends exactly at x = 0, so touching the view's edge without overlapping it counts as
  // outside.
  EXPECT_TRUE(DrawOne(Rect{-10, 0, 10, 10}, m_pPlain, 0).empty());
  EXPECT_EQ(DrawOne(Rect{2000, 0, 10, 10}, m_pPlain, 0, 0x0200, &width).size(), 4u);
  EXPECT_EQ(width, 10.0f);
}

TEST_F(DrawTiles, TheUniformScaleAppliesWithFlag8) {
  Draw().m_fUniformScale = 2.0f;
  float width = 0;
  // The size grows from the unmoved top left corner, and the returned width is the scaled one.
  EXPECT_EQ(Bounds(DrawOne(Rect{10, 10, 40, 30}, m_pPlain, kTileScaled, 0, &width)), (Rect{10, 10, 80, 60}));
  EXPECT_EQ(width, 80.0f);
}

TEST_F(DrawTiles, RotationByAngleZeroAtTheTopLeftIsTheAxisAlignedQuadNeverCulled) {
  Draw().m_fAngle = 0.0f;
  const Quad q = DrawOne(Rect{10, 20, 40, 30}, m_pPlain, kTileRotated);
  EXPECT_EQ(Corners(q), (Corners(DrawOne(Rect{10, 20, 40, 30}, m_pPlain, 0))));
  // The rotated path skips the view test, so a quad at x = 5000 is still emitted.
  Draw().m_fAngle = 0.0f;
  EXPECT_EQ(DrawOne(Rect{5000, 20, 40, 30}, m_pPlain, kTileRotated).size(), 4u);
}

/// The box a turned picture must fill: h wide and w high, placed at (x, y)
/// as the alignment word says.
Rect TurnedBox(i32 align, float x, float y, float w, float h) {
  // Width and height are swapped before aligning, so the offsets use the turned size. A 40 x 20
  // picture at (100, 100) with 0x22 becomes 20 x 40 and starts at (80, 60). Where both bits of an
  // axis are set, right and bottom win over centre.
  const float bw = h, bh = w;
  if (align & kAlignRight) {
    x -= bw;
  } else if (align & kAlignCentreX) {
    x -= bw / 2;
  }
  if (align & kAlignBottom) {
    y -= bh;
  } else if (align & kAlignCentreY) {
    y -= bh / 2;
  }
  return {x, y, bw, bh};
}

TEST_F(DrawTiles, AQuarterTurnPlacesTheTurnedPictureByTheAlignmentWord) {
  const i32 aligns[] = {0, 0x02, 0x04, 0x10, 0x12, 0x20, 0x22, 0x24};
  // Both directions must fill the same box; they differ in the picture's orientation and in the
  // sign of the angle.
  for (const u32 turn : {u32(kTileTurnPlus), u32(kTileTurnMinus)}) {
    for (const i32 align : aligns) {
      m_iAlign = align;
      const Quad q = DrawOne(Rect{100, 100, 40, 20}, m_pPlain, turn);
      ASSERT_EQ(q.size(), 4u);
      const Rect got = Bounds(q);
      const Rect want = TurnedBox(align, 100, 100, 40, 20);
      // 1.57075 is not quite a quarter turn: corners land within a few
      // thousandths of a unit.
      EXPECT_NEAR(got.x, want.x, 0.01f) << std::hex << turn << " align " << align;
      EXPECT_NEAR(got.y, want.y, 0.01f) << std::hex << turn << " align " << align;
      EXPECT_NEAR(got.width, want.width, 0.01f);
      EXPECT_NEAR(got.height, want.height, 0.01f);
      // The turn is written to m_fAngle and stays there, replacing what the caller had.
      EXPECT_EQ(Draw().m_fAngle, turn == kTileTurnPlus ? 1.57075f : -1.57075f);
    }
  }
}

TEST_F(DrawTiles, ACentredQuarterTurnTurnsAboutThePosition) {
  m_iAlign = 0x14;
  // The turned picture is 20 x 40, so its box starts at 100 - 10 = 90 and 100 - 20 = 80.
  const Rect got = Bounds(DrawOne(Rect{100, 100, 40, 20}, m_pPlain, kTileTurnPlus));
  EXPECT_NEAR(got.x, 90, 0.01f);
  EXPECT_NEAR(got.y, 80, 0.01f);
}

TEST_F(DrawTiles, ATileStoredTurnedCorrectsItselfAndTurnsAddToAGivenAngle) {
  // The turn flag sits on the tile itself, so a draw with no flags still turns it, and the 40 x 30
  // rectangle covers 30 x 40.
  CPlateTile* turned = AddTile("turned", {0, 0, 1, 1}, 32, 64, kTileTurnPlus);
  const Rect got = Bounds(DrawOne(Rect{10, 20, 40, 30}, turned, 0));
  EXPECT_EQ(Draw().m_fAngle, 1.57075f);
  EXPECT_NEAR(got.x, 10, 0.01f);
  EXPECT_NEAR(got.y, 20, 0.01f);
  EXPECT_NEAR(got.width, 30, 0.01f);
  EXPECT_NEAR(got.height, 40, 0.01f);
  // With rotation asked for, the stored turn adds to the caller's angle.
  Draw().m_fAngle = 0.5f;
  DrawOne(Rect{10, 20, 40, 30}, turned, kTileRotated);
  EXPECT_FLOAT_EQ(Draw().m_fAngle, 0.5f + 1.57075f);
  // The size getters report the tile as it appears after its own turn, so the stored 32 x 64 reads
  // as 64 x 32.
  EXPECT_EQ(Draw().GetTileWidth(turned), 64);
  EXPECT_EQ(Draw().GetTileHeight(turned), 32);
}

TEST_F(DrawTiles, CroppingKeepsThePartOnTheAnchoredSide) {
  Begin();
  // Keeping the whole tile must match a plain draw, which the loop below compares corner by
  // corner.
  EXPECT_EQ(Draw().DrawTileCropped(m_pPlain, 0, 0, 0, 0, 1, 1), 32.0f);
  Draw().DrawTileScaled(m_pPlain, 0, 0, 0, 0);
  // Right alignment makes the crop keep the right part: 16 of 32 pixels, from u = 0.25 + 0.25 =
  // 0.5 to 0.75.
  Draw().m_iAlign = 2;
  EXPECT_EQ(Draw().DrawTileCropped(m_pPlain, 0, 0, 100, 0, 0.5f, 1), 16.0f);
  End();
  const std::vector<Quad> quads = Device().AllQuads();
  ASSERT_EQ(quads.size(), 3u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(quads[0][i].x, quads[1][i].x);
    EXPECT_EQ(quads[0][i].u, quads[1][i].u);
    EXPECT_EQ(quads[0][i].v, quads[1][i].v);
  }
  // The right half of the tile, its right edge on x = 100.
  EXPECT_EQ(Bounds(quads[2]), (Rect{84, 0, 16, 16}));
  EXPECT_EQ(quads[2][0].u, 0.5f);
  EXPECT_EQ(quads[2][1].u, 0.75f);
}

TEST_F(DrawTiles, TheVirtualTileOperationsStoreTheirScales) {
  Begin();
  EXPECT_EQ(Draw().DrawTileScaled(2.0f, Vec2{0, 0}, m_pPlain, 0, 0), 64.0f);
  EXPECT_EQ(Draw().m_fUniformScale, 2.0f);
  // The uniform scale of 2 left by the call before is not applied here: the size is 32 * 0.5 = 16
  // by 16 * 3 = 48.
  EXPECT_EQ(Draw().DrawTileStretched(Vec2{0, 0}, Vec2{0.5f, 3}, m_pPlain, 0, 0), 16.0f);
  EXPECT_EQ(Draw().m_vScalePair, (Vec2{0.5f, 3}));
  End();
  EXPECT_EQ(Bounds(Device().AllQuads()[1]), (Rect{0, 0, 16, 48}));
  EXPECT_EQ(Draw().GetTileSize(m_pPlain), (Vec2{32, 16}));
  EXPECT_EQ(Draw().GetTileSize(nullptr), (Vec2{0, 0}));
}

TEST_F(DrawTiles, TexturesDrawTheirImageAreaAndNullTexturesOnlyByUV) {
  TSmartPtr<CTexture> texture = new CTexture();
  texture->SetUVRect(Rect{0, 0, 0.5f, 0.25f});
  Begin();
  EXPECT_EQ(Draw().DrawTexture(Vec2{0, 0}, nullptr, 0), 0.0f);
  EXPECT_EQ(Draw().DrawTextureRect(Rect{0, 0, 5, 5}, nullptr, 0), 0.0f);
  EXPECT_EQ(Draw().DrawTextureUV(Rect{0, 0, 5, 5}, Rect{0.1f, 0.2f, 0.3f, 0.4f}, nullptr, 0), 5.0f);
  End();
  // The first two calls return 0 and draw nothing; the explicit UV call draws without a texture,
  // with its far u at 0.1 + 0.3 = 0.4.
  ASSERT_EQ(Device().m_aDraws.size(), 1u);
  EXPECT_EQ(Device().m_aDraws[0].m_pTexture, nullptr);
  EXPECT_FLOAT_EQ(Device().m_aDraws[0].m_aQuads[0][2].u, 0.4f);
}

TEST_F(DrawTiles, FittingTakesTheSmallerRatio) {
  CPlateTile* wide = AddTile("wide", {0, 0, 1, 1}, 100, 50);
  // The ratios are 50 / 100 and 50 / 50; the smaller keeps the whole tile inside. No tile gives
  // the neutral scale 1.
  EXPECT_EQ(Draw().GetTileFitScale(Rect{0, 0, 50, 50}, wide), 0.5f);
  EXPECT_EQ(Draw().GetTileFitScale(Rect{0, 0, 50, 50}, nullptr), 1.0f);
  Begin();
  EXPECT_EQ(Draw().DrawTileFitted(Rect{0, 0, 50, 50}, wide, 0), (Vec2{50, 25}));
  End();
  // The fitted 50 x 25 picture is centred in the rectangle, leaving (50 - 25) / 2 = 12.5 above it.
  // The centring word 0x14 stays set afterwards.
  EXPECT_EQ(Bounds(Device().AllQuads()[0]), (Rect{0, 12.5f, 50, 25}));
  EXPECT_EQ(Draw().m_iAlign, 0x14);
}

TEST_F(DrawTiles, AnchorsRewriteTheRectangleFromTheView) {
  // Names are matched regardless of case, and an unknown one falls back to the top left.
  EXPECT_EQ(CDrawBase::GetAnchorCode("BottomRIGHT"), kAnchorBottomRight);
  EXPECT_EQ(CDrawBase::GetAnchorCode("center"), kAnchorCentre);
  EXPECT_EQ(CDrawBase::GetAnchorCode("middle"), kAnchorTopLeft);
  Draw().m_rcView = {10, 20, 640, 480};
  // At the right and bottom, x and y are insets from the far edge: 640 - 100 - 5 = 535 and 480 -
  // 50 - 6 = 424. Centred axes add them to the middle and also count the view's origin: 10 + 270 +
  // 5 = 285 and 20 + 215 + 6 = 241.
  const std::pair<EDrawAnchor, Rect> table[] = {
      {kAnchorTopLeft, {5, 6, 100, 50}},    {kAnchorBottomLeft, {5, 424, 100, 50}},
      {kAnchorTopRight, {535, 6, 100, 50}}, {kAnchorBottomRight, {535, 424, 100, 50}},
      {kAnchorCentreX, {285, 6, 100, 50}},  {kAnchorCentreY, {5, 241, 100, 50}},
      {kAnchorCentre, {285, 241, 100, 50}}, {kAnchorBottomCentre, {285, 424, 100, 50}},
  };
  for (const auto& [code, want] : table) {
    // AnchorRect rewrites its argument, so each row starts from a fresh rectangle.
    Rect r{5, 6, 100, 50};
    Draw().AnchorRect(r, code);
    EXPECT_EQ(r, want) << code;
  }
}

}  // namespace
}  // namespace vost::test
