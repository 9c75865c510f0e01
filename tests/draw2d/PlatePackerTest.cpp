// The plate packer (tools/plates/plates.py) as authors run it: its file loads
// with the rectangles it packed, the atlas holds each image there (decoded
// by the engine's PNG loader), its options reach the texture flags, and it
// refuses what the engine would not keep.

#include "PlateTestSupport.h"
#include "draw2d/DrawPlate.h"
#include "draw2d/PlateTile.h"
#include "render/PixelFormat.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vost {
namespace {

using test::Bytes;

// One solid-colour source picture. SetUp writes it to the in folder as a PNG named after it, and
// the atlas test expects every pixel of the tile with that name to match r, g, b, a.
struct SSource {
  const char* name;
  u32 width, height;
  u8 r, g, b, a;
};

// The shapes differ (square, wide, tall) so that swapped axes would show. Alpha 128 on the bar
// shows that half-transparent pixels are stored as given: its green stays 255 and is not
// multiplied down.
const SSource kSources[] = {
    {"dot", 16, 16, 255, 0, 0, 255},
    {"bar", 40, 6, 0, 255, 0, 128},
    {"Tall", 5, 30, 0, 0, 255, 255},
};

class PlatePackerTest : public test::PlateFixture {
 protected:
  // Gathers one image statement per source into a single Python program and runs it once, after
  // the folders exist.
  void SetUp() override {
    PlateFixture::SetUp();
    std::string script = "from PIL import Image\n";
    for (const SSource& s : kSources) {
      // Python strings here take single quotes because the whole script is passed to the shell
      // inside double quotes.
      script += "Image.new('RGBA', (" + std::to_string(s.width) + ", " + std::to_string(s.height) + "), (" +
                std::to_string(s.r) + ", " + std::to_string(s.g) + ", " + std::to_string(s.b) + ", " +
                std::to_string(s.a) + ")).save('" + Path("in/" + std::string(s.name) + ".png") + "')\n";
    }
    // Image.save does not create folders, so this one must exist before the script runs.
    std::filesystem::create_directories(m_Dir.GetPath() / "in");
    std::filesystem::create_directories(m_Dir.GetPath() / "ui");
    test::RunTool(std::string(VOST_REFERENCE_PYTHON) + " -c \"" + script + "\"");
  }
  // The plate goes before the base class takes down the factory, because its texture returns to
  // that factory's manager.
  void TearDown() override {
    m_spPlate.Reset();
    PlateFixture::TearDown();
  }

  std::string Path(const std::string& name) const { return (m_Dir.GetPath() / name).string(); }

  /// Runs the packer.
  test::ProgramRun Pack(const std::string& arguments) {
    // The arguments are pasted in unquoted, so the shell splits them at spaces and one string can
    // carry several options and images. Only standard output is dropped.
    return test::RunProgram(std::string(VOST_REFERENCE_PYTHON) + " " + VOST_SOURCE_DIR + "/tools/plates/plates.py " +
                            Path("ui/atlas.plate") + " " + Path("ui/atlas.png") + " " + arguments + " >/dev/null");
  }

  // Reads back what Pack wrote. The names are relative to the data folder, while Pack is given
  // full paths to the same files.
  bool Load() {
    m_spPlate = new CDrawPlate();
    return m_spPlate->ReadPlateFile(m_pContext, String("ui/atlas.plate"), String("ui/atlas.png"), 0);
  }

  TSmartPtr<CDrawPlate> m_spPlate;
};

TEST_F(PlatePackerTest, TheAtlasHoldsEachImageWhereItsTileSays) {
  const test::ProgramRun run = Pack(Path("in"));
  ASSERT_EQ(run.status, 0) << run;
  const Bytes file = test::ReadFile(Path("ui/atlas.plate"));
  ASSERT_GE(file.size(), 8u);
  // The tag 0x42504C54 and then version 4, each stored low byte first.
  EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), (Bytes{0x54, 0x4C, 0x50, 0x42, 0x04, 0, 0, 0}));
  ASSERT_TRUE(Load());
  // Only the three images count: the flat tile belongs to the plate but is not entered in the
  // shared map.
  EXPECT_EQ(m_spShared->GetTileCount(), 3u);
  ASSERT_EQ(m_BackEnd.m_aFlags.size(), 1u);
  EXPECT_EQ(m_BackEnd.m_aFlags[0], 0x27u);  // linear, alpha kept

  auto* textures = KindCast<CTextureManager>(m_pContext->m_pTextureManager);
  TSmartPtr<CImage> atlas = textures->LoadImage("ui/atlas.png", 0);
  ASSERT_NE(atlas.Get(), nullptr);
  // The pixel lambda below steps four bytes per pixel, so the image must be RGBA8888 first.
  ASSERT_TRUE(atlas->Convert(PixelFormat::RGBA8888, false));
  const u32 width = atlas->GetWidth();
  EXPECT_EQ(i32(width), m_spPlate->GetTextureWidth());
  EXPECT_EQ(i32(atlas->GetHeight()), m_spPlate->GetTextureHeight());
  const auto pixel = [&](u32 x, u32 y) {
    const u8* p = atlas->GetPixels() + 4 * (y * width + x);
    return std::vector<u8>(p, p + 4);
  };

  for (const SSource& s : kSources) {
    CPlateTile* tile = m_spShared->FindTile(s.name);
    ASSERT_NE(tile, nullptr) << s.name;
    EXPECT_EQ(tile->GetWidth(), s.width) << s.name;
    EXPECT_EQ(tile->GetHeight(), s.height) << s.name;
    // The tile stores its corner as a fraction of the atlas. The cast truncates, so 0.5 is added
    // first: a product of 16.999 gives texel 17, not 16.
    const u32 x0 = u32(tile->m_fU * float(width) + 0.5f);
    const u32 y0 = u32(tile->m_fV * float(atlas->GetHeight()) + 0.5f);
    for (u32 y = y0; y < y0 + s.height; ++y) {
      for (u32 x = x0; x < x0 + s.width; ++x) {
        // ASSERT ends the test at the first wrong pixel, where EXPECT could report hundreds for
        // one misplaced tile.
        ASSERT_EQ(pixel(x, y), (std::vector<u8>{s.r, s.g, s.b, s.a})) << s.name << " " << x << "," << y;
      }
    }
    // The padding beside it is empty.
    if (x0 + s.width < width) {
      // Only alpha is checked, at the first texel right of the tile's top row. A tile that ends at
      // the atlas edge has no such texel.
      EXPECT_EQ(pixel(x0 + s.width, y0)[3], 0) << s.name;
    }
  }

  CPlateTile* flat = m_spPlate->GetFlatTile();
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(m_spShared->FindTile("flatbox"), nullptr);
  // Truncated without the added half, so a corner part-way into a texel counts as that texel.
  const u32 fx = u32(flat->m_fU * float(width));
  const u32 fy = u32(flat->m_fV * float(atlas->GetHeight()));
  // The rectangle is grown by one texel on each side, since linear filtering at its edge also
  // reads the neighbours, which must be white too. The values are unsigned, so fx and fy must be
  // at least 1.
  for (u32 y = fy - 1; y < fy + flat->GetHeight() + 1; ++y) {
    for (u32 x = fx - 1; x < fx + flat->GetWidth() + 1; ++x)
      EXPECT_EQ(pixel(x, y), (std::vector<u8>{255, 255, 255, 255}));
  }
}

TEST_F(PlatePackerTest, OptionsReachTheTextureAndTheTiles) {
  const test::ProgramRun run = Pack("--nearest --ignore-alpha --mipmap --no-flat --flags 0x3 " + Path("in/dot.png") +
                                    " icon=" + Path("in/bar.png"));
  ASSERT_EQ(run.status, 0) << run;
  ASSERT_TRUE(Load());
  ASSERT_EQ(m_BackEnd.m_aFlags.size(), 1u);
  // The same field is 0x27 when no options are given.
  EXPECT_EQ(m_BackEnd.m_aFlags[0], 0x3Bu);
  EXPECT_EQ(m_spPlate->GetFlatTile(), nullptr);
  ASSERT_NE(m_spShared->FindTile("icon"), nullptr);
  // The value given to --flags arrives on the tile itself.
  EXPECT_EQ(m_spShared->FindTile("icon")->m_uFlags, 0x3u);
  EXPECT_EQ(m_spShared->FindTile("icon")->GetWidth(), 40);
  // With a name before the equals sign, the file's own name is not used.
  EXPECT_EQ(m_spShared->FindTile("bar"), nullptr);
}

// Three refusals: DOT equals dot because the map ignores case and keeps only the first, flatbox is
// the flat tile's name, and the bar is 40 wide against a limit of 16.
TEST_F(PlatePackerTest, NamesTheEngineWouldNotKeepAreRefused) {
  for (const std::string& arguments : {Path("in/dot.png") + " DOT=" + Path("in/bar.png"),
                                       "flatbox=" + Path("in/dot.png"), "--max-size 16 " + Path("in/bar.png")}) {
    const test::ProgramRun run = Pack(arguments);
    EXPECT_EQ(run.status, 1) << run;
  }
  // All three runs name the same output, so one check after the loop shows that none of them wrote
  // it.
  EXPECT_FALSE(std::filesystem::exists(Path("ui/atlas.plate")));
}

}  // namespace
}  // namespace vost
