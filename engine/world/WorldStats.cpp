/*
 * Finds or makes a type's counter by name when the table's cache misses, then caches its address
 * for later counts.
 */
#include "world/WorldStats.h"

namespace vost {

namespace {

constexpr u32 kInitialEntries = 256;

}  // namespace

CWorldStats::CWorldStats() {
  m_Objects.Reserve(kInitialEntries);
  m_Players.Reserve(kInitialEntries);
  m_Characters.Reserve(kInitialEntries);
}

CStatCounter* CWorldStats::FindOrAdd(CounterMap& map, const String& name, const CStatCounter& initial) {
  if (CStatCounter* counter = map.FindValue(name)) return counter;
  if (!map.Add(name, initial)) return nullptr;
  return map.FindValue(name);
}

void CWorldStats::CountNew(CounterMap& map, STypeCache& types, const CRTTI* type) {
  const u32 counters = map.GetCount();
  CStatCounter* counter = FindOrAdd(map, String(type->m_pszName), CStatCounter());
  if (!counter) return;
  counter->Increment();
  // Must come before the store below, so the new counter's pointer survives the emptying.
  if (map.GetCount() != counters) types.m_uCount = 0;
  // With eight types cached, a ninth whose name already has a counter is looked up by name each
  // time.
  if (types.m_uCount == STypeCache::kTypes) return;
  types.m_apTypes[types.m_uCount] = type;
  types.m_apCounters[types.m_uCount++] = counter;
}

void CWorldStats::NextFrame() {
  for (CounterMap* map : {&m_Objects, &m_Players, &m_Characters}) {
    // Adds no entries, so cached counter pointers stay good.
    for (auto& entry : *map) entry.m_value.NextFrame(0);
  }
}

}  // namespace vost
