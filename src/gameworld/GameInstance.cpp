#include "gameworld/GameInstance.h"

#include "foundation/Digits.h"
#include "gameworld/WorldGrid.h"

namespace vost {

VOST_DEFINE_RTTI(IDBGameInstance, "IDBGameInstance", CDBNode);
VOST_DEFINE_RTTI(IDBGameLocator, "IDBGameLocator", IDBGameInstance);

Vec3 CellCentre(u32 key) {
  return Vec3{static_cast<float>(CWorldGrid::CellX(key)) + 0.5f, 0.0f,
              static_cast<float>(CWorldGrid::CellZ(key)) + 0.5f};
}

u32 ReadScriptNumber(const char* text) {
  if (!text) return 0;
  // The verbs' arguments (ReadArgInteger) read the same digits but saturate
  // past 32 bits; script numbers wrap, so "4294967297" is 1 here.
  const u32 base = ReadNumberBase(text);
  return static_cast<u32>(ReadDigits(text, base));
}

bool ReadDecimalIndex(const String& text, u32& index) {
  if (text.IsEmpty()) return false;
  u64 value = 0;
  for (i32 i = 0; i < text.GetLength(); ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return false;
    value = value * 10u + static_cast<u64>(c - '0');
    if (value > 0xFFFFFFFFu) value = 0xFFFFFFFFu;
  }
  index = static_cast<u32>(value);
  return true;
}

}  // namespace vost
