#pragma once

// CWorldSpawner: populates the game world's floor. What each locator's
// definition asks for is spawned there; the first start point spawned while
// no player lives brings the local player, wired to the chase camera, the
// light object and the shadow pass; the loadout command points a slot of the
// active profile's default loadout at an item and equips the player with it.
// Owned by value by the world (m_Spawner), made with it and reaching it for
// everything it creates and wires; holds nothing of its own. Main thread.

#include "database/DBNodePtr.h"
#include "foundation/Matrix.h"
#include "foundation/String.h"

namespace vost {

class CDBGameLocator;
class CDBManager;
class CGameWorld;

class CWorldSpawner {
 public:
  explicit CWorldSpawner(CGameWorld& world) : m_World(world) {}
  CWorldSpawner(const CWorldSpawner&) = delete;
  CWorldSpawner& operator=(const CWorldSpawner&) = delete;

  /// Where objects spawn at a locator: the centre of its cell at height 0,
  /// facing the centre of its look-at cell (+x when that is none or its own
  /// cell), with rows right, up, forward and position.
  static Matrix43 GetLocatorTransform(const CDBGameLocator& locator);
  /// Whether a locator of `definition` is a start point, where the player
  /// spawns: its "type" is "startpoint", in any case.
  static bool IsStartPoint(const CDBNodePtr& definition);
  /// What the locator's definition asks for: "startpoint" names the locator
  /// "local_actor" and spawns the player; "checkpoint" and "nullpoint"
  /// nothing; "obj_random" one of the definition's siblings that its
  /// children name, drawn from the platform's random source; anything else
  /// the definition itself. Nothing while the locator's object lives, without
  /// a definition or a cell, or when `honourNoAuto` and its "noauto" is set.
  void SpawnAtLocator(CDBGameLocator* locator, bool honourNoAuto);
  /// Creates an object of `definition` at the locator (named after it); the
  /// locator's reference holds it, or is cleared when none was made.
  void SpawnLocatorObject(CDBGameLocator* locator, const CDBNodePtr& definition);
  /// Creates the local player, unless one lives, at the locator or, without
  /// one, at the scene's "Startpos" (else the origin): of the outfit of the
  /// level's forced loadout or the profile's default loadout, or
  /// "game.player.no_armor" when that gives none. The chase camera follows
  /// it and the light object, when the world has one, anchors to it and
  /// lights the shadow pass. A definition that makes no character leaves no
  /// player.
  void SpawnLocalPlayer(CDBGameLocator* locator);
  /// The definition the player of the level `worldNode` is made of: the
  /// outfit of its forced loadout or of the profile's default loadout, else
  /// "game.player.no_armor" of `database`.
  static CDBNodePtr GetPlayerDefinition(CDBManager* database, const CDBNodePtr& worldNode);

  /// Points one slot ("outfit", "hat", "weapon0", "weapon1", "grenade0",
  /// "grenade1"; any case) of the active profile's default loadout at the
  /// database path `path` and equips the living local player with it
  /// (WorldLoadout.cpp). A path that resolves to nothing empties the slot; a
  /// weapon or grenade slot already filled is kept unless `overwrite`;
  /// `equipNow` wields a new weapon. Refusals and warnings go to the
  /// application's console log.
  void Cmd_lo_set(const String& slot, const String& path, bool overwrite, bool equipNow);

 private:
  CGameWorld& m_World;
};

}  // namespace vost
