#include "draw2d/FontRegistry.h"

#include "foundation/Runtime.h"
#include "foundation/Saturate.h"

#include <new>

namespace vost {

u32 SFontNameHash::BucketOf(const char* text) {
  if (!text || !*text) return 0;
  u32 h = 5381;
  for (const char* p = text; *p; ++p)
    h = h * 33 + static_cast<u32>(static_cast<i32>(static_cast<signed char>(FoldAscii(*p))));
  const u32 x = FoldHash(h) & 63;
  return x ^ (x >> 2);
}

bool SFontNameCompare::Equal(const CFontNameKey& stored, const CFontNameKey& probe) {
  return EqualsFoldedAscii(stored.GetText(), probe.GetText());
}

CFontRegistry::~CFontRegistry() { m_Names.Clear(); }

i32 CFontRegistry::AddFont(const String& name, CGlyphFont* font, i32 spacing, u32 debug) {
  if (!font) return -1;
  // Room first: when the list cannot grow nothing has changed and the
  // caller still owns the font.
  if (!m_aFonts.Reserve(m_aFonts.GetCount() + 1)) return -1;
  const i32 index = static_cast<i32>(m_aFonts.GetCount());
  font->m_fSpacing = static_cast<float>(spacing);
  font->UpdateMetrics();
  font->m_iIndex = index;
  font->SetName(name);
  if (debug != 0) m_iDebugFont = index;
  m_aFonts.Append(TSmartPtr<CGlyphFont>(font));
  // The first font of a name keeps it; a name that cannot be stored stays
  // unmapped, the font still reachable by index.
  m_Names.Insert(CFontNameKey(name), font);
  return index;
}

CGlyphFont* CFontRegistry::FindFont(const char* name) const {
  return m_Names.Find(CFontNameKey::Borrow(name), static_cast<CGlyphFont*>(nullptr));
}

u32 CFontRegistry::GetFontIndex(const char* name) const {
  const CGlyphFont* font = FindFont(name);
  if (!font) return 0;
  for (u32 i = 0; i < m_aFonts.GetCount(); ++i) {
    if (m_aFonts[i].Get() == font) return i;
  }
  return 0;
}

TSmartPtr<CFontRegistry> CFontRegistry::BuildScaled(CTileMap* map, float scale) const {
  TSmartPtr<CFontRegistry> scaled(new (std::nothrow) CFontRegistry);
  if (!scaled) return scaled;
  for (u32 i = 0; i < m_aFonts.GetCount(); ++i) {
    TSmartPtr<CGlyphFont> copy = m_aFonts[i]->CreateScaledCopy(map, scale);
    if (!copy) continue;
    // The copy's spacing is already scaled; the set keeps whole pixels. The
    // spacing comes from the font's definition and can be anything.
    scaled->AddFont(copy->GetName(), copy.Get(), SaturatingCast<i32>(copy->m_fSpacing),
                    static_cast<i32>(i) == m_iDebugFont ? 1u : 0u);
  }
  scaled->LinkFallbacks();
  return scaled;
}

void CFontRegistry::LinkFallbacks() {
  for (const TSmartPtr<CGlyphFont>& font : m_aFonts) {
    const String& fallback = font->GetDefinition().m_sFallback;
    if (fallback.IsEmpty()) continue;
    font->SetFallback(FindFont(fallback.GetCStr()));
  }
}

}  // namespace vost
