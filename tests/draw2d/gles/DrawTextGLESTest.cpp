// Text on Mesa: the committed font plates drawn through the 2D drawer and the
// OpenGL ES device into a render target, read back. Each face's sample line
// is also written as a PNG (draw2d_text_<face>.png in the test's working
// folder) for a person to look at.

#include "DrawSupportGLES.h"
#include "draw2d/DrawPlate.h"
#include "draw2d/FontRegistry.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

namespace vost::test {
namespace {

constexpr u32 kLineWidth = 512;
constexpr u32 kLineHeight = 64;

class DrawTextGLES : public CDrawGLESTest {
 protected:
  void SetUp() override {
    CDrawGLESTest::SetUp();
    if (HasFatalFailure()) return;
    const std::filesystem::path fonts = std::filesystem::path(VOST_SOURCE_DIR) / "data/archives/data/fonts";
    std::filesystem::copy(fonts, m_Scratch.GetPath() / "data" / "fonts", std::filesystem::copy_options::recursive);
    for (const char* face : {"debug_font_34", "aldrich_small_40", "aldrich_48_93"}) {
      TSmartPtr<CDrawPlate> plate = new CDrawPlate();
      const std::string base = std::string("fonts/") + face;
      ASSERT_TRUE(
          plate->ReadPlateFile(m_pContext, String((base + ".plate").c_str()), String((base + ".png").c_str()), 0));
      m_aPlates.push_back(plate);
    }
    m_spFonts = new CFontRegistry();
    for (const char* face : {"debug_font", "aldrich_small", "aldrich_48"}) {
      ASSERT_GE(m_spFonts->AddFont(String(face), CreateGlyphFont(String(face), m_spTiles.Get()), 0, 0), 0);
    }
    MakeTargetAndDrawer(kLineWidth, kLineHeight, m_spFonts.Get());
  }
  void TearDown() override {
    m_spDraw.Reset();
    m_spFonts.Reset();
    m_aPlates.clear();
    CDrawGLESTest::TearDown();
  }

  /// The line in font `index` and colour `color` on black; RGBA rows from the top.
  std::vector<u8> RenderLine(i32 index, u32 color, const char16_t* text) {
    return Render([&](CDrawBase& draw) {
      draw.SetFont(index);
      draw.m_uColor0 = color;
      draw.m_iAlign = kAlignCentreY;
      draw.DrawTextFittedf(4.0f, kLineHeight / 2.0f, kLineWidth - 8.0f, u"%s", text);
    });
  }

  std::vector<TSmartPtr<CDrawPlate>> m_aPlates;
  TSmartPtr<CFontRegistry> m_spFonts;
};

TEST_F(DrawTextGLES, RedTextReadsRedInEveryFace) {
  for (i32 index = 0; index < 3; ++index) {
    const std::vector<u8> rows = RenderLine(index, 0xff0000ffu, u"The quick brown fox 0123456789 \u00c5\u00df?!");
    u32 lit = 0;
    u32 offColour = 0;
    for (size_t i = 0; i < rows.size(); i += 4) {
      if (rows[i] > 128) {
        ++lit;
        if (rows[i + 1] > 8 || rows[i + 2] > 8) ++offColour;
      }
    }
    // Glyphs cover a real part of the line, and nothing lit is other than red.
    EXPECT_GT(lit, kLineWidth * kLineHeight / 50) << index;
    EXPECT_EQ(offColour, 0u) << index;

    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = kLineWidth;
    image.height = kLineHeight;
    image.format = PNG_FORMAT_RGBA;
    const std::string path = ::testing::TempDir() + "draw2d_text_" + std::to_string(index) + ".png";
    EXPECT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rows.data(), 0, nullptr));
  }
}

}  // namespace
}  // namespace vost::test
