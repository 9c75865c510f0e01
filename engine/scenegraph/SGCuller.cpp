/*
 * Draws a group's children from lists filled at registration instead of walking them. AcceptChild
 * sorts a child into a mesh list or gives it an entry with a cached sphere, and OnChildRemoved
 * undoes that. Cull first updates transforms and reports moved entries, then lets GatherVisible
 * collect objects through GatherCell, and only then submits: linear-cull meshes, gathered objects,
 * outside entries tested singly, and mesh caches last. Cells and m_apOutside merely point at
 * entries, so an entry must leave them before it is released.
 */
#include "scenegraph/SGCuller.h"

#include "scenegraph/LinearCullMesh.h"
#include "scenegraph/MeshCache.h"
#include "scenegraph/SGCullContext.h"
#include "scenegraph/SGLight.h"
#include "scenegraph/SGPolyShape.h"
#include "scenegraph/SGSpatialBlock.h"

#include <cmath>
#include <new>

namespace vost {

VOST_DEFINE_RTTI(CSGCuller, "CSGCuller", CSGGroup);
VOST_DEFINE_CLASS_RECORD(CSGCuller, "CULL", nullptr);

namespace {

/// The light of a child that is filed by its type; null for any other.
CSGLight* FiledLight(CSGObject* child) {
  CSGLight* light = KindCast<CSGLight>(child);
  // Type 0 counts as unfiled, so such a light is not entered in m_Lights.
  return light && light->m_uiType != 0 ? light : nullptr;
}

/// The mesh of a poly-shape child, when it is one the culler draws.
CPolyMesh* CullerMesh(CSGObject* child) {
  const CSGPolyShape* shape = KindCast<CSGPolyShape>(child);
  CPolyMesh* mesh = shape ? shape->m_spMesh.Get() : nullptr;
  // A shape with another kind of mesh gets null here and is registered as an ordinary spatial
  // child with an entry.
  return mesh && (KindCast<CLinearCullMesh>(mesh) || KindCast<CMeshCache>(mesh)) ? mesh : nullptr;
}

template <typename T>
void RemoveFrom(TArray<T*>& list, const T* item) {
  // A null or unlisted item is not found and changes nothing, which lets OnChildRemoved try both
  // casts of one mesh.
  const u32 index = list.Find(item);
  if (index != TArray<T*>::kNotFound) list.RemoveAt(index);
}

}  // namespace

CSGCuller::CSGCuller() {
  m_pPool = new (std::nothrow) CCullerEntry[kPoolSize];
  // Without the block or its free list the capacity stays 0, so MakeEntry turns to heap entries
  // and IsPoolEntry is false for them. The destructor still frees the block.
  if (!m_pPool || !m_apFreeEntries.Reserve(kPoolSize)) return;
  m_uPoolCapacity = kPoolSize;
  // Stacked last to first, so that the pool hands its entries out in order.
  for (u32 i = kPoolSize; i > 0; --i) m_apFreeEntries.Append(&m_pPool[i - 1]);
}

// Runs before the group's destructor removes the children, and by then OnChildRemoved no longer
// reaches the culler's version. The entries are therefore released here, before delete[] takes the
// block that pool entries lie in.
CSGCuller::~CSGCuller() {
  while (CCullerEntry* entry = m_Entries.GetFirst()) ReleaseEntry(entry);
  m_Lights.Clear();
  m_apOutside.Clear();
  m_apFreeEntries.Clear();
  delete[] m_pPool;
}

TSmartPtr<CSGObject> CSGCuller::CreateInstance() const { return TSmartPtr<CSGObject>(new (std::nothrow) CSGCuller()); }

// --- Registration --------------------------------------------------------------------

bool CSGCuller::AcceptChild(CSGObject* child) {
  if (!child) return false;
  if (CSGLight* light = FiledLight(child)) m_Lights.Add(light->m_uiType, TWeakPtr<CSGObject>(light));
  if (CPolyMesh* mesh = CullerMesh(child)) {
    if (CLinearCullMesh* cullMesh = KindCast<CLinearCullMesh>(mesh)) {
      m_apLinearCullMeshes.Append(cullMesh);
    } else {
      m_apMeshCaches.Append(KindCast<CMeshCache>(mesh));
    }
    return true;
  }
  if (!child->GetSpatial()) return false;
  // A repeated registration finds the entry and makes no duplicate.
  if (FindObjectEntry(child)) return true;
  if (CCullerEntry* entry = MakeEntry(child)) OnEntryAdded(entry);
  return true;
}

// Repeats the tests of AcceptChild to find where the child was filed, so its light type and mesh
// must still be those it was registered with.
void CSGCuller::OnChildRemoved(CSGObject* child) {
  if (!child) return;
  // Only this light's own entry: another light of the type stays filed.
  if (CSGLight* light = FiledLight(child)) m_Lights.Remove(light->m_uiType, TWeakPtr<CSGObject>(light));
  if (CPolyMesh* mesh = CullerMesh(child)) {
    RemoveFrom(m_apLinearCullMeshes, KindCast<CLinearCullMesh>(mesh));
    RemoveFrom(m_apMeshCaches, KindCast<CMeshCache>(mesh));
    return;
  }
  if (!child->GetSpatial()) return;
  CCullerEntry* entry = FindObjectEntry(child);
  if (!entry) return;
  // The subclass must drop the entry from its cell while it is still valid, because ReleaseEntry
  // deletes it or hands it back to the pool.
  OnEntryRemoved(entry);
  ReleaseEntry(entry);
}

// CSGGroup's ReadChildren and CopyFrom append children without calling AcceptChild, so such trees
// need this call. Run it once: entries are guarded against duplicates, but a mesh would be listed
// again.
void CSGCuller::RegisterChildren() {
  for (u32 i = 0; i < m_aChildren.GetCount(); ++i) {
    if (CSGObject* child = m_aChildren[i].Get()) AcceptChild(child);
  }
}

CCullerEntry* CSGCuller::FindObjectEntry(const CSGObject* object) const {
  for (CCullerEntry* entry = m_Entries.GetFirst(); entry; entry = entry->GetNext()) {
    if (entry->m_spObject.Get() == object) return entry;
  }
  return nullptr;
}

// Takes the free entry at the back of the list, m_pPool[0] first, and goes to the heap once all
// 1024 are in use, unless m_bPoolGrows is off.
CCullerEntry* CSGCuller::MakeEntry(CSGObject* object) {
  CCullerEntry* entry = nullptr;
  if (m_uPoolUsed < m_uPoolCapacity && !m_apFreeEntries.IsEmpty()) {
    entry = m_apFreeEntries[m_apFreeEntries.GetCount() - 1];
    m_apFreeEntries.RemoveAt(m_apFreeEntries.GetCount() - 1);
    ++m_uPoolUsed;
  } else if (m_bPoolGrows) {
    entry = new (std::nothrow) CCullerEntry();
  }
  if (!entry) return nullptr;
  // Both calls come before the world sphere is read, since the entry caches that sphere as the
  // reference for later move checks.
  object->UpdateTransform(nullptr, 0);
  object->GetBound();
  const CBoundSphere& sphere = object->GetSpatial()->GetWorldSphere();
  entry->m_uFlags = 0;
  entry->m_spObject = object;
  entry->m_vCentre = sphere.m_vCentre;
  entry->m_fRadius = sphere.m_fRadius;
  entry->m_iCell = -1;
  m_Entries.Prepend(entry);
  return entry;
}

void CSGCuller::ReleaseEntry(CCullerEntry* entry) {
  // Only m_apOutside is searched here; taking the entry out of a cell is the work of
  // OnEntryRemoved.
  RemoveFrom(m_apOutside, entry);
  entry->m_spObject.Reset();
  entry->Unlink();
  // A pool entry goes to the back of the free list and is the next one handed out.
  if (IsPoolEntry(entry) && m_uPoolUsed > 0) {
    --m_uPoolUsed;
    m_apFreeEntries.Append(entry);
  } else {
    delete entry;
  }
}

void CSGCuller::UpdateObject(CSGObject* object) {
  if (CCullerEntry* entry = FindObjectEntry(object)) OnEntryMoved(entry);
}

CSGObject* CSGCuller::FindLight(u32 type) {
  TWeakPtr<CSGObject> light;
  if (m_Lights.Find(type, light)) return light.Get();
  m_Lights.Add(type, TWeakPtr<CSGObject>());
  return nullptr;
}

// --- Culling -------------------------------------------------------------------------

bool CSGCuller::IsOutside(const CCullerEntry& entry, const CSGCamera::SPlane* planes) {
  for (u32 i = 0; i < CSGCamera::kPlaneCount; ++i) {
    // Normals point into the volume, so a sphere is outside when its centre lies more than its
    // radius behind one plane. With radius 2, a signed distance of -3 is outside and -1.5 is kept.
    if (Dot(planes[i].m_vNormal, entry.m_vCentre) + planes[i].m_fD < -entry.m_fRadius) return true;
  }
  return false;
}

void CSGCuller::GatherCell(SCullCell* cell, u32 cellIndex, CSGCamera* /*camera*/, const CSGCamera::SPlane* planes) {
  // The bit keeps a cell that is reached again from adding its section twice.
  if (!(cell->m_uFlags & 1)) {
    cell->m_uFlags |= 1;
    for (CLinearCullMesh* mesh : m_apLinearCullMeshes) mesh->AddSection(cellIndex);
  }
  for (CCullerEntry* entry : cell->m_apEntries) {
    CSGObject* object = entry->m_spObject.Get();
    if (!object || (entry->m_uFlags & CCullerEntry::kGathered) || object->IsHidden()) continue;
    // A failed test leaves kGathered unset, so the same entry met in another cell is tested again
    // with the planes given there.
    if (planes && IsOutside(*entry, planes)) {
      object->m_uiFlags &= ~kFlagVisible;
      continue;
    }
    object->m_uiFlags |= kFlagVisible;
    entry->m_uFlags |= CCullerEntry::kGathered;
    m_apVisible.Append(object);
  }
}

void CSGCuller::Cull(CSGCamera* camera, CSGCullContext* context) {
  if (!IsOnLayer(context) || IsHidden()) return;
  const u32 layerMask = context ? context->m_uiLayerMask : 0xFFFFFFFFu;
  UpdateTransformRoot(camera, kUpdateClearVisible);
  for (CCullerEntry* entry = m_Entries.GetFirst(); entry; entry = entry->GetNext()) {
    CSGObject* object = entry->m_spObject.Get();
    // Cleared before gathering, because GatherCell skips entries that still carry the mark.
    entry->m_uFlags &= ~CCullerEntry::kGathered;
    object->m_uiFlags &= ~kFlagVisible;
    const CBoundSphere& sphere = object->GetSpatial()->GetWorldSphere();
    const Vec3 d = sphere.m_vCentre - entry->m_vCentre;
    // Small drifts keep the old placement: a radius going from 5 to 5.05 is no move, but a centre
    // shift of 0.004 on each axis adds up to 0.012 and is one.
    if (std::fabs(sphere.m_fRadius - entry->m_fRadius) > kMoveRadius ||
        std::fabs(d.x) + std::fabs(d.y) + std::fabs(d.z) > kMoveCentre) {
      OnEntryMoved(entry);
    }
  }
  for (CMeshCache* cache : m_apMeshCaches) cache->ResetDrawLists();
  // Runs after the move reports, so that the subclass can gather from cells it has already
  // corrected.
  GatherVisible(camera, context);
  if (context) context->m_pSubmitting = this;
  for (CLinearCullMesh* mesh : m_apLinearCullMeshes) {
    if (layerMask & (1u << (mesh->GetLayer() & 31))) mesh->DrawLists(camera, kMatrix43Identity, context);
  }
  if (context) context->m_pSubmitting = nullptr;
  for (CSGObject* object : m_apVisible) object->Cull(camera, context);
  // The outside entries below are tested against m_Planes, so a pending frustum change must be
  // worked in first.
  if (camera && (camera->m_uiCamFlags & CSGCamera::kFrustumBits)) camera->UpdateFrustum();
  for (CCullerEntry* entry : m_apOutside) {
    CSGObject* object = entry->m_spObject.Get();
    if (object->IsHidden()) continue;
    // Without a camera there are no planes, and each outside entry that is not hidden is culled as
    // visible.
    if (camera && IsOutside(*entry, camera->m_Planes)) {
      object->m_uiFlags &= ~kFlagVisible;
      continue;
    }
    object->m_uiFlags |= kFlagVisible;
    object->Cull(camera, context);
  }
  if (context) context->m_pSubmitting = this;
  for (CMeshCache* cache : m_apMeshCaches) cache->DrawLists(camera, kMatrix43Identity, context);
  if (context) context->m_pSubmitting = nullptr;
}

void CSGCuller::CullFromRoot(CSGCamera* camera, CSGCullContext* context) {
  if (context) {
    Cull(camera, context);
    return;
  }
  CSGCullContext defaults;
  Cull(camera, &defaults);
}

}  // namespace vost
