#include "world/CollisionWorld.h"

#include <limits>

namespace vost {

namespace {

/// Puts the link at the front of the cell's list.
void PushFront(SNodeLink* link, SStaticCell* cell) {
  link->m_pPrev = nullptr;
  link->m_pNext = cell->m_pLinks;
  if (link->m_pNext) link->m_pNext->m_pPrev = link;
  cell->m_pLinks = link;
}

/// Takes the link out of its cell's list (nothing for a link no list holds).
void Detach(SNodeLink* link) {
  SStaticCell* cell = link->m_pCell;
  if (link->m_pPrev) {
    link->m_pPrev->m_pNext = link->m_pNext;
  } else if (cell && cell->m_pLinks == link) {
    cell->m_pLinks = link->m_pNext;
  } else {
    return;
  }
  if (link->m_pNext) link->m_pNext->m_pPrev = link->m_pPrev;
  link->m_pPrev = link->m_pNext = nullptr;
}

}  // namespace

CCollisionWorld::CCollisionWorld() = default;

CCollisionWorld::~CCollisionWorld() {
  m_uPoolSize = 0;
  delete[] m_pPoolBlock;
  m_pPoolBlock = nullptr;
  delete[] m_ppFreeStack;
  m_ppFreeStack = nullptr;
  m_MovedList.UnlinkAll();
  m_spStaticCollision.Reset();
  // A world released without Clear would otherwise lose its scratch and
  // probes.
  FreeScratch();
  FreeCastEntries();
}

bool CCollisionWorld::MakeCastEntries() {
  FreeCastEntries();
  const CTriangleArray* triangles = m_spStaticCollision ? m_spStaticCollision->GetTriangles() : nullptr;
  if (!triangles || triangles->GetCount() == 0) return true;
  const u32 count = triangles->GetCount();
  const u32 positions = m_spStaticCollision->GetIndexCount();
  const u32* indices = m_spStaticCollision->GetIndices();
  for (u32 i = 0; i < positions; ++i) {
    // Such a collision was not read from a file: its casts take the plain
    // gather.
    if (indices[i] >= count) return true;
  }
  m_pCastPlanes = new (std::nothrow) SCastPlane[positions > 0 ? positions : 1];
  m_pWalkStamps = new (std::nothrow) u16[count]();
  if (!m_pCastPlanes || !m_pWalkStamps) {
    FreeCastEntries();
    return false;
  }
  m_uCastTriangleCount = count;
  for (u32 i = 0; i < positions; ++i) {
    const CTriangle& triangle = (*triangles)[indices[i]];
    m_pCastPlanes[i] = SCastPlane{triangle.m_vNormal, triangle.m_fOffset};
  }
  return true;
}

void CCollisionWorld::FreeCastEntries() {
  delete[] m_pCastPlanes;
  m_pCastPlanes = nullptr;
  delete[] m_pWalkStamps;
  m_pWalkStamps = nullptr;
  m_uCastTriangleCount = 0;
  m_uWalkStamp = 0;
}

void CCollisionWorld::NextWalkStamp() {
  if (++m_uWalkStamp != 0) return;
  for (u32 i = 0; i < m_uCastTriangleCount; ++i) m_pWalkStamps[i] = 0;
  m_uWalkStamp = 1;
}

void CCollisionWorld::FreeScratch() {
  delete m_pPortalScratch;
  m_pPortalScratch = nullptr;
  if (m_pProbeSphere) m_pProbeSphere->Destroy();
  m_pProbeSphere = nullptr;
  if (m_pProbeBox) m_pProbeBox->Destroy();
  m_pProbeBox = nullptr;
}

bool CCollisionWorld::SetStaticCollision(CStaticCollision* collision) {
  m_spStaticCollision = collision;
  m_pfnSupport[CPhysicsNode::kShapeSphere] = &SupportSphere;
  m_pfnSupport[CPhysicsNode::kShapeBox] = &SupportBox;
  m_pfnSupport[CPhysicsNode::kShapeRoundedBox] = &SupportRoundedBox;
  m_pfnSupport[CPhysicsNode::kShapeCylinder] = &SupportCylinder;
  m_pfnSupport[CPhysicsNode::kShapeCapsule] = &SupportCapsule;
  m_pfnSupport[CPhysicsNode::kShapeSegment] = &SupportSegment;

  delete[] m_pPoolBlock;
  delete[] m_ppFreeStack;
  FreeScratch();
  m_pPoolBlock = new (std::nothrow) SNodeLink[kPoolSize]();
  m_ppFreeStack = new (std::nothrow) SNodeLink*[kPoolSize];
  m_pPortalScratch = new (std::nothrow) SMprResult();
  m_pProbeSphere = new (std::nothrow) CPhysicsSphere(0);
  m_pProbeBox = new (std::nothrow) CPhysicsBox(Vec3{});
  if (!m_pPoolBlock || !m_ppFreeStack || !m_pPortalScratch || !m_pProbeSphere || !m_pProbeBox || !MakeCastEntries()) {
    Clear();
    return false;
  }
  for (u32 i = 0; i < kPoolSize; ++i) m_ppFreeStack[i] = &m_pPoolBlock[i];
  m_uPoolSize = kPoolSize;
  m_uPoolUsed = 0;
  return true;
}

void CCollisionWorld::Clear() {
  if (m_spStaticCollision) {
    m_spStaticCollision->ReleaseLinks();
    m_spStaticCollision.Reset();
  }
  m_MovedList.UnlinkAll();
  m_uPoolSize = 0;
  m_uPoolUsed = 0;
  delete[] m_pPoolBlock;
  m_pPoolBlock = nullptr;
  delete[] m_ppFreeStack;
  m_ppFreeStack = nullptr;
  FreeScratch();
  FreeCastEntries();
}

SNodeLink* CCollisionWorld::TakeLink() {
  if (m_uPoolUsed >= m_uPoolSize) return nullptr;
  return m_ppFreeStack[m_uPoolUsed++];
}

void CCollisionWorld::GiveBackLink(SNodeLink* link) {
  if (m_pPoolBlock && link >= m_pPoolBlock && link < m_pPoolBlock + kPoolSize && m_uPoolUsed > 0) {
    m_ppFreeStack[--m_uPoolUsed] = link;
  }
}

bool CCollisionWorld::TestNodeOverlap(const CPhysicsNode& a, const CPhysicsNode& b) {
  if (&a == &b || (a.m_pOwner && a.m_pOwner == b.m_pOwner)) return false;
  const Vec3 between = a.GetPosition() - b.GetPosition();
  const float distance = between.Length();
  if (!(distance < a.m_fBoundingRadius + b.m_fBoundingRadius)) return false;
  if (distance <= 0.0001f) return true;
  SMprResult local;
  SMprResult& scratch = m_pPortalScratch ? *m_pPortalScratch : local;
  return MprOverlap(scratch, &a, &b, between * (1 / distance), GetSupport(a.m_uShapeKind),
                    GetSupport(b.m_uShapeKind)) != 0;
}

void CCollisionWorld::AddNode(CPhysicsNode* node, bool createCells) {
  node->RemoveFromWorld();
  node->m_pWorld = this;
  // The query may link the node into fewer cells than it reaches (the shape
  // test, a used-up pool): the next RelinkInPlace checks them.
  node->m_fLinkedRadius = std::numeric_limits<float>::quiet_NaN();
  node->m_vInsertedPosition = node->GetPosition();
  VolumeQuery(node->m_vInsertedPosition, false, false, false, 0, createCells, true, node->m_fBoundingRadius);
  LinkIntoRecordedCells(node);
  if (node->m_pChain) AddNode(node->m_pChain, false);
}

bool CCollisionWorld::RelinkInPlace(CPhysicsNode* node) {
  CStaticCollision* collision = m_spStaticCollision.Get();
  if (!collision || node->m_pWorld != this || node->m_pChain) return false;
  // The node's links are newest first.
  SNodeLink* links[kCellTestThreshold];
  u32 count = 0;
  for (SNodeLink* link = node->m_pLinks; link; link = link->m_pNodeNext) {
    if (count == kCellTestThreshold || !link->m_pCell) return false;
    links[count++] = link;
  }
  // A node still inside the span in which its links were found to be the
  // query's cells (a character standing, or walking within its cells) keeps
  // them without the query's sums.
  const bool sameRadius = node->m_fLinkedRadius == node->m_fBoundingRadius;
  if (!sameRadius || !IsInsideLinkedSpan(*node)) {
    u32 range[6];
    if (!LinksAreQueryCells(*collision, *node, links, count, range)) return false;
    collision->GetRangeSpan(node->GetPosition(), node->m_fBoundingRadius, range, node->m_afLinkedSpan);
  }

  // As RemoveNode and AddNode leave it: off the moved list, the links at the
  // front of their cells in the query's order, the query's record the cells.
  // An empty list spares the node's first line, and a link with none before
  // it heads its cell's list already, so its cell is not read.
  // The record takes the cells oldest first, in the same pass; no more of
  // them than kCellTestThreshold, so it cannot fill.
  static_assert(kCellTestThreshold <= kMaxResults);
  if (!m_MovedList.IsEmpty()) m_MovedList.Remove(node);
  for (u32 i = 0; i < count; ++i) {
    SNodeLink* link = links[i];
    SStaticCell* cell = link->m_pCell;
    m_pCellResults[count - 1 - i] = cell;
    if (!link->m_pPrev) continue;
    Detach(link);
    PushFront(link, cell);
  }
  m_iTriangleCount = 0;
  m_iNodeCount = 0;
  m_iCellCount = static_cast<i32>(count);
  m_bIndexedMarks = false;
  node->m_vInsertedPosition = node->GetPosition();
  node->m_fLinkedRadius = node->m_fBoundingRadius;
  return true;
}

bool CCollisionWorld::IsInsideLinkedSpan(const CPhysicsNode& node) {
  const Vec3& p = node.GetPosition();
  const float* span = node.m_afLinkedSpan;
  return p.x >= span[0] && p.x <= span[1] && p.y >= span[2] && p.y <= span[3] && p.z >= span[4] && p.z <= span[5];
}

bool CCollisionWorld::LinksAreQueryCells(const CStaticCollision& collision, const CPhysicsNode& node,
                                         SNodeLink* const* links, u32 count, u32 range[6]) {
  // GetCellRange's sums, each axis named (so that no lookup picks the axis),
  // and the keys composed from one part per axis, which ComposeKey ORs.
  const Vec3& p = node.GetPosition();
  const float r = node.m_fBoundingRadius;
  range[0] = collision.GetCellIndex(0, p.x - r);
  range[1] = collision.GetCellIndex(0, p.x + r);
  range[2] = collision.GetCellIndex(1, p.y - r);
  range[3] = collision.GetCellIndex(1, p.y + r);
  range[4] = collision.GetCellIndex(2, p.z - r);
  range[5] = collision.GetCellIndex(2, p.z + r);
  if (range[0] > range[1] || range[2] > range[3] || range[4] > range[5]) return false;
  u64 reached = 1;
  for (int a = 0; a < 3; ++a) reached *= u64{range[a * 2 + 1]} - range[a * 2] + 1;
  if (reached != count) return false;
  // Their cells, oldest first, must be the keys the query visits in its order
  // (x, then y, then z), one each.
  u32 next = count;
  for (u32 x = range[0]; x <= range[1]; ++x) {
    const u32 keyX = collision.ComposeKey(x, 0, 0);
    for (u32 y = range[2]; y <= range[3]; ++y) {
      const u32 keyXY = keyX | collision.ComposeKey(0, y, 0);
      for (u32 z = range[4]; z <= range[5]; ++z) {
        if (links[--next]->m_pCell->m_uKey != (keyXY | collision.ComposeKey(0, 0, z))) return false;
        if (z == range[5]) break;
      }
      if (y == range[3]) break;
    }
    if (x == range[1]) break;
  }
  return true;
}

void CCollisionWorld::LinkIntoRecordedCells(CPhysicsNode* node) {
  CStaticCollision* collision = m_spStaticCollision.Get();
  if (!collision) return;
  const bool testCells = m_iCellCount > static_cast<i32>(kCellTestThreshold) && m_pProbeBox;
  for (i32 i = 0; i < m_iCellCount; ++i) {
    SStaticCell* cell = m_pCellResults[i];
    if (testCells) {
      Vec3 centre;
      collision->GetCellBox(*cell, centre, m_pProbeBox->m_vHalfExtents);
      m_pProbeBox->m_Transform.rows[3] = centre;
      m_pProbeBox->m_vInsertedPosition = centre;
      m_pProbeBox->m_fBoundingRadius = collision->GetHalfCellSize().Length();
      if (!TestNodeOverlap(*node, *m_pProbeBox)) continue;
    }
    SNodeLink* link = TakeLink();
    if (!link) continue;
    PushFront(link, cell);
    link->m_pNode = node;
    link->m_pCell = cell;
    link->m_pNodeNext = node->m_pLinks;
    node->m_pLinks = link;
  }
}

void CCollisionWorld::UnlinkNode(CPhysicsNode* node) {
  node->m_fLinkedRadius = std::numeric_limits<float>::quiet_NaN();
  while (SNodeLink* link = node->m_pLinks) {
    node->m_pLinks = link->m_pNodeNext;
    Detach(link);
    *link = SNodeLink{};
    GiveBackLink(link);
  }
}

void CCollisionWorld::RemoveNode(CPhysicsNode* node) {
  UnlinkNode(node);
  m_MovedList.Remove(node);
  node->m_pWorld = nullptr;
  if (node->m_pChain) node->m_pChain->RemoveFromWorld();
}

void CCollisionWorld::MarkMoved(CPhysicsNode* node) {
  if (m_bProcessing) return;
  m_MovedList.Append(node);
}

}  // namespace vost
