#pragma once

// CWorld: the container of a running level. It owns the level's scene tree,
// every world object, player and entity of the level (through its id map),
// the collision world and the rigid-body physics world, the spawn points read
// from the scene, a network mailbox for world messages and the per-frame
// bookkeeping. The game's world derives from it.
//
// Objects live in exactly one of two intrusive lists: active (updated and
// pre-rendered every frame) or inactive. The lists hold no references; the id
// map holds one per entry. A cursor per list keeps the walks valid while
// hooks spawn, attach, detach and remove objects: a walk always continues
// with the successor of the object it handles, objects removed or detached
// are skipped when they were next, and attached ones are appended and so
// reached in the same walk.
//
// Removal inside a physics callback (world flags bit 1) is deferred: the
// object is marked removed and leaves the lists and the id map at once, and
// its destroy hook runs at the start of the next update.
//
// Allocation: the id map's store (256 entries, then 64 more at a time) and
// the statistics tables at construction; arrays grow by 8. Destruction
// destroys every object still held, each with its OnDestroy, then clears
// weak references to the world. Main thread only; hooks may re-enter.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/Event.h"
#include "foundation/Map.h"
#include "foundation/RefObject.h"
#include "net/NetMailbox.h"
#include "render/RenderStats.h"
#include "scenegraph/SGCullContext.h"
#include "world/WorldLocator.h"
#include "world/WorldObject.h"
#include "world/WorldPlayer.h"
#include "world/WorldSceneWalk.h"
#include "world/WorldStats.h"

namespace vost {

class CCollisionWorld;
class CDBManager;
class CNetManager;
class CObjectRegistry;
class CParticleEmitterInstance;
class CPhysicsNode;
class CPhysicsWorld;
class CSGCamera;
class CSGGroup;
class CWorldEntity;
class CWorldEvent;
class CWorldMsg;
struct SAnimEvent;
struct SCollisionContact;
struct SCollisionEvent;
struct SNetMessage;

class CWorld : public CRefObject {
  VOST_DECLARE_RTTI()

 public:
  /// World flag bits.
  static constexpr u32 kFlagRendering = 0x1;         ///< inside Render: nothing may be created
  static constexpr u32 kFlagPhysicsCallbacks = 0x2;  ///< inside a contact hook: removals wait
  /// Asks the spawning operations to draw an id.
  static constexpr u32 kNewId = 0xFFFFFFFF;
  /// The mailbox's key words.
  static constexpr u32 kMailboxTag = 0x796A3394;
  static constexpr u32 kMailboxId = 0x51391C14;

  using IdMap = TMap<u32, TSmartPtr<CRefObject>>;

  /// Registers the mailbox with `netManager`, or with the engine
  /// application's network manager when that is null (no registration
  /// without either). A later world's mailbox takes the key over.
  explicit CWorld(CNetManager* netManager = nullptr);
  ~CWorld() override;
  CWorld(const CWorld&) = delete;
  CWorld& operator=(const CWorld&) = delete;

  // --- Players and entities ----------------------------------------------------

  /// Adds the entity to the id map and makes it belong to this world (it
  /// leaves its previous world first). Nothing for null or id 0.
  virtual void AddEntity(CWorldEntity* entity);
  /// The entity leaves the id map and belongs to no world.
  virtual void RemoveEntity(CWorldEntity* entity);
  /// A player of the kind the definition's "type" names, from the
  /// "worldplayer" registry; `id` kNewId draws one. Null while rendering, for
  /// an unknown kind, a kind that is no player or a failing Setup.
  virtual CWorldPlayer* SpawnPlayer(CDBNodePtr& def, u32 id);
  virtual void DestroyPlayerById(u32 id);
  /// The destroy hook now, or inside a physics callback at the next update;
  /// out of the list and the id map at once. A player is destroyed once.
  virtual void DestroyPlayer(TSmartPtr<CWorldPlayer>& player);
  /// The player after `after`, the first for null, null at the end.
  virtual CWorldPlayer* NextPlayer(CWorldPlayer* after);

  // --- Objects -------------------------------------------------------------------

  /// Creates, sets up and registers an object (inactive), applies the
  /// instance and hangs it under the scene group when it is spatial. Null
  /// while rendering, without a scene, or when CreateObjectImpl fails. `extra`
  /// goes to overrides; the base ignores it.
  virtual CWorldObject* CreateObject(CDBNodePtr& def, const CWorldLocator* instance, u32 id, u32 extra);
  /// CreateObject with an id of the network scheme.
  virtual CWorldObject* Spawn(CDBNodePtr& def, const CWorldLocator* instance, u32 extra);
  /// CreateObject with an id of the local scheme.
  virtual CWorldObject* SpawnLocal(CDBNodePtr& def, const CWorldLocator* instance, u32 extra);
  /// Removes the world object the id names; other kinds and unknown ids are
  /// ignored.
  virtual void RemoveById(u32 id, u32 extra);
  /// Out of the scene group, then UnlinkObject.
  virtual void Remove(TSmartPtr<CWorldObject>& object);
  /// Removes every object whose kind is `type`'s or derives from it, active
  /// ones first.
  virtual void RemoveAllOfType(const CRTTI* type, u32 extra);

  /// Into the active list (appended; reached by a walk in progress).
  void AttachObject(CWorldObject* object);
  /// Into the inactive list.
  void DetachObject(CWorldObject* object);
  bool IsActiveObject(const CWorldObject* object) const;
  /// The common removal step: destroy hook (now or deferred), out of every
  /// list and out of the id map. Nothing for null or an object already
  /// marked removed.
  void UnlinkObject(TSmartPtr<CWorldObject>& object);
  /// Makes and sets up an object of the definition's kind and registers it
  /// (inactive list, id map); kNewId draws a local-scheme id. Null without a
  /// scene or on failure, with nothing left behind.
  TSmartPtr<CWorldObject> CreateObjectImpl(CDBNodePtr& def, u32 id);
  /// Runs the destroy hook of every deferred object and player in order,
  /// then empties the deferred array (its storage is kept). The update runs
  /// it first.
  void RunDeferredRemovals();

  // --- Ids -------------------------------------------------------------------------

  /// The newest id-map entry for `id` (object, player or entity), or null.
  /// The map keeps its reference.
  CRefObject* FindObjectById(u32 id) const;
  CWorldObject* FindWorldObjectById(u32 id) const;
  CWorldPlayer* FindPlayerById(u32 id) const;
  /// Peer number in bits 16 to 23 over a 16-bit counter when networked,
  /// else the local counter.
  u32 DrawNetworkId();
  /// The local counter, cut to 16 bits when networked.
  u32 DrawLocalId();

  // --- The world file (WorldRead.cpp) ---------------------------------------------

  /// Brings the world to life from its definition: registries, the clone of
  /// the "scene" resource's group (the first culler in it becomes the scene
  /// group), the static collision (an empty one without a CSGCollision), the
  /// collision world, the spawn search path, and an object spawned at every
  /// locator. False for a definition outside a database, a missing or
  /// failing "scene", or a scene that is no group.
  virtual bool Read(CDBNodePtr& def);
  /// A new plain collision world; the game's world makes a larger one.
  virtual TSmartPtr<CCollisionWorld> CreateCollisionWorld();
  /// Collects the scene's locators and spawns an object at each one.
  virtual void BuildLocators(const TSmartPtr<CSGGroup>& scene, bool dontSpawnHidden);
  /// Appends the locators of `group`'s subtree: meta references whose
  /// definition the spawn search path finds (hidden ones only when
  /// `dontSpawnHidden` is 0, and then as typed objects), and spatial meta or
  /// typed objects with themselves as definition. World objects are skipped.
  void CollectLocators(const TSmartPtr<CSGGroup>& group, u32 dontSpawnHidden);
  /// The first node of the spawn search path under which `name` resolves.
  CDBNodePtr FindSpawnDef(const String& name) const;
  /// Makes the collision nodes of `object`'s subtree from its
  /// "vost_eCollisionType" properties, adds them to the collision world and
  /// pushes them onto the chain at `head`. Objects named "...collision..."
  /// are hidden and placed at their local offset from `parent`.
  void BuildCollisionNodes(CSGObject* object, CPhysicsNode** head, CSGObject* parent, bool createCells,
                           u32 ownerIsObject);

  // --- World events (WorldEvents.cpp) ------------------------------------------------

  /// Appends the actions of the "game_events" child named like the event;
  /// false without such a child (names with ".." are refused).
  bool BuildEvent(const SAnimEvent& event, CWorldEvent& out);
  /// Runs the actions in order; always true.
  bool RunEvent(const SAnimEvent& event, const CWorldEvent& worldEvent);

  // --- Tick and render (WorldFrame.cpp) -------------------------------------------

  /// One tick: deferred removals, physics (before or after the walks, unless
  /// the world skips it), the player and object walks, the scene's animation. Without a scene only
  /// the class statistics advance.
  virtual void Update(float dt);
  /// One render pass: players' Render and objects' PreRender (nothing may be
  /// created meanwhile), the camera applied, the scene culled into the
  /// render device's queues with the world's statistics record current
  /// (flushed when `flush`). Nothing without a scene; `camera` may be null.
  virtual void Render(CSGCamera* camera, u32 flush);

  // --- Messages (WorldRouting.cpp) ------------------------------------------------

  /// Routes one message by its flags (WorldMsg.h): in a networked world the
  /// scope may drop it, and kSend posts its record through the mailbox while
  /// the room is connected (a record that does not fit 1024 bytes drops the
  /// message, also here); kDeliver then hands it to DeliverMessage. The
  /// caller keeps the message.
  virtual void DispatchMessage(CWorldMsg* message);
  /// Hands the message to the newest id-map entry of its target (entity,
  /// object or player), holding it for the call; unknown targets drop it.
  void DeliverMessage(CWorldMsg* message);

  // --- Walks -------------------------------------------------------------------------

  /// Calls `visit(object)` for each active object in list order through the
  /// object cursor, holding a reference across each call.
  template <typename F>
  void WalkObjects(F&& visit);
  /// The same over the players through the player cursor.
  template <typename F>
  void WalkPlayers(F&& visit);

  // --- Registration ------------------------------------------------------------------

  /// Enters the engine's world-object kinds in the database's factories.
  static void RegisterFactories(CDBManager* database);
  /// Does nothing and answers true; the application ignores the answer.
  static bool InitHook();
  /// Hands InitHook to the engine application's service slots.
  static void RegisterStartupHook();

  // --- State ---------------------------------------------------------------------------

  u32 GetFlags() const { return m_uiFlags; }
  void SetFlags(u32 flags) { m_uiFlags = flags; }
  bool IsNetworked() const { return m_bNetworked != 0; }
  bool IsHost() const { return m_bHost != 0; }
  u32 GetPeerNumber() const { return m_uiPeerNumber; }
  /// What sets these when peers connect is the caller's business.
  void SetNetworked(bool networked, bool host, u32 peerNumber);
  CSGGroup* GetSceneRoot() const { return m_spSceneRoot.Get(); }
  CSGGroup* GetSceneGroup() const { return m_pSceneGroup; }
  CCollisionWorld* GetCollisionWorld() const { return m_spCollisionWorld.Get(); }
  CPhysicsWorld* GetPhysicsWorld() const { return m_pPhysicsWorld; }
  /// While set, Update never steps the physics world (a world whose objects
  /// use no rigid bodies sets it once).
  void SetSkipPhysics(bool skip) { m_bSkipPhysics = skip ? 1 : 0; }
  bool GetSkipPhysics() const { return m_bSkipPhysics != 0; }
  const IdMap& GetIdMap() const { return m_IdMap; }
  const CWorldObjectList& GetActiveObjects() const { return m_ActiveObjects; }
  /// Grows each time an object joins or leaves the active list: what was
  /// read from the list is current while the count stays the same.
  u32 GetActiveListChanges() const { return m_uiActiveListChanges; }
  const CWorldObjectList& GetInactiveObjects() const { return m_InactiveObjects; }
  const TLinkedList<CWorldPlayer>& GetPlayers() const { return m_Players; }
  const TArray<TSmartPtr<CRefObject>>& GetDeferredRemovals() const { return m_aDeferred; }
  const TArray<CWorldLocator>& GetLocators() const { return m_aLocators; }
  CWorldStats& GetStats() { return m_Stats; }
  SRenderStats& GetRenderStats() { return m_RenderStats; }
  CSGCullContext& GetCullContext() { return m_CullContext; }
  CNetMailbox& GetMailbox() { return m_Mailbox; }

 protected:
  // --- Callback targets ----------------------------------------------------------------

  /// A clip passed an event key: runs the matching world event.
  void OnAnimationEvent(const SAnimEvent& event, CContext* extra);
  /// A world message arrived through the mailbox.
  void OnNetMessage(const SNetMessage& message, CContext* extra);
  /// The collision world reported an overlap or a contact (WorldContacts.cpp).
  void OnCollisionEvent(const SCollisionEvent& event, CContext* extra);
  /// Two nodes overlap: OnTouch on both world objects (B's first), or
  /// OnBodyContact between a world object and a rigid body.
  void OnNodeTouch(CPhysicsNode* a, CPhysicsNode* b);
  /// A node touched static geometry: OnContact on its object.
  void OnStaticContact(SCollisionContact* contact, CPhysicsNode* a);
  /// Two nodes in contact: OnContact on A's object, then on B's with the
  /// normal, displacement and velocity negated.
  void OnNodeContact(SCollisionContact* contact, CPhysicsNode* a, CPhysicsNode* b);
  /// The physics world's current sub-step length.
  float GetSubStepLength() const;

  /// Lets go of the event emitters whose duration has run out.
  void ReleaseFinishedEmitters();
  /// Each parameter of `script` as a console line on the definition's
  /// database.
  void RunScript(const CDBNodePtr& script);
  /// The clone of the definition's scene and the scene group.
  bool LoadScene();
  /// The static collision, the collision world and its listeners.
  bool SetUpCollision();
  /// Appends a locator named after `source`; with `needsDef`, only when
  /// `def` is valid.
  void AppendLocator(CSGObject& source, const Matrix43& transform, const CDBNodePtr& def, bool needsDef);

  /// Whether this peer handles `message` by its scope bits (always when not
  /// networked).
  bool IsInScope(const CWorldMsg& message) const;
  /// Whether a message received from `record`'s player may be delivered:
  /// networked, of a kind that is sent (its flags have kSend), sent by the
  /// owner of its sender id or by the host, in scope.
  bool MayDeliverReceived(const SNetMessage& record, const CWorldMsg& message);

  /// Moves `object` to the end of the inactive list; the cursor skips it
  /// when it was next.
  void MoveToInactive(CWorldObject* object);
  /// Destroys the object when it is not already removed: OnDestroy now, or
  /// inside a physics callback MarkRemoved now and OnDestroy deferred.
  void DestroyObjectHook(CWorldObject* object);

  CDBNodePtr m_Def;
  TSmartPtr<CSGGroup> m_spSceneRoot;
  /// The root's animation walk, the idle objects passed unread.
  CWorldSceneWalk m_SceneWalk;
  /// Where spatial objects hang: the first culler below the root, or the
  /// root. Not counted.
  CSGGroup* m_pSceneGroup = nullptr;
  CSGCullContext m_CullContext;
  CDBNodePtr m_GameEvents;
  CObjectRegistry* m_pPlayerRegistry = nullptr;
  CObjectRegistry* m_pObjectRegistry = nullptr;
  CObjectRegistry* m_pMessageRegistry = nullptr;
  IdMap m_IdMap;
  TArray<TSmartPtr<CRefObject>> m_aDeferred;
  CWorldObject* m_pObjectCursor = nullptr;
  CWorldObjectList m_ActiveObjects;
  CWorldObjectList m_InactiveObjects;
  u32 m_uiActiveListChanges = 0;
  CWorldPlayer* m_pPlayerCursor = nullptr;
  TLinkedList<CWorldPlayer> m_Players;
  TSmartPtr<CCollisionWorld> m_spCollisionWorld;
  TArray<CDBNodePtr> m_aSpawnSearchPath;
  TArray<CWorldLocator> m_aLocators;
  u32 m_uiNextLocalId = 1;
  u32 m_uiNextNetworkId = 1;
  u32 m_uiPeerNumber = 0;
  u8 m_bNetworked = 0;
  u8 m_bHost = 0;
  u32 m_uiFlags = 0;
  SRenderStats m_RenderStats;
  CWorldStats m_Stats;
  TEventListener<SAnimEvent> m_AnimEventListener;
  CNetMailbox m_Mailbox;
  TEventListener<SNetMessage> m_NetListener;
  CPhysicsWorld* m_pPhysicsWorld = nullptr;
  /// False: physics steps before the player and object walks; true: after.
  u8 m_bPhysicsAfterObjects = 0;
  /// Set: the update leaves the physics world alone.
  u8 m_bSkipPhysics = 0;
  TEventListener<SCollisionEvent> m_ContactListener;
  /// Emitters that game events started: the world holds them until their
  /// duration has run out (those without one until the world ends).
  TArray<TSmartPtr<CParticleEmitterInstance>> m_aEventEmitters;
};

template <typename F>
void CWorld::WalkObjects(F&& visit) {
  m_pObjectCursor = m_ActiveObjects.GetFirst();
  while (CWorldObject* object = m_pObjectCursor) {
    // The successor is taken before the call; the list operations move the
    // cursor on when they take that successor away, and an object attached
    // at the end sets it when the walk is past the last object.
    m_pObjectCursor = object->CWorldObjectLink::GetNext();
    TSmartPtr<CWorldObject> hold(object);
    visit(object);
  }
}

template <typename F>
void CWorld::WalkPlayers(F&& visit) {
  m_pPlayerCursor = m_Players.GetFirst();
  while (CWorldPlayer* player = m_pPlayerCursor) {
    m_pPlayerCursor = player->TLinkedListNode<CWorldPlayer>::GetNext();
    TSmartPtr<CWorldPlayer> hold(player);
    visit(player);
  }
}

}  // namespace vost
