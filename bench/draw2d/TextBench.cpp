// Text layout: 200 lines of Latin text and 200 of CJK text drawn by the 2D
// drawer in the game's glyph fonts (each glyph looked up, kerned, placed and
// written as a quad), against HarfBuzz shaping the same lines (glyph ids and
// positions) in the typefaces the fonts were made from: DejaVu Sans for the
// Latin lines, WenQuanYi Micro Hei for the CJK ones (fonts-dejavu-core,
// fonts-wqy-microhei).
//
// The engine draws with "aldrich_48" and its fallback face "arial_RUSSIA"
// (which holds the ideographs and kana), their tiles read from the committed
// font plates of the data folder, over the base render device (the quads are
// made and handed over; nothing is rasterised).
#include "BenchPlatform.h"
#include "BenchRatio.h"
#include "draw2d/DrawBase.h"
#include "draw2d/DrawPlate.h"
#include "draw2d/FontRegistry.h"
#include "draw2d/TileMap.h"
#include "draw2d/fonts/ALDRICH_48_93.h"
#include "draw2d/fonts/ARIAL_RUSSIA_47.h"
#include "render/RenderDevice.h"

#include <benchmark/benchmark.h>
#include <hb.h>

#include <string>
#include <vector>

using namespace vost;

namespace {

constexpr u32 kLines = 200;

/// 200 lines of 48 to 72 Latin characters.
std::vector<std::u16string> LatinLines() {
  static const char16_t* const kWords[] = {u"the",     u"door",  u"opens", u"slowly", u"and",    u"a",
                                           u"cold",    u"wind",  u"fills", u"Harbor", u"Tower",  u"quest",
                                           u"reward:", u"250",   u"gold",  u"Wave",   u"AVATAR", u"jump!",
                                           u"Yellow",  u"keys,", u"fight", u"tired",  u"vault",  u"\u00e9t\u00e9"};
  std::vector<std::u16string> lines;
  u32 seed = 17;
  for (u32 i = 0; i < kLines; ++i) {
    std::u16string line;
    const size_t length = 48 + i % 25;
    while (line.size() < length) {
      seed = seed * 1103515245u + 12345u;
      if (!line.empty()) line += u' ';
      line += kWords[(seed >> 8) % std::size(kWords)];
    }
    lines.push_back(line);
  }
  return lines;
}

/// 200 lines of 24 to 36 characters the fallback face holds: ideographs,
/// with kana and full-width punctuation among them.
std::vector<std::u16string> CJKLines(const CGlyphFont& face) {
  std::vector<char16_t> ideographs, kana;
  for (char32_t c = 0x4E00; c < 0xA000; ++c) {
    if (face.GetGlyphIndex(i32(c)) >= 0) ideographs.push_back(char16_t(c));
  }
  for (char32_t c = 0x3041; c < 0x3100; ++c) {
    if (face.GetGlyphIndex(i32(c)) >= 0) kana.push_back(char16_t(c));
  }
  std::vector<std::u16string> lines;
  u32 seed = 29;
  for (u32 i = 0; i < kLines && !ideographs.empty() && !kana.empty(); ++i) {
    std::u16string line;
    const size_t length = 24 + i % 13;
    while (line.size() < length) {
      seed = seed * 1103515245u + 12345u;
      const u32 pick = seed >> 8;
      line += pick % 4 == 0 ? kana[pick / 4 % kana.size()] : ideographs[pick / 4 % ideographs.size()];
      if (pick % 17 == 0) line += u'\u3001';
    }
    line += u'\u3002';
    lines.push_back(line);
  }
  return lines;
}

/// A screen of 1024 x 768 that takes the drawer's quads and draws nothing.
class CScreenDevice : public CRenderDevice {
 public:
  u32 GetWidth() override { return 1024; }
  u32 GetHeight() override { return 768; }
};

/// The font plates, the two faces and a drawer with the Latin face selected.
struct SText {
  SText() : platform(VOST_BENCH_SOURCE_DIR "/data/archives/data") {
    CRenderDevice::Set(&device);
    latinPlate = new CTextureAtlas();
    fallbackPlate = new CTextureAtlas();
    if (!latinPlate->ReadPlateFile(nullptr, String("fonts/aldrich_48_93.plate"), String(), 0) ||
        !fallbackPlate->ReadPlateFile(nullptr, String("fonts/arial_russia_47.plate"), String(), 0)) {
      return;
    }
    latin = new ALDRICH_48_93(latinPlate->GetTileMap());
    fallback = new ARIAL_RUSSIA_47(fallbackPlate->GetTileMap());
    latin->SetFallback(fallback.Get());
    fonts = new CFontRegistry();
    fonts->AddFont(String("aldrich_48"), latin.Get(), 0, 0);
    fonts->AddFont(String("arial_RUSSIA"), fallback.Get(), 0, 0);
    // Room for every glyph of the longest run of lines: one flush at the end.
    draw = new CDrawBase(16384, true, 1.0f, 1.0f);
    draw->Init(fonts.Get(), latinPlate->GetTileMap(), false);
    lines[0] = LatinLines();
    lines[1] = CJKLines(*fallback);
    // Both scripts draw: a line of each has a width.
    Draw_Begin(draw.Get());
    draw->SetFont(0);
    ok = lines[1].size() == kLines && draw->DrawStringW(0, 0, lines[0][0].c_str(), i32(lines[0][0].size())) > 0 &&
         draw->DrawStringW(0, 0, lines[1][0].c_str(), i32(lines[1][0].size())) > 0;
    Draw_End(draw.Get(), 0);
  }
  bench::CFolderPlatform platform;
  CScreenDevice device;
  TSmartPtr<CTextureAtlas> latinPlate, fallbackPlate;
  TSmartPtr<CGlyphFont> latin, fallback;
  TSmartPtr<CFontRegistry> fonts;
  TSmartPtr<CDrawBase> draw;
  std::vector<std::u16string> lines[2];
  bool ok = false;
};

SText& Text() {
  static SText* text = new SText();
  return *text;
}

const char* const kScripts[] = {"Latin", "CJK"};

u64 Characters(const std::vector<std::u16string>& lines) {
  u64 count = 0;
  for (const std::u16string& line : lines) count += line.size();
  return count;
}

}  // namespace

// Argument 0: the Latin lines, 1: the CJK lines.
static void BM_DrawTextLines(benchmark::State& state) {
  SText& text = Text();
  if (!text.ok) return state.SkipWithError("the fonts did not load");
  const std::vector<std::u16string>& lines = text.lines[state.range(0)];
  CDrawBase& draw = *text.draw;
  for (auto _ : state) {
    Draw_Begin(&draw);
    draw.SetFont(0);
    float y = 0;
    for (const std::u16string& line : lines) {
      benchmark::DoNotOptimize(draw.DrawStringW(10.0f, y, line.c_str(), i32(line.size())));
      y += 2.0f;
    }
    Draw_End(&draw, 0);
  }
  state.SetLabel(kScripts[state.range(0)]);
  state.SetItemsProcessed(i64(state.iterations() * Characters(lines)));
}
BENCHMARK(BM_DrawTextLines)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

static void BM_HarfBuzzShapeLines(benchmark::State& state) {
  SText& text = Text();
  if (!text.ok) return state.SkipWithError("the fonts did not load");
  const std::vector<std::u16string>& lines = text.lines[state.range(0)];
  const char* path = state.range(0) == 0 ? "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
                                         : "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  hb_blob_t* blob = hb_blob_create_from_file(path);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  hb_font_set_scale(font, 48 * 64, 48 * 64);
  hb_buffer_t* buffer = hb_buffer_create();
  if (hb_face_get_glyph_count(face) == 0) state.SkipWithError("the typeface did not load");
  for (auto _ : state) {
    i32 width = 0;
    for (const std::u16string& line : lines) {
      hb_buffer_clear_contents(buffer);
      hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(line.data()), int(line.size()), 0,
                          int(line.size()));
      hb_buffer_guess_segment_properties(buffer);
      hb_shape(font, buffer, nullptr, 0);
      unsigned count = 0;
      const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
      for (unsigned i = 0; i < count; ++i) width += positions[i].x_advance;
    }
    benchmark::DoNotOptimize(width);
  }
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
  state.SetLabel(kScripts[state.range(0)]);
  state.SetItemsProcessed(i64(state.iterations() * Characters(lines)));
}
BENCHMARK(BM_HarfBuzzShapeLines)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

VOST_BENCH_RATIO(BM_DrawTextLines, BM_HarfBuzzShapeLines, 0);
