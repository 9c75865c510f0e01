#pragma once

// SCullRange and its draw lists: the index ranges of linear-cull meshes and
// mesh caches, gathered each frame into one singly linked list per material
// where ranges that meet (or leave a gap of at most one index) merge, so that
// the visible cells of a level draw as few, long ranges.
//
// A list is ordered by key (index stream + vertex stream << 16), ascending;
// within a key, ranges keep their index order. The ranges are the mesh's own
// records: a list only links them, and the mesh owns both. A range is in at
// most one list at a time (m_bListed); lists are emptied before each frame's
// gathering. Main thread only.
//
// Internal to the scenegraph library: the linear-cull meshes' and mesh caches'
// draw lists.

#include "foundation/Types.h"
#include "scenegraph/PolyMesh.h"

namespace vost {

struct SCullRange {
  /// The stored words: primitive (stored but not used: merged ranges draw
  /// with the stream's own), material, index count, first index, streams,
  /// range low and high.
  SMeshPart m_Part;
  /// What the range draws this frame once merged with its neighbours.
  u32 m_uMergedFirst = 0;
  u32 m_uMergedCount = 0;
  u32 m_uMergedLow = 0;
  u32 m_uMergedHigh = 0;
  SCullRange* m_pNext = nullptr;
  /// Whether the range is in a list this frame.
  u8 m_bListed = 0;

  u32 GetKey() const { return m_Part.m_uIndexStream + (m_Part.m_uVertexStream << 16); }
};

namespace CullRanges {

/// Adds `range` to the list starting at `head`, merging it into the ranges
/// of the same key as the meshes' rule says. With `keyed` false every range
/// has key 0 (a mesh cache: one stream pair). A range with no indices or
/// already listed this frame is not added.
void Add(SCullRange*& head, SCullRange& range, bool keyed);

}  // namespace CullRanges

}  // namespace vost
