#pragma once

// CWorldObject ("WOOB"): the unit of play a world holds. Characters, items,
// doors and every other interactive thing derive from it, directly or through
// CWorldActor. It is a scene-graph object (name, flags, property block, the
// CSGObject stream form), but what it shows lives in a separate scene-graph
// object it owns, its scene node: the scene traversal reaches that node only
// through the forwarding of Animate, Cull, Render, GetSpatial and
// UpdateTransformFrom below.
//
// The world creates objects by kind name from the "worldobject" registry,
// sets them up (Setup: definition, id, world, then InitFromDef), keeps each in
// one of its object lists through the link base and holds it through its id
// map. Linking and moving between lists are the world's operations; the
// object only offers the link, whose words always point at whole objects.
//
// Ownership: the object counts its scene node and its definition; the world
// pointer is not counted. Destruction releases the definition, then the scene
// node, then unlinks the object from its list. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/LinkedList.h"
#include "scenegraph/SGObject.h"

namespace vost {

class CDBManager;
class CRigidbody;
class CWorld;
class CWorldLocator;
class CWorldMsg;
class CWorldObject;
struct SWorldContact;

/// The object's place in one of the world's object lists.
using CWorldObjectLink = TLinkedListNode<CWorldObject>;
/// The list type of the world's active and inactive objects.
using CWorldObjectList = TLinkedList<CWorldObject>;

class CWorldObject : public CSGObject, public CWorldObjectLink {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Flag bits.
  static constexpr u32 kFlagUpdateScene = 0x1;  ///< the scene node is animated through the object
  static constexpr u32 kFlagRemoved = 0x2;      ///< the world has scheduled the removal

  CWorldObject() = default;
  ~CWorldObject() override;

  // --- The scene graph's operations, forwarded to the scene node ---------------

  /// The scene node's Animate when the definition set "update_scene"; a
  /// hidden object is still animated. Final: the world's scene walk
  /// (WorldSceneWalk.h) passes an object without either unread.
  void Animate(float dt) final;
  /// The scene node's Cull unless this object itself is hidden.
  void Cull(CSGCamera* camera, CSGCullContext* context) override;
  /// The scene node's Render unless this object itself is hidden.
  void Render() override;
  /// The scene node's spatial block; null without a scene node.
  const CSGSpatialBlock* GetSpatial() const override;
  CSGSpatialBlock* GetSpatial() override;
  /// The scene node's result unless this object is hidden; 0 without a node.
  u32 UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags) override;

  // --- The world's operations, in the order of their slots -------------------

  /// The body the world's overlap handling hands to the other party; null.
  virtual CRigidbody* GetRigidBody() { return nullptr; }
  /// The scene node a shooter aims at (its world position is the aim
  /// point); null for an object that offers none.
  virtual CSGObject* GetAimNode() { return nullptr; }
  /// Reads the definition's boolean "update_scene" into kFlagUpdateScene and
  /// accepts the definition. Subclasses read their own parameters and answer
  /// false to reject it (the world then drops the object).
  virtual bool InitFromDef();
  /// Called once by the world when it removes the object; releases the scene
  /// node.
  virtual void OnDestroy();
  /// Sets kFlagRemoved; the world calls it when a removal has to wait.
  virtual void MarkRemoved() { m_uiWorldFlags |= kFlagRemoved; }
  /// A spawn message applies its spawn instance; the base ignores every
  /// other message.
  virtual void OnMessage(CWorldMsg* message);
  /// Names the object after the instance unless the instance's name is
  /// empty. `instance` may be null (the object keeps its name).
  virtual void ApplyInstance(const CWorldLocator* instance);
  /// A contact with contact data; the record lives only for the call.
  virtual void OnContact(const SWorldContact& /*contact*/) {}
  /// The object's collision node touched a rigid body.
  virtual void OnBodyContact(CRigidbody* /*body*/) {}
  /// The collision nodes of this and `other` overlap.
  virtual void OnTouch(CWorldObject* /*other*/) {}
  /// Called once per world update while the object is active.
  virtual void Update(float /*dt*/) {}
  /// Called before the scene is culled while the object is active.
  virtual void PreRender() {}
  /// Replaces the definition reference; nothing else changes.
  virtual void SetDef(const CDBNodePtr& def) { m_Def = def; }

  // --- Plain operations ----------------------------------------------------------

  /// Stores the definition, the id and the world, then runs InitFromDef and
  /// answers its result.
  bool Setup(const CDBNodePtr& def, u32 id, CWorld* world);
  /// A counted copy of the definition; empty when there is none.
  CDBNodePtr GetDef() const { return m_Def; }
  u32 GetId() const { return m_uiId; }
  CWorld* GetWorld() const { return m_pWorld; }
  bool IsRemoved() const { return (m_uiWorldFlags & kFlagRemoved) != 0; }
  /// Stamps this object's id as the sender and `target` as the target, then
  /// hands the message to the world's DispatchMessage; nothing without a
  /// world. The caller keeps the message.
  void SendMessage(CWorldMsg* message, u32 target);
  /// Whether the world holds the object in its active list.
  bool IsActive() const;
  /// The node `url` names, resolved from the definition; empty when the
  /// object has no definition or nothing is there.
  CDBNodePtr FindDefNode(const char* url) const;
  /// The scene node that represents the object; null until a subclass sets it.
  CSGObject* GetSceneNode() const { return m_spSceneNode.Get(); }
  void SetSceneNode(CSGObject* node);
  u32 GetWorldFlags() const { return m_uiWorldFlags; }
  /// Steps whenever an object's scene node is set or released or its
  /// kFlagUpdateScene is set: while it stays, every object's Animate does
  /// what it did. Process-wide.
  static u64 GetSceneStamp() { return s_uSceneStamp; }

 protected:
  CDBNodePtr m_Def;
  /// kFlagUpdateScene is set by InitFromDef alone (it steps the scene
  /// stamp); a subclass writes the other bits.
  u32 m_uiWorldFlags = 0;
  u32 m_uiId = 0;
  CWorld* m_pWorld = nullptr;

 private:
  /// Written through SetSceneNode, which steps the scene stamp.
  TSmartPtr<CSGObject> m_spSceneNode;

  static u64 s_uSceneStamp;
};

/// Enters the engine's own world-object kinds ("animation") in the
/// database's "worldobject" registry. Nothing for a null database.
void RegisterWorldObjects(CDBManager* database);

}  // namespace vost
