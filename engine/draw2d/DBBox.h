#pragma once

// CDBBox ("box", "DBBX"): a node that names a tile of the engine
// application's plate registry in its parameter "box" and finds it on demand.
// Screens and game objects keep their icons and markers in such nodes
// (CDBNodePtr::GetBoxObject).
//
// The tile found last is kept through a weak reference, so the registry's
// lookup runs once per tile rather than once per frame without keeping a
// destroyed tile alive: once the tile is gone, or after Touch (which the
// database calls after every change of the node), the next GetObject looks
// the name up again. Before the game has handed its registry to the engine
// application every lookup answers null.
//
// The parameter "box" is bound to the node's own string. Main thread only,
// like the tree.

#include "database/DBResourceNode.h"
#include "foundation/ClassRecord.h"
#include "foundation/String.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CDBManager;
class CPlateTile;

class CDBBox : public CDBBoxNode {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Declares "box" (empty), bound to the box name.
  CDBBox();

  TSmartPtr<CDBNode> Allocate() const override;
  /// The tile named by "box", not counted; null for an empty name, without
  /// a plate registry, or when the registry has no such tile (the kept tile
  /// is then dropped).
  IObject* GetObject() override;
  /// Raises the change counter and drops the kept tile.
  void Touch() override;

  const String& GetBoxName() const { return m_sBox; }

 private:
  TWeakPtr<CPlateTile> m_wpTile;
  String m_sBox;
};

/// Registers the "DBBX" record with `database`.
void RegisterDBBox(CDBManager& database);

}  // namespace vost
