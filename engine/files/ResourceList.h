#pragma once

// CResourceList: weak references to the objects (textures) that the texture
// manager made while one resource node was loading, in the order they were
// made. The node keeps the list and waits on what it names; the manager only
// appends to it, and only while the node has set it as the current list
// (CTextureManagerBase::SetResourceList).
//
// Each entry holds one count of its object's proxy, given back when the list
// is cleared or destroyed; an entry whose object died reads null. Allocates
// its entries in steps of 8. Owned by whoever set it; main thread only.

#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CTextureManagerBase;

class CResourceList {
 public:
  /// Appends a weak reference to `object` to the manager's current list;
  /// nothing without a current list or for a null object.
  static void Add(CTextureManagerBase& manager, CRefObject* object);

  /// Appends a weak reference to `object` (null: nothing). False when the
  /// entry could not be stored.
  bool Append(CRefObject* object);
  u32 GetCount() const { return m_aEntries.GetCount(); }
  /// The object of entry `index`, or null once it was destroyed.
  CRefObject* Get(u32 index) const { return m_aEntries[index].Get(); }
  void Clear() { m_aEntries.Clear(); }

 private:
  TArray<TWeakPtr<CRefObject>> m_aEntries;
};

}  // namespace vost
