// The font factory: the generated faces by the names font definitions give.

#include "draw2d/FontRegistry.h"
#include "draw2d/fonts/ALDRICH_48_93.h"
#include "draw2d/fonts/ALDRICH_SMALL_40.h"
#include "draw2d/fonts/ARIAL_RUSSIA_47.h"
#include "draw2d/fonts/DEBUG_FONT_34.h"

#include <cstring>
#include <new>

namespace vost {

// The comparison is exact, letter case included, so "arial_russia" finds nothing. Null stands for
// an unknown name as well as for a failed allocation, and the caller cannot tell the two apart.
// Every call makes a new font object.
CGlyphFont* CreateGlyphFont(const String& face, CTileMap* map) {
  const char* name = face.GetCStr();
  if (std::strcmp(name, "debug_font") == 0) return new (std::nothrow) DEBUG_FONT_34(map);
  if (std::strcmp(name, "aldrich_48") == 0) return new (std::nothrow) ALDRICH_48_93(map);
  if (std::strcmp(name, "aldrich_small") == 0) return new (std::nothrow) ALDRICH_SMALL_40(map);
  if (std::strcmp(name, "arial_RUSSIA") == 0) return new (std::nothrow) ARIAL_RUSSIA_47(map);
  return nullptr;
}

}  // namespace vost
