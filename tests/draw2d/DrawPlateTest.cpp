// Plate files: the header and its refusals, tile geometry, the flat tile,
// texture flags, the "2x_" variants, files cut short, atlases with maps of
// their own, and the "plate" and "atlas" node kinds.

#include "PlateTestSupport.h"
#include "database/DBManager.h"
#include "draw2d/DBDrawPlate.h"
#include "draw2d/DrawPlate.h"
#include "draw2d/PlateTile.h"

#include <gtest/gtest.h>

namespace vost {
namespace {

using test::Bytes;
using test::SRawPlate;
using test::SRawTile;

// Writes small plate files, reads them back through CDrawPlate, CTextureAtlas and the database
// nodes, and checks what ends up in the tile maps. A plate puts its tiles into the shared map
// registered with the application, while an atlas fills a map of its own, so tests that reload the
// same tile names first register a new shared map. Refused files must return false and leave no
// tiles behind. The node tests at the end reach the same reader through a node's url, which is
// either a file or the name of another node.
class DrawPlateTest : public test::PlateFixture {
 protected:
  /// A fresh plate of the shared map reading `path` (texture "ui/tex.png").
  bool Read(const char* path, u32 flag = 0, const char* texture = "ui/tex.png") {
    // Each call starts from a new plate and drops this fixture's reference to the last one; tiles
    // already in the shared map stay there.
    m_spPlate = new CDrawPlate();
    return m_spPlate->ReadPlateFile(m_pContext, String(path), String(texture), flag);
  }

  void TearDown() override {
    // Released by hand because the member would otherwise live until the fixture is destroyed,
    // after PlateFixture::TearDown has run.
    m_spPlate.Reset();
    PlateFixture::TearDown();
  }

  static SRawPlate TwoTiles() {
    SRawPlate plate;
    // Each tile is u, v, width, height, flags and name. The first four are 16.16 fractions of the
    // texture, so 0x4000 is a quarter and 0x8000 a half.
    plate.tiles = {{0, 0x8000, 0x4000, 0x2000, 0x4000, "Button"}, {0x4000, 0, 0x8000, 0x8000, 7, "icon"}};
    return plate;
  }

  TSmartPtr<CDrawPlate> m_spPlate;
};

TEST_F(DrawPlateTest, TilesJoinTheSharedMapWithTheirGeometry) {
  WriteTexture("ui/tex.png");
  Write("ui/hud.plate", TwoTiles());
  ASSERT_TRUE(Read("ui/hud.plate"));

  CPlateTile* button = m_spShared->FindTile("button");
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->m_uWidth, 25);   // 0.25 of 100 pixels
  EXPECT_EQ(button->m_uHeight, 13);  // 12.5 rounds up
  EXPECT_FLOAT_EQ(button->m_fU, 0.0f);
  EXPECT_FLOAT_EQ(button->m_fV, 0.5f);
  EXPECT_FLOAT_EQ(button->m_fDU, 0.25f);
  EXPECT_FLOAT_EQ(button->m_fDV, 0.125f);
  EXPECT_FLOAT_EQ(button->m_fPixelWidth, 25.0f);
  EXPECT_EQ(button->m_uFlags, 0x4000u);
  // Flag 0x4000 makes GetWidth return the stored height, 13, while m_uWidth keeps the unturned 25.
  EXPECT_EQ(button->GetWidth(), 13);  // turned
  EXPECT_EQ(button->GetPlate(), m_spPlate.Get());
  // Lookup ignores case: the file spells this name "icon", and "Button" was found as "button".
  EXPECT_EQ(m_spShared->FindTile("ICON")->m_uWidth, 50);

  EXPECT_EQ(m_spPlate->GetTextureWidth(), 100);
  EXPECT_EQ(m_spPlate->GetTextureHeight(), 100);
  EXPECT_EQ(m_spPlate->GetFileName(), "hud.plate");
  ASSERT_NE(m_spPlate->GetTexture(), nullptr);
  EXPECT_EQ(m_spShared->GetPlateCount(), 1u);
  EXPECT_EQ(m_spShared->GetPlate(0), m_spPlate.Get());
}

TEST_F(DrawPlateTest, TextureFlagsFollowTheOptions) {
  WriteTexture("ui/tex.png");
  // Read against the first row, 0x23: a zero option 3 adds 0x08, option 2 adds 0x04, option 5 adds
  // 0x10 and bit 0 of the caller's flag adds 0x400. Bit 1 of the flag adds nothing, as the last
  // row shows.
  struct SCase {
    u32 version, option2, option3, option5, flag, expected;
  } cases[] = {
      {4, 0, 1, 0, 0, 0x23}, {4, 0, 0, 0, 0, 0x2B},  {4, 1, 0, 0, 0, 0x2F},  {4, 1, 1, 1, 0, 0x37},
      {3, 1, 1, 1, 0, 0x27}, {4, 0, 1, 0, 1, 0x423}, {3, 0, 1, 0, 3, 0x423},
  };
  for (const SCase& c : cases) {
    SRawPlate plate;
    plate.version = c.version;
    // The options array counts from zero, so option 2 is options[1].
    plate.options[1] = c.option2;
    plate.options[2] = c.option3;
    plate.options[4] = c.option5;  // not stored by version 3
    Write("ui/flags.plate", plate);
    // Cleared for each case so that the single entry checked below belongs to this read.
    m_BackEnd.m_aFlags.clear();
    ASSERT_TRUE(Read("ui/flags.plate", c.flag)) << c.expected;
    ASSERT_EQ(m_BackEnd.m_aFlags.size(), 1u);
    EXPECT_EQ(m_BackEnd.m_aFlags[0], c.expected);
  }
}

TEST_F(DrawPlateTest, AMissingTextureDoesNotFailThePlate) {
  Write("ui/hud.plate", TwoTiles());
  // The result reports on the plate file alone, so callers have to check GetTexture for null
  // before using it.
  ASSERT_TRUE(Read("ui/hud.plate", 0, "ui/none.png"));
  EXPECT_EQ(m_spPlate->GetTexture(), nullptr);
  EXPECT_NE(m_spShared->FindTile("icon"), nullptr);
}

TEST_F(DrawPlateTest, EmptyPlateStillLoadsItsTextureAndIsListed) {
  WriteTexture("ui/tex.png");
  Write("ui/empty.plate", SRawPlate());
  ASSERT_TRUE(Read("ui/empty.plate"));
  EXPECT_NE(m_spPlate->GetTexture(), nullptr);
  EXPECT_EQ(m_spShared->GetTileCount(), 0u);
  // The plate is listed even though it adds no tile to the map.
  EXPECT_EQ(m_spShared->GetPlateCount(), 1u);
}

TEST_F(DrawPlateTest, HeadersThatAreRefused) {
  // Each refusal is logged once, with the file and the field.
  struct SCase {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*change)(SRawPlate&);
    const char* line;
  } cases[] = {
      {"wrong tag", [](SRawPlate& p) { p.tag = 0x544C5042; }, "its tag is not a plate file's"},
      {"version 5", [](SRawPlate& p) { p.version = 5; }, "its version 5 is not 3 to 4"},
      {"version 2", [](SRawPlate& p) { p.version = 2; }, "its version 2 is not 3 to 4"},
      {"option 4 zero", [](SRawPlate& p) { p.options[3] = 0; }, "its header's fourth option is 0"},
      {"16385 tiles", [](SRawPlate& p) { p.tileCount = 0x4001; }, "its tile count passes the most a plate holds"},
      {"a tile too wide", [](SRawPlate& p) { p.width = 200000; }, "tile 2 of 2 has a size of no 16-bit pixel count"},
  };
  // Each case spoils one field of a good plate. In the last, width 200000 gives the first tile
  // 50000 pixels, which fits in 16 bits, and the second 100000, which does not, so the message
  // names tile 2.
  for (const SCase& c : cases) {
    SRawPlate plate = TwoTiles();
    c.change(plate);
    Write("ui/bad.plate", plate);
    m_Platform.m_Lines.clear();
    EXPECT_FALSE(Read("ui/bad.plate")) << c.what;
    // Comparing the whole list also proves that a refusal logs one line and no more.
    EXPECT_EQ(m_Platform.m_Lines,
              std::vector<std::string>{std::string("plate: cannot read 'ui/bad.plate': ") + c.line});
  }
  m_Platform.m_Lines.clear();
  EXPECT_FALSE(Read("ui/missing.plate"));
  EXPECT_EQ(m_Platform.m_Lines, std::vector<std::string>{"plate: cannot read 'ui/missing.plate': it cannot be opened"});
  // This covers the too-wide case as well, where the first tile was good: a refused file must not
  // leave part of its tiles in the map.
  EXPECT_EQ(m_spShared->GetTileCount(), 0u);
  EXPECT_EQ(m_spShared->GetPlateCount(), 0u);
}

TEST_F(DrawPlateTest, TheMostTilesLoadAndOneMoreIsRefused) {
  SRawPlate plate;
  for (u32 i = 0; i < CDrawPlate::kMaxTiles; ++i)
    plate.tiles.push_back({0, 0, 0x100, 0x100, 0, "t" + std::to_string(i)});
  Write("ui/most.plate", plate);
  ASSERT_TRUE(Read("ui/most.plate"));
  EXPECT_EQ(m_spShared->GetTileCount(), CDrawPlate::kMaxTiles);
  // Names count from t0, so t16383 is the last of 16384 tiles.
  EXPECT_NE(m_spShared->FindTile("t16383"), nullptr);

  // A new map is needed for the zero count below, because the tiles just loaded would still be in
  // the old one. The application has to be given the new map too, as plates find it there.
  m_spShared = new CTileMap(true);
  m_App.SetPlateRegistry(m_spShared.Get());
  plate.tiles.push_back({0, 0, 0x100, 0x100, 0, "t16384"});
  Write("ui/more.plate", plate);
  EXPECT_FALSE(Read("ui/more.plate"));
  EXPECT_EQ(m_spShared->GetTileCount(), 0u);
}

TEST_F(DrawPlateTest, AFileCutShortLeavesNoTile) {
  const Bytes whole = TwoTiles().ToBytes();
  // Inside the header, inside the first tile, inside the last name.
  for (size_t keep : {size_t(20), size_t(60), whole.size() - 1}) {
    Write("ui/cut.plate", Bytes(whole.begin(), whole.begin() + long(keep)));
    EXPECT_FALSE(Read("ui/cut.plate")) << keep;
    EXPECT_EQ(m_spShared->GetTileCount(), 0u) << keep;
    EXPECT_EQ(m_spPlate->GetFlatTile(), nullptr);
  }
  EXPECT_EQ(m_spShared->GetPlateCount(), 0u);
}

TEST_F(DrawPlateTest, SizesThatWouldWrapAreRefused) {
  SRawPlate plate;
  // A fraction of 0x10000 is the full width, so the tile would be 70000 pixels, which wraps to
  // 4464 in 16 bits. The second half uses 65535, the largest width that still fits.
  plate.width = 70000;
  plate.tiles = {{0, 0, 0x10000, 0x100, 0, "wide"}};
  Write("ui/wide.plate", plate);
  EXPECT_FALSE(Read("ui/wide.plate"));
  plate.width = 65535;
  Write("ui/wide.plate", plate);
  ASSERT_TRUE(Read("ui/wide.plate"));
  EXPECT_EQ(m_spShared->FindTile("wide")->m_uWidth, 65535);
}

TEST_F(DrawPlateTest, TheLastFlatboxIsTheFlatTileAndNeitherIsInTheMap) {
  SRawPlate plate;
  plate.tiles = {
      {0, 0, 0x1000, 0x1000, 0, "flatbox"}, {0, 0, 0x2000, 0x2000, 0, "FlatBox"}, {0, 0, 0x1000, 0x1000, 0, "x"}};
  Write("ui/flat.plate", plate);
  ASSERT_TRUE(Read("ui/flat.plate"));
  ASSERT_NE(m_spPlate->GetFlatTile(), nullptr);
  // 0x2000 is 12.5 of 100 pixels and rounds to 13; the first flat box would have given 6, so this
  // tells the two apart.
  EXPECT_EQ(m_spPlate->GetFlatTile()->m_uWidth, 13);
  EXPECT_EQ(m_spPlate->GetFlatTile()->GetPlate(), m_spPlate.Get());
  EXPECT_EQ(m_spShared->FindTile("flatbox"), nullptr);
  EXPECT_EQ(m_spShared->GetTileCount(), 1u);
}

TEST_F(DrawPlateTest, TheFirstTileOfANameWinsAcrossPlates) {
  Write("ui/a.plate", TwoTiles());
  SRawPlate other;
  other.tiles = {{0, 0, 0x10000, 0x10000, 0, "ICON"}};
  Write("ui/b.plate", other);
  ASSERT_TRUE(Read("ui/a.plate"));
  // Kept before the next Read replaces m_spPlate, and used only to compare addresses.
  CDrawPlate* first = m_spPlate.Get();
  ASSERT_TRUE(Read("ui/b.plate"));
  EXPECT_EQ(m_spShared->FindTile("icon")->GetPlate(), first);
  // The second plate is listed although its only tile lost to the earlier one of the same name.
  EXPECT_EQ(m_spShared->GetPlateCount(), 2u);
}

TEST_F(DrawPlateTest, HighResolutionFilesAreUsedWhenBothExist) {
  SRawPlate plate;
  plate.tiles = {{0, 0, 0x4000, 0x4000, 0, "quarter"}};
  Write("ui/hud.plate", plate);
  Write("ui/2x_hud.plate", plate);
  WriteTexture("ui/tex.png");
  // From here on the platform asks for high resolution, and both "2x_" files must exist before
  // either is used.
  m_Platform.m_bHighRes = true;

  // The "2x_" texture is missing: the single-resolution files at scale 1.
  ASSERT_TRUE(Read("ui/hud.plate"));
  EXPECT_EQ(m_spPlate->GetFileName(), "hud.plate");
  EXPECT_EQ(m_spShared->FindTile("quarter")->m_uWidth, 25);

  WriteTexture("ui/2x_tex.png");
  // The first tile of a name wins, so without a new map "quarter" would still be the 25-pixel tile
  // from the read above.
  m_spShared = new CTileMap(true);
  m_App.SetPlateRegistry(m_spShared.Get());
  ASSERT_TRUE(Read("ui/hud.plate"));
  EXPECT_EQ(m_spPlate->GetFileName(), "2x_hud.plate");
  // A "2x_" plate counts its pixels at half size: a quarter of 100 is 25, halved to 12.5 and
  // rounded to 13.
  EXPECT_EQ(m_spShared->FindTile("quarter")->m_uWidth, 13);  // 12.5 + 0.5
  EXPECT_EQ(m_spPlate->GetTexture()->GetFileName(), "ui/2x_tex.png");

  // Fonts never look for "2x_" files.
  Write("fonts/font.plate", plate);
  Write("fonts/2x_font.plate", plate);
  WriteTexture("fonts/2x_tex.png");
  m_spShared = new CTileMap(true);
  m_App.SetPlateRegistry(m_spShared.Get());
  // Both "2x_" files exist in this folder and the single-resolution texture does not, so only the
  // fonts path can explain the choice of font.plate.
  ASSERT_TRUE(Read("fonts/font.plate", 0, "fonts/tex.png"));
  EXPECT_EQ(m_spPlate->GetFileName(), "font.plate");
  EXPECT_EQ(m_spShared->FindTile("quarter")->m_uWidth, 25);
}

TEST(DrawPlateNameTest, HighResolutionNames) {
  EXPECT_EQ(CDrawPlate::MakeHiResName(String("ui/hud.plate")), "ui/2x_hud.plate");
  // The prefix goes before the last part of the path, and backslashes come out as forward slashes.
  EXPECT_EQ(CDrawPlate::MakeHiResName(String("a\\b\\c.png")), "a/b/2x_c.png");
  EXPECT_EQ(CDrawPlate::MakeHiResName(String("hud.plate")), "2x_hud.plate");
}

TEST_F(DrawPlateTest, AnAtlasKeepsItsTilesToItself) {
  Write("ui/hud.plate", TwoTiles());
  // Without a texture: the atlas outlives the fixture's texture manager.
  TSmartPtr<CTextureAtlas> atlas = new CTextureAtlas();
  ASSERT_TRUE(atlas->ReadPlateFile(m_pContext, String("ui/hud.plate"), String(), 0));
  EXPECT_FALSE(atlas->UsesSharedTileMap());
  ASSERT_NE(atlas->GetTileMap(), nullptr);
  EXPECT_EQ(atlas->GetTileMap()->FindTile("icon")->GetPlate(), atlas.Get());
  EXPECT_EQ(atlas->GetTileMap()->GetPlateCount(), 0u);
  // The tiles point back to the atlas without counting a reference. If they counted, atlas, map
  // and tiles would keep each other alive and never be freed.
  EXPECT_EQ(atlas->m_uiRefCnt, 1u);
  EXPECT_EQ(m_spShared->GetTileCount(), 0u);
}

TEST_F(DrawPlateTest, NoSharedMapNoPlate) {
  Write("ui/hud.plate", TwoTiles());
  m_App.SetPlateRegistry(nullptr);
  // The file itself is good; the read fails because a plain plate has no map to put its tiles in.
  EXPECT_FALSE(Read("ui/hud.plate"));
}

// --- The node kinds ------------------------------------------------------------------

class DBDrawPlateTest : public test::PlateFixture {
 protected:
  void SetUp() override {
    PlateFixture::SetUp();
    m_pDatabase = new CDBManager();
    // Both kinds are registered before any node is created, since Add asks for nodes by kind name
    // and casts them to the registered class.
    CDBDrawPlate::RegisterKind(*m_pDatabase);
    CDBTextureAtlas::RegisterKind(*m_pDatabase);
    m_Root = m_pDatabase->GetRoot();
    Write("ui/hud.plate", SRawPlateWithIcon());
  }
  void TearDown() override {
    // The root pointer refers into the database, so it is released before the database is deleted.
    m_Root.Reset();
    delete m_pDatabase;
    PlateFixture::TearDown();
  }
  static SRawPlate SRawPlateWithIcon() {
    SRawPlate plate;
    plate.tiles = {{0, 0, 0x8000, 0x8000, 0, "icon"}};
    return plate;
  }
  CDBDrawPlate* Add(const char* kind, const char* name, const char* url) {
    CDBNodePtr node = m_Root.FindOrCreateChild(kind, name);
    node->SetString("url", url);
    // The cast also accepts "atlas" nodes, whose class derives from CDBDrawPlate. The caller gets
    // a plain pointer and does not own the node.
    return KindCast<CDBDrawPlate>(node.Get());
  }

  CDBManager* m_pDatabase = nullptr;
  CDBNodePtr m_Root;
};

TEST_F(DBDrawPlateTest, PlateAndAtlasNodesLoadTheirKindOfPlate) {
  CDBDrawPlate* plate = Add("plate", "hud", "file:ui/hud.plate");
  CDBDrawPlate* atlas = Add("atlas", "glyphs", "file:ui/hud.plate");
  ASSERT_NE(plate, nullptr);
  ASSERT_NE(atlas, nullptr);
  EXPECT_NE(KindCast<CDBTextureAtlas>(atlas), nullptr);
  ASSERT_TRUE(plate->Load(m_pContext, 0));
  ASSERT_TRUE(atlas->Load(m_pContext, 0));
  CDrawPlate* loaded = KindCast<CDrawPlate>(plate->GetObject());
  CTextureAtlas* own = KindCast<CTextureAtlas>(atlas->GetObject());
  ASSERT_NE(loaded, nullptr);
  ASSERT_NE(own, nullptr);
  // The cast down must fail for a "plate" node, which shows that the two kinds build different
  // classes from the same file.
  EXPECT_EQ(KindCast<CTextureAtlas>(loaded), nullptr);
  EXPECT_EQ(m_spShared->FindTile("icon")->GetPlate(), loaded);
  EXPECT_EQ(own->GetTileMap()->FindTile("icon")->GetPlate(), own);
  // Loaded: true at once, the file is not read again.
  Write("ui/hud.plate", Bytes{1, 2, 3});
  // The file now holds three bytes that are no plate, so a second read would fail; true with the
  // same object means none took place.
  EXPECT_TRUE(plate->Load(m_pContext, 0));
  EXPECT_EQ(plate->GetObject(), loaded);
}

TEST_F(DBDrawPlateTest, UrlsThatDoNotLoad) {
  EXPECT_FALSE(Add("plate", "empty", "")->Load(m_pContext, 0));
  // The "file:" prefix is matched by case, so "File:" does not open a file that does exist.
  EXPECT_FALSE(Add("plate", "capital", "File:ui/hud.plate")->Load(m_pContext, 0));
  EXPECT_FALSE(Add("plate", "nowhere", "missing_node")->Load(m_pContext, 0));
  // A node that links to itself has to fail instead of following its own link without end.
  EXPECT_FALSE(Add("plate", "self", "self")->Load(m_pContext, 0));
  CDBDrawPlate* broken = Add("plate", "broken", "file:ui/none.plate");
  EXPECT_FALSE(broken->Load(m_pContext, 0));
  EXPECT_EQ(broken->GetObject(), nullptr);
  // A later load tries again.
  Write("ui/none.plate", SRawPlateWithIcon());
  // A failed load leaves no mark on the node, so the same call succeeds once the file is there.
  EXPECT_TRUE(broken->Load(m_pContext, 0));
}

TEST_F(DBDrawPlateTest, ALinkSharesTheTargetsPlate) {
  CDBDrawPlate* target = Add("plate", "hud", "file:ui/hud.plate");
  target->SetString("texture", "ui/hud.png");
  WriteTexture("ui/hud.png");
  // A url without "file:" names another node, here the "hud" node added above.
  CDBDrawPlate* link = Add("plate", "alias", "hud");
  // The target loads with the link's flag.
  ASSERT_TRUE(link->Load(m_pContext, 1));
  ASSERT_NE(target->GetObject(), nullptr);
  // Both nodes hold the same object, so the plate is not read a second time for the link.
  EXPECT_EQ(link->GetObject(), target->GetObject());
  ASSERT_EQ(m_BackEnd.m_aFlags.size(), 1u);
  // The target was never loaded directly: 0x400 comes from the flag 1 passed to the link, on top
  // of the plate's own 0x23.
  EXPECT_EQ(m_BackEnd.m_aFlags[0], 0x423u);
  // Linked to a node without a plate: still true.
  Add("plate", "blank", "");
  // A link can therefore report success with no plate behind it, whereas a node with an empty url
  // fails when loaded directly.
  EXPECT_TRUE(Add("plate", "to_blank", "blank")->Load(m_pContext, 0));
}

}  // namespace
}  // namespace vost
