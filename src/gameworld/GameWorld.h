#pragma once

// CGameWorld: the game's world, the one object that holds a playable floor (or
// the menu's backdrop) with everything placed in it; the play code reaches its
// members directly, the states and screens through accessors. On top of the
// engine world (scene, ids, objects, spawning, messages, the object update and
// render) it owns the world grid, the instance containers, the scripts,
// dialogue and objectives, three game cameras, the render environment of the
// shadow and light-map passes, the lighting environment (time of day and
// lightning), the faction relations, 255 script channels, the counters and the
// player's combo state and stage statistics. Its physics step never runs:
// nothing in play uses rigid bodies. It answers ray casts, lines of sight and
// step tests against its grid (GridQueries.cpp) and small services to the game
// (WorldServices.cpp); its collision world, made when it is read, is a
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
#include "draw2d/Draw2D.h"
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
#include "gameworld/GameLights.h"
#include "gameworld/GamePaths.h"
#include "gameworld/GameTriggers.h"
#include "gameworld/GridQuery.h"
#include "gameworld/Lighting.h"
#include "gameworld/LocatorContainer.h"
#include "gameworld/Objective.h"
#include "gameworld/ObjectiveTracker.h"
#include "gameworld/WorldGrid.h"
#include "items/ComboState.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGObject.h"
#include "shaders/ASInstanceEnv.h"
#include "shaders/WorldRenderEnv.h"
#include "sound/SoundHandle.h"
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

/// Told about the world's main pass: each interaction candidate drawn, then
/// the end of the pass. The in-game screen supplies one for each render; the
/// world itself stands in, doing nothing, when none is given.
class IWorldRenderListener {
 public:
  /// Once per main pass, after the objects are drawn.
  virtual void OnWorldRendered() = 0;
  /// A drawn world object (may be null).
  virtual void OnObjectRendered(CWorldObject* object) = 0;

 protected:
  ~IWorldRenderListener() = default;
};

/// The factions, indices of the relation table.
enum EFaction : i32 {
  kFactionArtemis,
  kFactionNeutral,
  kFactionBandit,
  kFactionGraywater,
  kFactionRanger,
  kFactionAlien,
  kFactionInsane,
  kFactionCount
};

/// Entries of the faction relation table, which holds only 0 and 2; the AI
/// answers kRelationNone about no object at all.
enum EFactionRelation : i32 { kRelationNotHostile = 0, kRelationNone = 1, kRelationHostile = 2 };

/// The named surface materials of grid cells and characters. Every other code
/// is plain and has no name; 99 marks a cell without a tile.
enum ESurfaceMaterial : i32 {
  kMaterialDirt = 0,
  kMaterialWood = 1,
  kMaterialMetal = 2,
  kMaterialStone = 3,
  kMaterialWater = 4,
  kMaterialDeath = 66,
  kMaterialFlesh = 77,
  kMaterialGorran = 88
};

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
  /// Every pair of factions hostile, each faction not hostile to itself,
  /// except: no one is hostile to "Neutral" nor it to anyone, "Artemis" and
  /// "Ranger" are not hostile to each other, and "Insane" is hostile even to
  /// itself.
  void SetDefaultFactionRelations();

  // --- Names of factions and materials (Factions.cpp) --------------------------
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

  // --- Grid queries (GridQueries.cpp) ---------------------------------------------
  // They read the grid without creating cells; a query changes only the
  // grid's caches. Directions whose squared length is at most 0.0001 make
  // the step tests false and the obstacle 0.

  /// The first face the ray meets, walking the cells from `from` along the
  /// unit direction `dir` for `length`, of the faces `mask` admits
  /// (EGridQueryMask): in each cell the first face of its list that the ray
  /// crosses within the length wins. `hit` is filled on a hit.
  bool RayCastGrid(const Vec3& from, const Vec3& dir, SGridHit& hit, u32 mask, float length);
  /// True when a face `mask` admits blocks the segment, its ends included;
  /// false when the line is clear. Full face lists always.
  bool LineOfSight(const Vec3& from, const Vec3& to, u32 mask);
  /// Whether `walker` (null for none) standing at `from` can step into the
  /// next cells toward `to`, horizontally: steps up of at most 0.3 above what
  /// stands on its cell, no edge wall, no drop deeper than 1.0.
  bool TraceMove(CGameCharacter* walker, const Vec3& from, const Vec3& to);
  /// As TraceMove, but drops never block and the direction keeps its height.
  bool TraceMoveAllowDrop(CGameCharacter* walker, const Vec3& from, const Vec3& to);
  /// The height to climb from the floor of `from`'s cell into the next cell
  /// toward `to`; 0 when there is none.
  float GetObstacleHeight(const Vec3& from, const Vec3& to);
  /// Whether the step between the adjacent cells is blocked (then the test's
  /// result is cleared); false when it passes.
  static bool CanStepBetween(SStepTest& test, u32 fromKey, u32 toKey);

  /// Whether the ray from `origin` along `dir` crosses the face from the side
  /// it faces within `maxT` (with 0.0001 to spare); `out` is then the
  /// crossing's offsets along the face's a and b axes, the distance to its
  /// plane along the normal and |dir| along the normal, the offsets and the
  /// distance multiplied by that last one.
  static bool RayHitsFace(const SGridFace& face, const Vec3& origin, const Vec3& dir, float out[4], float maxT);
  /// Corner 0 to 3 of the face, corners running round it the same way seen
  /// from the side it faces.
  static Vec3 GetFaceCorner(const SGridFace& face, u32 corner);
  /// Whether the sphere reaches the face.
  static bool FaceTouchesSphere(const SGridFace& face, const Vec3& centre, float radius);

  // --- Collision world -----------------------------------------------------------------

  /// A new CGameCollisionWorld over this world.
  TSmartPtr<CCollisionWorld> CreateCollisionWorld() override;
  /// The world's collision world; null before one is made.
  CGameCollisionWorld* GetCollisionWorld() const;

  // --- Services (WorldServices.cpp) ------------------------------------------------------

  /// Appends the object to this frame's candidates (null: nothing).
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
  /// and "i" value); nothing for null.
  void AddCharacter(const CGameCharacter* character);
  void RemoveCharacter(const CGameCharacter* character);
  /// The killed counts of a character that died; nothing for null.
  void AddKill(const CGameCharacter* character);
  /// Logs `text` (one line) the first time `definition` has a fault in this
  /// world: a floor of twenty creatures of a broken definition names it
  /// once. Nothing for a null definition.
  void ReportContentFault(const CDBNodePtr& definition, const String& text);
  /// The present or killed count of tier class 0, 1 or 2; 0 for any other.
  u32 GetPopulationCount(u32 tier) const;
  u32 GetKillCount(u32 tier) const;
  /// The item counter of the item's "collectible_type" (of its definition;
  /// 0 when missing) when that is 0 or 1; nothing for null.
  void AddItem(const CWorldObject* item);
  void RemoveItem(const CWorldObject* item);
  /// A character picked the item up: nothing happens.
  void OnPickup(CGameCharacter*, CWorldObject*) {}

  /// [a][b]; hostile when either is no faction.
  i32 GetFactionRelation(i32 a, i32 b) const;
  /// Writes [a][b]; nothing when either is no faction.
  void SetFactionRelation(i32 a, i32 b, i32 value);

  bool IsIndoorsZone() const;
  /// 0 to 1: how far indoors the lighting is, following the zone blend while
  /// it darkens or blooms.
  float GetIndoorFactor() const;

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

  // --- Level set-up and the player (WorldSpawns.cpp) ---------------------------------

  /// Where objects spawn at a locator: the centre of its cell at height 0,
  /// facing the centre of its look-at cell (+x when that is none or its own
  /// cell), with rows right, up, forward and position.
  static Matrix43 GetLocatorTransform(const CDBGameLocator& locator);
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

  // --- The loadout command (WorldLoadout.cpp) ---------------------------------------

  /// Points one slot ("outfit", "hat", "weapon0", "weapon1", "grenade0",
  /// "grenade1"; any case) of the active profile's default loadout at the
  /// database path `path` and equips the living local player with it. A path
  /// that resolves to nothing empties the slot; a weapon or grenade slot
  /// already filled is kept unless `overwrite`; `equipNow` wields a new
  /// weapon. Refusals and warnings go to the application's console log.
  void Cmd_lo_set(const String& slot, const String& path, bool overwrite, bool equipNow);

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
  /// engine's file read, which Load calls as CWorld::Read.
  void Read(const CDBNodePtr& node);

  // --- Level objects (WorldLevel.cpp) -------------------------------------------------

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

  // --- The tick (WorldUpdate.cpp) ------------------------------------------------------

  /// One tick of `dt` seconds: backdrop, dialogue, scripts, objectives, the
  /// interaction candidates emptied, the engine world's objects, the light
  /// object, lights and effects, lightning, thunder, time of day,
  /// projectiles, ambient noise, noises, the render environment's phase,
  /// particles, the slab under the player and the objective tracker, in
  /// that order. Nothing while the update is suspended.
  void Update(float dt) override;

  // --- Lighting set-up (WorldLighting.cpp) -------------------------------------------

  /// Empties the lightning records; without a node the countdown becomes 0
  /// and nothing else changes. Otherwise the thunder takes the node's
  /// "sound" (none: silent), "sound_delay" and "noise", the wait between
  /// flashes its "time", and each child becomes a flash lighting. With
  /// `start` a flash record and a countdown are drawn from the platform's
  /// random source; without it countdown, flash time and record stay.
  void SetLightning(const CDBNodePtr& node, bool start);
  /// Replaces the keyframes and restarts the clock: with `restart` at
  /// keyframe 0 passing from indoors to outdoors, without it before keyframe
  /// 0 (index -1) with the zones kept. No node gives one default keyframe of
  /// 10 s; a node's "new_format" selects one record per zone of each "anim"
  /// child, else each child is one keyframe with the same record everywhere.
  void SetTimeOfDay(const CDBNodePtr& node, bool restart);

  // --- Focus point and lighting (WorldFocus.cpp, WorldLightingUpdate.cpp) -----------

  /// Where the view ray from `eye` along `forward` meets the ground plane
  /// (normal x, y, z, then distance): the hit when the eye and the ray's
  /// direction lie on opposite sides, the eye itself when the ray runs within
  /// 0.0001 of parallel, else `fallback` (the ray points away).
  static Vec3 CutGroundPlane(const Vec3& fallback, const Vec3& eye, const Vec3& forward, const float* plane);
  /// m_vFocusPoint for the frame: with m_bFocusOnCamera half the lighting's
  /// focus range in front of the camera, else the ground point the camera
  /// looks at, or the living local player's x and z at height 0 (the origin
  /// without one) when it looks away from the ground. Without a camera the
  /// player-based point.
  void UpdateFocusPoint(CSGCamera* camera);
  /// The zone under the focus point, the lighting of the frame (keyframes
  /// and zones blended, a flash's lighting over it) into m_Lighting, and its
  /// light direction, fog start, fog scale and fog colour into the render
  /// environment. Nothing without a keyframe at or after the current one.
  void UpdateLighting();

  // --- Render passes (WorldRender.cpp, WorldRenderPasses.cpp) ------------------

  /// The layer masks the passes draw (an object's own mask must share a bit,
  /// or be 0).
  static constexpr u32 kLayersMain = 0x7cfffff9;
  static constexpr u32 kLayersFirstExtra = 0x1000000;
  static constexpr u32 kLayersSecondExtra = 0x2000000;
  static constexpr u32 kLayersShadow = 2;
  static constexpr u32 kLayersLightMapWorld = 0x80000004;
  static constexpr u32 kLayersLightMapCombat = 4;
  /// The shadow target: a depth target the game shaders sample.
  static constexpr u32 kShadowTargetKind = IRenderTarget::kTypeDepth;
  /// The light-map target: eight-bit channels, linear, clamped, no depth.
  static constexpr u32 kLightMapTargetFlags = 94;

  /// One frame through `camera` (the flag goes to the engine world's render
  /// and the effects): focus point, lighting, the shadow and light-map
  /// passes, then the main pass into the scaled screen target, bracketed by
  /// the application's four 3D drawers. The targets are made by the first
  /// frame; while the device has made neither, or without a camera, the
  /// frame ends after the two passes. Nothing without a scene.
  void Render(CSGCamera* camera, u32 flag) override;
  /// Depth from the shadow camera into the shadow target (made on first
  /// need), every draw through the depth-only shader; the lamp, when the
  /// local player lives, aims the light at the ground ahead of it and gives
  /// the light direction. Nothing without a camera.
  void RenderShadowPass(CSGCamera* camera);
  /// The light blobs and a top-down view of the world around `focus` into
  /// the light-map target (made on first need), and the texture matrix that
  /// maps the world onto it. Nothing without a camera or a target.
  void RenderLightMapPass(CSGCamera* camera, const Vec3& focus);
  /// `focus` moved toward zero to whole texels of a width x height target
  /// covering 1 / k world units; y unchanged.
  static Vec3 SnapToTexels(const Vec3& focus, float k, u32 width, u32 height);
  /// Where the light blobs land on a cw x ch canvas around `origin`: a world
  /// point (x, z) at (x, z) * scale + offset.
  static void GetLightBlobTransform(float k, const Vec3& origin, float cw, float ch, Vec2& scale, Vec2& offset);
  /// World (x, y, z) to light-map (0.5 + k (x - X), 0.5 + k (z - Z), y), v
  /// the other way round on a device whose targets start at the top.
  static Mat44 MakeLightMapTextureMatrix(float k, const Vec3& origin, bool originBottomLeft);

  // --- The world's own render listener: nothing happens ------------------------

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
  /// Paints light blobs into the light map; made by the first light-map pass.
  TSmartPtr<CDraw2D> m_spLightMapDrawer;
  /// Set by the in-game screen before each draw; characters read it while
  /// culled.
  bool m_bHighlightCharacters = true;
  CWorldGrid m_Grid;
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
  /// The light-map pass's top-down camera; made by its first pass.
  TSmartPtr<CSGCamera> m_spLightMapCamera;
  TWeakPtr<CGameCharacter> m_LocalPlayer;
  /// The slab under the local player.
  TWeakPtr<CGameSlab> m_CurrentSlab;
  TSmartPtr<CSGObject> m_spBackdrop;
  /// Seconds spent in the current time-of-day keyframe.
  float m_fTimeOfDayClock = 0;
  /// 0 to 1: the blend from the previous to the current zone.
  float m_fZoneBlend = 0;
  i32 m_iKeyframe = 0;
  bool m_bLoopTimeOfDay = true;
  /// The focus point lies in front of the camera instead of at the player.
  bool m_bFocusOnCamera = false;
  /// Characters far from the focus point sleep while this is on.
  bool m_bActivitySwitch = true;
  float m_fShadowMin = -15.0f;
  float m_fShadowMax = 28.0f;
  /// ELightingZone values.
  u32 m_uPreviousZone = kZoneIndoors;
  u32 m_uCurrentZone = kZoneOutdoors;
  /// The lighting in effect this frame.
  SLightingRecord m_Lighting;
  TArray<STimeOfDayKeyframe> m_aKeyframes;
  /// The lightings of a flash.
  TArray<SLightingRecord> m_aLightning;
  /// Seconds: the random wait between flashes, the time to the next one, the
  /// time left of the current one.
  float m_fLightningMin = 0;
  float m_fLightningMax = 0;
  float m_fLightningCountdown = 0;
  float m_fFlashTime = 0;
  /// 0 to 1.
  float m_fFlashIntensity = 0;
  /// The lightning record in use.
  u32 m_uFlashRecord = 0;
  /// Added to the ambient noise by each thunder.
  float m_fThunderNoise = 0;
  /// Seconds from the start of a flash to its thunder, and until each
  /// pending thunder.
  float m_fThunderDelay = 0;
  TArray<float> m_aThunderDelays;
  CSoundHandle m_ThunderSound;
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

 private:
  explicit CGameWorld(IGameServices* services);

  IGameServices* m_pServices = nullptr;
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
  /// TraceMove (mode 1) and TraceMoveAllowDrop (mode 0).
  bool TraceSteps(CGameCharacter* walker, const Vec3& from, const Vec3& to, u8 mode);
  void CountItem(const CWorldObject* item, i32 delta);
  /// The flash under way flickers and ends, or the countdown to the next
  /// one runs and starts it with its thunder.
  void AdvanceLightning(float dt);
  /// Plays the thunders whose delays run out, each raising the ambient noise.
  void AdvanceThunder(float dt);
  /// The zone blend and the time-of-day clock through the keyframes.
  void AdvanceTimeOfDay(float dt);
  /// The backdrop around the eye, culled with the world's context.
  void RenderBackdrop(CSGCamera* camera);
  /// The lamp looks at the ground ahead of the player; the light comes
  /// from where it shines.
  void AimLamp();
  /// The light-map camera over `origin`, 1 / k wide and high; null when it
  /// cannot be made.
  CSGCamera* PlaceLightMapCamera(float k, const Vec3& origin);
};

}  // namespace vost
