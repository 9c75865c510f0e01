#pragma once

// The shared widgets' tests: the real UI drawer over the recording device,
// on a 1024 x 768 screen (UI scale 0.5), with a tile map of plain tiles of
// the UI table's names at the sizes the UI plate draws them, loaded into the
// table, and a plate holding the flat tile that rectangles are filled with
// (read from a plate file through a platform over a scratch folder, as the
// game's plates are).

#include "../../draw2d/DrawTestSupport.h"
#include "../../draw2d/PlateTestSupport.h"
#include "draw2d/Draw2D.h"
#include "draw2d/UIAtlas.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace vost::test {

class UIDrawFixture : public DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    m_spDraw = new CDraw2D(2048, true, 1.0f, 1.0f);
    m_spDraw->Init(nullptr, m_spTiles.Get(), false);
    Draw2D().SetScreenSize(Rect{0, 0, 1024, 768}, false);
    Draw2D().OnScreenSize(Vec2{1024, 768});
    struct Image {
      const char* name;
      u16 w, h;
    } images[] = {{"POPUP_BUTTON", 700, 110},
                  {"POPUP_BUTTON_GRAY", 700, 110},
                  {"POPUP_BUTTON_RED", 700, 110},
                  {"POPUP_BUTTON_SELECTED", 700, 110},
                  {"LBOARD_LONGBUTTON", 1200, 110},
                  {"BUTTON_BACK", 96, 96},
                  {"BUTTON_STORE_START", 240, 96},
                  {"BUTTON_STORE_END", 48, 96},
                  {"FRAME_CURSOR_CORNER", 24, 24},
                  {"FRAME_CURSOR_HORIZONTAL", 24, 24},
                  {"FRAME_CURSOR_VERTICAL", 24, 24},
                  {"FRAME_CURSOR_SLANT", 32, 48},
                  {"FRAME_SELECTION", 760, 170},
                  {"MENU_COUNTERWEIGHT", 40, 80},
                  {"BUTTON_BRACKET", 20, 20},
                  {"ICON_LOCK", 64, 64},
                  {"BOXROUND_CORNER", 32, 32},
                  {"BOXROUND_EDGE", 32, 32},
                  {"DS_CORNER", 16, 16},
                  {"DS_UP", 16, 16},
                  {"DS_LEFT", 16, 16},
                  {"DS_FILL", 16, 16}};
    float u = 0.0f;
    for (const Image& image : images) {
      m_aTiles.push_back(AddTile(image.name, {u, 0.0f, 0.01f, 0.01f}, image.w, image.h));
      u += 0.02f;
    }
    UIAtlas_Load(m_spTiles.Get());
    ReadFlatPlate();
  }
  void TearDown() override {
    UIAtlas_Clear();
    Draw2D().OnScreenSize(Vec2{2048.0f, 1536.0f});
    DrawFixture::TearDown();
  }
  CDraw2D& Draw2D() { return static_cast<CDraw2D&>(*m_spDraw); }

  /// Gives the fixture's tile of `name` the size of the game's image as the
  /// plate tool draws it (the width and height of its PNG's header), so a
  /// layout test sees the game's own proportions.
  void UseGameArtSize(const char* name) {
    CPlateTile* tile = m_spTiles->FindTile(name);
    std::ifstream in(std::string(VOST_SOURCE_DIR "/data/art/ui/") + name + ".png", std::ios::binary);
    unsigned char header[24] = {};
    in.read(reinterpret_cast<char*>(header), sizeof(header));
    const auto word = [&header](int at) { return static_cast<u16>((header[at + 2] << 8) | header[at + 3]); };
    ASSERT_TRUE(tile && in) << name;
    tile->m_uWidth = word(16);
    tile->m_uHeight = word(20);
    tile->m_fPixelWidth = tile->m_uWidth;
    tile->m_fPixelHeight = tile->m_uHeight;
  }

  struct SImage {
    const char* m_pszName;
    u16 m_uWidth, m_uHeight;
  };
  /// More plain tiles in UV columns from `u` on, 0.02 apart, loaded into
  /// the table with the fixture's.
  void AddImages(std::initializer_list<SImage> images, float u) {
    for (const SImage& image : images) {
      m_aTiles.push_back(AddTile(image.m_pszName, {u, 0.0f, 0.01f, 0.01f}, image.m_uWidth, image.m_uHeight));
      u += 0.02f;
    }
    UIAtlas_Load(m_spTiles.Get());
  }
  CPlateTile* Tile(EUIImage image) { return UIAtlas_GetTile(image); }

  /// The quads `draw` records, the frame bracketed.
  template <typename F>
  std::vector<Quad> Quads(F&& draw) {
    Device().m_aDraws.clear();
    Begin();
    draw();
    End();
    return Device().AllQuads();
  }

  /// The quads of `quads` drawn from `tile` (by their texture coordinates).
  static std::vector<Quad> Of(const std::vector<Quad>& quads, const CPlateTile* tile) {
    std::vector<Quad> out;
    if (!tile) return out;
    for (const Quad& q : quads) {
      bool inside = true;
      for (const SDrawVertex& p : q) {
        inside = inside && p.u >= tile->m_fU - 1e-6f && p.u <= tile->m_fU + tile->m_fDU + 1e-6f &&
                 p.v >= tile->m_fV - 1e-6f && p.v <= tile->m_fV + tile->m_fDV + 1e-6f;
      }
      if (inside) out.push_back(q);
    }
    return out;
  }

  /// Reads the flat tile's plate through the fixture's own platform, for a
  /// fixture whose application's platform replaced it before set-up.
  void ReadFlatPlateHere() {
    CPlatform* current = CPlatform::GetInstance();
    CInstanceSwitch::Use(&m_Platform);
    ReadFlatPlate();
    CInstanceSwitch::Use(current);
  }

  std::vector<CPlateTile*> m_aTiles;
  ScratchDir m_Dir;
  CScratchPlatform m_Platform{m_Dir.GetPath().string()};
  CPlateTile* m_pFlat = nullptr;

 private:
  /// Reaches the platform's instance setter; never made.
  struct CInstanceSwitch : CScratchPlatform {
    static void Use(CPlatform* platform) { SetInstance(platform); }
  };
  /// A plate that fills the fixture's tile map rather than an application's.
  class CFixturePlate : public CDrawPlate {
   public:
    explicit CFixturePlate(CTileMap* map) : m_pMap(map) {}
    CTileMap* GetTileMap() override { return m_pMap; }

   private:
    CTileMap* m_pMap;
  };

  /// A fixture whose own platform replaced this one reads no file: its
  /// rectangles stay unfilled.
  void ReadFlatPlate() {
    SRawPlate plate;
    plate.tiles = {{0xF000, 0xF000, 0x0100, 0x0100, 0, CDrawPlate::kFlatTileName}};
    WriteFile(m_Dir.GetPath(), "ui/flat.plate", plate.ToBytes());
    TSmartPtr<CDrawPlate> read(new CFixturePlate(m_spTiles.Get()));
    if (read->ReadPlateFile(nullptr, String("ui/flat.plate"), String(), 0)) m_pFlat = read->GetFlatTile();
  }
};

}  // namespace vost::test
