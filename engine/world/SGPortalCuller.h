#pragma once

// CSGPortalCuller: a culler for interiors split into convex sectors joined by
// portals ("SGPC"). Sectors and portals are records of one table linked into
// a graph: a sector's links lead to its portals or to neighbouring sectors, a
// portal's links to the sectors behind it. Each frame the camera's sector is
// found, its entries gathered with the frustum, and the graph walked: through
// a sector the frustum passes unchanged, through a portal it is narrowed to
// the opening. An entry lies in every sector its sphere touches; entries in
// none are culled one by one by the base.
//
// Stored form after the group's part (16.16 fixed reals):
//   u32 record count, link count, plane count, quad count (each <= 10000)
//   per record: u16 first link, u16 link count, u16 plane count,
//               u16 first plane (a portal: its quad), u32 flags
//   u16 per link; 4 reals per plane (a, b, c, d); 12 reals per quad
// Every link, plane run and quad index is checked against its table when
// read; a record or table that does not fit fails the read.
//
// The walk runs on an explicit stack (a record is never entered twice on one
// path, so the stack is at most one frame per record); the portal clip works
// on fixed polygon buffers of kMaxPolygon vertices, and a clip that would
// grow past them stops adding vertices. A camera in no sector empties the
// visible list, so objects unregistered meanwhile are never reached.
//
// Ownership: the tables and lists belong to the culler; the lists hold the
// base's entries as plain pointers. Main thread only.

#include "foundation/Array.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGCuller.h"

namespace vost {

struct SPortalRecord : SCullCell {
  u16 m_uLinkCount = 0;
  u16 m_uFirstLink = 0;
  u16 m_uPlaneCount = 0;
  /// A sector's first plane, or a portal's quad.
  u16 m_uFirstPlane = 0;
};

struct SPortalQuad {
  Vec3 m_avCorners[4];
};

class CSGPortalCuller : public CSGCuller {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  using SPlane = CSGCamera::SPlane;

  static constexpr u32 kMaxTable = 10000;
  static constexpr u32 kMaxPolygon = 10;
  /// SPortalRecord flags.
  static constexpr u32 kGathered = 0x1;
  static constexpr u32 kOnPath = 0x2;
  static constexpr u32 kHoldsCamera = 0x8;
  static constexpr u32 kPortal = 0x1000;

  CSGPortalCuller() = default;
  ~CSGPortalCuller() override;

  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;
  TSmartPtr<CSGObject> CreateInstance() const override;
  /// The group's part (children unregistered), the camera record, the
  /// records with empty lists and the tables; then the children are
  /// registered.
  void CopyFrom(const CSGObject& source, bool deep) override;

  void OnEntryAdded(CCullerEntry* entry) override;
  void OnEntryRemoved(CCullerEntry* entry) override;
  void OnEntryMoved(CCullerEntry* entry) override;
  void GatherVisible(CSGCamera* camera, CSGCullContext* context) override;

  /// Keeps the remembered sector when it holds `position`, else takes the
  /// first sector that does; false (record unchanged) when none does.
  bool LocateCamera(const Vec3& position, i32& record) const;
  /// Gathers `record` with `planes` and walks on through its links.
  void Visit(u32 record, CSGCamera* camera, const SPlane planes[6]);
  /// Narrows `in` to the view through `quad`; false when no part of the
  /// opening is in view.
  static bool ClipPortal(SPlane out[6], const Vec3 quad[4], const SPlane in[6], const CSGCamera* camera);
  /// The first step of ClipPortal: the quad, wound away from the camera,
  /// clipped against `in` into `out`; answers the vertex count (0: none in
  /// view).
  static u32 ClipQuad(Vec3 out[kMaxPolygon], const Vec3 quad[4], const SPlane in[6], const CSGCamera* camera);

  /// Whether a sphere is in the sector (no plane has its centre farther than
  /// its radius behind it); a sector without planes holds everything.
  bool SphereInSector(const SPortalRecord& sector, const Vec3& centre, float radius) const;
  bool IsPortal(u32 record) const { return (m_aRecords[record].m_uFlags & kPortal) != 0; }

  i32 m_iCameraRecord = -1;
  TArray<SPortalRecord> m_aRecords;
  TArray<u16> m_auLinks;
  TArray<SPlane> m_aPlanes;
  TArray<SPortalQuad> m_aQuads;

 private:
  struct SVisitFrame {
    u32 m_uRecord;
    u32 m_uNextLink;
    SPlane m_aPlanes[6];
  };

  void FreeTables();
  void PlaceEntries();
  bool ReadTables(CChunkReader& reader);
  /// Whether every record's links, planes and quad lie inside the tables.
  bool TablesAreConsistent() const;
  bool PointInSector(const SPortalRecord& sector, const Vec3& point) const;
  /// Pushes a frame for `record` after gathering it.
  bool Enter(u32 record, CSGCamera* camera, const SPlane planes[6]);

  TArray<SVisitFrame> m_aStack;
};

}  // namespace vost
