#pragma once

// CCollisionWorld: answers the spatial questions of a running level over the
// cells of its static collision, keeps the level's collision nodes linked into
// those cells, and turns the nodes that moved into contacts.
//
// Queries: SegmentTest (does a segment cross a triangle), SegmentCast (its
// nearest crossing), DirectionalCast (the nearest triangle or node along a
// segment) and VolumeQuery (the triangles and nodes a sphere reaches, by cells
// or exactly). Triangles are one-sided: a segment crosses a triangle only from
// its front to its back. The segment queries walk the cells along the segment
// in order (a 3D digital differential walk); the game's collision world
// overrides the four queries to add triangles of its own and relies on these
// for the grid.
//
// Nodes: a node is linked into every cell that its bounding sphere at its
// inserted position reaches (creating missing cells), or, when that is more
// than 10 cells, into those whose boxes its shape overlaps. Links come from a
// fixed pool of 4096; when it is used up a node is silently not linked into
// the remaining cells. Each node keeps the chain of its own links, so it
// leaves exactly the cells it entered even when its radius or position
// changed meanwhile. MoveTo only queues a node; ProcessMoved (once per physics
// sub-step) sweeps every queued node from its inserted to its current
// position, reports its contacts with triangles and nodes to the contact
// event's listeners, and links it in again at its new position.
//
// Results: one set of scratch lists (1024 triangles, nodes and cells each, a
// hit record). Every query overwrites them, so callers read them at once. A
// triangle or node lying in several cells is gathered once through a mark
// (bit 31 of a triangle's flags, flag 0x08 of a node) that every query clears
// before it returns. The segment casts mark the static triangles with a walk
// stamp instead, and test them against a copy of their planes laid out as the
// cells' index runs (SCastPlane), both made by SetStaticCollision: a cast
// reads a triangle's own record only when the segment crosses its plane, so
// that a large level's triangle array is not pulled through the cache. Change
// the triangles after SetStaticCollision, and it must be called again.
// Nothing here allocates after SetStaticCollision.
//
// Ownership: the world holds a counted reference to its static collision and
// owns the link pool, the portal scratch and the two probe nodes, all made by
// SetStaticCollision and freed by Clear. It does not own the nodes: owners
// destroy or remove theirs before the world is cleared, and Clear destroys
// any node still linked. Main thread only. Contact listeners run inside
// ProcessMoved and must not query, insert or remove nodes on the same world.

#include "foundation/Event.h"
#include "foundation/LinkedList.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "world/Mpr.h"
#include "world/PhysicsNode.h"
#include "world/StaticCollision.h"
#include "world/Support.h"

namespace vost {

/// A segment hit or a contact.
struct SCollisionContact {
  /// Hit point, or contact point.
  Vec3 m_vPoint;
  /// The triangle's plane normal for segment hits; for contacts it points from
  /// the other side (triangle or other node) towards the node.
  Vec3 m_vNormal;
  /// Penetration depth of a contact; for a segment hit the fraction along the
  /// segment (0 at its start, 1 at its end).
  float m_fDepth = 0;
  /// The triangle's id with bit 31 cleared; 0 for node pairs; not written by
  /// segment hits.
  u32 m_uTriangleId = 0;
  /// The triangle hit or touched; null for node pairs and misses.
  CTriangle* m_pTriangle = nullptr;
};

/// What every contact listener receives.
struct SCollisionEvent {
  CPhysicsNode* m_pNode = nullptr;
  /// Null when the contact is with a triangle.
  CPhysicsNode* m_pOther = nullptr;
  /// Null when the pair only overlaps. Valid only during the call.
  SCollisionContact* m_pContact = nullptr;
};

/// A cast along a segment against triangles and, when asked, nodes.
struct SDirectionalCast {
  Vec3 m_vFrom;
  Vec3 m_vTo;
  /// The cells' first (ground) and second (wall) triangle groups.
  u8 m_bGroupA = 0;
  u8 m_bGroupB = 0;
  u8 m_bTestNodes = 0;
  /// A node containing the start counts only when its centre lies ahead.
  u8 m_bAheadOnly = 0;
  /// Out: the fraction of the segment to the hit; FLT_MAX on a miss.
  float m_fFraction = 0;
  /// Out: what was hit (at most one of the two).
  CTriangle* m_pTriangle = nullptr;
  CPhysicsNode* m_pNode = nullptr;
  /// A node is considered only when its collision mask shares a bit with this.
  u32 m_uNodeMask = 0;
};

class CCollisionWorld : public CRefObject {
 public:
  static constexpr u32 kPoolSize = 4096;
  static constexpr u32 kMaxResults = 1024;
  /// A node reaching more cells than this is linked only into the cells its
  /// shape overlaps.
  static constexpr u32 kCellTestThreshold = 10;
  /// Bit 0 of a volume query's mode: test the sphere exactly.
  static constexpr u32 kQueryExact = 0x1;

  /// Called for each cell a segment walk reaches, with the fraction of the
  /// whole segment at which the walk leaves the cell; true stops the walk.
  using CellVisitor = bool (*)(CCollisionWorld& world, SStaticCell& cell, float exitFraction, void* context);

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

  // --- Queries ---------------------------------------------------------------

  /// Whether the segment crosses a triangle of the asked groups (from its
  /// front to its back); the hit record holds the first crossing found.
  virtual bool SegmentTest(const Vec3& from, const Vec3& to, bool groupA, bool groupB);
  /// The nearest crossing of the segment with a triangle of the asked groups,
  /// in the hit record.
  virtual bool SegmentCast(const Vec3& from, const Vec3& to, bool groupA, bool groupB);
  /// The nearest triangle or node along the cast's segment; false, with the
  /// record untouched, for a segment shorter than 0.0001.
  virtual bool DirectionalCast(SDirectionalCast& cast);
  /// Gathers the triangles (of the asked groups) and, when `nodes` is set, the
  /// nodes of the cells that the sphere's box reaches; coarse mode keeps every
  /// triangle and the nodes whose bounding spheres meet the sphere, exact mode
  /// (kQueryExact) those whose shapes do. `createCells` makes missing cells,
  /// `recordCells` keeps the cells in the cell list. True when a triangle or a
  /// node remains.
  virtual bool VolumeQuery(const Vec3& centre, bool groupA, bool groupB, bool nodes, u32 mode, bool createCells,
                           bool recordCells, float radius);

  /// The one-sided crossing test: true when `from` lies in front of the
  /// triangle's plane and `to` behind it (each by more than 0.0001) and the
  /// crossing lies on the triangle (within 0.0001 of its edges); the crossing
  /// is then in the hit record.
  bool SegmentVsTriangle(const Vec3& from, const Vec3& to, CTriangle& triangle);
  /// Walks the grid cells that the segment (clipped to the occupied cells)
  /// passes, in order from its start, handing every existing cell to `visit`
  /// until it answers true; then clears the marks of the visited cells.
  void WalkSegment(const Vec3& from, const Vec3& to, CellVisitor visit, void* context);
  /// Empties the triangle and node lists and gathers the cell into them.
  void CollectCell(SStaticCell& cell, bool groupA, bool groupB, bool nodes);

  // --- Nodes -----------------------------------------------------------------

  /// Takes the node (and its chain) out of whatever world holds it and links
  /// it into this world's cells at its current position.
  void AddNode(CPhysicsNode* node, bool createCells);
  /// What AddNode(node, true) does for a node of this world whose cells are
  /// those its position and radius reach already: its links go to the front
  /// of their cells' lists and the cells are recorded as the query records
  /// them, without the query (an override of VolumeQuery does not see it:
  /// Reinsert calls this first). False, with nothing changed, for any other
  /// node (another world, a chain, more than kCellTestThreshold cells, cells
  /// it is not linked into).
  bool RelinkInPlace(CPhysicsNode* node);
  /// Removes the node's links from the cells it was linked into.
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

  // --- Contacts --------------------------------------------------------------

  /// Sweeps every queued node, reports its contacts and links it in again at
  /// its current position; empties the moved list.
  void ProcessMoved();
  /// A moving node against one triangle: reports at most one contact.
  void CollideTriangle(CPhysicsNode& node, CTriangle& triangle);
  /// Two nodes: reports their contact (preceded by a contact-less event when
  /// either has kFlagContactEvent).
  void CollideNodes(CPhysicsNode& node, CPhysicsNode& other);
  /// The contact of two nodes into the hit record; false when they do not
  /// touch or must not collide.
  bool ComputeNodeContact(const CPhysicsNode& a, const CPhysicsNode& b);

  /// Listeners receive every contact of ProcessMoved, in connection order.
  TEventHandler<SCollisionEvent>& GetContactEvent() { return m_ContactEvent; }
  /// A second event for node listeners; nothing here fires it.
  TEventHandler<CPhysicsNode*>& GetSecondEvent() { return m_SecondEvent; }

  CStaticCollision* GetStaticCollision() const { return m_spStaticCollision.Get(); }
  SupportFunction GetSupport(u32 kind) const { return kind < 6 ? m_pfnSupport[kind] : nullptr; }
  SMprResult* GetPortalScratch() const { return m_pPortalScratch; }
  const SCollisionContact& GetHitRecord() const { return m_HitRecord; }
  const TLinkedList<CPhysicsNode>& GetMovedList() const { return m_MovedList; }
  u32 GetPoolSize() const { return m_uPoolSize; }
  u32 GetPoolUsed() const { return m_uPoolUsed; }
  i32 GetTriangleResultCount() const { return m_iTriangleCount; }
  CTriangle* GetTriangleResult(i32 i) const { return i >= 0 && i < m_iTriangleCount ? m_pTriangleResults[i] : nullptr; }
  i32 GetNodeResultCount() const { return m_iNodeCount; }
  CPhysicsNode* GetNodeResult(i32 i) const { return i >= 0 && i < m_iNodeCount ? m_pNodeResults[i] : nullptr; }
  i32 GetCellResultCount() const { return m_iCellCount; }
  SStaticCell* GetCellResult(i32 i) const { return i >= 0 && i < m_iCellCount ? m_pCellResults[i] : nullptr; }

 protected:
  /// For the queries of a subclass: the hit record they fill, and a triangle
  /// of their own appended to the triangle results (false, leaving them as
  /// they are, once they hold kMaxResults).
  SCollisionContact& GetHitRecordToWrite() { return m_HitRecord; }
  bool AppendTriangleResult(CTriangle* triangle) {
    if (m_iTriangleCount >= static_cast<i32>(kMaxResults)) return false;
    m_pTriangleResults[m_iTriangleCount++] = triangle;
    return true;
  }

 private:
  /// A static triangle's plane, copied from its record.
  struct alignas(16) SCastPlane {
    Vec3 m_vNormal;
    float m_fOffset;
  };

  /// Gathers a cell into the lists without emptying them.
  void GatherCell(SStaticCell& cell, bool groupA, bool groupB, bool nodes);
  /// Empties the lists and gathers the cell as CollectCell does, marking its
  /// static triangles with the walk's stamp; the positions in the triangle
  /// list whose plane the segment crosses (from in front, to behind) go to
  /// the crossing list, in order.
  void CollectCastCell(SStaticCell& cell, const Vec3& from, const Vec3& to, bool groupA, bool groupB, bool nodes);
  /// Copies the planes and makes the stamps (none for indices out of range,
  /// whose casts gather plainly); false when they cannot be allocated.
  bool MakeCastEntries();
  void FreeCastEntries();
  /// A new walk stamp; every entry's stamp is cleared when the count wraps.
  void NextWalkStamp();
  /// Looks the cell up (creating it when asked), gathers and records it.
  void CollectCellAt(u32 x, u32 y, u32 z, bool groupA, bool groupB, bool nodes, bool createCells, bool recordCells);
  void RecordCell(SStaticCell* cell);
  /// Whether the node's position lies inside its linked span on every axis.
  static bool IsInsideLinkedSpan(const CPhysicsNode& node);
  /// Whether the node's links (newest first) are the cells that a query at
  /// its position with its bounding radius visits, one each, in the
  /// query's order; `range` gets the query's cell range.
  static bool LinksAreQueryCells(const CStaticCollision& collision, const CPhysicsNode& node, SNodeLink* const* links,
                                 u32 count, u32 range[6]);
  /// Looks up and records the cell of a walk and hands it on; true stops.
  bool VisitWalkCell(SStaticCell* cell, float exitFraction, CellVisitor visit, void* context);
  /// The cell of a walk with these indices (null when missing), with the
  /// start of its index run and of its planes asked for.
  SStaticCell* FindWalkCell(const u32 index[3]);
  /// The most positions of a cell's run FindWalkCell asks for.
  static constexpr u32 kRunAhead = 48;
  /// Clears the marks of every recorded cell's triangles and nodes and
  /// empties the cell list.
  void ClearMarks();
  /// Keeps the triangles whose shapes the probe sphere meets.
  void KeepExactTriangles(const Vec3& centre);
  /// Links the node into the recorded cells (the probe box test first when
  /// there are more than 10).
  void LinkIntoRecordedCells(CPhysicsNode* node);
  SNodeLink* TakeLink();
  void GiveBackLink(SNodeLink* link);
  void FreeScratch();
  /// Fires the contact event.
  void Report(CPhysicsNode& node, CPhysicsNode* other, SCollisionContact* contact);
  /// The sweep of one moved node against what its swept sphere reaches.
  void SweepNode(CPhysicsNode& node);
  /// The second portal test of CollideTriangle along `axis`.
  i32 TestAlong(CPhysicsNode& node, CTriangle& triangle, const Vec3& axis, SCollisionContact& out);

  static bool SegmentTestCell(CCollisionWorld& world, SStaticCell& cell, float exitFraction, void* context);
  static bool SegmentCastCell(CCollisionWorld& world, SStaticCell& cell, float exitFraction, void* context);
  static bool DirectionalCastCell(CCollisionWorld& world, SStaticCell& cell, float exitFraction, void* context);

  TEventHandler<SCollisionEvent> m_ContactEvent;
  TEventHandler<CPhysicsNode*> m_SecondEvent;
  i32 m_iTriangleCount = 0;
  i32 m_iNodeCount = 0;
  i32 m_iCellCount = 0;
  CTriangle* m_pTriangleResults[kMaxResults] = {};
  CPhysicsNode* m_pNodeResults[kMaxResults] = {};
  SStaticCell* m_pCellResults[kMaxResults] = {};
  SMprResult* m_pPortalScratch = nullptr;
  SCollisionContact m_HitRecord;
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
  // A sweep's gathered triangles and nodes, copied before listeners run, so
  // that a listener's query cannot change what the sweep goes on testing.
  i32 m_iSweepTriangleCount = 0;
  i32 m_iSweepNodeCount = 0;
  CTriangle* m_pSweepTriangles[kMaxResults] = {};
  CPhysicsNode* m_pSweepNodes[kMaxResults] = {};
  /// Per position of the collision's index list, the plane of the triangle
  /// there (so that a cell's planes lie together, as its indices do); per
  /// static triangle, the stamp of the last walk that gathered it.
  SCastPlane* m_pCastPlanes = nullptr;
  u16* m_pWalkStamps = nullptr;
  u32 m_uCastTriangleCount = 0;
  u16 m_uWalkStamp = 0;
  /// Whether a gather marked static triangles with bit 31 since the marks
  /// were last cleared (a cast's walk marks them with its stamp only).
  bool m_bIndexedMarks = false;
  /// The crossing list of CollectCastCell: positions in the triangle list.
  i32 m_iCrossingCount = 0;
  u16 m_auCrossings[kMaxResults] = {};
};

}  // namespace vost
