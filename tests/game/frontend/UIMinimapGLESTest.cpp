// The minimap's picture on Mesa: a grid made in memory (a lone wall cell,
// a wall of five cells, a 2 x 2 block, a T, crosses with and without their
// diagonals, a tall door, cells below the floor, a cell no piece filled, a
// low pillar)
// painted into the map's target and read back at zoom 1 and 2; the chunk
// flag the painting sets; a slab of the game's kit, as slabbuild makes it,
// painted with the game's map settings; the picture drawn turned on the
// screen, whose pixels under the markers' positions show the cells the
// markers stand for at four headings; the player's and a creature's
// markers from the front end's plate at the UI scale; and the picture
// faded towards its window's edges by the game's box-fade program.

#include <GLES2/gl2.h>

#include "../../foundation/ExternalTool.h"
#include "../gameworld/InstanceTestSupport.h"
#include "MinimapTestGrid.h"
#include "UIPlateGLES.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "files/FileDevice.h"
#include "frontend/UIMinimap.h"
#include "gameworld/BareServices.h"
#include "gameworld/GameWorld.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"
#include "shaders/AppShaderManager.h"

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace vost::test {
namespace {

// Colours as the drawer packs them (red in the low byte).
constexpr Color4 kBase{1, 0, 0, 1};
constexpr Color4 kGround{1, 0, 1, 0};
constexpr Color4 kWall{1, 1, 1, 1};
constexpr Color4 kAbyss{1, 1, 0, 0};
constexpr Color4 kBottom{1, 1, 1, 0};
constexpr u32 kBaseRGB = 0xFF0000;
constexpr u32 kGroundRGB = 0x00FF00;
constexpr u32 kWallRGB = 0xFFFFFF;
constexpr u32 kAbyssRGB = 0x0000FF;
constexpr u32 kBottomRGB = 0x00FFFF;

/// A character of the test's world.
class CMapCharacter : public CGameCharacter {
 public:
  explicit CMapCharacter(CWorld* world) { m_pWorld = world; }
};

class UIMinimapGLES : public UIPlateGLES {
 protected:
  void SetUp() override {
    UIPlateGLES::SetUp();
    if (HasFatalFailure()) return;
    m_spWorld = new CGameWorld();
    m_spWorld->m_vFocusPoint = Vec3{8, 0, 8};
    m_Floor = std::make_unique<CMinimapTestGrid>(m_spWorld->m_Grid);
    m_Floor->Build();
    m_spCamera = new CSGCamera();
    SetHeading(0.0f);
    m_Context.m_pWorld = m_spWorld.Get();
    m_Context.m_pCamera = m_spCamera.Get();
    m_spMap = UIMinimap::Create(m_Services);
    ASSERT_TRUE(m_spMap);
    m_spMap->Show(true);
    ASSERT_TRUE(m_spMap->ReadSettings());
    CMinimapSettings& s = *m_spMap->GetSettings();
    s.m_Base = kBase;
    s.m_Ground = kGround;
    s.m_Wall = kWall;
    s.m_Abyss = kAbyss;
    s.m_Bottom = kBottom;
  }
  void TearDown() override {
    m_spMap.Reset();
    m_Floor.reset();
    m_spWorld.Reset();
    m_spCamera.Reset();
    UIPlateGLES::TearDown();
  }

  /// The camera looks along (cos h, 0, sin h).
  void SetHeading(float h) { m_spCamera->GetSpatial()->m_World.m_Transform[2] = Vec3{std::cos(h), 0, std::sin(h)}; }
  void Zoom(float zoom) {
    m_spMap->GetSettings()->m_fZoom = zoom;
    m_spMap->GetSettings()->UpdateCellSize();
  }

  /// Paints the picture and reads the target back, rows from the top.
  void Paint() {
    m_spMap->UpdateResources(m_Context);
    IRenderTarget* target = m_spMap->GetTarget();
    ASSERT_NE(target, nullptr);
    m_uSide = target->GetWidth();
    m_aPicture.assign(size_t(m_uSide) * m_uSide * 4, 0);
    Device().SetRenderTarget(target, false, false);
    glReadPixels(0, 0, GLsizei(m_uSide), GLsizei(m_uSide), GL_RGBA, GL_UNSIGNED_BYTE, m_aPicture.data());
    Device().SetRenderTarget(nullptr, false, false);
  }
  /// The painted pixel (x, y), y down from the picture's top, as 0xBBGGRR.
  u32 At(i32 x, i32 y) const {
    const size_t row = size_t(m_uSide - 1 - u32(y));
    const u8* p = &m_aPicture[(row * m_uSide + u32(x)) * 4];
    return u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16;
  }
  /// The pixel (dx, dy) inside cell (x, z), the view centre at (8, 8).
  u32 InCell(i32 x, i32 z, i32 dx, i32 dy) const {
    const i32 s = m_spMap->GetSettings()->m_aiCellStride[0];
    const i32 half = m_spMap->GetRegion()[0] >> 1;
    return At(half + (x - 8) * s + dx, half + (z - 8) * s + dy);
  }
  /// Every pixel of the cell, by whether it lies in the pieces given as
  /// rectangles (x, y, w, h) in the cell.
  void ExpectCell(i32 x, i32 z, u32 inside, u32 outside, std::initializer_list<Rect> pieces) {
    const i32 s = m_spMap->GetSettings()->m_aiCellSize[0];
    for (i32 dy = 0; dy < s; ++dy) {
      for (i32 dx = 0; dx < s; ++dx) {
        bool in = false;
        for (const Rect& r : pieces) {
          in = in || (dx >= r.x && dx < r.x + r.width && dy >= r.y && dy < r.y + r.height);
        }
        EXPECT_EQ(InCell(x, z, dx, dy), in ? inside : outside) << "cell " << x << "," << z << " at " << dx << "," << dy;
      }
    }
  }

  /// A character of the world at `at` facing along `facing`.
  CGameCharacter* Add(const Vec3& at, const Vec3& facing) {
    TSmartPtr<CGameCharacter> character(new CMapCharacter(m_spWorld.Get()));
    TSmartPtr<CSGNode> node(new CSGNode());
    character->SetSceneNode(node.Get());
    character->GetSpatial()->m_World.m_Transform[3] = at;
    character->GetSpatial()->m_Local.m_Transform[3] = at;
    character->GetMotion().m_vFacing = facing;
    character->GetVitals().m_fMaxHealth = character->GetVitals().m_fHealth = 10.0f;
    character->SetPuppet(new CGamePuppet());
    m_spWorld->AttachObject(character.Get());
    m_aCharacters.push_back(character);
    return character.Get();
  }
  /// How many pixels of the sheet's box (x, y, w, h) show `rgb` (0xBBGGRR)
  /// within 24 levels a channel.
  static u32 Count(const std::vector<u8>& rows, i32 x, i32 y, i32 w, i32 h, u32 rgb) {
    u32 count = 0;
    for (i32 j = y; j < y + h; ++j) {
      for (i32 i = x; i < x + w; ++i) {
        const u8* p = &rows[(size_t(j) * kSheetWidth + size_t(i)) * 4];
        bool near = true;
        for (u32 c = 0; c < 3; ++c) near = near && std::abs(int(p[c]) - int((rgb >> (8 * c)) & 0xFF)) <= 24;
        count += near ? 1 : 0;
      }
    }
    return count;
  }

  CBareServices m_Services{&m_App};
  TSmartPtr<CGameWorld> m_spWorld;
  TSmartPtr<CSGCamera> m_spCamera;
  std::unique_ptr<CMinimapTestGrid> m_Floor;
  TSmartPtr<UIMinimap> m_spMap;
  std::vector<u8> m_aPicture;
  u32 m_uSide = 0;
  std::vector<TSmartPtr<CGameCharacter>> m_aCharacters;
};

TEST_F(UIMinimapGLES, WallsPaintAsBandsThroughTheirCellsAtZoomOneAndTwo) {
  for (const auto& [zoom, a, b] : {std::tuple{1.0f, 2, 4}, std::tuple{2.0f, 3, 9}}) {
    SCOPED_TRACE(zoom);
    Zoom(zoom);
    Paint();
    const i32 s = m_spMap->GetSettings()->m_aiCellSize[0];
    const float fa = float(a), fb = float(b), fs = float(s), band = float(b - a);
    // A lone wall cell shows only its ground fill, and so does a pillar
    // below a wall's height: the bottom colour is read, never drawn.
    ExpectCell(-10, -10, kWallRGB, kGroundRGB, {});
    ExpectCell(-14, -14, kBottomRGB, kGroundRGB, {});
    // The wall of five: one band through the cells' middles, the end cells'
    // whole width included.
    for (i32 x = -10; x <= -6; ++x) ExpectCell(x, -4, kWallRGB, kGroundRGB, {Rect{0, fa, fs, band}});
    // The 2 x 2 block: a closed square band with ground inside.
    ExpectCell(0, -10, kWallRGB, kGroundRGB, {Rect{fa, fa, fs - fa, band}, Rect{fa, fb, band, fs - fb}});
    ExpectCell(1, -9, kWallRGB, kGroundRGB, {Rect{0, fa, fs - fa, band}, Rect{fa, 0, band, fs - fb}});
    // The T's centre fills the corner beside its stem where the diagonal is
    // a wall (south-east), not the other (south-west).
    ExpectCell(11, -10, kWallRGB, kGroundRGB, {Rect{0, fa, fs, band}, Rect{fa, fb, fb, fs - fb}});
    // Crosses: with every diagonal the centre fills whole; without, only
    // the two bands.
    ExpectCell(16, 0, kWallRGB, kGroundRGB, {Rect{0, 0, fs, fs}});
    ExpectCell(20, 10, kWallRGB, kGroundRGB, {Rect{0, fa, fs, band}, Rect{fa, 0, band, fs}});
    ExpectCell(-10, 5, kWallRGB, kGroundRGB, {});  // the tall door is ground
    ExpectCell(-6, 5, kGroundRGB, kBaseRGB, {});   // below 0 keeps the base
    ExpectCell(-2, 5, kAbyssRGB, kGroundRGB, {Rect{0, fa, fs, band}});
    ExpectCell(2, 5, kGroundRGB, kBaseRGB, {});  // "c" is untouched
    // Cells past the last chunk (x 33 on) keep the base colour.
    EXPECT_EQ(InCell(34, 8, 1, 1), kBaseRGB);
  }
  // The chunk holding the focus point is marked.
  const CWorldGrid::SGridChunk* chunk = m_spWorld->m_Grid.FindChunk(CWorldGrid::ChunkKey(CWorldGrid::MakeKey(8, 8)));
  ASSERT_NE(chunk, nullptr);
  EXPECT_EQ(chunk->m_uFlags & CWorldGrid::SGridChunk::kDrawnOnMap, CWorldGrid::SGridChunk::kDrawnOnMap);
}

TEST_F(UIMinimapGLES, ThePictureAgreesWithTheMarkersAtEveryHeading) {
  // At zoom 2 the wall's band is 6 pixels wide: filtering at its edges
  // stays clear of the middle. The view stands near the wall of five, so
  // both cells stay inside the 600 x 340 window at every heading.
  m_spWorld->m_vFocusPoint = Vec3{-4, 0, 0};
  Zoom(2.0f);
  Paint();
  const Vec2 centre{512, 384};
  for (const float heading : {0.0f, 1.57075f, 3.1415f, 4.71225f}) {
    SCOPED_TRACE(heading);
    SetHeading(heading);
    const std::vector<u8> rows = Render([&](CDrawBase&) { m_spMap->DrawMap(m_Context, centre, 600, 340); });
    const Vec3 view = m_spMap->GetViewCentre(*m_spWorld);
    // The middle of the wall of five, and a ground cell near the centre.
    for (const auto& [x, z, rgb] : {std::tuple{-8, -4, kWallRGB}, std::tuple{-2, 2, kGroundRGB}}) {
      const Vec2 o = m_spMap->GetOffset(Vec3{float(x) + 0.5f, 0, float(z) + 0.5f}, view);
      const u32 px = u32(centre.x + o.x);
      const u32 py = u32(centre.y + o.y);
      const u8* p = &rows[(size_t(py) * kSheetWidth + px) * 4];
      EXPECT_EQ(u32(p[0]) | u32(p[1]) << 8 | u32(p[2]) << 16, rgb) << x << "," << z;
    }
  }
}

TEST_F(UIMinimapGLES, AKitSlabShowsItsWallsAndOpenGroundWithTheGamesSettings) {
  // The cross of the game's kit as slabbuild compiles it, and the game's
  // map settings in their test colours.
  ScratchDir out;
  RunTool("'" VOST_SLABBUILD "' -o '" + out.GetPath().string() +
          "' '" VOST_SOURCE_DIR "/data/slabs/slab_cross/' > /dev/null");
  CInstanceTestApp app;
  CFileDevice slabs(out.GetPath().c_str(), nullptr);
  app.m_Database.SetFileSystem(&slabs);
  const CDBNodePtr slab = app.Path("slab");
  ASSERT_TRUE(app.m_Database.LoadFile("slab_cross", slab));
  CFileDevice sources(VOST_SOURCE_DIR "/data/db", nullptr);
  app.m_Database.SetFileSystem(&sources);
  ASSERT_TRUE(app.m_Database.LoadFile("ui_pause.hxx", app.Root()));
  app.m_Database.SetFileSystem(nullptr);
  CMinimapSettings& s = *m_spMap->GetSettings();
  s.Read(app.Root().ResolveString(String("/game.ui.minimap")));
  s.m_Base = kBase;
  s.m_Ground = kGround;
  s.m_Wall = kWall;
  s.m_Abyss = kAbyss;

  // The slab alone, its cell (i, j) at (i, j), the view on its cell (8, 8).
  m_spWorld = new CGameWorld();
  m_spWorld->m_vFocusPoint = Vec3{8, 0, 8};
  m_spWorld->m_Grid.ReadTiles(slab.ResolveChild("tiles"), CWorldGrid::MakeKey(0, 0), 20, {1, 0}, {0, 1});
  m_Context.m_pWorld = m_spWorld.Get();
  m_spMap->Show(false);
  m_spMap->Show(true);
  Paint();

  // Row j of the slab's map is its cells (i, j): every "#" is wall, and its
  // cell's middle lies on a wall band; everything else is open ground.
  std::ifstream map(VOST_SOURCE_DIR "/data/slabs/slab_cross/tiles.map");
  std::string line;
  while (std::getline(map, line) && line != "map") {
  }
  u32 walls = 0;
  for (i32 j = 0; j < 20 && std::getline(map, line); ++j) {
    ASSERT_EQ(line.size(), 20u);
    for (i32 i = 0; i < 20; ++i) {
      const bool wall = line[size_t(i)] == '#';
      walls += wall ? 1 : 0;
      EXPECT_EQ(InCell(i, j, 3, 3), wall ? kWallRGB : kGroundRGB) << "cell " << i << "," << j;
    }
  }
  EXPECT_GT(walls, 0u);
}

TEST_F(UIMinimapGLES, ThePlayerAndACreatureStandOutAtTheUIScale) {
  // The camera looks along +x: the creature three cells ahead stands 18
  // pixels above the player, who stands at the window's centre.
  SetHeading(0.0f);
  m_spWorld->m_LocalPlayer = Add(m_spWorld->m_vFocusPoint, Vec3{1, 0, 0});
  Add(Vec3{11, 0, 8}, Vec3{1, 0, 0});
  CMinimapSettings& s = *m_spMap->GetSettings();
  s.m_Player = Color4{1, 1, 1, 0};
  s.m_Enemy = Color4{1, 1, 0, 1};
  Paint();
  const std::vector<u8> rows = Render([&](CDrawBase&) { m_spMap->DrawMap(m_Context, Vec2{512, 384}, 600, 340); });
  // At UI scale 0.5 the player's marker is 20 pixels, the creature's 9.
  EXPECT_GE(Count(rows, 500, 372, 24, 24, 0x00FFFF), 36u) << "the player in yellow";
  EXPECT_GE(Count(rows, 506, 360, 12, 12, 0xFF00FF), 12u) << "the creature in magenta";
}

/// The same with the game's shader kinds, built before the device starts.
class UIMinimapFadeGLES : public UIMinimapGLES {
 protected:
  void SetUp() override {
    CShaderManager::Set(&m_Shaders);
    UIMinimapGLES::SetUp();
    if (HasFatalFailure()) return;
    m_spPlatform->GetProjectInfo().m_uiGraphicsType = kGraphicsGLES2;
    BuildAppShaders();
    // The drawer hands its batches the bag the map writes its window into.
    m_spUI->SetShaderParam(CDBNodePtr(new CDBNode()));
  }
  void TearDown() override {
    UIMinimapGLES::TearDown();
    CShaderManager::Set(nullptr);
  }

  CAppShaderManagerGLES m_Shaders;
};

TEST_F(UIMinimapFadeGLES, ThePictureFadesOutTowardsItsWindowsEdges) {
  // A window below the sheet's middle, as the pause page's content area
  // lies below its header: 600 x 300 centred on (512, 500), over black.
  Paint();
  const std::vector<u8> rows = Render([&](CDrawBase&) { m_spMap->DrawMap(m_Context, Vec2{512, 500}, 600, 300); });
  const auto brightest = [&](i32 x, i32 y) {
    const u8* p = &rows[(size_t(y) * kSheetWidth + size_t(x)) * 4];
    return std::max({p[0], p[1], p[2]});
  };
  // Halfway to each edge the picture shows whole; a pixel inside each edge
  // has faded to the black behind it.
  for (const auto& [x, y] : {std::pair{512, 425}, std::pair{512, 575}, std::pair{362, 500}, std::pair{662, 500}}) {
    EXPECT_GE(brightest(x, y), 250) << x << "," << y;
  }
  for (const auto& [x, y] : {std::pair{512, 351}, std::pair{512, 648}, std::pair{213, 500}, std::pair{810, 500}}) {
    EXPECT_LE(brightest(x, y), 24) << x << "," << y;
  }
}

}  // namespace
}  // namespace vost::test
