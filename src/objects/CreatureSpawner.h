#pragma once

// CCreatureSpawner: releases creatures of one definition next to its owner,
// a Gorran nest or a character that breeds others, one at a time, spaced by
// a delay, up to a number in all and a number alive at once. It keeps each
// creature it released (weakly, with the time left before it is shown) so
// that the dead and the gone free their places.
//
// A new spawner has no owner, no creature definition and no creatures, is
// inactive and has no time, count or limit; Setup takes the owner, a
// creature of kind 0 from the level generator and the floor's limits. It
// sleeps until its owner is first drawn inside the camera's view (Cull),
// then releases a creature whenever one is due and a place is free, each
// 1.5 units along the owner's third axis, hidden for its first 0.05
// seconds while it plays its arrival. It works on until it can release no
// more and every creature released has been shown.
//
// Embedded by value in its owner. Holds the definition counted and the owner
// and the creatures weakly; destruction drops the creatures' references,
// then the definition, then the owner. The list grows eight records at a
// time. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CGameCharacter;
class CGameWorld;
class CSGCamera;
class CWorldObject;

class CCreatureSpawner {
 public:
  /// One released creature.
  struct SSpawned {
    TWeakPtr<CGameCharacter> m_Creature;
    /// Seconds until the creature is shown.
    float m_fRevealTimer = 0.0f;
  };

  CCreatureSpawner() = default;
  CCreatureSpawner(const CCreatureSpawner&) = delete;
  CCreatureSpawner& operator=(const CCreatureSpawner&) = delete;

  /// Seconds a released creature stays hidden.
  static constexpr float kRevealDelay = 0.05f;
  /// Units along the owner's third axis where creatures appear.
  static constexpr float kSpawnDistance = 1.5f;
  /// The locator flag a released creature is placed with.
  static constexpr u32 kSpawnInstanceFlags = 0x1;

  /// Owner `owner` (weakly; null clears it); a definition with "spawn_type"
  /// makes the creature definition the level generator's pick of kind 0
  /// (else it is kept); the limits from the floor's difficulty d: d / 11 + 1
  /// alive, d / 5 + 5 in all, a release every 6 - d / 15 seconds. Inactive,
  /// timer 0.
  void Setup(const CDBNodePtr& definition, CWorldObject* owner);
  /// Nothing while dormant. Drops the dead and gone, shows those whose
  /// time has come, stays awake while it can release or has some to show,
  /// and releases one creature into `world` when one is due.
  void Update(CGameWorld& world, float dt);
  /// Wakes the spawner when its owner's world sphere lies in `camera`'s
  /// view; nothing puts it back to sleep.
  void Cull(const CSGCamera* camera);
  /// An owner (a living one, for a character), releases left and a
  /// creature definition.
  bool CanSpawn() const;

  TWeakPtr<CWorldObject> m_Owner;
  /// Seconds between two releases.
  float m_fSpawnDelay = 0.0f;
  /// The definition of the creatures released; empty when none.
  CDBNodePtr m_SpawnType;
  /// The spawner works only while this is set.
  bool m_bActive = false;
  /// Seconds left before the next release.
  float m_fSpawnTimer = 0.0f;
  /// Releases left.
  i32 m_iRemaining = 0;
  /// The most released creatures alive at once.
  i32 m_iAliveLimit = 0;
  /// In release order.
  TArray<SSpawned, 0, 8> m_aSpawned;

 private:
  /// Releases one creature at the owner, spending one release and
  /// restarting the timer.
  void Spawn(CGameWorld& world);
};

}  // namespace vost
