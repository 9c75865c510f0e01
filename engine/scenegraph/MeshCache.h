#pragma once

// CMeshCache: a poly mesh that holds transformed copies of other meshes'
// vertices in numbered slots of its first vertex stream, so that many small
// instances that do not move draw as merged ranges of one buffer. A poly
// shape that is given a cache (SGPolyShape.h) takes a slot when it first
// draws, copies its mesh into it through its world matrix whenever it moved,
// adds the slot's ranges each frame and gives the slot back when destroyed;
// the culler resets and draws the caches of its shapes.
//
// No stream or factory makes a cache; whoever makes one sizes it with
// SetupSlots and fills its streams, ranges and material array. Slot i owns
// vertices [i x vertices per slot, (i + 1) x vertices per slot) of the
// first vertex stream; its ranges index the first index stream.
//
// Ownership: as CPolyMesh, plus the slot and range records and the list
// heads, which link the cache's own ranges. Main thread only.

#include "foundation/Array.h"
#include "foundation/Matrix.h"
#include "foundation/Types.h"
#include "scenegraph/CullRange.h"
#include "scenegraph/PolyMesh.h"

namespace vost {

struct SCacheSlot {
  u32 m_uRangeCount = 0;
  u32 m_uFirstRange = 0;
  /// 0 in use, 2 free; bit 0 skips the slot's ranges.
  u32 m_uState = 0;
  /// The next free slot, kNoSlot at the end.
  u32 m_uNextFree = 0;
};

class CMeshCache : public CPolyMesh {
  VOST_DECLARE_RTTI()

 public:
  static constexpr u32 kNoSlot = 0xFFFFFFFF;
  static constexpr u32 kSlotFree = 2;

  CMeshCache() = default;
  ~CMeshCache() override;

  void Clear() override;

  /// `slotCount` free slots of `verticesPerSlot` vertices, linked in order,
  /// without ranges. False when the records cannot be allocated.
  bool SetupSlots(u32 slotCount, u32 verticesPerSlot);
  /// Takes the first free slot (state 0); kNoSlot when none is free.
  u32 AllocSlot();
  /// Gives a slot in use back (state 2, first in the free list); a slot out
  /// of range or already free is ignored.
  void FreeSlot(u32 slot);
  /// Copies the first vertices-per-slot vertices of `source`'s first vertex
  /// stream into `slot`, positions through `transform` (and normals through
  /// its 3x3 part) where the format is 16.16 fixed: format 0x10 in the low
  /// byte moves positions and normals, any other fixed-position format the
  /// positions only; float formats are copied as they are. Nothing unless
  /// the formats match and both streams hold the slot's vertices.
  void CopySlot(u32 slot, const CPolyMesh& source, const Matrix43& transform);
  /// Adds the slot's ranges to the draw lists (no keys: one stream pair).
  void AddSlot(u32 slot);
  void ResetDrawLists();
  void DrawLists(CSGCamera* camera, const Matrix43& world, CSGCullContext* context);

  TArray<SCacheSlot> m_aSlots;
  TArray<SCullRange> m_aRanges;
  TArray<SCullRange*> m_aLists;
  u32 m_uFreeSlot = kNoSlot;
  u32 m_uVerticesPerSlot = 0;
};

}  // namespace vost
