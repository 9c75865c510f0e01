#include "world/WorldStats.h"

#include "foundation/Object.h"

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

void CWorldStats::Count(CounterMap& map, const IObject* object) {
  if (!object) return;
  const String name(object->GetRTTI()->m_pszName);
  if (CStatCounter* counter = FindOrAdd(map, name, CStatCounter())) counter->Increment();
}

void CWorldStats::NextFrame() {
  for (CounterMap* map : {&m_Objects, &m_Players, &m_Characters}) {
    for (auto& entry : *map) entry.m_value.NextFrame(0);
  }
}

}  // namespace vost
