#pragma once

// CDBGameObjectDef ("game_obj_def", "dbOB"): the definition of a placed
// object of a floor (props, doors, caches, stations, slabs) and the base of
// every object kind's definition; the world object built from it is
// CGameObject. It binds its 21 keys to members (reading the node fills
// them) and answers the placement questions of IDBGameDef: the mesh, drawing
// it at a transform, its bounding sphere there, the grid rectangle its
// footprint covers and whether those cells are free.
//
// The footprint covers floor(ext.x) columns by floor(ext.z) rows from the
// placement point's cell, along the transform's axes snapped to the grid (a
// tie takes the world x axis).
//
// Database nodes: same ownership and thread rules as CDBNode (main thread).
// The mesh stays owned by its resource node.

#include "foundation/ClassRecord.h"
#include "foundation/Color.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "gameworld/GameDef.h"
#include "gameworld/WorldGrid.h"

namespace vost {

class CDBManager;

class CDBGameObjectDef : public IDBGameDef {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// A grid rectangle: the lower corner cell and the size in cells.
  struct SRect {
    i32 m_iX = 0;
    i32 m_iZ = 0;
    i32 m_iWidth = 0;
    i32 m_iHeight = 0;
  };
  /// Declares the keys in their order: "type" ("game_obj"), then the 20
  /// bound ones.
  CDBGameObjectDef();
  TSmartPtr<CDBNode> Allocate() const override;

  /// Hands the record to `database`'s registry.
  static void Register(CDBManager& database);

  // --- IDBGameDef ----------------------------------------------------------------------

  /// The scene object "mesh" names, when it is one; else null.
  CSGObject* GetMesh() override;
  /// DrawMesh.
  void DrawAt(const Matrix43& transform, CSGCuller* culler, CSGCullContext* context) override {
    DrawMesh(transform, culler, context);
  }
  CBoundSphere GetBoundSphere(const Matrix43& transform) override;
  /// The corner of GetFootprintRect.
  SCell GetOriginCell(const Matrix43& transform, bool own) override;
  /// The third argument is unused.
  bool IsFootprintBlocked(CWorldGrid& grid, const Matrix43& transform, u32 option) override;

  // --- Own operations ---------------------------------------------------------------------

  /// Draws the shared mesh at the transform (moved by the rotated "offs")
  /// with the cull context, or a default one: colours 1, flag word
  /// kDefaultDrawFlags. Nothing without a mesh or without a culler.
  void DrawMesh(const Matrix43& transform, CSGCuller* culler, CSGCullContext* context);
  /// The rectangle the footprint covers; with `own` the transform is the
  /// object's (its origin), which loses the rotated "offs" first.
  SRect GetFootprintRect(const Matrix43& transform, bool own) const;
  /// A fresh copy of the mesh for one object; null without one. Kinds
  /// whose objects draw nothing of their own give an empty node.
  virtual TSmartPtr<CSGObject> CreateMeshInstance();

  /// The footprint's columns and rows: floor of "ext".x and "ext".z.
  i32 GetColumns() const;
  i32 GetRows() const;
  /// The grid steps of the transform's first and third rows: the larger of
  /// their x and z, signed (0 counts as +1; a tie takes x).
  static CWorldGrid::SStep SnapAxis(const Vec3& row);

  // --- Bound keys, in their order in the object -------------------------------------------

  Vec3 m_vOffset;
  Vec3 m_vExtent{1, 1, 1};
  i32 m_iMaterial = 1;
  float m_fHealth = 100.0f;
  float m_fInteractRadius = 0.0f;
  float m_fAutoRepair = -1.0f;
  String m_sBreakFx;
  String m_sAfterBreakFx;
  String m_sBreakCountdownFx;
  bool m_bBreakCountdownVis = true;
  bool m_bKeepCollisionOnBreak = false;
  Vec3 m_vBreakFxOffset;
  Vec3 m_vBreakCountdownFxOffset;
  String m_sObjectFx;
  String m_sPermanentObjectFx;
  bool m_bAlwaysGround = false;
  bool m_bTarget = false;
  bool m_bActive = false;
  bool m_bActiveVis = false;
  Color4 m_HitColorStart{0.75f, 1, 1, 1};
  Color4 m_HitColorEnd{0.75f, 1, 1, 1};
};

}  // namespace vost
