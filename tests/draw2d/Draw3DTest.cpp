// The 3D drawer over the recording device: the slot mapping of its
// vertices, what a block turns off and back on, and the depth state its
// batches are drawn with.

#include "DrawTestSupport.h"
#include "draw2d/Draw3D.h"
#include "scenegraph/SGCamera.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vost::test {
namespace {

/// Also keeps the depth comparison each draw was made with.
class CDepthDevice : public CDrawRecordingDevice {
 public:
  void DrawEntry(const CRenderCall& record, u32 first, u32 count, u32 primitive) override {
    // Noted before the base records the draw, so the entry at an index belongs to the draw at the
    // same index in m_aDraws.
    m_aGreaterAtDraw.push_back(m_bGreater);
    CDrawRecordingDevice::DrawEntry(record, first, count, primitive);
  }
  void SetDepthGreater(bool greater) override { m_bGreater = greater; }

  bool m_bGreater = false;
  std::vector<bool> m_aGreaterAtDraw;
};

// Mirrors the drawer's vertex byte for byte: 12 for the position, 4 for the colour and 8 for u and
// v make the stride of 24. Written() copies raw memory into it, so the order and sizes must match.
struct SVertex3D {
  Vec3 position;
  u32 color;
  float u, v;
};

class Draw3DTest : public DrawFixture {
 protected:
  void SetUp() override {
    // Made before the base set-up runs, so that the fixture works on this device and the cast in
    // Depth() holds.
    m_spDevice = std::make_unique<CDepthDevice>();
    DrawFixture::SetUp();
    m_spDraw3D = new CDraw3D();
    m_spDraw3D->Init(nullptr, m_spTiles.Get(), false);
  }
  void TearDown() override {
    // The drawer is released before the base takes down the device it draws through.
    m_spDraw3D.Reset();
    DrawFixture::TearDown();
  }

  /// The vertices written so far in the open block.
  std::vector<SVertex3D> Written() const {
    std::vector<SVertex3D> out(m_spDraw3D->m_uVertexCount);
    // Skipped when nothing was written, since the buffer pointer may be null then and memcpy must
    // not be given null.
    if (!out.empty()) std::memcpy(out.data(), m_spDraw3D->m_pVertices, out.size() * sizeof(SVertex3D));
    return out;
  }
  CDepthDevice& Depth() { return static_cast<CDepthDevice&>(Device()); }

  TSmartPtr<CDraw3D> m_spDraw3D;
};

TEST_F(Draw3DTest, SlotsMapDrawingUnitsOntoTheirPlane) {
  CDraw3D& draw = *m_spDraw3D;
  EXPECT_EQ(draw.m_VertexStream.m_uStride, 24u);
  const Vec3 origin{3, 2, 1};
  // Slot 0 lies in the XZ plane at 0.1 per unit. The axes are subtracted from the origin, so (10,
  // 10) moves it by -1 in x and -1 in z, from (3, 2, 1) to (2, 2, 0).
  draw.SetSlotAxes(0, {1, 0, 0}, {0, 0, 1}, {0.1f, 0.1f});
  // Here drawing x runs along world Y at 2 per unit and drawing y along world X at 1, so (1, 1)
  // ends at (2, 0, 1).
  draw.SetSlotAxes(5, {0, 1, 0}, {1, 0, 0}, {2, 1});
  draw.SetOrigin(origin);
  draw.Begin3D(nullptr);
  draw.AddVertex(0xff00ff00u, 0, 0, 0.25f, 0.75f);
  draw.AddVertex(0xff00ff00u, 10, 10, 0, 0);
  draw.SelectSlot(5);
  draw.AddVertex(0xffffffffu, 1, 1, 0, 0);
  draw.SelectSlot(8);  // no such slot: slot 5 stays
  // A 3D vertex passes by the slot and the origin and is written as given.
  draw.AddVertex3D({7, 8, 9}, 0x12345678u, 0.5f, 0.5f);
  // Copied while the block is open, because End3D() gives the buffer up.
  const std::vector<SVertex3D> v = Written();
  draw.End3D();

  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].position, origin);
  EXPECT_EQ(v[0].color, 0xff00ff00u);
  EXPECT_EQ(v[0].u, 0.25f);
  EXPECT_EQ(v[0].v, 0.75f);
  EXPECT_NEAR(v[1].position.x, origin.x - 1, 1e-6f);
  EXPECT_NEAR(v[1].position.y, origin.y, 1e-6f);
  EXPECT_NEAR(v[1].position.z, origin.z - 1, 1e-6f);
  EXPECT_EQ(v[2].position, (Vec3{origin.x - 1, origin.y - 2, origin.z}));
  EXPECT_EQ(v[3].position, (Vec3{7, 8, 9}));
  EXPECT_EQ(v[3].color, 0x12345678u);
  EXPECT_EQ(draw.GetSelectedSlot(), 5u);
}

TEST_F(Draw3DTest, ShapesAndTheClipAreOffInsideABlockOnly) {
  CDraw3D& draw = *m_spDraw3D;
  const SColoredVertex corners[4] = {{0, 0, 1, 1, 1, 1}, {8, 0, 1, 1, 1, 1}, {8, 8, 1, 1, 1, 1}, {0, 8, 1, 1, 1, 1}};
  // The same calls run inside a 3D block, where they must write nothing, and in a 2D bracket,
  // where they must draw.
  auto drawShapes = [&] {
    draw.DrawRingSolid(0, 10, 10, 2, 5, 6.3f, 1);
    draw.DrawSegmentedRing(4, 0, 10, 10, 2, 5, 0.5f, 1);
    draw.DrawColoredQuadTile(corners, m_pPlain);
  };

  draw.Begin3D(nullptr);
  EXPECT_FALSE(draw.m_bPixelSnap);
  drawShapes();
  EXPECT_EQ(draw.m_uVertexCount, 0u);
  // Far off the screen still lies on the plane: not culled.
  draw.DrawTileScaled(m_pPlain, 0, 0, -500, -500);
  EXPECT_EQ(draw.m_uVertexCount, 4u);
  draw.End3D();
  // End3D() restores what the block switched off: pixel snapping and the view rectangle that
  // culling uses.
  EXPECT_TRUE(draw.m_bPixelSnap);
  EXPECT_EQ(draw.m_rcView, (Rect{0, 0, 640, 480}));

  Draw_Begin(&draw);
  drawShapes();
  EXPECT_GT(draw.m_uVertexCount, 0u);
  const u32 before = draw.m_uVertexCount;
  // In the 2D bracket the same far tile is culled, so the vertex count stays put.
  draw.DrawTileScaled(m_pPlain, 0, 0, -500, -500);
  EXPECT_EQ(draw.m_uVertexCount, before);
  Draw_End(&draw, 0);
}

TEST_F(Draw3DTest, DepthModeSetsTheBatchState) {
  // 0x80 is set when depth writing is off and 0x40 when testing is off, so both off give 0xC0. The
  // greater comparison has no bit in the flags and goes to the device by its own call.
  const struct {
    bool test, write, greater;
    u32 bits;
  } kCases[] = {{true, false, false, 0x80},
                {true, false, true, 0x80},
                {false, true, false, 0x40},
                {true, true, true, 0x00},
                {false, false, false, 0xC0}};
  for (const auto& c : kCases) {
    CDraw3D& draw = *m_spDraw3D;
    draw.SetDepthMode(c.test, c.write, c.greater);
    EXPECT_EQ(draw.m_RenderCall.m_uFlags, 0x1020u | c.bits);
    // Both lists are cleared together so that index 0 in each is this case's draw.
    Depth().m_aDraws.clear();
    Depth().m_aGreaterAtDraw.clear();
    draw.Begin3D(nullptr);
    draw.DrawTileScaled(m_pPlain, 0, 0, 0, 0);
    draw.End3D();
    ASSERT_EQ(Depth().m_aDraws.size(), 1u);
    EXPECT_EQ(Depth().m_aDraws[0].m_uFlags & 0xC0u, c.bits);
    EXPECT_EQ(Depth().m_aDraws[0].m_uColorMode, 0u);
    EXPECT_EQ(Depth().m_aGreaterAtDraw[0], c.greater);
    // The comparison is back to its default after the block, or later draws on the device would
    // inherit it.
    EXPECT_FALSE(Depth().m_bGreater);
  }
}

TEST_F(Draw3DTest, TheBlockDrawsThroughItsCamera) {
  TSmartPtr<CSGCamera> camera(new CSGCamera());
  camera->LookAt({0, 10, -10}, {0, 0, 0});
  CDraw3D& draw = *m_spDraw3D;
  draw.Begin3D(camera.Get());
  draw.DrawTileScaled(m_pPlain, 0, 0, 0, 0);
  draw.End3D();
  // The block drops its camera at the end, so the next one does not draw through it by accident.
  EXPECT_EQ(draw.m_spCamera.Get(), nullptr);
  ASSERT_EQ(Device().m_aDraws.size(), 1u);
  // The camera's view stays: the 2D drawer's own is not set over it.
  EXPECT_EQ(Device().m_View, camera->GetViewMatrix());
}

}  // namespace
}  // namespace vost::test
