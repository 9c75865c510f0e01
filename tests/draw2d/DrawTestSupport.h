#pragma once

// Helpers of the 2D drawer tests: a render device that keeps, for every draw
// that reaches its back end, the record's state and a copy of the quads it
// drew (read from the drawer's own vertex and index buffers, which the base
// device keeps in system memory), and a fixture with an initialised drawer
// over a tile map of plain tiles (tiles of no plate bind no texture, which
// the recorded draws show as a null texture).

#include "draw2d/DrawBase.h"
#include "draw2d/DrawPlate.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "render/IndexStream.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"
#include "render/VertexStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace vost::test {

using Quad = std::vector<SDrawVertex>;

/// One draw as the back end saw it.
struct SRecordedDraw {
  u32 m_uFirst = 0;
  u32 m_uCount = 0;
  u32 m_uPrimitive = 0;
  u32 m_uFlags = 0;
  u32 m_uBlendWord = 0;
  u32 m_uColorMode = 0;
  const CTexture* m_pTexture = nullptr;
  /// The record's owner: the drawer's shader-parameter node.
  const IObject* m_pParams = nullptr;
  /// Scissor at the draw: empty when disabled.
  std::vector<i32> m_aScissor;
  std::vector<Quad> m_aQuads;
};

class CDrawRecordingDevice : public CRenderDevice {
 public:
  void DrawEntry(const CRenderCall& record, u32 first, u32 count, u32 primitive) override {
    SRecordedDraw draw;
    draw.m_uFirst = first;
    draw.m_uCount = count;
    draw.m_uPrimitive = primitive;
    draw.m_uFlags = record.m_uFlags;
    draw.m_uBlendWord = record.m_eBlendMode;
    draw.m_uColorMode = record.m_eColorMode;
    draw.m_pTexture = record.m_apTextures[0];
    draw.m_pParams = record.m_pOwner;
    draw.m_aScissor = m_aScissor;
    CVertexStream& vertices = *record.m_pVertexStream;
    CIndexStream& indices = *record.m_pIndexStream;
    const auto* index = static_cast<const u16*>(LockIndexBuffer(indices, 0, indices.m_uCount));
    const auto* bytes = static_cast<const u8*>(LockVertexBuffer(vertices, 0, vertices.m_uCount));
    EXPECT_TRUE(index && bytes);
    if (!index || !bytes) return;
    // Every quad is indices 0-1-2 0-2-3 of four vertices in a row.
    for (u32 i = first; i + 6 <= first + count; i += 6) {
      EXPECT_EQ(index[i + 1], index[i] + 1);
      EXPECT_EQ(index[i + 5], index[i] + 3);
      Quad quad(4);
      std::memcpy(quad.data(), bytes + size_t(index[i]) * vertices.m_uStride, 4 * sizeof(SDrawVertex));
      draw.m_aQuads.push_back(quad);
    }
    m_aDraws.push_back(draw);
  }
  u32 GetWidth() override { return m_uWidth; }
  u32 GetHeight() override { return m_uHeight; }
  void SetScissor(i32 x, i32 y, i32 w, i32 h) override { m_aScissor = {x, y, w, h}; }
  void DisableScissor() override { m_aScissor.clear(); }
  void SetProjection(const Mat44& projection) override {
    m_Projection = projection;
    ++m_uMatrixSets;
  }
  void SetView(const Matrix43& view) override { m_View = view; }

  /// Every quad drawn, in order.
  std::vector<Quad> AllQuads() const {
    std::vector<Quad> quads;
    for (const SRecordedDraw& d : m_aDraws) quads.insert(quads.end(), d.m_aQuads.begin(), d.m_aQuads.end());
    return quads;
  }

  std::vector<SRecordedDraw> m_aDraws;
  std::vector<i32> m_aScissor;
  Mat44 m_Projection;
  Matrix43 m_View;
  u32 m_uMatrixSets = 0;
  u32 m_uWidth = 640;
  u32 m_uHeight = 480;
};

/// The corners of a quad as {x, y} pairs, for comparing positions.
inline std::vector<std::pair<float, float>> Corners(const Quad& quad) {
  std::vector<std::pair<float, float>> out;
  for (const SDrawVertex& v : quad) out.emplace_back(v.x, v.y);
  return out;
}

/// The axis-aligned box {x, y, w, h} a quad covers.
inline Rect Bounds(const Quad& quad) {
  float x0 = quad[0].x, y0 = quad[0].y, x1 = quad[0].x, y1 = quad[0].y;
  for (const SDrawVertex& v : quad) {
    x0 = std::min(x0, v.x);
    y0 = std::min(y0, v.y);
    x1 = std::max(x1, v.x);
    y1 = std::max(y1, v.y);
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

/// A drawer of `quads` over a 640 x 480 recording device, with a tile map
/// holding one tile "plain" (UV {0.25, 0.5, 0.5, 0.25}, 32 x 16 pixels).
class DrawFixture : public ::testing::Test {
 protected:
  void SetUp() override { MakeDrawer(2048); }
  void TearDown() override {
    m_spDraw.Reset();
    m_spTiles.Reset();
    CRenderDevice::Set(nullptr);
  }

  void MakeDrawer(u32 quads) {
    m_spDraw.Reset();
    CRenderDevice::Set(m_spDevice.get());
    if (!m_spTiles) {
      m_spTiles = new CTileMap(true);
      m_pPlain = AddTile("plain", {0.25f, 0.5f, 0.5f, 0.25f}, 32, 16);
    }
    m_spDraw = new CDrawBase(quads, true, 1.0f, 1.0f);
    m_spDraw->Init(nullptr, m_spTiles.Get(), false);
  }

  /// A tile of no plate with the given UV rectangle, pixel size and flags.
  CPlateTile* AddTile(const char* name, const Rect& uv, u16 w, u16 h, u32 flags = 0) {
    auto* tile = new CPlateTile();
    tile->m_fU = uv.x;
    tile->m_fV = uv.y;
    tile->m_fDU = uv.width;
    tile->m_fDV = uv.height;
    tile->m_uWidth = w;
    tile->m_uHeight = h;
    tile->m_fPixelWidth = w;
    tile->m_fPixelHeight = h;
    tile->m_uFlags = flags;
    EXPECT_TRUE(m_spTiles->AddTile(String(name), tile));
    return tile;
  }

  void Begin() { Draw_Begin(m_spDraw.Get()); }
  void End(u32 flags = 0) { Draw_End(m_spDraw.Get(), flags); }

  CDrawBase& Draw() { return *m_spDraw; }
  CDrawRecordingDevice& Device() { return *m_spDevice; }

  // Three queues of records make a large object: on the heap.
  std::unique_ptr<CDrawRecordingDevice> m_spDevice = std::make_unique<CDrawRecordingDevice>();
  TSmartPtr<CTileMap> m_spTiles;
  TSmartPtr<CDrawBase> m_spDraw;
  CPlateTile* m_pPlain = nullptr;
};

}  // namespace vost::test
