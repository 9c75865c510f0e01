#include "draw2d/TileMap.h"

#include "draw2d/DrawPlate.h"
#include "draw2d/PlateTile.h"

namespace vost {

namespace {

using Compare = TCaseBlindCompare<String>;

/// The stored name against a C string of `length` units, letter case aside.
/// From the last unit: a font's glyph tiles share their first sixteen.
bool EqualsCString(const String& stored, const char* name, i32 length) {
  if (stored.GetLength() != length) return false;
  const char* units = stored.GetCStr();
  for (i32 i = length - 1; i >= 0; --i) {
    if (Compare::FoldUnit(units[i]) != Compare::FoldUnit(name[i])) return false;
  }
  return true;
}

}  // namespace

CTileMap::CTileMap(bool keepPlates) : m_bKeepPlates(keepPlates) {}

CTileMap::~CTileMap() {
  // The plates go before the tiles that point back at them.
  m_aPlates.Clear();
  m_Map.Clear();
}

bool CTileMap::AddTile(const String& name, CPlateTile* tile) {
  if (!tile) return false;
  return m_Map.Insert(name, TSmartPtr<CPlateTile>(tile));
}

u32 CTileMap::GetBucket(const char* name) {
  i32 length = 0;
  return GetBucket(name, length);
}

u32 CTileMap::GetBucket(const char* name, i32& length) {
  // The C string is hashed up to its terminator, with no special case for an
  // empty one (unlike a String key), so that lookups need no string object.
  u32 h = 5381;
  const char* c = name;
  for (; *c; ++c) h = h * 33 + detail::HashUnitValue(Compare::FoldUnit(*c));
  length = static_cast<i32>(c - name);
  const u32 x = FoldHash(h) & (kBucketCount - 1);
  return x ^ (x >> 2);
}

CPlateTile* CTileMap::FindTile(const char* name) const {
  if (!name) return nullptr;
  i32 length = 0;
  const u32 bucket = GetBucket(name, length);
  const Map::Link* entries = m_Map.GetEntries();
  for (u32 i = m_Map.GetBucketHead(bucket); i != kMapNoEntry; i = entries[i].m_uiNext) {
    if (EqualsCString(entries[i].m_key, name, length)) return entries[i].m_value.Get();
  }
  return nullptr;
}

void CTileMap::AddPlate(CDrawPlate* plate) {
  if (m_bKeepPlates && plate) m_aPlates.Append(TSmartPtr<CDrawPlate>(plate));
}

CDrawPlate* CTileMap::GetPlate(u32 index) const {
  return index < m_aPlates.GetCount() ? m_aPlates[index].Get() : nullptr;
}

}  // namespace vost
