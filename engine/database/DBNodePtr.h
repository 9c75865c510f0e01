#pragma once

// CDBNodePtr: the counted reference through which code holds and walks the
// database tree. It keeps its object alive, steps to parents and children,
// finds children by name and resolves node URLs (CDBURL) to nodes.
//
// It holds any property bag (CMetaData), in practice a CDBNode, and walks only
// the tree interface the bag declares. Operations that need a node's own data
// (its database, its change counter) check the type first and treat any other
// bag as null. Every operation accepts a null reference and answers with the
// neutral value (null, 0, false, the empty string); nothing is reported.
//
// One count per non-null reference; assigning raises the new object's count
// before releasing the old one, so self-assignment is safe. Allocates nothing
// itself (resolution parses into a temporary URL). Main thread only, like the
// tree.

#include "database/MetaData.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

#include <cstddef>
#include <type_traits>

namespace vost {

class CDBManager;
class CDBNode;
class CDBURL;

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

 private:
  TSmartPtr<CMetaData> m_spObject;
};

}  // namespace vost
