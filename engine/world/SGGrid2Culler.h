#pragma once

// CSGGrid2Culler: a culler over a two-dimensional grid on the horizontal
// plane (world X and Z; Y is up), for a camera that looks down on a level
// ("SGG2"). Each grid position names a cell record through the position map;
// a cell lists the entries whose sphere centre lies in it and may carry a
// box that is tested against the frustum. Each frame only the nine by nine
// positions around the focus (where the view ray meets the level's mid
// height) are gathered; entries outside the grid are culled one by one by
// the base.
//
// Stored form after the group's part (16.16 fixed reals):
//   bounds minimum, bounds maximum, origin   3 reals each
//   u32 columns, u32 rows, real X scale, real Z scale
//   u32 cell count n, at most 25000
//   n x (u32 flags; box minimum and maximum, 6 reals, from 0x10014)
//   n x u32 position map                      (from 0x10016)
// Write always writes the current form. A position at or past the map's
// end, or whose map value is negative or not below the cell count, has no
// cell.
//
// Ownership: the cells and the map belong to the culler; the cell lists hold
// the base's entries as plain pointers. Main thread only.

#include "foundation/Array.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "scenegraph/SGCuller.h"

namespace vost {

struct SGridCell : SCullCell {
  Vec3 m_vBoxMin;
  Vec3 m_vBoxMax;
};

class CSGGrid2Culler : public CSGCuller {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  static constexpr u32 kMaxCells = 25000;
  static constexpr u32 kBoxVersion = 0x10014;
  static constexpr u32 kMapVersion = 0x10016;
  /// SGridCell flags: the box is valid and tested against the frustum.
  static constexpr u32 kCellBoxValid = 0x100;
  /// The half width of the gathered window, in grid positions.
  static constexpr i32 kWindow = 4;

  CSGGrid2Culler() = default;
  ~CSGGrid2Culler() override;

  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;
  TSmartPtr<CSGObject> CreateInstance() const override;
  /// The group's part (children unregistered), every grid field, the focus,
  /// empty cells with the source's flags and boxes, the map; then the
  /// children are registered.
  void CopyFrom(const CSGObject& source, bool deep) override;

  u32 GetCellCount() const override { return m_aCells.GetCount(); }
  u32 GetCellEntryCount(u32 cell) const override;
  CSGObject* GetCellObject(u32 cell, u32 index) const override;
  void OnEntryAdded(CCullerEntry* entry) override;
  void OnEntryRemoved(CCullerEntry* entry) override;
  void OnEntryMoved(CCullerEntry* entry) override;
  void GatherVisible(CSGCamera* camera, CSGCullContext* context) override;
  /// The entry's place in the first cell that lists it; -1 when none does.
  i32 FindEntry(CCullerEntry* entry) override;

  /// The cell of a world point, or -1 when it has none.
  i32 PlacePoint(const Vec3& point) const;
  /// The cell of grid position (ix, iz), or -1 when it has none.
  i32 CellAt(i64 ix, i64 iz) const;
  const Vec3& GetFocus() const { return m_vFocus; }

  Vec3 m_vBoundsMin;
  Vec3 m_vBoundsMax;
  Vec3 m_vOrigin;
  u32 m_uColumns = 0;
  u32 m_uRows = 0;
  float m_fScaleX = 1.0f;
  float m_fScaleZ = 1.0f;
  TArray<SGridCell> m_aCells;
  /// Empty without a map: position i is then cell i.
  TArray<i32> m_aiMap;

 private:
  /// Empties every cell list and drops the cells and the map; the entries
  /// are left in no cell.
  void FreeCells();
  /// Files every entry again after the cells were rebuilt, then registers
  /// the children not yet registered.
  void PlaceEntries();
  bool ReadGrid(CChunkReader& reader);
  /// Appends `entry` to cell `cell`, or to the outside entries for -1.
  void FileEntry(CCullerEntry* entry, i32 cell);
  /// Removes `entry` from cell `cell`, or from the outside entries.
  void UnfileEntry(CCullerEntry* entry, i32 cell);
  /// Whether the cell's box lies outside one of the six planes.
  static bool IsBoxOutside(const SGridCell& cell, const CSGCamera::SPlane* planes);

  Vec3 m_vFocus;
};

}  // namespace vost
