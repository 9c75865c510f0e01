#pragma once

// IDBGameDef: the base of the game's definition nodes (items, equipment,
// weapons, objects and their kinds). It answers the questions of whoever
// places or previews something by its definition: its mesh, drawing the mesh
// at a transform, its bounding sphere there, the cell it starts on, whether
// its footprint is blocked, and two flag queries. The answers here are those
// of a definition without a body: no mesh, nothing drawn, the zero sphere,
// the cell under the transform's position, never blocked; QueryTrue and
// QueryFalse answer what they say.
//
// No kind of its own and no fields; main thread only, like every node.

#include "database/DBNode.h"
#include "foundation/Bounds.h"
#include "foundation/Matrix.h"
#include "foundation/Types.h"

namespace vost {

class CSGCullContext;
class CSGCuller;
class CSGObject;
class CWorldGrid;

class IDBGameDef : public CDBNode {
  VOST_DECLARE_RTTI()

 public:
  /// A grid cell by its coordinates, each in -32767 to 32768.
  struct SCell {
    i32 m_iX = 0;
    i32 m_iZ = 0;
  };

  /// The definition's mesh (owned by its resource); none here.
  virtual CSGObject* GetMesh() { return nullptr; }
  /// Draws the mesh at `transform` with the culler and the cull context (or
  /// the default one); nothing here.
  virtual void DrawAt(const Matrix43&, CSGCuller*, CSGCullContext*) {}
  virtual CBoundSphere GetBoundSphere(const Matrix43&) { return CBoundSphere(); }
  /// The cell under the transform's position; `own` tells that the
  /// transform is the object's own rather than its placement point.
  virtual SCell GetOriginCell(const Matrix43& transform, bool own);
  /// Whether placing at `transform` would overlap something; `option` is the
  /// caller's further argument, unused here.
  virtual bool IsFootprintBlocked(CWorldGrid&, const Matrix43&, u32 /*option*/) { return false; }
  virtual bool QueryTrue() { return true; }
  virtual bool QueryFalse() { return false; }

  /// The flag word of the draw state DrawMeshAt uses when given none.
  static constexpr u32 kDefaultDrawFlags = 0x2000001;

 protected:
  /// The mesh takes `transform`, animates, updates its transforms and is
  /// culled with the context, or without one the default state: every
  /// colour 1 and kDefaultDrawFlags. Nothing without a mesh or a culler.
  static void DrawMeshAt(CSGObject* mesh, const Matrix43& transform, CSGCuller* culler, CSGCullContext* context);
};

}  // namespace vost
