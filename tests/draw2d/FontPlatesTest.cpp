// The committed font plates (tools/fontgen, packed by tools/plates) hold a
// tile for every glyph row of their face, of the row's size, so that what
// the fonts measure is what the drawer shows.

#include "PlateTestSupport.h"
#include "draw2d/DrawPlate.h"
#include "draw2d/FontRegistry.h"
#include "draw2d/PlateTile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace vost {
namespace {

class FontPlatesTest : public test::PlateFixture {};

TEST_F(FontPlatesTest, EveryGlyphRowHasATileOfItsSize) {
  const struct {
    const char* face;
    const char* plate;
    u32 rows;
  } faces[] = {
      {"aldrich_small", "aldrich_small_40", 190},
      {"aldrich_48", "aldrich_48_93", 190},
      {"debug_font", "debug_font_34", 191},
      {"arial_RUSSIA", "arial_russia_47", 2847},
  };
  for (const auto& f : faces) {
    const std::string file = std::string("fonts/") + f.plate + ".plate";
    Write(file, test::ReadFile(std::filesystem::path(VOST_SOURCE_DIR) / "data/archives/data" / file));
    TSmartPtr<CDrawPlate> plate(new CDrawPlate());
    ASSERT_TRUE(plate->ReadPlateFile(m_pContext, String(file.c_str()), String("fonts/missing.png"), 0)) << file;

    std::unique_ptr<CGlyphFont> font(CreateGlyphFont(String(f.face), m_spShared.Get()));
    ASSERT_NE(font, nullptr);
    for (u32 i = 0; i < f.rows; ++i) {
      const SGlyph& g = font->GetGlyph(i);
      ASSERT_NE(g.m_pTile, nullptr) << f.face << " glyph " << i;
      EXPECT_EQ(g.m_pTile->GetWidth(), static_cast<u16>(g.m_fWidth)) << f.face << " glyph " << i;
      EXPECT_EQ(g.m_pTile->GetHeight(), static_cast<u16>(g.m_fHeight)) << f.face << " glyph " << i;
    }
  }
}

}  // namespace
}  // namespace vost
