#pragma once

// CWorldPlayer: a participant the world updates and renders before its
// objects and addresses by id like them. The world makes players by kind name
// from the database's "worldplayer" registry (CWorld::SpawnPlayer), keeps
// them in its player list through the link base and holds them through its id
// map. The engine has no player kind of its own; games derive from this one.
//
// Ownership: counts its definition; the world pointer is not counted. Main
// thread only.

#include "database/DBNodePtr.h"
#include "database/MetaData.h"
#include "foundation/LinkedList.h"

namespace vost {

class CWorld;
class CWorldMsg;

class CWorldPlayer : public CMetaData, public TLinkedListNode<CWorldPlayer> {
  VOST_DECLARE_RTTI()

 public:
  CWorldPlayer() = default;
  ~CWorldPlayer() override = default;

  /// Stores the definition, the id and the world, then answers InitFromDef.
  bool Setup(const CDBNodePtr& def, u32 id, CWorld* world);

  /// Reads the player's parameters; false rejects the definition.
  virtual bool InitFromDef() { return true; }
  /// Called once by the world when it destroys the player.
  virtual void OnDestroy() {}
  virtual void OnMessage(CWorldMsg* /*message*/) {}
  /// Called once per world update, before the objects' walk.
  virtual void Update(float /*dt*/) {}
  /// Called before the scene is culled.
  virtual void Render() {}

  u32 GetId() const { return m_uiId; }
  /// Set when the world destroys the player, so that it is destroyed once.
  bool IsRemoved() const { return m_bRemoved; }
  void MarkRemoved() { m_bRemoved = true; }
  CWorld* GetWorld() const { return m_pWorld; }
  const CDBNodePtr& GetDef() const { return m_Def; }

 protected:
  CDBNodePtr m_Def;
  u32 m_uiId = 0;
  CWorld* m_pWorld = nullptr;
  bool m_bRemoved = false;
};

}  // namespace vost
