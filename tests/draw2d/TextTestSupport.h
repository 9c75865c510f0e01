#pragma once

// A block face for the text tests: every glyph 10 x 10 with advance 10, its
// tile's u the code / 4096 so a drawn quad tells which character it shows,
// and a drawer fixture whose font set holds it.

#include "DrawTestSupport.h"
#include "draw2d/FontRegistry.h"
#include "draw2d/GlyphFont.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

namespace vost::test {

class CBlockFace : public CGlyphFont {
 public:
  static constexpr i32 kCodes[] = {' ', '-', '*', '?', '!', '%', 'd', '.', 'A', 'B', 'x', 0x3001, 0x2460};
  static constexpr u32 kCount = sizeof kCodes / sizeof kCodes[0];
  static constexpr i32 kSize = 20;

  explicit CBlockFace(CTileMap* map) : CGlyphFont(kCount, kSize) {
    for (u32 i = 0; i < kCount; ++i) {
      CPlateTile* tile = map ? map->FindTile(TileName(kCodes[i]).c_str()) : nullptr;
      if (kCodes[i] == 0x2460) {
        SetIconGlyph(i, tile, 0, 0, 0, SGlyph::kIcon | SGlyph::kIconWhite);
      } else {
        SetGlyph(i, tile, 10, 10, 0, 0, 10, 0);
      }
    }
  }
  TSmartPtr<CGlyphFont> Clone(CTileMap* map) const override {
    return TSmartPtr<CGlyphFont>(new (std::nothrow) CBlockFace(map));
  }
  i32 GetGlyphIndex(i32 code) const override {
    const i32* end = kCodes + kCount;
    const i32* at = std::find(kCodes, end, code);
    return at == end ? -1 : static_cast<i32>(at - kCodes);
  }
  static std::string TileName(i32 code) {
    char name[32];
    std::snprintf(name, sizeof name, "BLOCK_%d", code);
    return name;
  }
};

class TextFixture : public DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    AddGlyphTiles();
    UseFace();
  }

  void AddGlyphTiles() {
    for (i32 code : CBlockFace::kCodes) {
      AddTile(CBlockFace::TileName(code).c_str(), {static_cast<float>(code) / 4096.0f, 0.0f, 0.0f, 0.0f}, 10, 10);
    }
  }

  /// A font set of one block face, selected.
  void UseFace() {
    m_spFonts = new CFontRegistry();
    m_pFace = new CBlockFace(m_spTiles.Get());
    m_spFonts->AddFont(String("block"), m_pFace, 0, 1);
    Draw().Init(m_spFonts.Get(), m_spTiles.Get(), false);
    Draw().SetFont(0);
  }

  /// The character each quad shows (from its u), in order.
  std::u16string Shown() const {
    std::u16string out;
    for (const Quad& q : m_spDevice->AllQuads()) out += static_cast<char16_t>(q[0].u * 4096.0f + 0.5f);
    return out;
  }

  TSmartPtr<CFontRegistry> m_spFonts;
  CBlockFace* m_pFace = nullptr;
};

}  // namespace vost::test
