#pragma once

// CSGGroup: the scene graph's inner node ("SGGR"). It owns an ordered list of
// children and forwards the tree-wide operations (animation, bounds,
// transform update, cull, render) to them: to every child while the active
// child is -1, to that one child while it is a valid index, to none
// otherwise. Scene-graph files are trees of groups.
//
// Stored form after the common part (SGObject.h):
//   i32 active child                   (version 0x10019 and later)
//   u32 child count, at most 5000
//   the children, each a tagged object of the reader's registry
// Children of other classes are dropped; a truncated stream ends the list
// and fails the group unless it hit the last child. A read nested more than
// 256 groups below the first one fails, and so does every group around it.
// Children read from a stream get no parent link; clones and AddChild set
// it.
//
// Ownership: one counted reference per child; the child's parent link is a
// plain pointer that the group clears whenever it lets the child go,
// destruction included. The list grows by 8 entries at a time. The read
// depth counter is process-wide: main thread only.

#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "scenegraph/SGObject.h"

#include <atomic>

namespace vost {

class CSGGroup : public CSGObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  static constexpr u32 kMaxChildren = 5000;
  static constexpr i32 kMaxRecursion = 256;
  static constexpr u32 kActiveChildVersion = 0x10019;

  CSGGroup() = default;
  /// Removes the children from the last to the first (RemoveChildAt).
  ~CSGGroup() override;

  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;
  u32 GetChildCount() const override { return m_aChildren.GetCount(); }
  /// The child at `index`, or null past the end.
  CMetaData* GetChild(u32 index) const override { return GetChildObject(index); }
  /// The first direct child whose name equals `name` with "A" to "Z" folded;
  /// null for a null name or when none matches.
  CMetaData* FindChild(const char* name) const override;

  TSmartPtr<CSGObject> CreateInstance() const override;
  /// The base part, the active child, then a clone of every child of the
  /// source appended with its parent link set here, whatever `deep` says.
  void CopyFrom(const CSGObject& source, bool deep) override;
  void Animate(float dt) override;
  /// The merge of the selected children's bounds (a group has no transform).
  CBoundSphere GetBound() override;
  void Cull(CSGCamera* camera, CSGCullContext* context) override;
  void Render() override;
  /// The OR of the selected children's results for the same arguments.
  u32 UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags) override;

  /// Brings the tree's world transforms up to date from the identity volume,
  /// then culls it; a null context gets a default one for the call.
  virtual void CullFromRoot(CSGCamera* camera, CSGCullContext* context);
  /// Whether AddChild may take `child`; a plain group takes everything.
  virtual bool AcceptChild(CSGObject* /*child*/) { return true; }
  /// Called after a child was let go (its parent link already cleared).
  virtual void OnChildRemoved(CSGObject* /*child*/) {}

  /// Appends `child` with a counted reference and this group as its parent,
  /// unless AcceptChild declines. False when declined, for null, or when the
  /// list cannot grow (the parent link is then already set). No check is
  /// made that the child belongs nowhere else.
  bool AddChild(CSGObject* child);
  /// Removes the first entry that is `child`; whether or not it was there,
  /// clears the child's parent link and calls OnChildRemoved. The child goes
  /// at the end if the group held its last reference. Null is a misuse.
  void RemoveChild(CSGObject* child);
  /// Removes entry `index` as RemoveChild does; an index at or past the
  /// child count is a misuse and changes nothing.
  void RemoveChildAt(u32 index);
  /// The child at `index`, or null past the end.
  CSGObject* GetChildObject(u32 index) const {
    return index < m_aChildren.GetCount() ? m_aChildren[index].Get() : nullptr;
  }

  /// Calls `visit(child)` for each child the forwarding operations select
  /// (null entries skipped).
  template <typename F>
  void ForEachSelected(F&& visit) const {
    const u32 count = m_aChildren.GetCount();
    if (m_iActiveChild == -1) {
      for (u32 i = 0; i < count; ++i) {
        if (CSGObject* child = m_aChildren[i].Get()) visit(child);
      }
    } else if (m_iActiveChild >= 0 && static_cast<u32>(m_iActiveChild) < count) {
      if (CSGObject* child = m_aChildren[static_cast<u32>(m_iActiveChild)].Get()) visit(child);
    }
  }

  /// Counts the changes of the children below this group: a child added,
  /// removed or read here or in any group below whose parent links lead
  /// here, a child taken over by another group, a child's own read or copy,
  /// and the active child set by a read or a copy. Kept for layouts that
  /// flatten a subtree (SGNodeLayout.h).
  u64 GetShapeStamp() const { return m_uShapeStamp; }
  /// Steps with every group's shape stamp (NoteShapeChange is their only
  /// writer): while it stays, no group's has moved, and a holder of one
  /// group's stamp need not read the group to know it still holds.
  static u64 GetAnyShapeStamp() { return s_uAnyShapeStamp.load(std::memory_order_relaxed); }
  /// Steps the shape stamp of this group and of every group above it.
  void NoteShapeChange();

  /// How many group reads are in progress (shared by every group class).
  static i32 ms_iRecursionCounter;

  /// -1: every child takes part; a valid index: that child only; else none.
  i32 m_iActiveChild = -1;
  TArray<TSmartPtr<CSGObject>> m_aChildren;

 private:
  /// The child loop of Read, inside the depth count.
  bool ReadChildren(CChunkReader& reader, u32 count);

  u64 m_uShapeStamp = 0;

  static std::atomic<u64> s_uAnyShapeStamp;
};

}  // namespace vost
