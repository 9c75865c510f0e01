#pragma once

// CDBChildIndex: answers "the first child, in order, whose name matches" for a
// node with many children without walking the list. Names match as
// CDBNode::FindChildByName compares them: bytes up to the first zero, with
// only "A" to "Z" folded.
//
// One slot per distinct name (open addressing, linear probing, at most half
// full): the first child in order that has the name, and how many children
// have it. The owning node tells the index of every change of its list and of
// every rename of a child, so the answer stays that of a walk in order. Keeping
// it costs nothing extra while names are distinct; with repeated names, a
// removal or rename of the first bearer looks for the next one after it, and
// an insertion in front of an existing bearer compares their places.
//
// Owned by the node whose children it indexes; it holds the children without
// counting them. Allocates its slot block from vost::Alloc; when the block
// cannot grow, the operation answers false and the owner drops the index
// (lookups then walk the list). Main thread only, like the node.
//
// Internal to the database library: nodes keep it for their child lookups.

#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CDBNode;

class CDBChildIndex {
 public:
  using Child = TSmartPtr<CDBNode>;

  CDBChildIndex() = default;
  ~CDBChildIndex();
  CDBChildIndex(const CDBChildIndex&) = delete;
  CDBChildIndex& operator=(const CDBChildIndex&) = delete;

  /// Indexes `count` children in order; false when the slots cannot be had.
  bool Build(const Child* children, u32 count);

  /// The first indexed child whose name matches `name` (not null), or null.
  CDBNode* Find(const char* name) const;

  /// `child`, which stands in `children` under its present name, joins the
  /// index. `last` says that it is the last of the list, so that nothing
  /// indexed can stand behind it. False when the slots cannot grow.
  bool Add(CDBNode* child, const Child* children, u32 count, bool last);

  /// `child` leaves the index under `name`, the name it was indexed with.
  /// `children` is the list without it, or with it under another name (a
  /// rename): it is skipped. `from` is where a later bearer of the name may
  /// start (the child's former place; 0 when unknown).
  void Remove(const CDBNode* child, const char* name, const Child* children, u32 count, u32 from);

  /// Distinct names indexed.
  u32 GetNameCount() const { return m_uUsed; }

 private:
  struct SSlot {
    CDBNode* m_pFirst;  // null: the slot is free
    u32 m_uHash;
    u32 m_uCount;
  };

  static u32 Hash(const char* name);
  /// The slot holding `name` (hash `hash`), or the free slot where it belongs.
  SSlot* Locate(const char* name, u32 hash) const;
  bool Grow(u32 capacity);
  /// Frees `slot` and moves up the entries of its probe run behind it.
  void Erase(SSlot* slot);

  SSlot* m_pSlots = nullptr;
  u32 m_uMask = 0;  // capacity - 1; the capacity is a power of two
  u32 m_uUsed = 0;
};

}  // namespace vost
