#pragma once

// CFontRegistry: the font set. Owns glyph fonts in the order they were added
// (the position is the font index) and finds them by name. The application
// makes one global set that the font definitions fill while loading; a
// drawer may build its own scaled copy of it for its tile map and scale.
//
// Holds one count on every font; the name map keeps plain pointers beside
// them. Names compare without letter case ("A" to "Z" only) and a lookup by
// C text hashes it in place, copying nothing. Fonts are never removed, so
// indices stay valid for the set's life. Counted; main thread only.

#include "draw2d/GlyphFont.h"
#include "foundation/Array.h"
#include "foundation/Map.h"
#include "foundation/MapPolicies.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CDBNodePtr;
class CTileMap;

/// A font name as the set's map keys it: a stored copy, or (for lookups)
/// the caller's zero-terminated text, borrowed for the call.
class CFontNameKey {
 public:
  CFontNameKey() = default;
  explicit CFontNameKey(const String& name) : m_sName(name) {}
  /// Borrows `text` (null reads as empty); the key must not outlive it.
  static CFontNameKey Borrow(const char* text) {
    CFontNameKey key;
    key.m_pszText = text ? text : "";
    return key;
  }

  const char* GetText() const { return m_pszText ? m_pszText : m_sName.GetCStr(); }

 private:
  String m_sName;
  const char* m_pszText = nullptr;
};

/// 64 buckets, placed as TStdHashString<6> places a string: A to Z lowered,
/// h = h * 33 + byte (signed) from 5381, folded; the empty name in bucket 0.
struct SFontNameHash {
  static constexpr u32 kBucketCount = 64;
  template <typename KeyCompare>
  static u32 GetBucket(const CFontNameKey& key) {
    return BucketOf(key.GetText());
  }
  /// The bucket of zero-terminated `text`.
  static u32 BucketOf(const char* text);
};

/// Keys are equal when their texts are, A to Z lowered.
struct SFontNameCompare {
  static bool Equal(const CFontNameKey& stored, const CFontNameKey& probe);
};

class CFontRegistry : public CRefObject {
 public:
  using NameMap = TMap<CFontNameKey, CGlyphFont*, SFontNameHash, TStdAllocator<256, 64>, SFontNameCompare>;

  CFontRegistry() = default;
  /// Releases the names, then the fonts (each dies with its last count).
  ~CFontRegistry() override;
  CFontRegistry(const CFontRegistry&) = delete;
  CFontRegistry& operator=(const CFontRegistry&) = delete;

  /// Adds `font` (counted) under `name`: sets its spacing, its digit width
  /// and baseline, its index and name; `debug` non-zero makes it the debug
  /// font. Returns the new index, or -1 (nothing changed) for a null font or
  /// when the list cannot grow (the caller then still owns the font). A name
  /// already present keeps naming the first font; the new one is reached by
  /// index.
  i32 AddFont(const String& name, CGlyphFont* font, i32 spacing, u32 debug);

  /// The font of that name (letter case aside), or null.
  CGlyphFont* FindFont(const char* name) const;
  /// The index of the font of that name; 0 when there is none.
  u32 GetFontIndex(const char* name) const;

  /// A new set of scaled copies of this set's fonts for `map`, in order,
  /// with the same names and their fallbacks linked inside the new set. A
  /// font that cannot be copied is left out. Null when out of memory.
  TSmartPtr<CFontRegistry> BuildScaled(CTileMap* map, float scale) const;

  /// Fills `set` from the font definitions, the children of `node`
  /// ("/game.fonts"): each builds its face ("Fontdef") against `map`,
  /// adjusts it and joins the set under the child's name; a second pass links
  /// the "fallback"s. Definitions naming no known face are skipped. Reads the
  /// UI scale (Draw2D.h) as it stands.
  static void ReadFontDefs(CFontRegistry* set, const CDBNodePtr& node, CTileMap* map);

  /// Points each font's fallback at the font its definition names: cleared
  /// when the set has none of that name, untouched when the name is empty.
  void LinkFallbacks();

  u32 GetFontCount() const { return m_aFonts.GetCount(); }
  /// The font at `index`, or null outside the list.
  CGlyphFont* GetFont(u32 index) const { return index < m_aFonts.GetCount() ? m_aFonts[index].Get() : nullptr; }
  /// The font whose definition asked to be the debug font (the drawer's
  /// default font); 0 when none did.
  i32 GetDebugFontIndex() const { return m_iDebugFont; }

 private:
  // Declared before the map, so the map (names and entries) goes first.
  TArray<TSmartPtr<CGlyphFont>> m_aFonts;
  NameMap m_Names;
  i32 m_iDebugFont = 0;
};

/// Builds the generated face named `face` ("debug_font", "aldrich_48",
/// "aldrich_small", "arial_RUSSIA"; letter case counts) against `map`,
/// uncounted; null for any other name or when out of memory.
CGlyphFont* CreateGlyphFont(const String& face, CTileMap* map);

}  // namespace vost
