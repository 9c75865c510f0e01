#pragma once

// CSlabCuller: the scene root of a generated floor. The player only ever
// sees the layout cell he stands in and the cells that open onto it, so the
// culler files every scene object under its 20 x 20 layout cell and, each
// pass, gathers only the focus cell and its linked neighbours; every closed
// side and every diagonal gets a copy of the "outside" mesh, so the view
// never shows the void beyond the walls. Without a generator or a layout
// (mission levels) every cell is gathered, with no frustum test.
//
// It keeps the culler's own type and class records: clones and reads of it
// are plain cullers.
//
// Ownership: the cell lists hold the base culler's entries by plain pointer;
// the generator is not owned (the application's, which outlives every
// world). The nine outside slots are process-wide, shared by every slab
// culler, counted, and released (with the outside node's resources) when a
// slab culler is destroyed. Main thread only.

#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "scenegraph/SGCuller.h"

namespace vost {

class CChunkReader;
class CDBManager;
class CFactoryContext;
class CLevelGenerator;
class CSGNode;

class CSlabCuller : public CSGCuller {
 public:
  static constexpr i32 kCells = 12;
  static constexpr i32 kCellSize = 20;
  /// Focus links: passages toward -z, +z, +x and -x.
  enum ELink : u32 { LinkBack = 1, LinkFront = 2, LinkRight = 4, LinkLeft = 8 };
  /// Where the outside mesh lives.
  static constexpr const char* kOutsidePath = "/game.slabs.outside_a";

  /// A new culler without a generator, focused on the origin, that releases
  /// the outside meshes of `database` when destroyed; null when memory runs
  /// out.
  static TSmartPtr<CSlabCuller> Create(CDBManager* database);
  ~CSlabCuller() override;

  /// Column and row of a point's layout cell, each held to 0..11.
  static void GetLayoutCell(const Vec3& point, i32& column, i32& row);
  /// The outside slot of neighbour offset (dx, dz), each -1..1.
  static CSGNode* GetOutsideMesh(i32 dx, i32 dz);
  /// Fills every slot with a deep clone of the outside node of `database`'s
  /// "mesh" (its resources loaded with `context` and `option`); a slot
  /// stays empty for a "mesh" that is no scene node.
  static void LoadOutsideMeshes(CDBManager* database, CFactoryContext* context, u32 option);
  /// Empties every slot and unloads the resources of `database`'s outside
  /// node.
  static void ReleaseOutsideMeshes(CDBManager* database);

  /// Children read or copied in arrive without the culler's registration:
  /// both file them afterwards.
  bool Read(CChunkReader& reader) override;
  void CopyFrom(const CSGObject& source, bool deep) override;

  virtual void SetGenerator(CLevelGenerator* generator) { m_pGenerator = generator; }
  /// Stores the point, its layout cell and that cell's passages.
  virtual void SetFocus(const Vec3& point);

  /// True in the focus cell and in a neighbour a passage joins to it.
  bool IsPositionVisible(const Vec3& position) const override;
  void OnEntryAdded(CCullerEntry* entry) override;
  void OnEntryRemoved(CCullerEntry* entry) override;
  void OnEntryMoved(CCullerEntry* entry) override;
  void GatherVisible(CSGCamera* camera, CSGCullContext* context) override;
  u32 GetCellCount() const override { return kCells * kCells; }
  u32 GetCellEntryCount(u32 cell) const override;
  CSGObject* GetCellObject(u32 cell, u32 index) const override;

  const Vec3& GetFocus() const { return m_vFocus; }
  i32 GetFocusColumn() const { return m_iFocusColumn; }
  i32 GetFocusRow() const { return m_iFocusRow; }
  u32 GetFocusLinks() const { return m_uFocusLinks; }
  void SetFocusLinks(u32 links) { m_uFocusLinks = links; }

 protected:
  CSlabCuller() = default;

 private:
  static u32 CellIndex(i32 column, i32 row) { return static_cast<u32>(row * kCells + column); }
  static u32 CellIndexOf(const Vec3& point);
  /// Gathers the cell (column, row) when it lies in the grid.
  void GatherAt(i32 column, i32 row, CSGCamera* camera, const CSGCamera::SPlane* planes);
  /// Draws the outside slot of (dx, dz) at the corner of the focus cell's
  /// neighbour.
  void DrawOutside(i32 dx, i32 dz, CSGCamera* camera, CSGCullContext* context);

  Vec3 m_vFocus;
  i32 m_iFocusColumn = 0;
  i32 m_iFocusRow = 0;
  u32 m_uFocusLinks = 0;
  SCullCell m_aCells[kCells * kCells];
  CLevelGenerator* m_pGenerator = nullptr;
  /// Held weakly: a culler that outlives the database releases only the
  /// slots.
  TWeakPtr<CDBManager> m_Database;
};

}  // namespace vost
