#pragma once

// CGameWorld: the game's world, the one object that holds a playable floor (or
// the menu's backdrop) with everything placed in it. On top of the engine
// world (scene, ids, objects, spawning, messages, the object update and
// render) it owns its parts by value: the world grid and its queries
// (CGridQueries: ray casts, lines of sight, step tests), the lighting
// environment (CWorldLighting: time of day, lightning, the lighting of the
// frame), the frame's renderer (CWorldRenderer: focus point, shadow,
// light-map and main passes) and the spawner that populates the floor
// (CWorldSpawner: locators, the local player, the loadout command); besides
// them the instance containers, the scripts, dialogue and objectives, three
// game cameras, the render environment, the faction relations, 255 script
// channels, the counters and the player's combo state and stage statistics.
// The play code reaches its members and parts directly, the states and
// screens through accessors. Its physics step never runs: nothing in play
// uses rigid bodies. Its collision world, made when it is read, is a
// CGameCollisionWorld that sees the grid's faces too.
//
// Made empty by its constructor, filled once from a world node when it is
// loaded, ticked and drawn every frame while its owner holds it (a counted
// reference), destroyed when the last reference goes. Destruction first
// removes every object still in the world, while the cameras, containers and
// grid the objects may reach still exist. Allocates its cameras and render
// environment at construction, the grid's ring and chunk map with the grid.
// Main thread only; no member is locked.

#include "ai/SightGrid.h"
#include "ai/StepMemo.h"
#include "cameras/UICameraChase.h"
#include "cameras/UICameraFree.h"
#include "cameras/UICameraSG.h"
#include "characters/Noise.h"
#include "database/DBNodePtr.h"
#include "effects/GameEffects.h"
#include "effects/GameProjectiles.h"
#include "effects/LaserSightRenderer.h"
#include "floors/StageStats.h"
#include "flow/ScriptManager.h"
#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "gameworld/Dialogue.h"
#include "gameworld/Factions.h"
#include "gameworld/GameLights.h"
#include "gameworld/GamePaths.h"
#include "gameworld/GameTriggers.h"
#include "gameworld/GridQueries.h"
#include "gameworld/LocatorContainer.h"
#include "gameworld/Objective.h"
#include "gameworld/ObjectiveTracker.h"
#include "gameworld/WorldGrid.h"
#include "gameworld/WorldLighting.h"
#include "gameworld/WorldRenderer.h"
#include "gameworld/WorldSpawner.h"
#include "items/ComboState.h"
#include "notices/PlayNotices.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGObject.h"
#include "shaders/ASInstanceEnv.h"
#include "shaders/WorldRenderEnv.h"
#include "world/World.h"
#include "world/WorldObject.h"

namespace vost {

class CCollisionWorld;
class CDBGameInstanceContainer;
class CDBGameLocator;
class CDBManager;
class CGameCollisionWorld;
class CGameCharacter;
class CGameSlab;
class IGameServices;

class CGameWorld : public CWorld, public IWorldRenderListener {
  VOST_DECLARE_RTTI()

 public:
  static constexpr u32 kChannelCount = 255;
  static constexpr u32 kTierCount = 3;
  static constexpr u32 kItemKinds = 2;
  /// The chase camera's field of view, degrees.
  static constexpr float kChaseFov = 80.0f;

  /// A complete, empty world that reaches no application: its objects find
  /// no database, particles, sound or save (the tests' worlds).
  CGameWorld();
  /// A complete, empty world whose objects reach `services` through it: the
  /// one way the running floor reaches the application.
  explicit CGameWorld(IGameServices& services);
  ~CGameWorld() override;

  /// The application's services the world was made with; null for a world
  /// made without.
  IGameServices* GetServices() const { return m_pServices; }
  /// The database of those services; null without.
  CDBManager* GetDatabase() const;

  /// The node the world was loaded from (null before).
  CDBNodePtr GetWorldNode() const { return m_WorldNode; }
  /// Renders with `listener` told about the main pass; the world keeps the
  /// listener for this call only.
  void RenderWithListener(CSGCamera* camera, IWorldRenderListener* listener, u32 flag);
  /// The listener of the render in progress, or the world's own.
  IWorldRenderListener& GetRenderListener() {
    return m_pRenderListener ? *m_pRenderListener : static_cast<IWorldRenderListener&>(*this);
  }
  /// The floor's end: the exit elevator's ride is over or a script has
  /// said the mission is complete. Its session hears it and ends the floor;
  /// firing it again is the session's to ignore.
  TEventHandler<PlayNotices::SFloorEnd>& GetFloorEnd() { return m_FloorEnd; }
  void RaiseFloorEnd() { m_FloorEnd.Fire(PlayNotices::SFloorEnd{}); }
  /// Every pair of factions hostile, each faction not hostile to itself,
  /// except: no one is hostile to "Neutral" nor it to anyone, "Artemis" and
  /// "Ranger" are not hostile to each other, and "Insane" is hostile even to
  /// itself.
  void SetDefaultFactionRelations();

  // --- Names of factions and materials (WorldServices.cpp) ---------------------
  // Names compare with only the ASCII capitals folded, as strcasecmp does in
  // the C locale.

  /// The faction index of the name; kFactionNeutral for any other name.
  static i32 FactionFromName(const String& name);
  /// The material code of the name; `fallback` for any other name.
  static i32 MaterialFromName(const String& name, i32 fallback);
  /// The material's name; "dirt" for a code without one.
  static String MaterialName(i32 code);
  /// False for the codes 1 to 4, 66 and 77; true for every other.
  static bool IsPlainMaterial(u32 code);

  // --- Collision world -----------------------------------------------------------------

  /// A new CGameCollisionWorld over this world.
  TSmartPtr<CCollisionWorld> CreateCollisionWorld() override;
  /// The world's collision world; null before one is made.
  CGameCollisionWorld* GetCollisionWorld() const;

  // --- Services (WorldServices.cpp) ------------------------------------------------------

  /// Appends the object to this frame's candidates (null, a caller's fault:
  /// nothing).
  void AddInteractCandidate(CWorldObject* object);
  const TArray<TSmartPtr<CWorldObject>>& GetInteractCandidates() const { return m_aInteractionCandidates; }
  /// The container a dotted path names: its first part is the child kind of
  /// one of the world's containers (letter case ignored), each further part
  /// an instance of the container so far that is a container itself. Null
  /// for an empty path or a path that names anything else.
  CDBGameInstanceContainer* FindContainer(const String& path);
  /// The object becomes the focus object (held weakly); null clears it.
  void SetFocusObject(CWorldObject* object);
  /// Whether the focus object (null while unset or gone) is `object`.
  bool IsFocusObject(const CWorldObject* object) const;

  /// The tier class of a character's "i" value: 0 below 5, 1 below 10, else
  /// 2.
  static u32 GetTierClass(i32 bounty);
  /// What AddCharacter, RemoveCharacter and AddKill (character) count, given
  /// the character's faction and "i" value: the tier class's present (killed)
  /// count, and the faction's when it is a faction. The character's calls
  /// pass its m_iFaction and m_iBounty.
  /// Counts never go below 0.
  void AddCharacterCounts(i32 faction, i32 bounty);
  void RemoveCharacterCounts(i32 faction, i32 bounty);
  void AddKillCounts(i32 faction, i32 bounty);
  /// The counts of a character that joins or leaves the floor (its faction
  /// and "i" value); nothing for null (a caller's fault).
  void AddCharacter(const CGameCharacter* character);
  void RemoveCharacter(const CGameCharacter* character);
  /// The killed counts of a character that died; nothing for null (a
  /// caller's fault).
  void AddKill(const CGameCharacter* character);
  /// Logs `text` (one line) the first time `definition` has a fault in this
  /// world: a floor of twenty creatures of a broken definition names it
  /// once. Nothing for a null definition.
  void ReportContentFault(const CDBNodePtr& definition, const String& text);
  /// The present or killed count of tier class 0, 1 or 2; 0 for any other
  /// (a caller's fault).
  u32 GetPopulationCount(u32 tier) const;
  u32 GetKillCount(u32 tier) const;
  /// The item counter of the item's "collectible_type" (of its definition;
  /// 0 when missing) when that is 0 or 1; nothing for null (a caller's
  /// fault).
  void AddItem(const CWorldObject* item);
  void RemoveItem(const CWorldObject* item);
  /// A character picked the item up: nothing happens.
  void OnPickup(CGameCharacter*, CWorldObject*) {}

  /// [a][b]; hostile when either is no faction.
  i32 GetFactionRelation(i32 a, i32 b) const;
  /// Writes [a][b]; nothing when either is no faction.
  void SetFactionRelation(i32 a, i32 b, i32 value);

  /// Channels 1 to 255; other numbers are ignored and read 0.
  void SetChannelValue(u32 channel, float value);
  float GetChannelValue(u32 channel) const;
  /// The channel at a position: on a generated floor (the level generator
  /// has a layout) the channel of the slab there, 0 where no slab stands;
  /// otherwise GetChannelValue.
  float GetChannelValueAt(u32 channel, const Vec3& position) const;

  /// The scene's culler's point visibility; true without a culler.
  bool IsPointVisible(const Vec3& position) const;
  /// Whether the face hit is an occupant's top or side of water.
  static bool IsWaterOccupantHit(const SGridHit& hit);

  // --- Loading (WorldLoad.cpp) ------------------------------------------------------

  /// Prepares the scene and the rendering for the floor the world node
  /// describes, then reads it: the node's "environment" is read as the
  /// engine's world file, a slab culler over the application's level
  /// generator becomes the scene root and the scene group (the file's scene
  /// goes), the quality tier of the device fills the render environment and
  /// the particle budget, the light object is made, and "environment"'s
  /// "backdrop" becomes the backdrop. False, with nothing after the world
  /// file read, when "environment" is missing or its read fails.
  virtual bool Load(const CDBNodePtr& node);
  /// Hands the world node's children to the containers, the mission scripts
  /// (whose "OnStart" runs in the next update), the level generator's slabs,
  /// the objectives, the faction relations and the lighting; what the
  /// previous level's locators spawned and the local player leave first.
  /// Missing "lights", "locators", "paths", "triggers", "effects", "script",
  /// "mission" and "objectives" are added empty. Run by Load; not the
  /// engine's file read, which Load calls as CWorld::Read and which stays
  /// visible beside this one.
  using CWorld::Read;
  void Read(const CDBNodePtr& node);

  // --- Level objects (WorldLoad.cpp) --------------------------------------------------

  /// Removes the object the locator spawned while it exists, then clears the
  /// locator's reference; nothing for null.
  void RemoveLocatorObject(CDBGameLocator* locator);
  /// Removes every object a locator of the current locators spawned and the
  /// local player, and empties the interaction candidates.
  void RemoveLevelObjects();
  /// The scene walk's callback: appends a weak reference to `object` to the
  /// TArray<TWeakPtr<CSGAnimation>> at `list` when it is an animation.
  static void CollectAnimation(CSGObject* object, void* list);
  /// Makes the slab under the living local player the current slab when it
  /// is another one.
  void UpdateCurrentSlab();

  // --- The tick (GameWorld.cpp) --------------------------------------------------------

  /// One tick of `dt` seconds: backdrop, dialogue, scripts, objectives, the
  /// interaction candidates emptied, the engine world's objects, the light
  /// object, lights and effects, lightning, thunder, time of day,
  /// projectiles, ambient noise, noises, the render environment's phase,
  /// particles, the slab under the player and the objective tracker, in
  /// that order. Nothing while the update is suspended.
  void Update(float dt) override;

  // --- The frame (WorldRenderer.cpp); the world's own listener does nothing --------

  void Render(CSGCamera* camera, u32 flag) override { m_Renderer.Render(camera, flag); }
  void OnWorldRendered() override {}
  void OnObjectRendered(CWorldObject*) override {}

  // --- What the states and screens read ---------------------------------------------
  // The play group reaches the members below directly; the screens go through
  // these, so the members can move without the screens noticing.

  /// The local player while it lives, else null.
  CGameCharacter* GetLocalPlayer() const;
  /// The world forgets its local player (the character itself stays).
  void ClearLocalPlayer() { m_LocalPlayer.Reset(); }
  CDialogue& GetDialogue() { return m_Dialogue; }
  const CDialogue& GetDialogue() const { return m_Dialogue; }
  CObjectiveList& GetObjectiveList() { return m_ObjectiveList; }
  const CObjectiveList& GetObjectiveList() const { return m_ObjectiveList; }
  CObjectiveTracker* GetObjectiveTracker() const { return m_spObjectiveTracker.Get(); }
  CComboState* GetComboState() const { return m_spComboState.Get(); }
  CWorldGrid& GetGrid() { return m_Grid; }
  const CWorldGrid& GetGrid() const { return m_Grid; }
  CScriptManager& GetScriptManager() { return m_ScriptManager; }
  CGameProjectiles& GetProjectiles() { return m_Projectiles; }
  CGameEffects* GetEffects() const { return m_spEffects.Get(); }
  CDBGameLocatorContainer* GetLocatorContainer() const { return m_spLocators.Get(); }
  const TArray<TWeakPtr<CSGAnimation>>& GetSceneAnimations() const { return m_aSceneAnimations; }
  const Vec3& GetFocusPoint() const { return m_vFocusPoint; }
  /// The camera the in-game screen views through; null before one is set.
  CCamera* GetCurrentCamera() const { return m_pCamera; }
  CUICameraFree* GetFreeCamera() const { return m_spFreeCamera.Get(); }
  CUICameraChase* GetChaseCamera() const { return m_spChaseCamera.Get(); }
  CUICameraSG* GetSGCamera() const { return m_spSGCamera.Get(); }
  void SetHighlightCharacters(bool highlight) { m_bHighlightCharacters = highlight; }
  /// Whether the update does nothing: suspended, or a suspension counted.
  bool IsUpdateSuspended() const { return m_bUpdateSuspended || m_iUpdateSuspendCount > 0; }

  // --- Members, in their order ---------------------------------------------------

  /// Every scene-graph animation of the level's scene.
  TArray<TWeakPtr<CSGAnimation>> m_aSceneAnimations;
  /// The light object: it lights and aims the shadow pass once the player
  /// is set up; null until the world is loaded.
  TSmartPtr<CLaserSightRenderer> m_spLightObject;
  /// While set, or while the count is above 0, the update does nothing.
  bool m_bUpdateSuspended = false;
  i32 m_iUpdateSuspendCount = 0;
  CDBNodePtr m_WorldNode;
  /// The listener during one render, else null.
  IWorldRenderListener* m_pRenderListener = nullptr;
  TSmartPtr<CWorldRenderEnv> m_spRenderEnv;
  /// The shader instance environment handed to the renderer every frame;
  /// its weak reference leads to the render environment.
  TSmartPtr<CASInstanceEnv> m_pShaderEnv;
  /// Draws the frame; holds the light-map pass's drawer and camera.
  CWorldRenderer m_Renderer{*this};
  /// Set by the in-game screen before each draw; characters read it while
  /// culled.
  bool m_bHighlightCharacters = true;
  CWorldGrid m_Grid;
  /// Ray casts, lines of sight and step tests over m_Grid.
  CGridQueries m_GridQueries{m_Grid};
  /// The characters sorted by place for the AIs' looks; dropped every tick.
  CSightGrid m_SightGrid;
  /// The grid's step answers for the AIs' route searches.
  CStepMemo m_StepMemo;
  /// The live projectiles; given the world when it loads.
  CGameProjectiles m_Projectiles;
  /// Noises made since the last update, for the characters to hear; the
  /// world is its owner from construction.
  CNoiseList m_NoiseList;
  /// The queued, shown and voice lines and the speakers.
  CDialogue m_Dialogue;
  /// The mission's objectives, read with the world.
  CObjectiveList m_ObjectiveList;
  /// The instance containers, made with the world.
  TSmartPtr<CGameTriggers> m_spTriggers;
  TSmartPtr<CGameLights> m_spLights;
  TSmartPtr<CDBGameLocatorContainer> m_spLocators;
  TSmartPtr<CGamePaths> m_spPaths;
  TSmartPtr<CGameEffects> m_spEffects;
  /// The current ambient noise relaxes towards the base level.
  float m_fAmbientNoise = 0;
  float m_fBaseAmbientNoise = 0;
  /// Runs the level's mission scripts, with the world as their owner.
  CScriptManager m_ScriptManager;
  TSmartPtr<CUICameraFree> m_spFreeCamera;
  TSmartPtr<CUICameraChase> m_spChaseCamera;
  TSmartPtr<CUICameraSG> m_spSGCamera;
  // --- The current camera (the in-game screen views through it) ---
  /// One of the three cameras above, the chase camera during play; not
  /// counted, cleared before they are released.
  CCamera* m_pCamera = nullptr;
  TWeakPtr<CGameCharacter> m_LocalPlayer;
  /// The slab under the local player.
  TWeakPtr<CGameSlab> m_CurrentSlab;
  TSmartPtr<CSGObject> m_spBackdrop;
  /// Time of day, lightning and the lighting in effect.
  CWorldLighting m_WorldLighting{*this};
  /// Characters far from the focus point sleep while this is on.
  bool m_bActivitySwitch = true;
  /// The point on the ground the view is centred on.
  Vec3 m_vFocusPoint;
  /// Objects near the player this frame.
  TArray<TSmartPtr<CWorldObject>> m_aInteractionCandidates;
  /// Lights, locators, paths, triggers and effects, in that order: those the
  /// world holds.
  TArray<CDBGameInstanceContainer*> m_aContainers;
  /// The object the HUD has focused.
  TWeakPtr<CWorldObject> m_FocusObject;
  /// Living characters per faction and per tier, killed characters per
  /// faction and per tier.
  u32 m_auLivingByFaction[kFactionCount] = {};
  u32 m_auLivingByTier[kTierCount] = {};
  u32 m_auKilledByFaction[kFactionCount] = {};
  u32 m_auKilledByTier[kTierCount] = {};
  /// Living items by kind.
  u32 m_auItems[kItemKinds] = {};
  /// [A][B]: how faction A treats faction B (EFactionRelation).
  i32 m_aaiRelations[kFactionCount][kFactionCount] = {};
  /// Script channels 1 to 255.
  float m_afChannels[kChannelCount] = {};
  /// Made by the constructor, kept for the world's life.
  TSmartPtr<CComboState> m_spComboState;
  /// Made by the constructor (resetting the floor's numbers), kept for the
  /// world's life.
  TSmartPtr<CStageStats> m_spStageStats;
  /// The HUD's view of the objectives; made when the objectives are read.
  TSmartPtr<CObjectiveTracker> m_spObjectiveTracker;
  /// Spawns at locators, the local player and the loadout command.
  CWorldSpawner m_Spawner{*this};

 private:
  explicit CGameWorld(IGameServices* services);

  IGameServices* m_pServices = nullptr;
  TEventHandler<PlayNotices::SFloorEnd> m_FloorEnd;
  /// The definitions whose faults were named (ReportContentFault).
  TArray<CDBNodePtr> m_aFaultyDefs;
  /// The render environment's sizes and flags and the particle budget and
  /// rate of the device's quality tier.
  void ApplyQualityTier();
  /// Lights, locators, paths, triggers and effects, in that order.
  void SetContainerSources(const CDBNodePtr& lights, const CDBNodePtr& locators, const CDBNodePtr& paths,
                           const CDBNodePtr& triggers, const CDBNodePtr& effects);
  /// Each named pair's entry: hostile with "aggro", else not.
  void ReadFactionRelations(const CDBNodePtr& factions);
  void CountItem(const CWorldObject* item, i32 delta);
};

}  // namespace vost
