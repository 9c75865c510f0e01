// CFontRegistry::ReadFontDefs over a small definition source, and the game's
// own "/game.fonts".

#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBNodePtr.h"
#include "draw2d/FontRegistry.h"
#include "draw2d/TileMap.h"
#include "files/FileDevice.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace vost {
namespace {

const char kDefinitions[] = R"(fonts
{
	Debug_font_alt
	{
		string Fontdef = "Debug_font"
	}
	scaled
	{
		string Fontdef = "aldrich_small"
		real Scaling = 3.0
		real ScaleTo = 24
		string fallback = "cjk"
	}
	narrow
	{
		string Fontdef = "aldrich_small"
		int WrapSpaceChange = -100
		int MaxDigitWidthChange = -50
		int DropshadowOffsetX = -3
	}
	wide
	{
		string Fontdef = "aldrich_small"
		int WrapSpaceChange = 300
		bool DebugFont = true
	}
	cjk
	{
		string Fontdef = "arial_RUSSIA"
		string fallback = "scaled"
	}
}
)";

class FontDefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Dir = std::filesystem::temp_directory_path() / ("vost_fontdefs_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_Dir);
  }
  void TearDown() override { std::filesystem::remove_all(m_Dir); }

  /// The fonts read from `file` in `folder`.
  TSmartPtr<CFontRegistry> Read(const std::string& folder, const char* file, const char* path) {
    CFileDevice files(folder.c_str(), folder.c_str());
    CDBManager database;
    database.SetFileSystem(&files);
    EXPECT_TRUE(database.LoadFile(file, database.GetRoot()));
    TSmartPtr<CFontRegistry> set(new CFontRegistry());
    CFontRegistry::ReadFontDefs(set.Get(), database.GetRoot().ResolveString(String(path)), m_spTiles.Get());
    return set;
  }

  std::filesystem::path m_Dir;
  TSmartPtr<CTileMap> m_spTiles{new CTileMap(false)};
};

TEST_F(FontDefsTest, AdjustmentsFollowTheDefinitions) {
  std::ofstream(m_Dir / "fonts.hxx") << kDefinitions;
  TSmartPtr<CFontRegistry> set = Read(m_Dir.string(), "fonts.hxx", "fonts");
  // The face name is compared exactly: "Debug_font" builds nothing.
  ASSERT_EQ(set->GetFontCount(), 4u);
  EXPECT_EQ(set->FindFont("Debug_font_alt"), nullptr);

  CGlyphFont* scaled = set->FindFont("scaled");
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(scaled->m_iIndex, 0);
  EXPECT_FLOAT_EQ(scaled->m_fLineHeight, 24.0f);  // ScaleTo over Scaling: 36 * 24 / 36
  EXPECT_FLOAT_EQ(scaled->m_fShadowOffsetX, 2.0f * 24.0f / 36.0f);

  CGlyphFont* narrow = set->FindFont("narrow");
  EXPECT_FLOAT_EQ(narrow->m_fWrapLineSpacing, 0.0f);
  EXPECT_FLOAT_EQ(narrow->m_fDigitWidth, 1.0f);
  EXPECT_FLOAT_EQ(narrow->m_fShadowOffsetX, -3.0f);
  EXPECT_FLOAT_EQ(set->FindFont("wide")->m_fWrapLineSpacing, 256.0f);
  EXPECT_EQ(set->GetDebugFontIndex(), 2);

  // Fallbacks that name each other link both ways.
  EXPECT_EQ(scaled->GetFallback(), set->FindFont("cjk"));
  EXPECT_EQ(set->FindFont("cjk")->GetFallback(), scaled);
  EXPECT_EQ(narrow->GetFallback(), nullptr);
}

/// Keeps the lines logged while it stands.
class CLinePlatform : public CPlatform {
 public:
  CLinePlatform() { SetInstance(this); }
  void Log(const char* text) override { m_Lines.push_back(text); }
  std::vector<std::string> m_Lines;
};

// A compiled database holds any float: a scale that is not a positive finite
// number gave NaN widths (infinity times an offset of 0) or glyphs folded up
// or turned over.
TEST_F(FontDefsTest, AScaleThatIsNoPositiveFiniteNumberIsRefusedWithALine) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    const char* key;
    float value;
    const char* shown;
  } cases[] = {
      {"ScaleTo", inf, "inf"},  {"Scaling", inf, "inf"},     {"Scaling", std::nanf(""), "nan"}, {"Scaling", 0.0f, "0"},
      {"Scaling", -2.0f, "-2"}, {"Scaling", 1e38f, "1e+38"},  // finite, but the line height is not
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    CLinePlatform platform;
    CDBManager database;
    const CDBNodePtr fonts = database.GetRoot().GetOrAddChild("fonts");
    const CDBNodePtr def = fonts.GetOrAddChild("title");
    def->SetString("Fontdef", "aldrich_small");
    def->SetReal(c.key, c.value);
    TSmartPtr<CFontRegistry> set(new CFontRegistry());
    CFontRegistry::ReadFontDefs(set.Get(), fonts, m_spTiles.Get());
    ASSERT_EQ(set->GetFontCount(), 1u) << "the font stays, at its face's size";
    const CGlyphFont* font = set->GetFont(0);
    EXPECT_FLOAT_EQ(font->m_fLineHeight, 36.0f);
    EXPECT_TRUE(std::isfinite(font->GetTextWidthA("Wave 12")));
    EXPECT_GT(font->GetTextWidthA("Wave 12"), 0.0f);
    EXPECT_EQ(platform.m_Lines, std::vector<std::string>{std::string("fonts: 'title': the scale ") + c.shown +
                                                         " is refused (not a positive finite number); the face's "
                                                         "own size is kept"});
  }
}

TEST_F(FontDefsTest, MissingNodeLeavesTheSetEmpty) {
  std::ofstream(m_Dir / "fonts.hxx") << kDefinitions;
  EXPECT_EQ(Read(m_Dir.string(), "fonts.hxx", "nothing")->GetFontCount(), 0u);
}

TEST_F(FontDefsTest, GameFontsCoverTheFourFaces) {
  TSmartPtr<CFontRegistry> set = Read(std::string(VOST_SOURCE_DIR) + "/data/db", "fonts.hxx", "game.fonts");
  ASSERT_GE(set->GetFontCount(), 13u);
  CGlyphFont* debug = set->GetFont(static_cast<u32>(set->GetDebugFontIndex()));
  ASSERT_NE(debug, nullptr);
  EXPECT_EQ(debug->GetName(), String("Debug_font"));
  ASSERT_NE(set->FindFont("arial_RUSSIA"), nullptr);
  for (u32 i = 0; i < set->GetFontCount(); ++i) {
    const CGlyphFont* font = set->GetFont(i);
    const String& fallback = font->GetDefinition().m_sFallback;
    if (fallback.GetLength() > 0) {
      EXPECT_NE(font->GetFallback(), nullptr) << font->GetName().GetCStr();
    }
  }
  EXPECT_EQ(set->FindFont("Body")->GetFallback(), set->FindFont("arial_RUSSIA"));
}

// The indices the screens select.
constexpr u32 kScreenFonts[] = {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// The screens select fonts by index; a fallback face there (Cyrillic only)
// draws their Latin texts as nothing.
TEST_F(FontDefsTest, TheIndicesTheScreensSelectAreNotFallbackFaces) {
  TSmartPtr<CFontRegistry> set = Read(std::string(VOST_SOURCE_DIR) + "/data/db", "fonts.hxx", "game.fonts");
  for (u32 index : kScreenFonts) {
    const CGlyphFont* font = set->GetFont(index);
    ASSERT_NE(font, nullptr) << index;
    EXPECT_FALSE(font->GetDefinition().m_bIsFallback) << index << " " << font->GetName().GetCStr();
  }
}

// The screens write words in these fonts (labels, titles, prompts); a
// fixed-width face sets every letter in the cell of its widest, "W", so
// "Kills" would read "K i l l s".
TEST_F(FontDefsTest, TheIndicesTheScreensSelectSpaceLettersByTheirWidths) {
  TSmartPtr<CFontRegistry> set = Read(std::string(VOST_SOURCE_DIR) + "/data/db", "fonts.hxx", "game.fonts");
  for (u32 index : kScreenFonts) {
    const CGlyphFont* font = set->GetFont(index);
    ASSERT_NE(font, nullptr) << index;
    EXPECT_LT(2.0f * font->GetTextWidthA("IIII"), font->GetTextWidthA("WWWW"))
        << index << " " << font->GetName().GetCStr();
  }
}

}  // namespace
}  // namespace vost
