// Fuzz target: font definitions, as the game reads "/game.fonts".
//
// Input: database text, parsed into a fresh database with the untrusted-text
// option on (no "#import", no commands), then CFontRegistry::ReadFontDefs over
// its "game.fonts" node into a font set on an empty tile map. Every font the
// set took measures Latin, CJK and icon text (walking fallbacks that may name
// each other), and the set is built again at a larger scale. Nothing allocated
// may be kept once the set and the database are gone.

#include "common/FuzzCheck.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBParser.h"
#include "draw2d/FontRegistry.h"
#include "draw2d/GlyphFont.h"
#include "draw2d/TileMap.h"
#include "foundation/Memory.h"
#include "foundation/Stream.h"
#include "foundation/String.h"

#include <cmath>
#include <cstdint>

using namespace vost;
using vost::fuzz::Check;

namespace {

void Measure(const CGlyphFont& font) {
  const float latin = font.GetTextWidthA("Wave 12, score 3400!");
  const float wide = font.GetTextWidthW(u"\u65e5\u672c\u8a9e \u00c4\u00df \U0001F600\xE000");
  Check(!std::isnan(latin) && !std::isnan(wide));
  font.IsAllFallbackW(u"\u65e5\u672c");
  font.IsAllFallbackA("abc");
  font.GetMaskedTextWidth(u"secret", true);
}

void Run(const u8* data, u32 size) {
  CDBManager database;
  {
    CDBParser parser(&database, nullptr);
    parser.SetUntrustedText(true);
    CStream stream(const_cast<u8*>(data), size, false);
    parser.ParseStream(&stream, 0, String("fonts.hxx"));
  }
  TSmartPtr<CTileMap> tiles(new CTileMap(false));
  TSmartPtr<CFontRegistry> set(new CFontRegistry());
  CFontRegistry::ReadFontDefs(set.Get(), database.GetRoot().ResolveString(String("game.fonts")), tiles.Get());
  for (u32 i = 0; i < set->GetFontCount(); ++i) {
    CGlyphFont* font = set->GetFont(i);
    Check(font != nullptr);
    Measure(*font);
  }
  TSmartPtr<CFontRegistry> scaled = set->BuildScaled(tiles.Get(), 1.5f);
  if (scaled) {
    for (u32 i = 0; i < scaled->GetFontCount(); ++i) Measure(*scaled->GetFont(i));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  // Once: the shared grammar, and what the first fonts made keep (the faces'
  // glyph tables, the weak-reference proxy pool).
  static const bool built = [] {
    CDBParser::BuildGrammar();
    static const char warmUp[] =
        "game\n{\n\tfonts\n\t{\n\t\ta\n\t\t{\n\t\t\tstring Fontdef = \"aldrich_small\"\n"
        "\t\t\tstring fallback = \"b\"\n\t\t}\n\t\tb\n\t\t{\n\t\t\tstring Fontdef = \"arial_RUSSIA\"\n"
        "\t\t\tstring fallback = \"a\"\n\t\t}\n\t}\n}\n";
    Run(reinterpret_cast<const u8*>(warmUp), sizeof warmUp - 1);
    return true;
  }();
  (void)built;
  const i64 blocks = GetLiveBlockCount();
  Run(data, static_cast<u32>(size));
  Check(GetLiveBlockCount() == blocks);
  return 0;
}
