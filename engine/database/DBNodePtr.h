#pragma once

// CDBNodePtr: the counted reference through which code holds and walks the
// database tree. It keeps its object alive, steps to parents and children,
// finds children by name and resolves node URLs (CDBURL) to nodes. Through it
// code also edits the tree (DBNodeEdit.cpp), walks a subtree's resources
// (DBResourceWalk.cpp) and asks where a node came from (DBNodeReport.cpp).
//
// It holds any property bag (CMetaData), in practice a CDBNode, and walks only
// the tree interface the bag declares. Operations that need a node's own data
// (its database, its change counter) check the type first and treat any other
// bag as null. Every operation accepts a null reference and answers with the
// neutral value (null, 0, false, the empty string); nothing is reported.
//
// One count per non-null reference; assigning raises the new object's count
// before releasing the old one, so self-assignment is safe. Allocates nothing
// itself (resolution parses into a temporary URL); the editing operations
// create nodes through the database and the walks grow the caller's arrays.
// Main thread only, like the tree; the two unique-name counters are plain
// process-wide words.

#include "database/MetaData.h"
#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

#include <cstddef>
#include <type_traits>

namespace vost {

class CDBManager;
class CDBNode;
class CDBURL;
class CFactoryContext;

class CDBNodePtr {
 public:
  CDBNodePtr() = default;
  CDBNodePtr(std::nullptr_t) {}
  CDBNodePtr(CDBNode* node);
  /// Any property bag; the node-only operations treat a bag that is not a
  /// CDBNode as null.
  explicit CDBNodePtr(CMetaData* bag) : m_spObject(bag) {}
  /// The root of `database` (null for a null database).
  explicit CDBNodePtr(CDBManager* database);
  template <typename T, typename = std::enable_if_t<std::is_base_of_v<CMetaData, T>>>
  CDBNodePtr(const TSmartPtr<T>& object) : m_spObject(static_cast<CMetaData*>(object.Get())) {}

  CMetaData* Get() const { return m_spObject.Get(); }
  CMetaData* operator->() const { return m_spObject.Get(); }
  bool IsValid() const { return m_spObject.Get() != nullptr; }
  bool IsNull() const { return m_spObject.Get() == nullptr; }
  explicit operator bool() const { return IsValid(); }
  void Reset() { m_spObject.Reset(); }

  friend bool operator==(const CDBNodePtr& a, const CDBNodePtr& b) { return a.Get() == b.Get(); }

  /// The object as a CDBNode, or null.
  CDBNode* GetNode() const;
  /// The database the node belongs to (kept after it leaves the tree); null
  /// for a non-node or a node that never belonged to one.
  CDBManager* GetDatabase() const;

  // --- Questions about the object -----------------------------------------

  const String& GetName() const;
  /// The text of the object's "type" parameter.
  const String& GetTypeName() const;
  u32 GetChildCount() const;
  /// The node's change counter; 0 for a non-node.
  u32 GetChangeCount() const;
  u32 GetParamCount() const;
  /// The printed value of parameter `index`, or a copy of `def` when there is
  /// no such parameter (or it holds no value).
  String GetParamTextAt(u32 index, const String& def) const;
  void ClearParams() const;

  // --- Steps through the tree ----------------------------------------------

  CDBNodePtr GetParent() const;
  /// The child at `index`; null past the end.
  CDBNodePtr GetChild(u32 index) const;
  /// True, with `index` set to the first position of `child` among the
  /// children of `parent` (by identity); false, with `index` untouched, when
  /// either is null or `child` is not there.
  static bool IndexOfChild(const CDBNodePtr& parent, const CDBNodePtr& child, u32& index);

  /// One path step: ".." (exactly so) is the parent, any other name the first
  /// child whose name matches it with "A" to "Z" folded.
  CDBNodePtr ResolveChild(const char* name) const;
  /// The node `url` names from here: an absolute URL starts at the root of
  /// this node's database (null without one). The parameter leaf, when marked,
  /// is not stepped into. Null when a step finds nothing.
  CDBNodePtr ResolveURL(const CDBURL& url) const;
  CDBNodePtr Resolve(const CDBURL& url) const { return ResolveURL(url); }
  /// The node named by `text` parsed as a URL; null for an empty text (which
  /// as a URL would name this node).
  CDBNodePtr ResolveString(const String& text) const;
  /// ResolveString from the root of the database `holder` belongs to, so
  /// that "/" names that root and a relative text starts there too. Null when
  /// `holder` is no node of a database or the text names nothing.
  static CDBNodePtr ResolveFromRoot(const CDBNodePtr& holder, const String& text);

  // --- Tree editing (DBNodeEdit.cpp) -----------------------------------------
  // "Has a child of a name" means one ResolveChild step throughout: letter
  // case is ignored and ".." finds the parent. Operations that need nodes
  // answer null, false or 0 for a null reference or a bag that is no node.
  // A new node that the parent does not take (CDBNode::AttachChild: an
  // instance of a template made inside that template) is dropped: null.

  /// Numbers appended by SetUniqueName and by AddIndexedChild. Both start at
  /// 0, only grow and are shared by every database of the process.
  static u32 ms_uRenameCounter;
  static u32 ms_uNewChildCounter;

  /// The child `name`, whatever its kind; else a new node of `kindName` (the
  /// database's default kind when that is no kind) named `name` and attached
  /// last. A null name matches no child, so every such call adds a node.
  CDBNodePtr FindOrCreateChild(const char* kindName, const char* name) const;
  /// When `name` is a kind name: a new node of that kind, attached unnamed, on
  /// every call. Else the child `name`, else a new plain node of that name.
  /// Null without a database.
  CDBNodePtr GetOrAddChild(const char* name) const;
  /// The child `name` when there is one; else a deep copy of the node `url`
  /// names (resolved from here; an empty text names nothing), renamed to
  /// `name` when given, attached last.
  CDBNodePtr InstantiateFromURL(const char* url, const char* name) const;
  /// A new node of `kindName` (default-kind fall-back) attached last, named
  /// `name` when no child has that name, else the name (or "n" when empty)
  /// followed by the first free value of the new-child counter.
  CDBNodePtr AddIndexedChild(const char* kindName, const String& name) const;
  /// A deep copy of the node, of its class and not attached.
  CDBNodePtr Clone() const;
  /// Takes the node from its parent: the result holds it and `node` is
  /// cleared. A node without a parent is returned as it is and `node` kept.
  static CDBNodePtr Detach(CDBNodePtr& node);
  /// Detach of the child `name`.
  CDBNodePtr DetachChild(const char* name) const;
  /// Takes the node from its parent and clears `node`; the node goes unless
  /// held elsewhere.
  static void RemoveFromParent(CDBNodePtr& node);
  /// Removes every child, or each that `accept` is true for (asked in index
  /// order, once each); returns how many were removed.
  u32 RemoveChildren(bool (*accept)(const CDBNodePtr& child)) const;
  /// Makes `source` the last child of `destination`, or with `merge` merges it
  /// into the destination's child of the same name (the source then stays
  /// where it is). False, changing nothing, when either is no node, the
  /// destination lies in the source's subtree or does not take the source
  /// (CDBNode::AttachChild); with a merge, its result.
  static bool MoveInto(const CDBNodePtr& destination, const CDBNodePtr& source, bool merge);
  /// False when the parent has a child `name` already (the node itself
  /// included, in any letter case); a node without a parent always takes it.
  bool Rename(const char* name) const;
  /// Names the node so that no sibling shares its name: `name` itself when
  /// `keepFree` is set and no other child has it; otherwise `name` without
  /// its trailing digits, followed by the first free value of the rename
  /// counter when that stem is taken (by this node too).
  void SetUniqueName(const String& name, bool keepFree) const;

  // --- Subtree walks and resources (DBResourceWalk.cpp) ----------------------
  // Walks visit the node, then each child's subtree in index order. Resource
  // and box nodes are those deriving from CDBResourceNode and CDBBoxNode.

  /// Asks every resource node of the subtree to load, even after a failure;
  /// true when every one succeeded (also when there is none). False for null.
  bool LoadResources(CFactoryContext* context, u32 option) const;
  void UnloadResources() const;
  /// Appends every resource node of the subtree to `out`.
  void CollectResources(TArray<CDBNodePtr>& out) const;
  /// Appends every node of the subtree whose bool parameter `name` is
  /// `value`; a node without that bool parameter is never appended.
  void CollectByFlag(const char* name, bool value, TArray<CDBNodePtr>& out) const;
  /// The object of a resource node (not counted), or null; never loads.
  IObject* GetResource() const;
  bool IsResourceLoaded() const { return GetResource() != nullptr; }
  /// GetResource of the node `url` names from here, as the URL stands.
  IObject* GetResourceByURL(const CDBURL& url) const;
  /// The object of the box node `childName` (which may load it on first
  /// use), or `def` when there is no such box or it has no object.
  IObject* GetBoxObject(const char* childName, IObject* def) const;

  // --- Source reports (DBNodeReport.cpp) --------------------------------------
  // The database keeps no source positions: reports name an empty file and
  // line 0. Every report ends with "\r\n".

  /// "(0) : 'name'" for a node; "Who: Invalid node." for null.
  String DescribeSource() const;
  /// "(0) : 'param'" quoting `param` as given; "Invalid parameter. 'param'"
  /// when the node has no such parameter; "Invalid node." for null.
  String DescribeParamSource(const String& param) const;

 private:
  TSmartPtr<CMetaData> m_spObject;
};

}  // namespace vost
