#pragma once

// The two node roles that the database's subtree walks know about, declared
// here so that the walks need nothing from the libraries that fill them in.
//
// CDBResourceNode: a node that stands for data loaded from outside the tree
// (a file, or another resource node it links to). The file layer's resource
// kinds (textures, samples, scene files, and the draw plates and emitters
// built on them) derive from it. Loading is explicit: the walks ask each
// resource to load; reading the object never starts a load.
//
// CDBBoxNode: a node that names an image tile and finds it on first use.
//
// Both are abstract: the concrete kinds give their own Allocate (so that
// copies keep the kind), records and the operations below. The objects they
// hand out stay theirs; callers get no count. Main thread only, like the tree.

#include "database/DBNode.h"
#include "foundation/Object.h"
#include "foundation/Types.h"

namespace vost {

class CFactoryContext;

class CDBResourceNode : public CDBNode {
  VOST_DECLARE_RTTI()

 public:
  TSmartPtr<CDBNode> Allocate() const override = 0;

  /// Builds the node's object through `context` when it has none; true when
  /// it has one afterwards. `option` is passed on to the loaders.
  virtual bool Load(CFactoryContext* context, u32 option) = 0;
  /// Drops the object and whatever was loaded with it.
  virtual void Unload() = 0;
  /// The object held (or the one a linked resource holds), or null. Never
  /// loads.
  virtual IObject* GetObject() = 0;
};

class CDBBoxNode : public CDBNode {
  VOST_DECLARE_RTTI()

 public:
  TSmartPtr<CDBNode> Allocate() const override = 0;

  /// The tile the box names, found and kept on first use; null when there is
  /// none.
  virtual IObject* GetObject() = 0;
};

}  // namespace vost
