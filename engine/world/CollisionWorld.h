#pragma once

// CCollisionWorld: keeps a level's collision nodes linked into the cells of
// its static collision, so that the collision queries find them, and queues
// the nodes that moved.
//
// This is the part of the collision world that the nodes themselves call:
// insertion into the cells (AddNode), removal (UnlinkNode, RemoveNode), the
// moved list (MarkMoved), the node-against-node overlap test and the
// clean-up. The queries, the segment walks and the contact generation build
// on it.
//
// A node is linked into every cell that its bounding sphere at its inserted
// position reaches (creating missing cells), or, when that is more than 10
// cells, into those whose boxes its shape overlaps. Links come from a fixed
// pool of 4096; when it is used up a node is silently not linked into the
// remaining cells. UnlinkNode finds the cells again from the node's inserted
// position and bounding radius, so those must not change while the node is
// inserted.
//
// Ownership: the world holds a counted reference to its static collision and
// owns the link pool, the portal scratch and the two probe nodes, all made by
// SetStaticCollision and freed by Clear. It does not own the nodes: owners
// destroy or remove theirs before the world is cleared, and Clear destroys
// any node still linked. Main thread only; the cell list is one set of
// scratch results that every insertion and removal overwrites.

#include "foundation/LinkedList.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "world/Mpr.h"
#include "world/PhysicsNode.h"
#include "world/StaticCollision.h"
#include "world/Support.h"

namespace vost {

class CCollisionWorld : public CRefObject {
 public:
  static constexpr u32 kPoolSize = 4096;
  static constexpr u32 kMaxResults = 1024;
  /// A node reaching more cells than this is linked only into the cells its
  /// shape overlaps.
  static constexpr u32 kCellTestThreshold = 10;

  CCollisionWorld();
  CCollisionWorld(const CCollisionWorld&) = delete;
  CCollisionWorld& operator=(const CCollisionWorld&) = delete;
  ~CCollisionWorld() override;

  /// Takes `collision` (releasing a previous one), fills the support table
  /// and sets up the link pool, the portal scratch and the probes. False when
  /// they cannot be allocated; the world then holds no static collision.
  bool SetStaticCollision(CStaticCollision* collision);
  /// Destroys every node still linked into a cell, removes the run-time cells,
  /// releases the static collision, empties the moved list and frees the
  /// pool, the scratch and the probes.
  void Clear();

  /// Takes the node (and its chain) out of whatever world holds it and links
  /// it into this world's cells at its current position.
  void AddNode(CPhysicsNode* node, bool createCells);
  /// Removes the node's links from the cells at its inserted position.
  void UnlinkNode(CPhysicsNode* node);
  /// Unlinks the node, takes it off the moved list and out of the world, and
  /// removes its chain.
  void RemoveNode(CPhysicsNode* node);
  /// Queues the node at the end of the moved list; ignored while the moved
  /// list is being processed.
  void MarkMoved(CPhysicsNode* node);
  /// Whether two nodes overlap: never a node with itself or two nodes of one
  /// owner; by distance when their centres (nearly) coincide or their
  /// bounding spheres are apart; else by the portal test, an undecided
  /// answer counting as overlap.
  bool TestNodeOverlap(const CPhysicsNode& a, const CPhysicsNode& b);

  CStaticCollision* GetStaticCollision() const { return m_spStaticCollision.Get(); }
  SupportFunction GetSupport(u32 kind) const { return kind < 6 ? m_pfnSupport[kind] : nullptr; }
  SMprResult* GetPortalScratch() const { return m_pPortalScratch; }
  const TLinkedList<CPhysicsNode>& GetMovedList() const { return m_MovedList; }
  u32 GetPoolSize() const { return m_uPoolSize; }
  u32 GetPoolUsed() const { return m_uPoolUsed; }
  i32 GetCellResultCount() const { return m_iCellCount; }
  SStaticCell* GetCellResult(i32 i) const { return i >= 0 && i < m_iCellCount ? m_pCellResults[i] : nullptr; }

 private:
  /// Records the cells that the box centre +- radius reaches, at most 1024,
  /// making missing ones when `createCells` is set.
  void RecordCells(const Vec3& centre, float radius, bool createCells);
  SNodeLink* TakeLink();
  void GiveBackLink(SNodeLink* link);
  void FreeScratch();

  i32 m_iCellCount = 0;
  SStaticCell* m_pCellResults[kMaxResults] = {};
  SMprResult* m_pPortalScratch = nullptr;
  SupportFunction m_pfnSupport[6] = {};
  TSmartPtr<CStaticCollision> m_spStaticCollision;
  u8 m_bProcessing = 0;
  TLinkedList<CPhysicsNode> m_MovedList;
  u32 m_uPoolSize = 0;
  u32 m_uPoolUsed = 0;
  SNodeLink* m_pPoolBlock = nullptr;
  SNodeLink** m_ppFreeStack = nullptr;
  CPhysicsSphere* m_pProbeSphere = nullptr;
  CPhysicsBox* m_pProbeBox = nullptr;
};

}  // namespace vost
