#pragma once

// CWorldStats: per-class counts of the world's work, one CStatCounter per
// type-record name in each of three tables: object updates, player updates
// and character steps (the game's character class counts its full per-frame
// step). Counters are made on first use and kept until the world goes;
// nothing in the world reads them back. Names compare by exact bytes, so
// names that differ in letter case count apart.
//
// Allocates each table's store of 256 entries at construction, then 64 more
// at a time. Main thread only.

#include "foundation/Map.h"
#include "foundation/Object.h"
#include "foundation/StatCounter.h"
#include "foundation/String.h"

namespace vost {

class CWorldStats {
 public:
  using CounterMap = TMap<String, CStatCounter>;

  CWorldStats();

  void CountObject(const IObject* object) { Count(m_Objects, m_ObjectTypes, object); }
  void CountPlayer(const IObject* object) { Count(m_Players, m_PlayerTypes, object); }
  void CountCharacter(const IObject* object) { Count(m_Characters, m_CharacterTypes, object); }
  /// Closes the frame of every counter of the three tables.
  void NextFrame();

  /// The counter for `name`, made from `initial` when there is none; null
  /// only when the table cannot grow.
  static CStatCounter* FindOrAdd(CounterMap& map, const String& name, const CStatCounter& initial);

  const CounterMap& GetObjects() const { return m_Objects; }
  const CounterMap& GetPlayers() const { return m_Players; }
  const CounterMap& GetCharacters() const { return m_Characters; }

 private:
  /// The type records a table counted last, with their counters: a world
  /// counts every object every tick, and the name's lookup in the map was
  /// most of that. Emptied whenever the table gains a counter, since its
  /// store may move then.
  struct STypeCache {
    static constexpr u32 kTypes = 8;
    const CRTTI* m_apTypes[kTypes] = {};
    CStatCounter* m_apCounters[kTypes] = {};
    u32 m_uCount = 0;
  };

  /// Inline, as every object of the world is counted every tick: a type the
  /// table counted last costs a scan of a few pointers and no call beyond
  /// the type record's.
  static void Count(CounterMap& map, STypeCache& types, const IObject* object) {
    if (!object) return;
    const CRTTI* type = object->GetRTTI();
    for (u32 i = 0; i < types.m_uCount; ++i) {
      if (types.m_apTypes[i] != type) continue;
      types.m_apCounters[i]->Increment();
      return;
    }
    CountNew(map, types, type);
  }
  /// Count for a type the table's cache does not hold: its counter by name.
  static void CountNew(CounterMap& map, STypeCache& types, const CRTTI* type);

  CounterMap m_Objects;
  CounterMap m_Players;
  CounterMap m_Characters;
  STypeCache m_ObjectTypes;
  STypeCache m_PlayerTypes;
  STypeCache m_CharacterTypes;
};

}  // namespace vost
