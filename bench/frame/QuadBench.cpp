// A frame of 20,000 2D quads through the 2D drawer against copying their
// vertex bytes.
//
// BM_DrawQuads: one Draw_Begin .. Draw_End of the drawer at its largest
// buffer (10,922 quads, so the frame restarts its buffer once) on a device
// that records every draw it is asked for into a fixed table and draws
// nothing; the quads are DrawTextureUV rectangles in runs of 250 per texture
// over four textures, with a colour change every 1000, as a busy HUD or menu
// has. The device keeps its buffers in memory, so the drawer writes its
// vertices straight into the buffer the draws read.
//
// BM_CopyQuadVertices: memcpy of the same 80,000 vertices (1.6 MB), the least
// any drawer must move. No goal on the ratio: it shows what the drawer costs
// over moving its output. Goal: no heap allocation in a frame (the counter
// "allocs" is the blocks taken per frame, counted at the C library).

#include "BenchRatio.h"
#include "HeapCount.h"
#include "draw2d/DrawBase.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "render/RenderDevice.h"
#include "render/Texture.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

using namespace vost;

namespace {

constexpr u32 kQuads = 20000;

/// Records what it is asked to draw, without allocating.
class CRecordingDevice : public CRenderDevice {
 public:
  struct SDraw {
    const CTexture* m_pTexture;
    u32 m_uFirst;
    u32 m_uCount;
  };
  static constexpr u32 kMaxDraws = 256;

  void DrawEntry(const CRenderCall& record, u32 first, u32 count, u32) override {
    if (m_uDraws < kMaxDraws) m_aDraws[m_uDraws++] = {record.m_apTextures[0], first, count};
    m_uIndices += count;
  }
  u32 GetWidth() override { return 1024; }
  u32 GetHeight() override { return 768; }

  SDraw m_aDraws[kMaxDraws];
  u32 m_uDraws = 0;
  u64 m_uIndices = 0;
};

void BM_DrawQuads(benchmark::State& state) {
  // Three queues of records make a large object: on the heap.
  auto device = std::make_unique<CRecordingDevice>();
  CRenderDevice::Set(device.get());
  {
    // The drawer draws only with a tile map that holds a tile.
    TSmartPtr<CTileMap> tiles = new CTileMap(true);
    TSmartPtr<CPlateTile> tile = new CPlateTile();
    tile->m_fDU = tile->m_fDV = 1.0f;
    tiles->AddTile(String("plain"), tile.Get());
    TSmartPtr<CDrawBase> draw = new CDrawBase(kQuads, true, 1.0f, 1.0f);
    draw->Init(nullptr, tiles.Get(), false);
    TSmartPtr<CTexture> textures[4] = {new CTexture(), new CTexture(), new CTexture(), new CTexture()};
    const u32 colors[4] = {0xFFFFFFFFu, 0xC0FF8040u, 0xFF20A0FFu, 0x80FFFFFFu};

    auto frame = [&] {
      device->m_uDraws = 0;
      device->m_uIndices = 0;
      Draw_Begin(draw.Get());
      for (u32 i = 0; i < kQuads; ++i) {
        if (i % 1000 == 0) draw->m_uColor0 = colors[(i / 1000) % 4];
        const float x = float(i % 160) * 6.0f;
        const float y = float((i / 160) % 120) * 6.0f;
        draw->DrawTextureUV(Rect{x, y, 5.5f, 5.5f}, Rect{0.25f, 0.25f, 0.125f, 0.125f}, textures[(i / 250) % 4].Get(),
                            0);
      }
      Draw_End(draw.Get(), 0);
    };
    // The first frame sizes what keeps its memory (the draw-call list).
    frame();
    const int64_t before = bench::GetHeapAllocationCount();
    for (auto _ : state) frame();
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs"] = static_cast<double>(bench::GetHeapAllocationCount() - before) / frames;
    state.counters["draws"] = device->m_uDraws;
    state.counters["quads"] = static_cast<double>(device->m_uIndices / 6);
    if (device->m_uIndices != u64(kQuads) * 6) state.SkipWithError("the quads did not all reach the device");
  }
  CRenderDevice::Set(nullptr);
  state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_DrawQuads)->Unit(benchmark::kMicrosecond);

void BM_CopyQuadVertices(benchmark::State& state) {
  const size_t bytes = size_t(kQuads) * 4 * sizeof(SDrawVertex);
  std::vector<u8> source(bytes, 0x5A);
  std::vector<u8> target(bytes);
  for (auto _ : state) {
    std::memcpy(target.data(), source.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_CopyQuadVertices)->Unit(benchmark::kMicrosecond);

VOST_BENCH_RATIO(BM_DrawQuads, BM_CopyQuadVertices, 0);
VOST_BENCH_COUNTER_GOAL(BM_DrawQuads, "allocs", 0);

}  // namespace
