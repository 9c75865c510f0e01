#pragma once

// CCreatureSpawner: releases creatures of one definition next to its owner,
// a Gorran nest or a character that breeds others, one at a time, spaced by
// a delay, up to a number in all and a number alive at once. It keeps each
// creature it released (weakly, with the time left before it is shown) so
// that the dead and the gone free their places.
//
// So far its record and its set-up: a new spawner has no owner, no creature
// definition and no creatures, is inactive and has no time, count or limit;
// Setup takes the owner, the definition's "spawn_type" and the floor's
// limits. Releasing and updating come with the nests.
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

  /// Owner `owner` (weakly; null clears it); a definition with "spawn_type"
  /// makes that link the creature definition (else it is kept); the limits
  /// from the floor's difficulty d: d / 11 + 1 alive, d / 5 + 5 in all, a
  /// release every 6 - d / 15 seconds. Inactive, timer 0.
  void Setup(const CDBNodePtr& definition, CWorldObject* owner);
  /// Advances the spawner by `dt` in `world`: nothing while it is dormant
  /// or has no spawn type. Releasing creatures comes with the nests.
  void Update(CGameWorld& world, float dt);
  /// The owner is seen: the spawner becomes active once the owner's world
  /// sphere lies in the camera's view. Nothing ever deactivates it here.
  void Cull(const CSGCamera* camera);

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
};

}  // namespace vost
