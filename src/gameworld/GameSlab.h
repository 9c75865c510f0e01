#pragma once

// CGameSlab ("game_slab", "gmSL"): the world object one placed slab of a
// generated floor becomes. The world spawns it from a locator whose
// definition is a slab definition; as it comes in it finds (or loads) its
// slab file under the database root's "Slabs" node, writes the file's tiles
// into the world grid turned by its placement's quarter turn, adds its scene
// animations to the world and registers itself with the level generator in
// its layout cell. It keeps 255 numbered channels the level's scripts read
// per slab, a population record the creature choice reads and raises, and
// offers population a test for free space around a locator. As it leaves it
// clears its grid cells and removes the instances inside its square.
//
// An entry or exit slab carries an elevator: an animation node of its scene
// with the clips "Anim_Arrive", "Anim_Depart" and "Anim_Surface" and, under
// it, the spatial "GroundNull" that is the elevator's floor. The entry
// elevator brings the local player in; the exit elevator takes the
// characters standing in it (its riders) away, and when its ride is over
// ends the floor with its world's floor end (CGameWorld::GetFloorEnd), once
// per departure. A slab without both nodes has no elevator at all.
//
// The slab's 20 x 20 cells: origin + i x (x axis) + j x (z axis), the origin
// being the cell of the slab's position; each axis is one of the four unit
// cell steps.
//
// Ownership: the world owns the slab like any world object. The slab counts
// its samples and node references; the elevator nodes, riders and checkpoint
// locator are held weakly. The slab data node belongs to the database and
// outlives the slab: it loads once per slab name for the whole run. Main
// thread only.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/ClassRecord.h"
#include "foundation/Matrix.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "gameworld/WorldGrid.h"
#include "objects/GameObject.h"

namespace vost {

class CDBGameInstanceContainer;
class CDBGameLocator;
class CDBManager;
class CGameCharacter;
class CLevelGenerator;
class CSGAnimation;
class CSGSpatial;

class CGameSlab : public CGameObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Cells along each side of a slab.
  static constexpr i32 kSize = 20;
  /// Channels are numbered 1 to kChannelCount.
  static constexpr i32 kChannelCount = 255;
  /// Where a slab's file is read from: this folder and the slab's name,
  /// without an extension (a compiled database file).
  static constexpr const char* kSlabFolder = "data/slabs/";
  /// The root's node that keeps every slab file loaded so far.
  static constexpr const char* kSlabsNode = "Slabs";
  /// Population counters, by creature kind.
  enum ECounter : i32 { CountB = 0, CountC, CountD, CountNest, CounterCount };

  CGameSlab() = default;

  /// Enters the class record in the database's "worldobject" registry.
  static void Register(CDBManager& database);

  /// The slab data node of slab `name` under `database`'s "Slabs" node; made
  /// and loaded from the slab's file when missing, with `loaded` then true.
  /// A file that does not load leaves the new node empty. Null without a
  /// database or a name.
  static CDBNodePtr FindOrLoadSlabData(CDBManager* database, const String& name, bool& loaded);

  // --- World object operations ------------------------------------------------------

  /// Exactly the game object's drawing.
  void Cull(CSGCamera* camera, CSGCullContext* context) override;
  /// The game object's set-up, then the slab's own state reset.
  bool InitFromDef() override;
  /// Takes the slab's cells and the instances inside its square out of the
  /// world, when a locator stands on its position cell. The game object's
  /// own removal does not run.
  void OnDestroy() override;
  /// Only for a spawn from a game locator: the game object's placement, the
  /// slab data, the tiles, the scene animations, the registration with the
  /// level generator and the entry and exit roles.
  void ApplyInstance(const CWorldLocator* instance) override;
  void Update(float dt) override;

  // --- Own operations ---------------------------------------------------------------

  /// Removes from `container` every instance inside the slab's square,
  /// except those whose definition is a slab definition.
  void RemoveInstancesInside(CDBGameInstanceContainer* container);
  /// Channels 1 to 255; any other number reads 0 and is not stored.
  float GetChannel(i32 index) const;
  void SetChannel(i32 index, float value);
  /// True when a walker at the locator cannot step toward one of the cells
  /// around it, or, with `checkAhead`, toward the cell two units along its
  /// facing (its own cell when it faces nowhere).
  bool IsSpawnSpotBlocked(CDBGameLocator* locator, bool checkAhead);

  // --- Instances, population and objectives (SlabPopulate.cpp) ------------------------

  /// Deep copies of every instance child of `list` go into `container`,
  /// moved onto the slab's place and turn; creature locators are sorted into
  /// objective creatures (spawned as they are added, and counted) and spawn
  /// points. The list itself is left as it is. Afterwards the generator, when
  /// given, may switch on one of the lights' channels.
  void MergeInstances(const CDBNodePtr& list, CDBGameInstanceContainer* container, CLevelGenerator* generator);
  /// Fills ceil(`fraction` x spawn points) spawn points with the generator's
  /// creatures, one pass after another, and drops the points left over.
  void Populate(CLevelGenerator& generator, float fraction);
  /// Numbers every objective instance of `list` after the generator's
  /// objective counter (0 without a generator) and writes its objective
  /// node and script under the world node's "script". Answers the number of
  /// objective instances of a valid kind.
  i32 CreateObjectives(const CDBNodePtr& list, CLevelGenerator* generator);
  /// Whether `triggers` holds an exit trigger: one whose name holds
  /// "trigger_exit", the one the scripts find to end the floor.
  static bool HasExitTrigger(const CDBNodePtr& triggers);
  /// The objective `name` under `script`'s "objectives": visible, its
  /// waypoint itself.
  static void AddObjectiveNode(const CDBNodePtr& script, const String& name, const String& display);
  /// The once-only script prefix + name in `folder`: completes the
  /// objective (`name`, or the folder's own name when empty), counts
  /// "all_objective" down and acquires "reach_exit" at 0.
  static void AddObjectiveScript(const CDBNodePtr& folder, const String& name, const char* prefix);
  /// A point of the slab's own coordinates in the world.
  Vec3 ToWorld(const Vec3& local) const;

  /// The world cell of local tile (i, j).
  u32 GetCellKey(i32 i, i32 j) const;
  /// Whether the point (x, z) lies in the slab's square, both ends
  /// inclusive.
  bool IsInsideSquare(float x, float z) const;
  bool IsEntry() const { return m_bIsEntry; }
  bool IsExit() const { return m_bIsExit; }

  // --- The elevator (GameSlabElevator.cpp) ---------------------------------------------

  /// Takes the first of `animations` holding the three elevator clips and
  /// its "GroundNull" spatial, and the two elevator samples.
  void SetupElevator(const TArray<CSGAnimation*>& animations);
  /// Both elevator nodes are alive.
  bool HasElevator() const;
  /// The local player stepped onto the slab: until the arrival clip has
  /// finished, plays it (again) with the incoming sample; on the entry slab
  /// puts the player on the elevator's floor where the clip starts it,
  /// riding until the clip is done, and swings the camera behind.
  void Arrive();
  /// The exit ride: the surface clip on the chapter's last floor, the
  /// depart clip on any other, the next-floor sample; the riders get their
  /// riding flag.
  void Depart();
  /// Adds `object` to the riders unless they already hold it.
  void RefList_AddUnique(CWorldObject* object);
  /// Removes the first rider entry of `object`; nothing when there is none.
  void RefList_Remove(CWorldObject* object);

  // --- Fields, in their order ---------------------------------------------------------

  /// The spawn's rotation rows: 0 the local x axis, 2 the local z axis.
  Vec3 m_avRotation[3];
  CWorldGrid::SStep m_XAxis;
  CWorldGrid::SStep m_ZAxis;
  /// The spawn points: copies of the slab's creature locators that are no
  /// objectives, filled by the merge and used up by population.
  TArray<CDBNodePtr> m_aNodeRefs;
  bool m_bHasObjectives = false;
  /// Its objective creatures include a D creature, a nest.
  bool m_bDPlaced = false;
  bool m_bNestPlaced = false;
  /// B, C, D and nest creatures in the slab so far (ECounter).
  u32 m_auCounts[CounterCount] = {};
  CDBNodePtr m_IncomingSample;
  CDBNodePtr m_NextFloorSample;
  TWeakPtr<CSGAnimation> m_ElevatorAnimation;
  TWeakPtr<CSGSpatial> m_GroundNode;
  Vec3 m_vGroundPosition;
  i32 m_iArriveClip = -1;
  i32 m_iDepartClip = -1;
  i32 m_iSurfaceClip = -1;
  bool m_bIsEntry = false;
  bool m_bIsExit = false;
  float m_afChannels[kChannelCount] = {};
  TArray<TWeakPtr<CWorldObject>> m_aRiders;
  /// The slab's "checkpoint" locator, set by population.
  TWeakPtr<CDBGameLocator> m_CheckpointLocator;
  /// The world's floor end was raised since the last Depart.
  bool m_bFloorEndIssued = false;
  /// The local player rides the entry's arrival: the ground hold would lift
  /// it out of the shaft, and the climb would carry it that far above the
  /// floor. Its riding flag goes when the clip is done.
  TWeakPtr<CGameCharacter> m_ArrivalRider;

 private:
  /// The ground node's transforms brought up to date below its parent; its
  /// world position.
  Vec3 UpdateGroundPosition();
  /// How far the ground moved since the ground position was last taken;
  /// takes it anew.
  Vec3 TakeGroundStep();
  /// Moves `character` by `delta`, keeping its world orientation.
  static void Carry(CGameCharacter* character, const Vec3& delta);
  /// Puts `character` at `at` and brings its world transform up to date.
  static void Place(CGameCharacter* character, const Matrix43& at);
  /// The ride of one update, for a slab with an elevator.
  void Ride();
};

}  // namespace vost
