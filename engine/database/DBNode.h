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
// list (grown by 8, and by doubling while children are read), the name's text
// block, an index of the children's names once a long list is looked up by
// name and, when copying, new nodes and values. Main thread only.

#include "database/DBChildIndex.h"
#include "database/DBNodePtr.h"
#include "database/DBURL.h"
#include "database/MetaData.h"
#include "foundation/Array.h"
#include "foundation/Memory.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"

#include <atomic>

namespace vost {

class CDBManager;
class ILog;

class CDBNode : public CMetaData {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  // Nodes come by the ten thousand: slots of their exact size.
  VOST_OBJECT_SLOTS()

  static constexpr u32 kMaxChildren = 150000;
  /// Node reads (or writes) in progress at which a further nested one is refused.
  static constexpr i32 kMaxRecursion = 256;
  /// Node reads or writes in progress, over every reader and writer of the process.
  static i32 ms_iRecursionCounter;
  /// The conditions a refused read leaves in the reader (GetFailedCondition).
  static constexpr const char* kTooDeep = "ms_iRecursionCounter > DBNODE_MAX_RECURSION";
  static constexpr const char* kTooManyChildren = "nChildren > MAX_CHILDREN";

  /// Merge results.
  static constexpr u32 kMergeFailed = 0;
  static constexpr u32 kMergeDone = 1;
  static constexpr u32 kMergeNothing = 2;

  // Counted without a locked instruction: nodes are made on the main thread
  // only (see above), and a load makes tens of thousands, each of whose
  // counts would wait for the stores before it to drain.
  CDBNode() { ms_uLiveNodes.store(ms_uLiveNodes.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed); }
  /// Removes the children from the last to the first; a child held elsewhere
  /// survives without a parent.
  ~CDBNode() override;

  /// Nodes in existence, over the whole process, whatever tree they are in:
  /// what the clone statements weigh their node limit against.
  static u32 GetLiveCount() { return ms_uLiveNodes.load(std::memory_order_relaxed); }

  // --- Virtual operations ----------------------------------------------------

  bool Read(CChunkReader& reader) override;
  /// False, writing nothing, when IsSerializable is false; children that are
  /// not serialisable are left out. False for more than 150000 stored
  /// children, and for a node nested deeper than kMaxRecursion (no reader
  /// would take them).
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
  void SetName(const char* name);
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
  /// for none or a null text. A node with many children answers from an
  /// index of its children's names, made at the first such lookup and kept
  /// through every change of the list and every rename of a child.
  CDBNode* FindChildByName(const char* name) const;

  // --- Child list ------------------------------------------------------------

  /// Appends `child` as the last child, moving it from its previous parent,
  /// and gives it this node's database. Nothing for null (or a bag that is
  /// not a node), for a child of this node already (it keeps its place), and
  /// for a child that would keep this node alive: this node or an ancestor,
  /// or a subtree holding an instance of this node or an ancestor (a
  /// template), directly or through the templates its instances hold.
  void AttachChild(const CDBNodePtr& child) { InsertNode(kAppend, child.GetNode()); }
  /// As AttachChild, at min(index, count). False for null, for a child of
  /// this node already, for a child that would keep this node alive, and
  /// when the list cannot grow (the child has then left its old parent).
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

  // --- Database text (DBNodeText.cpp) ----------------------------------------

  /// Writes `node` (any property bag of the tree) to `log` as database text,
  /// each line ended by "\r\n" and indented by `indent` times three spaces: a
  /// header line (kind word, a space, the name; "template" or
  /// "/*dormant*/template" for a template that is or is not a registered
  /// kind), then the parameters in braces, narrow strings quoted and escaped.
  /// With `recurse` the children follow in full, else only their header lines.
  /// With `useURL` the header names the node by its absolute URL (a bag that is
  /// no node by the empty text). Nothing for a null node or a null log.
  static void WriteText(const CDBNodePtr& node, ILog* log, bool recurse, u32 indent, bool useURL);
  /// `text` with tab, line feed, carriage return and double quote written as
  /// a backslash and "t", "n", "r" or the quote. A backslash stays single, so
  /// that the text grammar reads the string back unchanged (unless the
  /// backslash comes before r, n, t or a quote). Backslashes at the end are
  /// left out: before the closing quote the grammar would read an escaped
  /// quote, and the string would swallow the text after it.
  static String EscapeString(const String& text);

  // --- Typed access by URL (DBNodeAccess.cpp) ---------------------------------
  // `url` names a parameter: its node segments are resolved from `start` and
  // its last segment is the parameter's name. Each of these marks that last
  // segment as the leaf in the caller's URL (CDBURL::SetParamLeaf), which stays
  // marked. A missing node makes a getter give `def` and a setter do nothing
  // (nothing is created); otherwise the property bag's getter or setter of the
  // type does the work, so a setter adds a missing parameter. The CDBURL&&
  // forms take a temporary (or text) and work the same.

  static const String& GetStringByURL(const CDBNodePtr& start, CDBURL& url, const String& def);
  static const StringW& GetStringWByURL(const CDBNodePtr& start, CDBURL& url, const StringW& def);
  /// The narrow string parameter decoded as UTF-8; `def` when the node or the
  /// text is missing or the text is empty.
  static StringW GetStringWFromStringByURL(const CDBNodePtr& start, CDBURL& url, const StringW& def);
  static float GetRealByURL(const CDBNodePtr& start, CDBURL& url, float def);
  static bool GetBoolByURL(const CDBNodePtr& start, CDBURL& url, bool def);
  static u32 GetUI32ByURL(const CDBNodePtr& start, CDBURL& url, u32 def);
  static i32 GetIntByURL(const CDBNodePtr& start, CDBURL& url, i32 def);
  static i64 GetI64ByURL(const CDBNodePtr& start, CDBURL& url, i64 def);
  static Vec2 GetVec2ByURL(const CDBNodePtr& start, CDBURL& url, const Vec2& def);
  static Vec3 GetVec3ByURL(const CDBNodePtr& start, CDBURL& url, const Vec3& def);
  static Color4 GetColor4ByURL(const CDBNodePtr& start, CDBURL& url, const Color4& def);

  static void SetStringByURL(const CDBNodePtr& start, CDBURL& url, const char* value);
  static void SetStringByURL(const CDBNodePtr& start, CDBURL& url, const String& value);
  static void SetStringWByURL(const CDBNodePtr& start, CDBURL& url, const char16_t* value);
  static void SetStringWByURL(const CDBNodePtr& start, CDBURL& url, const StringW& value);
  static void SetRealByURL(const CDBNodePtr& start, CDBURL& url, float value);
  static void SetBoolByURL(const CDBNodePtr& start, CDBURL& url, bool value);
  static void SetI32ByURL(const CDBNodePtr& start, CDBURL& url, i32 value);
  static void SetUI32ByURL(const CDBNodePtr& start, CDBURL& url, u32 value);
  static void SetI64ByURL(const CDBNodePtr& start, CDBURL& url, i64 value);
  static void SetUI64ByURL(const CDBNodePtr& start, CDBURL& url, u64 value);
  static void SetVec2ByURL(const CDBNodePtr& start, CDBURL& url, const Vec2& value);
  static void SetVec3ByURL(const CDBNodePtr& start, CDBURL& url, const Vec3& value);
  static void SetColor4ByURL(const CDBNodePtr& start, CDBURL& url, const Color4& value);
  static void SetRectByURL(const CDBNodePtr& start, CDBURL& url, const Rect& value);

  /// True when the node exists and has the parameter, of any type.
  static bool HasParamByURL(const CDBNodePtr& start, CDBURL& url);
  /// The parameter's value (owned by the node), or null. Marks nothing: the
  /// caller marks the leaf first, else every segment is taken as a node and
  /// the empty leaf name finds nothing.
  static CVariant* FindParamByURL(const CDBNodePtr& start, const CDBURL& url);
  /// Marks and looks the parameter up like HasParamByURL and keeps nothing.
  /// Declarations call it with their source, which the database does not
  /// store.
  static void CheckParamByURL(const CDBNodePtr& start, CDBURL& url, const String& source);
  /// The node named by the URL text in the string parameter at `url` (a
  /// copy is marked; the caller's URL stays as it is), resolved from `start`:
  /// `def` when there is no such text or it is empty, but null when the text
  /// names no node.
  static CDBNodePtr GetLinkByURL(const CDBNodePtr& start, const CDBURL& url, const CDBNodePtr& def);

  // The same on a temporary URL.
  static const String& GetStringByURL(const CDBNodePtr& start, CDBURL&& url, const String& def) {
    return GetStringByURL(start, url, def);
  }
  static const StringW& GetStringWByURL(const CDBNodePtr& start, CDBURL&& url, const StringW& def) {
    return GetStringWByURL(start, url, def);
  }
  static StringW GetStringWFromStringByURL(const CDBNodePtr& start, CDBURL&& url, const StringW& def) {
    return GetStringWFromStringByURL(start, url, def);
  }
  static float GetRealByURL(const CDBNodePtr& start, CDBURL&& url, float def) { return GetRealByURL(start, url, def); }
  static bool GetBoolByURL(const CDBNodePtr& start, CDBURL&& url, bool def) { return GetBoolByURL(start, url, def); }
  static u32 GetUI32ByURL(const CDBNodePtr& start, CDBURL&& url, u32 def) { return GetUI32ByURL(start, url, def); }
  static i32 GetIntByURL(const CDBNodePtr& start, CDBURL&& url, i32 def) { return GetIntByURL(start, url, def); }
  static i64 GetI64ByURL(const CDBNodePtr& start, CDBURL&& url, i64 def) { return GetI64ByURL(start, url, def); }
  static Vec2 GetVec2ByURL(const CDBNodePtr& start, CDBURL&& url, const Vec2& def) {
    return GetVec2ByURL(start, url, def);
  }
  static Vec3 GetVec3ByURL(const CDBNodePtr& start, CDBURL&& url, const Vec3& def) {
    return GetVec3ByURL(start, url, def);
  }
  static Color4 GetColor4ByURL(const CDBNodePtr& start, CDBURL&& url, const Color4& def) {
    return GetColor4ByURL(start, url, def);
  }
  template <typename T>
  static void SetStringByURL(const CDBNodePtr& start, CDBURL&& url, const T& value) {
    SetStringByURL(start, url, value);
  }
  template <typename T>
  static void SetStringWByURL(const CDBNodePtr& start, CDBURL&& url, const T& value) {
    SetStringWByURL(start, url, value);
  }
  static void SetRealByURL(const CDBNodePtr& start, CDBURL&& url, float value) { SetRealByURL(start, url, value); }
  static void SetBoolByURL(const CDBNodePtr& start, CDBURL&& url, bool value) { SetBoolByURL(start, url, value); }
  static void SetI32ByURL(const CDBNodePtr& start, CDBURL&& url, i32 value) { SetI32ByURL(start, url, value); }
  static void SetUI32ByURL(const CDBNodePtr& start, CDBURL&& url, u32 value) { SetUI32ByURL(start, url, value); }
  static void SetI64ByURL(const CDBNodePtr& start, CDBURL&& url, i64 value) { SetI64ByURL(start, url, value); }
  static void SetUI64ByURL(const CDBNodePtr& start, CDBURL&& url, u64 value) { SetUI64ByURL(start, url, value); }
  static void SetVec2ByURL(const CDBNodePtr& start, CDBURL&& url, const Vec2& value) {
    SetVec2ByURL(start, url, value);
  }
  static void SetVec3ByURL(const CDBNodePtr& start, CDBURL&& url, const Vec3& value) {
    SetVec3ByURL(start, url, value);
  }
  static void SetColor4ByURL(const CDBNodePtr& start, CDBURL&& url, const Color4& value) {
    SetColor4ByURL(start, url, value);
  }
  static void SetRectByURL(const CDBNodePtr& start, CDBURL&& url, const Rect& value) {
    SetRectByURL(start, url, value);
  }
  static bool HasParamByURL(const CDBNodePtr& start, CDBURL&& url) { return HasParamByURL(start, url); }

 protected:
  /// Merge with parameter rule `rule` (CMetaData::kRule...).
  u32 MergeWithRule(CDBNode* other, u32 rule);

 private:
  static std::atomic<u32> ms_uLiveNodes;
  static constexpr u32 kAppend = 0xFFFFFFFFu;
  /// Children from which a lookup by name makes an index rather than walk
  /// the list.
  static constexpr u32 kIndexFrom = 12;

  /// The steps of InsertChildAt and RemoveChild, on the node itself.
  bool InsertNode(u32 index, CDBNode* child);
  void RemoveNode(CDBNode* child);
  /// True when `node` is this node or one of its ancestors.
  bool IsSelfOrAncestor(const CDBNode* node) const;
  /// True when this node or an ancestor would be kept alive by `node`: it is
  /// `node`, lies below it, or is reached through the template an instance
  /// there holds (and on through that template's own nodes). `followed`
  /// lists the templates walked already.
  bool WouldHold(const CDBNode* node, TArray<const CDBNode*>& followed) const;
  /// Takes `child` out of its parent's list, touching that parent.
  static void Detach(CDBNode* child);
  /// Puts `child` (which has no parent) at `index`, touches this node and
  /// links the child. False when the list cannot grow.
  bool Link(u32 index, const TSmartPtr<CDBNode>& child);
  /// Reads the announced children; the result of Read from its step on.
  bool ReadChildren(CChunkReader& reader, u32 count);
  /// Grows the child list ahead of a child read, when it is full, for at most
  /// `announced` more children.
  void MakeRoomForChild(u32 announced);

  // --- The name index (DBNode.cpp) -----------------------------------------------
  /// Makes the index of the children; false (no index) when it cannot be had.
  bool BuildChildIndex() const;
  void DropChildIndex() const;
  /// The child at `index` joined the list; it is indexed when there is an index.
  void IndexAdded(u32 index);
  /// `child` left the list from `index`; it leaves the index.
  void IndexRemoved(const CDBNode* child, u32 index);
  /// The name becomes `name`, the parent's index following it.
  template <typename Name>
  void Rename(const Name& name);

  CDBManager* m_pDatabase = nullptr;
  CDBNode* m_pParent = nullptr;
  String m_strName;
  TArray<TSmartPtr<CDBNode>, 0, 8, SSlotStorage> m_Children;
  /// The children by name; null until a lookup in a long list makes it.
  mutable CDBChildIndex* m_pChildIndex = nullptr;
};

}  // namespace vost
