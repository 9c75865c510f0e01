#pragma once

// CDBNode: the element of the database tree. A named property bag with an
// ordered list of counted children, an uncounted parent link and an uncounted
// link to the database that owns it.
//
// Each child is counted once by its parent's list and has that parent as its
// parent; a node is in at most one list, and never in its own subtree (the
// attach operations refuse a node that is this node or one of its ancestors).
// Detaching a node clears its parent link and keeps its database link. A node
// that outlives its database must not follow that link.
//
// Every change of the children or parameters made through the merges raises
// the change counter (Touch); the typed setters do not.
//
// Stored record (the payload of an object record): the name as a counted
// string, the parameter block (CMetaData), a u32 child count (at most
// 150000) and one object record per child. Reading nests at most 256 node
// reads below the outermost one; the count of reads in progress is one
// process-wide counter.
//
// Children are held by TSmartPtr<CDBNode>; callers pass and hold them as
// CDBNodePtr, whose count keeps a removed child alive. Allocates the child
// list (grown by 8), the name's text block and, when copying, new nodes and
// values. Main thread only.

#include "database/DBNodePtr.h"
#include "database/MetaData.h"
#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"

namespace vost {

class CDBManager;

class CDBNode : public CMetaData {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  static constexpr u32 kMaxChildren = 150000;
  /// Node reads in progress at which a further nested read is refused.
  static constexpr i32 kMaxRecursion = 256;
  /// Node reads in progress, over every reader of the process.
  static i32 ms_iRecursionCounter;

  /// Merge results.
  static constexpr u32 kMergeFailed = 0;
  static constexpr u32 kMergeDone = 1;
  static constexpr u32 kMergeNothing = 2;

  CDBNode() = default;
  /// Removes the children from the last to the first; a child held elsewhere
  /// survives without a parent.
  ~CDBNode() override;

  // --- Virtual operations ----------------------------------------------------

  bool Read(CChunkReader& reader) override;
  /// False, writing nothing, when IsSerializable is false; children that are
  /// not serialisable are left out.
  bool Write(CChunkWriter& writer) const override;
  void Touch() override { ++m_uChangeCounter; }
  const String& GetName() const override { return m_strName; }
  CDBNode* GetParent() const override { return m_pParent; }
  u32 GetChildCount() const override { return m_Children.GetCount(); }
  CDBNode* GetChild(u32 index) const override { return ChildAt(index); }
  CDBNode* FindChild(const char* name) const override { return FindChildByName(name); }

  /// A new empty node of this node's class.
  virtual TSmartPtr<CDBNode> Allocate() const;
  /// Deep copy: the other's name and database link, clones of its children
  /// appended after any children this node has, copies of its parameters.
  virtual void Assign(const CDBNode* other);
  /// Move: drops this node's children, moves the other's here (leaving it
  /// without children) and shares its parameter values.
  virtual void TakeOver(CDBNode* other, bool copyName);
  /// Overlay: parameters merged under this kind's rule, then the children
  /// (see CopyFrom). Returns kMergeNothing for null, kMergeFailed when a
  /// nested merge fails (what was merged before stays), else kMergeDone.
  virtual u32 Merge(CDBNode* other);
  /// Makes this subtree follow the other's layout: parameters and children
  /// the other lacks, or holds in another class, are removed; missing ones are
  /// added as copies. Present values stay.
  virtual void ConformTo(const CDBNode* other);
  /// False for nodes that are never stored (factories).
  virtual bool IsSerializable() const { return true; }

  // --- Plain accessors -------------------------------------------------------

  /// The name becomes `name` (null: empty). No Touch.
  void SetName(const char* name) { m_strName = name; }
  CDBManager* GetDatabase() const { return m_pDatabase; }
  CDBNode* Parent() const { return m_pParent; }
  u32 ChildCount() const { return m_Children.GetCount(); }
  /// The child at `index`, or null past the end.
  CDBNode* ChildAt(u32 index) const { return index < ChildCount() ? m_Children[index].Get() : nullptr; }
  u32 GetChangeCounter() const { return m_uChangeCounter; }

  /// Sets the database on this node and its subtree; stops at a node that has
  /// it already.
  void SetDatabase(CDBManager* database);
  /// The first child whose name equals `name` with "A" to "Z" folded; null
  /// for none or a null text.
  CDBNode* FindChildByName(const char* name) const;

  // --- Child list ------------------------------------------------------------

  /// Appends `child` as the last child, moving it from its previous parent,
  /// and gives it this node's database. Nothing for null (or a bag that is
  /// not a node), for a child of this node already (it keeps its place), or
  /// for this node or an ancestor.
  void AttachChild(const CDBNodePtr& child) { InsertNode(kAppend, child.GetNode()); }
  /// As AttachChild, at min(index, count). False for null, for a child of
  /// this node already, for this node or an ancestor, and when the list cannot
  /// grow (the child has then left its old parent).
  bool InsertChildAt(u32 index, const CDBNodePtr& child) { return InsertNode(index, child.GetNode()); }
  /// Takes `child` out of the list when it is this node's child.
  void RemoveChild(const CDBNodePtr& child) { RemoveNode(child.GetNode()); }
  /// Takes the child at `index` (below the count) out of the list.
  void RemoveChildAt(u32 index);

  // --- Copies and merges (DBNodeCopy.cpp) ------------------------------------

  /// A deep copy of the same class, or null (also when Allocate makes another
  /// class).
  TSmartPtr<CDBNode> Clone() const;
  /// The child half of Merge. Incoming children named "~" and a name remove
  /// this node's child of that name; children of matching names are merged
  /// into this node's; the others move here. kMergeNothing for null,
  /// kMergeFailed when `other` is not a node or a child merge fails (nothing
  /// is then moved or removed), else kMergeDone.
  u32 CopyFrom(CMetaData* other);

 protected:
  /// Merge with parameter rule `rule` (CMetaData::kRule...).
  u32 MergeWithRule(CDBNode* other, u32 rule);

 private:
  static constexpr u32 kAppend = 0xFFFFFFFFu;

  /// The steps of InsertChildAt and RemoveChild, on the node itself.
  bool InsertNode(u32 index, CDBNode* child);
  void RemoveNode(CDBNode* child);
  /// True when `node` is this node or one of its ancestors.
  bool IsSelfOrAncestor(const CDBNode* node) const;
  /// Takes `child` out of its parent's list, touching that parent.
  static void Detach(CDBNode* child);
  /// Puts `child` (which has no parent) at `index`, touches this node and
  /// links the child. False when the list cannot grow.
  bool Link(u32 index, const TSmartPtr<CDBNode>& child);
  /// Reads the announced children; the result of Read from its step on.
  bool ReadChildren(CChunkReader& reader, u32 count);

  CDBManager* m_pDatabase = nullptr;
  CDBNode* m_pParent = nullptr;
  String m_strName;
  TArray<TSmartPtr<CDBNode>, 0, 8> m_Children;
  u32 m_uChangeCounter = 0;
};

}  // namespace vost
