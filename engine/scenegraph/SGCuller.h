#pragma once

// CSGCuller: a group that culls its children without walking them ("CULL").
// Each child is registered when it is added: spatial children become culler
// entries with a cached bound sphere, poly shapes whose mesh is a linear-cull
// mesh or a mesh cache hand the mesh over to be drawn by the culler, and
// lights are also filed by their type. Each frame a subclass gathers the
// visible entries from a spatial structure of its own (GatherVisible, with
// GatherCell), the gathered objects are culled, the entries outside every
// cell are tested one by one against the frustum, and the registered meshes
// are drawn. The base has no structure: it draws its linear-cull meshes and
// mesh caches and culls none of its other children.
//
// Stores nothing beyond the group's part; a plain culler is not in the
// resource factory's list, so only its subclasses are read back.
//
// Ownership: entries hold their objects by counted reference and come from a
// pool of 1024 made with the culler (then one heap entry each); the mesh
// lists and the visible and outside lists hold plain pointers; the light map
// holds weak references. Main thread only.

#include "foundation/Array.h"
#include "foundation/LinkedList.h"
#include "foundation/Map.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGGroup.h"

namespace vost {

class CLinearCullMesh;
class CMeshCache;

class CCullerEntry : public TLinkedListNode<CCullerEntry> {
 public:
  /// m_uFlags: already gathered this frame.
  static constexpr u32 kGathered = 0x1;

  TSmartPtr<CSGObject> m_spObject;
  /// The world sphere of the object when the entry was last placed.
  Vec3 m_vCentre;
  float m_fRadius = 0;
  u32 m_uFlags = 0;
  /// The subclass's cell that holds the entry; -1 for none.
  i32 m_iCell = -1;
};

/// The head of every subclass cell record.
struct SCullCell {
  /// Bit 0: gathered this frame.
  u32 m_uFlags = 0;
  TArray<CCullerEntry*> m_apEntries;
};

/// Light-map values are equal when they refer through the same proxy.
struct SWeakRefCompare {
  static bool Equal(const TWeakPtr<CSGObject>& stored, const TWeakPtr<CSGObject>& probe) {
    return stored.GetProxy() == probe.GetProxy();
  }
};

class CSGCuller : public CSGGroup {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  static constexpr u32 kPoolSize = 1024;
  /// A radius change up to this is not a move.
  static constexpr float kMoveRadius = 0.1f;
  /// Nor a centre change whose coordinate differences add up to this.
  static constexpr float kMoveCentre = 0.01f;

  using LightMap =
      TMap<u32, TWeakPtr<CSGObject>, TStdHash<8, u32>, TStdAllocator<256, 64>, TValueCompare<u32>, SWeakRefCompare>;

  CSGCuller();
  /// Returns every entry and releases the lights before the group's part.
  ~CSGCuller() override;

  TSmartPtr<CSGObject> CreateInstance() const override;
  /// CSGGroup's, final: a walk that knows a culler's step does nothing of
  /// its own may visit its children itself (WorldSceneWalk.h).
  void Animate(float dt) final { CSGGroup::Animate(dt); }
  void Cull(CSGCamera* camera, CSGCullContext* context) override;
  /// Cull with a default context when none is given; Cull itself brings the
  /// transforms up to date.
  void CullFromRoot(CSGCamera* camera, CSGCullContext* context) override;
  /// Registers the child; false for one without a spatial part that is
  /// neither a light nor a poly shape with a culler mesh.
  bool AcceptChild(CSGObject* child) override;
  void OnChildRemoved(CSGObject* child) override;

  /// Reports a registered object as moved (OnEntryMoved).
  virtual void UpdateObject(CSGObject* object);
  /// The light filed under `type`; a type never filed gets an empty entry.
  virtual CSGObject* FindLight(u32 type);
  virtual u32 GetCellCount() const { return 0; }
  virtual u32 GetCellEntryCount(u32 /*cell*/) const { return 0; }
  virtual CSGObject* GetCellObject(u32 /*cell*/, u32 /*index*/) const { return nullptr; }
  virtual bool IsPositionVisible(const Vec3& /*position*/) const { return true; }
  virtual void OnEntryAdded(CCullerEntry* /*entry*/) {}
  virtual void OnEntryRemoved(CCullerEntry* /*entry*/) {}
  virtual void OnEntryMoved(CCullerEntry* /*entry*/) {}
  virtual void GatherVisible(CSGCamera* /*camera*/, CSGCullContext* /*context*/) {}
  virtual i32 FindEntry(CCullerEntry* /*entry*/) { return -1; }

  /// AcceptChild for every child, for trees read without registering.
  void RegisterChildren();
  /// The entry of `object`, or null.
  CCullerEntry* FindObjectEntry(const CSGObject* object) const;
  /// Whether `entry` lies in the pool's block.
  bool IsPoolEntry(const CCullerEntry* entry) const {
    return m_pPool && entry >= m_pPool && entry < m_pPool + m_uPoolCapacity;
  }

  TArray<CLinearCullMesh*> m_apLinearCullMeshes;
  TArray<CMeshCache*> m_apMeshCaches;
  bool m_bPoolGrows = true;
  u32 m_uPoolCapacity = 0;
  u32 m_uPoolUsed = 0;
  CCullerEntry* m_pPool = nullptr;
  TArray<CCullerEntry*> m_apFreeEntries;
  TLinkedList<CCullerEntry> m_Entries;
  TArray<CCullerEntry*> m_apOutside;
  TArray<CSGObject*> m_apVisible;
  LightMap m_Lights;

 protected:
  /// Gathers one cell into the visible objects: the linear-cull meshes add
  /// its section once a frame, and each shown entry not gathered yet is
  /// tested against `planes` (six; null tests nothing).
  void GatherCell(SCullCell* cell, u32 cellIndex, CSGCamera* camera, const CSGCamera::SPlane* planes);

 private:
  CCullerEntry* MakeEntry(CSGObject* object);
  void ReleaseEntry(CCullerEntry* entry);
  /// Culls a visible object, or clears its visible bit when the sphere lies
  /// outside one of `planes`.
  static bool IsOutside(const CCullerEntry& entry, const CSGCamera::SPlane* planes);
};

}  // namespace vost
