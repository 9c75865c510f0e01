// The 2D drawer on Mesa: batches drawn by the OpenGL ES device with the
// engine's own programs into a 256 x 256 render target and read back. A
// plate is read from a plate file (a 4 x 4 red 24-bit TGA under a header that calls
// it 16 x 16), so tiles reach GL through their plate's texture.

#include "../PlateTestSupport.h"
#include "DrawSupportGLES.h"
#include "draw2d/DrawPlate.h"
#include "draw2d/PlateTile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace vost::test {
namespace {

constexpr u32 kSize = 256;

/// A 24-bit uncompressed TGA of one colour (stored B, G, R), rows from the
/// top.
Bytes SolidTGA(u32 width, u32 height, const u8 (&rgb)[3]) {
  Bytes out(18, 0);
  out[2] = 2;
  out[12] = u8(width);
  out[13] = u8(width >> 8);
  out[14] = u8(height);
  out[15] = u8(height >> 8);
  out[16] = 24;
  out[17] = 0x20;
  for (u32 i = 0; i < width * height; ++i) out.insert(out.end(), {rgb[2], rgb[1], rgb[0]});
  return out;
}

class DrawGLES : public CDrawGLESTest {
 protected:
  void SetUp() override {
    CDrawGLESTest::SetUp();
    if (HasFatalFailure()) return;
    const std::filesystem::path data = m_Scratch.GetPath() / "data";
    WriteFile(data, "ui/red.tga", SolidTGA(4, 4, {255, 0, 0}));
    SRawPlate plate;
    plate.width = plate.height = 16;
    plate.tiles = {{0, 0, 0x10000, 0x10000, 0, "red"}, {0, 0, 0x10000, 0x10000, 0, "flatbox"}};
    WriteFile(data, "ui/red.plate", plate.ToBytes());
    m_spPlate = new CDrawPlate();
    ASSERT_TRUE(m_spPlate->ReadPlateFile(m_pContext, String("ui/red.plate"), String("ui/red.tga"), 0));
    ASSERT_NE(m_spPlate->GetTexture(), nullptr);
    m_pRed = m_spTiles->FindTile("red");
    ASSERT_NE(m_pRed, nullptr);
    MakeTargetAndDrawer(kSize, kSize, nullptr);
  }
  void TearDown() override {
    m_spDraw.Reset();
    m_spWhite.Reset();
    m_spPlate.Reset();
    CDrawGLESTest::TearDown();
  }

  static const u8* At(const std::vector<u8>& rows, u32 x, u32 y) { return &rows[(y * kSize + x) * 4]; }

  CTexture* White() {
    if (!m_spWhite) {
      TSmartPtr<CImage> image = new CImage(2, 2, PixelFormat::RGBA8888, String("white"));
      std::memset(image->GetPixels(), 255, 16);
      m_spWhite = m_Manager.CreateTextureFromImage(image.Get(), String("white"), Rect{0, 0, 1, 1}, 0);
    }
    return m_spWhite.Get();
  }

  TSmartPtr<CDrawPlate> m_spPlate;
  TSmartPtr<CTexture> m_spWhite;
  CPlateTile* m_pRed = nullptr;
};

TEST_F(DrawGLES, ATileLightsExactlyItsPixelsCountedFromTheTop) {
  const std::vector<u8> rows = Render([&](CDrawBase& draw) { draw.DrawTileScaled(m_pRed, 0, 0, 10, 10); });
  u32 wrong = 0;
  for (u32 y = 0; y < kSize; ++y) {
    for (u32 x = 0; x < kSize; ++x) {
      const bool inside = x >= 10 && x < 26 && y >= 10 && y < 26;
      const u8* p = At(rows, x, y);
      const bool red = p[0] == 255 && p[1] == 0 && p[2] == 0 && p[3] == 255;
      const bool black = p[0] == 0 && p[1] == 0 && p[2] == 0;
      if (inside ? !red : !black) ++wrong;
    }
  }
  EXPECT_EQ(wrong, 0u);
}

TEST_F(DrawGLES, TheVertexColourTintsTheTexture) {
  const std::vector<u8> rows = Render([&](CDrawBase& draw) {
    draw.m_uColor0 = 0xff0000ffu;
    draw.DrawTextureRect(Rect{0, 0, 64, 64}, White(), 0);
    draw.m_uColor0 = 0xff00ff00u;
    draw.m_uColor1 = 0xffff0000u;
    draw.DrawTextureRect(Rect{100, 0, 100, 10}, White(), kTileGradientH);
  });
  const u8* red = At(rows, 32, 32);
  EXPECT_EQ((std::vector<u8>{red[0], red[1], red[2]}), (std::vector<u8>{255, 0, 0}));
  // Green on the left of the gradient, blue on the right.
  EXPECT_GT(At(rows, 101, 5)[1], 240);
  EXPECT_GT(At(rows, 198, 5)[2], 240);
  EXPECT_NEAR(At(rows, 150, 5)[1], 127, 4);
}

TEST_F(DrawGLES, ASolidRingCoversItsArea) {
  const std::vector<u8> rows = Render([&](CDrawBase& draw) {
    draw.m_iAlign = 0x14;
    draw.DrawRingSolid(0, 128, 128, 60, 100, 6.283f, 1.0f);
  });
  u32 lit = 0;
  for (u32 i = 0; i < kSize * kSize; ++i) lit += rows[i * 4] > 127 ? 1 : 0;
  const double area = 3.14159265358979 * (100.0 * 100.0 - 60.0 * 60.0);
  EXPECT_NEAR(double(lit), area, area * 0.02);
  EXPECT_EQ(At(rows, 128, 128)[0], 0) << "the hole stays clear";
  EXPECT_EQ(At(rows, 128, 48)[0], 255) << "the ring's top";
}

TEST_F(DrawGLES, BlendModesMatchTheBlendFormula) {
  // One square per mode of colour `src` over a row of `dst`.
  const u8 dst[4] = {40, 80, 160, 255};
  const u8 src[4] = {200, 100, 50, 128};
  const std::vector<u8> rows = Render([&](CDrawBase& draw) {
    draw.SetRenderMode(2, 0);
    draw.m_uColor0 = u32(dst[0]) | u32(dst[1]) << 8 | u32(dst[2]) << 16 | u32(dst[3]) << 24;
    draw.DrawTextureRect(Rect{0, 0, 120, 20}, White(), 0);
    draw.m_uColor0 = u32(src[0]) | u32(src[1]) << 8 | u32(src[2]) << 16 | u32(src[3]) << 24;
    for (i32 mode = 0; mode < 6; ++mode) {
      draw.SetRenderMode(mode, 0);
      draw.DrawTextureRect(Rect{float(mode * 20), 0, 20, 20}, White(), 0);
    }
  });
  // Source and destination factors by the drawer's table, applied with the
  // plain blend equation, in Python.
  const std::string script =
      "import sys\n"
      "s = [c / 255 for c in (200, 100, 50, 128)]\n"
      "d = [c / 255 for c in (40, 80, 160, 255)]\n"
      "one = [1] * 4; zero = [0] * 4; sa = [s[3]] * 4; isa = [1 - s[3]] * 4\n"
      "modes = [(sa, isa), (sa, one), (one, zero), (sa, isa), (d, sa), (zero, s)]\n"
      "for f, g in modes:\n"
      "    print(' '.join(str(round(min(1, s[i] * f[i] + d[i] * g[i]) * 255)) for i in range(3)))\n";
  std::istringstream expected(RunTool("'" + std::string(VOST_REFERENCE_PYTHON) + "' -c \"" + script + "\""));
  for (i32 mode = 0; mode < 6; ++mode) {
    const u8* p = At(rows, u32(mode * 20 + 10), 10);
    for (int c = 0; c < 3; ++c) {
      int want = -1;
      expected >> want;
      EXPECT_NEAR(p[c], want, 1) << "mode " << mode << " channel " << c;
    }
  }
}

TEST_F(DrawGLES, TheFrontEndPlateDrawsItsBarsAndFrames) {
  const std::filesystem::path data = m_Scratch.GetPath() / "data";
  for (const char* name : {"ui.plate", "ui.png"}) {
    WriteFile(data, std::string("ui/") + name,
              ReadFile(std::filesystem::path(VOST_SOURCE_DIR) / "data/archives/frontend/ui" / name));
  }
  TSmartPtr<CDrawPlate> plate = new CDrawPlate();
  ASSERT_TRUE(plate->ReadPlateFile(m_pContext, String("ui/ui.plate"), String("ui/ui.png"), 0));
  ASSERT_NE(plate->GetTexture(), nullptr);
  ASSERT_NE(plate->GetFlatTile(), nullptr);
  CPlateTile* parts[7];
  const char* names[7] = {"bar_left",     "bar_middle",   "bar_right",   "frame_corner",
                          "frame_edge_h", "frame_edge_v", "frame_centre"};
  for (int i = 0; i < 7; ++i) {
    parts[i] = m_spTiles->FindTile(names[i]);
    ASSERT_NE(parts[i], nullptr) << names[i];
  }
  float barWidth = 0;
  const std::vector<u8> rows = Render([&](CDrawBase& draw) {
    barWidth = draw.DrawTiledBar(parts[0], parts[1], parts[2], 0, 0, 0, 10, 10, 100);
    draw.DrawFrame(Rect{10, 50, 120, 80}, parts[3], parts[4], parts[5], parts[6], 0, 15, 0);
  });
  // 8 + 21 x 4 + 8: the bar lights its row from 10 to 110 and no further.
  EXPECT_EQ(barWidth, 100.0f);
  EXPECT_GT(At(rows, 60, 18)[2], 40);
  EXPECT_EQ(At(rows, 112, 18)[2], 0);
  // The frame's body shows through its middle and at each corner's inside.
  for (const auto& [x, y] : {std::pair{70u, 90u}, std::pair{20u, 60u}, std::pair{120u, 120u}}) {
    EXPECT_GT(At(rows, x, y)[2], 40) << x << "," << y;
  }
  EXPECT_EQ(At(rows, 70, 135)[2], 0);
}

}  // namespace
}  // namespace vost::test
