#include "gameworld/GameInstance.h"

#include "gameworld/WorldGrid.h"

namespace vost {

VOST_DEFINE_RTTI(IDBGameInstance, "IDBGameInstance", CDBNode);
VOST_DEFINE_RTTI(IDBGameLocator, "IDBGameLocator", IDBGameInstance);

Vec3 CellCentre(u32 key) {
  return Vec3{static_cast<float>(CWorldGrid::CellX(key)) + 0.5f, 0.0f,
              static_cast<float>(CWorldGrid::CellZ(key)) + 0.5f};
}

namespace {

i32 HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

u32 ReadScriptNumber(const char* text) {
  if (!text || !text[0]) return 0;
  u32 value = 0;
  if (text[1] == 'x' || text[1] == 'X') {
    for (const char* c = text + 2; HexDigit(*c) >= 0; ++c) value = value * 16u + static_cast<u32>(HexDigit(*c));
    return value;
  }
  for (const char* c = text; *c >= '0' && *c <= '9'; ++c) value = value * 10u + static_cast<u32>(*c - '0');
  return value;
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
