// What the drawer builds from a plate's flat tile: outlines, fades, boxes,
// flat frame corners and the line graph; and how tiles of one plate share a
// batch. The plate is read from a plate file, as the game's are.

#include "DrawTestSupport.h"
#include "PlateTestSupport.h"
#include "draw2d/DrawPlate.h"

namespace vost::test {
namespace {

// Draws flat shapes through a real drawer into a recording device and checks the quads that come
// out. SetUp installs the device, reads a two-tile plate file and gives the drawer the shared tile
// map, so the shapes take their texture coordinates from the plate's flat tile. Most tests pass
// their calls to Quads, which runs them between Draw_Begin and Draw_End, and compare the returned
// quads in drawing order. Drawer state such as the alignment word and colours is set and read
// directly on the drawer.
class DrawFlat : public PlateFixture {
 protected:
  void SetUp() override {
    PlateFixture::SetUp();
    CRenderDevice::Set(m_spDevice.get());
    WriteTexture("ui/ui.png");
    // On a 100-pixel texture: a 10 x 10 flat box and an 8 x 8 corner.
    SRawPlate plate;
    // Positions and sizes are 16.16 fractions of the texture: 0x1999 is 0.09999, which rounds to
    // 10 of 100 pixels, and 0x147b is 0.08, which gives 8.
    plate.tiles = {{0, 0, 0x1999, 0x1999, 0, "FlatBox"}, {0x8000, 0x8000, 0x147b, 0x147b, 0, "corner"}};
    Write("ui/ui.plate", plate);
    m_spPlate = new CDrawPlate();
    ASSERT_TRUE(m_spPlate->ReadPlateFile(m_pContext, String("ui/ui.plate"), String("ui/ui.png"), 0));
    m_pFlat = m_spPlate->GetFlatTile();
    // The corner is looked up in the shared map, but the flat tile has to come from the plate
    // because the map does not hold it.
    m_pCorner = m_spShared->FindTile("corner");
    ASSERT_NE(m_pFlat, nullptr);
    ASSERT_NE(m_pCorner, nullptr);
    ASSERT_EQ(m_pCorner->GetWidth(), 8);
    m_spDraw = new CDrawBase(256, true, 1.0f, 1.0f);
    m_spDraw->Init(nullptr, m_spShared.Get(), false);
  }
  void TearDown() override {
    m_spDraw.Reset();
    m_spPlate.Reset();
    CRenderDevice::Set(nullptr);
    PlateFixture::TearDown();
  }

  template <typename F>
  std::vector<Quad> Quads(F&& draw) {
    // Cleared first so that the result holds only this call's quads, even when a test calls Quads
    // several times.
    m_spDevice->m_aDraws.clear();
    Draw_Begin(m_spDraw.Get());
    draw();
    Draw_End(m_spDraw.Get(), 0);
    return m_spDevice->AllQuads();
  }
  CDrawBase& Draw() { return *m_spDraw; }

  std::unique_ptr<CDrawRecordingDevice> m_spDevice = std::make_unique<CDrawRecordingDevice>();
  TSmartPtr<CDrawPlate> m_spPlate;
  TSmartPtr<CDrawBase> m_spDraw;
  CPlateTile* m_pFlat = nullptr;
  CPlateTile* m_pCorner = nullptr;
};

TEST_F(DrawFlat, ThePlatformsDisplayEventRereadsTheTargetSize) {
  m_spDevice->m_uWidth = 300;
  m_spDevice->m_uHeight = 200;
  m_Platform.GetOrientationEvent().Fire(Event_Orientation{});
  EXPECT_EQ(Draw().m_rcView, (Rect{0, 0, 300, 200}));
  // The full-screen rectangle is one pixel larger than the target each way, hence 301 x 201.
  EXPECT_EQ(Draw().m_rcFullScreen, (SDrawIntRect{0, 0, 301, 201}));
}

TEST_F(DrawFlat, AnOutlineDrawsItsSidesInsideTheRectangle) {
  const std::vector<Quad> q = Quads([&] { Draw().DrawRectOutline(Rect{0, 0, 100, 50}, kSidesAll, 2); });
  ASSERT_EQ(q.size(), 4u);
  EXPECT_EQ(Bounds(q[0]), (Rect{0, 0, 100, 2}));
  EXPECT_EQ(Bounds(q[1]), (Rect{0, 48, 100, 2}));
  // The sides run between the top and bottom strips, 50 - 2 * 2 = 46 high, so no corner pixel is
  // drawn twice.
  EXPECT_EQ(Bounds(q[2]), (Rect{0, 2, 2, 46}));
  EXPECT_EQ(Bounds(q[3]), (Rect{98, 2, 2, 46}));
  EXPECT_EQ(q[0][0].u, m_pFlat->m_fU);
  const std::vector<Quad> none = Quads([&] {
    Draw().m_iAlign = 0x22;
    Draw().DrawRectOutline(Rect{0, 0, 100, 50}, 0, 2);
    EXPECT_EQ(Draw().m_iAlign, 0x22);
  });
  EXPECT_TRUE(none.empty());
}

TEST_F(DrawFlat, AFadeCoversTheFullScreenWhateverTheAlignment) {
  const std::vector<Quad> q = Quads([&] {
    Draw().m_iAlign = 0x22;
    Draw().DrawFade(0.5f);
    EXPECT_EQ(Draw().m_iAlign, 0x22);
  });
  // The alpha is cut, not rounded: 0.5 * 255 = 127.5 gives 0x7f. The colour stays set on the
  // drawer after the fade.
  EXPECT_EQ(Draw().m_uColor0, 0x7f000000u);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_EQ(Bounds(q[0]), (Rect{0, 0, 641, 481}));
  EXPECT_EQ(q[0][0].color, 0x7f000000u);
  Draw().DrawFadeColor(0.5f, 0x80102030u);
  // The fade scales the colour's own alpha, 0x80 * 0.5 = 0x40, and leaves red, green and blue as
  // they were.
  EXPECT_EQ(Draw().m_uColor0, 0x40102030u);
}

/// Cells of `area` covered by the quads' boxes, each counted per quad.
std::vector<int> Cover(const std::vector<Quad>& quads, const Rect& area) {
  std::vector<int> cells(size_t(area.width * area.height), 0);
  for (const Quad& q : quads) {
    const Rect b = Bounds(q);
    // Sampling at cell centres keeps a point off any edge at a whole coordinate, so boxes that
    // only touch never both count a cell.
    for (float y = area.y + 0.5f; y < area.y + area.height; y += 1) {
      for (float x = area.x + 0.5f; x < area.x + area.width; x += 1) {
        if (x > b.x && x < b.x + b.width && y > b.y && y < b.y + b.height) {
          // Row by row from the area's top left: for an area at (10, 10) and 40 wide, the point
          // (11.5, 12.5) is cell 2 * 40 + 1 = 81.
          ++cells[size_t(y - area.y) * size_t(area.width) + size_t(x - area.x)];
        }
      }
    }
  }
  return cells;
}

TEST_F(DrawFlat, ABoxWithoutRoundedCornersIsSevenFlatPiecesCoveringItOnce) {
  const Rect area{10, 10, 40, 30};
  const std::vector<Quad> q = Quads([&] { Draw().DrawRoundedBox(area, m_pCorner, 0); });
  ASSERT_EQ(q.size(), 7u);
  for (int c : Cover(q, area)) ASSERT_EQ(c, 1);
  // With all four corners the corner tile shows, mirrored outwards.
  const std::vector<Quad> round = Quads([&] { Draw().DrawRoundedBox(area, m_pCorner, 15); });
  ASSERT_EQ(round.size(), 7u);
  EXPECT_EQ(round[0][0].u, m_pCorner->m_fU);
  // Mirroring starts the quad at the tile's right edge in the texture, so u is m_fU + m_fDU at the
  // first vertex.
  EXPECT_EQ(round[3][0].u, m_pCorner->m_fU + m_pCorner->m_fDU);
  EXPECT_EQ(Bounds(round[3]), (Rect{42, 32, 8, 8}));
  // Without a corner tile the box is one flat rectangle.
  const std::vector<Quad> flat = Quads([&] { Draw().DrawRoundedBox(area, nullptr, 15); });
  for (int c : Cover(flat, area)) ASSERT_EQ(c, 1);
}

TEST_F(DrawFlat, FrameCornersWithoutTheirOptionBitAreFlatSquares) {
  const std::vector<Quad> q = Quads([&] {
    Draw().DrawFrameDefault(Rect{0, 0, 40, 40}, m_pCorner, m_pCorner, m_pCorner, 1, 0, 0);
  });
  ASSERT_EQ(q.size(), 9u);
  // With the centre filled, the quads after it move up by one, so the bottom corners are 6 and 8
  // instead of 5 and 7.
  for (int index : {0, 2, 6, 8}) {
    // The smaller u of the two top vertices is the tile's left edge whether or not the quad is
    // mirrored.
    EXPECT_EQ(std::min(q[index][0].u, q[index][1].u), m_pFlat->m_fU) << index;
    EXPECT_EQ(Bounds(q[index]).width, 8.0f) << index;
  }
  // The filled centre in the flat tile.
  EXPECT_EQ(Bounds(q[5]), (Rect{8, 8, 24, 24}));
  EXPECT_EQ(q[5][0].u, m_pFlat->m_fU);
}

TEST_F(DrawFlat, TheLineGraphDrawsSegmentsBetweenItsScaledValues) {
  TArray<float> values;
  values.Append(3.0f);
  values.Append(3.0f);
  EXPECT_TRUE(Quads([&] {
                // Binds the flat tile, so the empty result here comes from the two equal values,
                // which leave no range to scale by.
                Draw().GetFlatTile();
                Draw().DrawLineGraph(Rect{0, 0, 100, 50}, values, 2);
              }).empty());
  values[1] = 5.0f;
  // Nothing bound: no flat tile to draw with.
  EXPECT_TRUE(Quads([&] { Draw().DrawLineGraph(Rect{0, 0, 100, 50}, values, 2); }).empty());
  const std::vector<Quad> q = Quads([&] {
    Draw().GetFlatTile();
    Draw().DrawLineGraph(Rect{10, 0, 100, 50}, values, 2);
  });
  // Two values make one segment. The smallest value, 3, lies on the bottom edge and the largest,
  // 5, on the top edge.
  ASSERT_EQ(q.size(), 1u);
  // From (10, 50) to (60, 0): the top edge at the first point.
  EXPECT_NEAR((q[0][0].x + q[0][1].x) / 2, 10.0f, 1e-3f);
  EXPECT_NEAR((q[0][0].y + q[0][1].y) / 2, 50.0f, 1e-3f);
  EXPECT_NEAR((q[0][2].x + q[0][3].x) / 2, 60.0f, 1e-3f);
  EXPECT_NEAR((q[0][2].y + q[0][3].y) / 2, 0.0f, 1e-3f);
}

TEST_F(DrawFlat, TilesAndFlatShapesOfOnePlateShareOneBatch) {
  Quads([&] {
    Draw().DrawRect(Rect{0, 0, 10, 10}, 0, 0);
    Draw().DrawTileScaled(m_pCorner, 0, 0, 20, 20);
    Draw().DrawRingSolid(0, 50, 50, 5, 10, 6.283f, 1);
    Draw().DrawFade(0.25f);
  });
  ASSERT_EQ(m_spDevice->m_aDraws.size(), 1u);
  EXPECT_EQ(m_spDevice->m_aDraws[0].m_pTexture, m_spPlate->GetTexture());
  // The rectangle, the tile and the fade are one quad each and the ring is 30, so 33 quads go out
  // in a single draw.
  EXPECT_EQ(m_spDevice->m_aDraws[0].m_aQuads.size(), 1u + 1 + 30 + 1);
}

}  // namespace
}  // namespace vost::test
