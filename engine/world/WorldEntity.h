#pragma once

// CWorldEntity: anything besides objects and players that world messages
// address by id. The world only keeps it in its id map (CWorld::AddEntity);
// an entity belongs to at most one world at a time, and its id must not
// change while it is added. The id 0 means the entity has none and cannot be
// added. The world pointer is not counted. Main thread only.

#include "foundation/Serializable.h"

namespace vost {

class CWorld;
class CWorldMsg;

class CWorldEntity : public CSerializable {
  VOST_DECLARE_RTTI()

 public:
  CWorldEntity() = default;
  ~CWorldEntity() override = default;

  virtual u32 GetId() const { return 0; }
  virtual void OnMessage(CWorldMsg* /*message*/) {}

  /// Leaves the world it belongs to (that world's RemoveEntity), then
  /// belongs to `world`.
  void SetWorld(CWorld* world);
  void ClearWorld() { m_pWorld = nullptr; }
  CWorld* GetWorld() const { return m_pWorld; }

 private:
  CWorld* m_pWorld = nullptr;
};

}  // namespace vost
