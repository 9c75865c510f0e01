#pragma once

// A font set whose glyphs are tiles of their own, so that texts drawn
// through the real UI drawer can be read back from the recorded quads with
// their colours and places. Any fixture over the tile map and drawer of
// UIDrawFixture installs it; the glyphs sit in a row of the UV square
// (v 0.9, u 0.02 to 0.5) that the fixtures' images leave free.

#include "../../draw2d/DrawTestSupport.h"
#include "database/DBNodePtr.h"
#include "draw2d/Draw2D.h"
#include "draw2d/DrawTypes.h"
#include "draw2d/FontRegistry.h"
#include "draw2d/UIAtlas.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace vost::test {

/// One text drawn: its characters, colour and the first and last glyphs'
/// boxes (glyphs have their own bearings and heights).
struct SDrawnText {
  std::u16string m_sText;
  u32 m_uColor = 0;
  Rect m_First;
  Rect m_Last;
  float Right() const { return m_Last.x + m_Last.width; }
  Vec2 Middle() const { return Vec2{0.5f * (m_First.x + Right()), m_First.y + 0.5f * m_First.height}; }
};

class CGlyphText {
 public:
  /// Adds a 10 x 10 tile per printable ASCII character to `tiles` (through
  /// `addTile`, the fixture's tile maker), reloads the UI table and gives
  /// `draw` thirteen fonts, "font0" to "font12", all of these glyphs.
  template <typename AddTile>
  void Install(CTileMap* tiles, CDraw2D& draw, AddTile&& addTile) {
    float u = 0.02f;
    for (char16_t c = 32; c < 127; ++c) {
      const std::string name = "DEBUG_FONT_34_" + std::to_string(static_cast<int>(c));
      m_Glyphs.emplace_back(addTile(name.c_str(), Rect{u, 0.9f, 0.001f, 0.001f}, 10, 10), c);
      u += 0.005f;
    }
    UIAtlas_Load(tiles);
    m_spFonts = new CFontRegistry();
    for (int i = 0; i <= 12; ++i) {
      CGlyphFont* font = CreateGlyphFont(String("debug_font"), tiles);
      ASSERT_NE(font, nullptr);
      ASSERT_GE(m_spFonts->AddFont(String(("font" + std::to_string(i)).c_str()), font, 0, 0), 0);
    }
    draw.Init(m_spFonts.Get(), tiles, false);
  }

  /// As Install, over the game's own faces: a 10 x 10 tile per printable
  /// ASCII character of each of the four generated faces (a row of the UV
  /// square each, from v 0.9 on), and the fonts `fonts` (a "/game.fonts"
  /// node) defines over them, so that texts take the game's glyph sizes,
  /// advances and letter cases.
  template <typename AddTile>
  void InstallGameFonts(CTileMap* tiles, CDraw2D& draw, const CDBNodePtr& fonts, AddTile&& addTile) {
    float v = 0.9f;
    for (const char* face : {"DEBUG_FONT_34", "ALDRICH_SMALL_40", "ALDRICH_48_93", "ARIAL_RUSSIA_47"}) {
      float u = 0.02f;
      for (char16_t c = 32; c < 127; ++c) {
        const std::string name = std::string(face) + "_" + std::to_string(static_cast<int>(c));
        m_Glyphs.emplace_back(addTile(name.c_str(), Rect{u, v, 0.001f, 0.001f}, 10, 10), c);
        u += 0.005f;
      }
      v += 0.02f;
    }
    UIAtlas_Load(tiles);
    m_spFonts = new CFontRegistry();
    CFontRegistry::ReadFontDefs(m_spFonts.Get(), fonts, tiles);
    draw.Init(m_spFonts.Get(), tiles, false);
  }

  char16_t GlyphOf(const Quad& q) const {
    for (const auto& [tile, c] : m_Glyphs) {
      bool inside = true;
      for (const SDrawVertex& p : q) {
        inside = inside && p.u >= tile->m_fU - 1e-6f && p.u <= tile->m_fU + tile->m_fDU + 1e-6f &&
                 p.v >= tile->m_fV - 1e-6f && p.v <= tile->m_fV + tile->m_fDV + 1e-6f;
      }
      if (inside) return c;
    }
    return 0;
  }
  /// The texts among `quads`: runs of glyphs of one colour going right,
  /// with no image between them (glyphs sit at their own heights).
  std::vector<SDrawnText> Texts(const std::vector<Quad>& quads) const {
    std::vector<SDrawnText> texts;
    bool inRun = false;
    Rect last;
    for (const Quad& q : quads) {
      const char16_t c = GlyphOf(q);
      if (!c) {
        inRun = false;
        continue;
      }
      const Rect box = Bounds(q);
      // A label and its value drawn side by side in one colour stand wider
      // apart than any two glyphs of one word.
      const bool sameRun = inRun && texts.back().m_uColor == q[0].color && box.x >= last.x - 3.0f &&
                           box.x <= last.x + last.width + kWordGap;
      if (!sameRun) texts.push_back(SDrawnText{std::u16string(), q[0].color, box, box});
      texts.back().m_sText += c;
      texts.back().m_Last = box;
      last = box;
      inRun = true;
    }
    return texts;
  }
  std::vector<std::u16string> Strings(const std::vector<Quad>& quads) const {
    std::vector<std::u16string> out;
    for (const SDrawnText& text : Texts(quads)) out.push_back(text.m_sText);
    return out;
  }
  static const SDrawnText* FindText(const std::vector<SDrawnText>& texts, const std::u16string& text) {
    for (const SDrawnText& t : texts) {
      if (t.m_sText == text) return &t;
    }
    return nullptr;
  }
  /// The widest gap between two glyphs of one text (a space at the
  /// largest font scale).
  static constexpr float kWordGap = 20.0f;

  /// The quads that are not glyphs.
  std::vector<Quad> Images(const std::vector<Quad>& quads) const {
    std::vector<Quad> out;
    for (const Quad& q : quads) {
      if (!GlyphOf(q)) out.push_back(q);
    }
    return out;
  }

 private:
  TSmartPtr<CFontRegistry> m_spFonts;
  std::vector<std::pair<CPlateTile*, char16_t>> m_Glyphs;
};

}  // namespace vost::test
