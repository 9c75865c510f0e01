/*
 * Culls by walking from the camera's sector through the openings in view. Records are either
 * sectors, bounded by planes, or portals, which name a quad; links in one shared table join them.
 * GatherVisible locates the camera's sector and starts Visit, where a portal on the way narrows
 * the six planes to its clipped opening before the records behind it are entered. Entries are
 * filed by sphere under every sector they touch, or in m_apOutside when they touch none. Read and
 * CopyFrom detach the entries, fill the tables and file the entries again.
 */
#include "world/SGPortalCuller.h"

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "scenegraph/LinearCullMesh.h"
#include "scenegraph/SGSpatialBlock.h"

#include <cmath>
#include <new>

namespace vost {

VOST_DEFINE_RTTI(CSGPortalCuller, "CSGPortalCuller", CSGCuller);
VOST_DEFINE_CLASS_RECORD(CSGPortalCuller, "SGPC", nullptr);

namespace {

using SPlane = CSGPortalCuller::SPlane;

/// A vertex counts as inside a plane down to this distance behind it.
constexpr float kClipEpsilon = 0.0001f;

float PlaneDistance(const SPlane& plane, const Vec3& p) { return Dot(plane.m_vNormal, p) + plane.m_fD; }

/// The point between `from` (distance df) and `to` (distance dt) where the
/// plane is crossed; `from` itself when the two are too close to tell.
Vec3 Crossing(const Vec3& from, float df, const Vec3& to, float dt) {
  const float sum = std::fabs(df) + std::fabs(dt);
  if (!(sum > kClipEpsilon)) return from;
  // From distance 3 to distance -1 the crossing lies 3 / 4 of the way along. The formula needs the
  // two points on opposite sides.
  return from + (to - from) * (std::fabs(df) / sum);
}

/// One polygon, with room for what clipping a quad against six planes can
/// make; vertices past the room are not added.
struct SPolygon {
  Vec3 m_av[CSGPortalCuller::kMaxPolygon];
  u32 m_uCount = 0;

  void Add(const Vec3& v) {
    if (m_uCount < CSGPortalCuller::kMaxPolygon) m_av[m_uCount++] = v;
  }
  const Vec3& At(u32 i) const { return m_av[i % m_uCount]; }
};

/// `polygon` clipped against `plane` into `out`.
void ClipAgainst(const SPolygon& polygon, const SPlane& plane, SPolygon& out) {
  out.m_uCount = 0;
  const u32 n = polygon.m_uCount;
  // Each vertex behind the plane is replaced by the crossings toward its two neighbours, the
  // previous one first to keep the winding. A square with one corner cut off so becomes a
  // pentagon.
  for (u32 i = 0; i < n; ++i) {
    const Vec3& v = polygon.m_av[i];
    const float dv = PlaneDistance(plane, v);
    if (dv > -kClipEpsilon) {
      out.Add(v);
      continue;
    }
    const Vec3& u = polygon.At(i + n - 1);
    const float du = PlaneDistance(plane, u);
    // A kept neighbour slightly behind the plane has the same sign as v, so it adds no crossing
    // and itself stands for the edge.
    if (std::signbit(du) != std::signbit(dv)) out.Add(Crossing(u, du, v, dv));
    const Vec3& w = polygon.At(i + 1);
    const float dw = PlaneDistance(plane, w);
    if (std::signbit(dw) != std::signbit(dv)) out.Add(Crossing(w, dw, v, dv));
  }
}

/// The plane through `eye`, `a` and `b`. When the three lie on one line
/// the normal has no length, and the plane leaves everything inside.
SPlane PlaneThroughEye(const Vec3& eye, const Vec3& a, const Vec3& b) {
  // The scale shortens the vectors before the product and does not change the direction. The order
  // of a and b decides which side is inside.
  const Vec3 normal = Normalise(Cross((a - eye) * 0.125f, (b - eye) * 0.125f));
  return {normal, -Dot(normal, eye)};
}

struct SEdge {
  float m_fKey;
  Vec3 m_vStart;
  Vec3 m_vEnd;
};

/// The ordering of the edge records: the second key minus the first,
/// truncated toward zero, so larger keys first and keys less than 1 apart
/// equal.
bool ComesBefore(const SEdge& first, const SEdge& second) { return second.m_fKey - first.m_fKey <= -1.0f; }

bool ReadU16(CChunkReader& reader, u16& value) {
  u16 read;
  if (!reader.Read(&read, 2)) return false;
  value = read;
  return true;
}

bool WriteU16(CChunkWriter& writer, u16 value) { return writer.Write(&value, 2); }

template <typename T>
void RemoveFrom(TArray<T*>& list, const T* item) {
  const u32 index = list.Find(item);
  if (index != TArray<T*>::kNotFound) list.RemoveAt(index);
}

}  // namespace

CSGPortalCuller::~CSGPortalCuller() { FreeTables(); }

TSmartPtr<CSGObject> CSGPortalCuller::CreateInstance() const {
  return TSmartPtr<CSGObject>(new (std::nothrow) CSGPortalCuller());
}

// --- Sectors ---------------------------------------------------------------------------

bool CSGPortalCuller::SphereInSector(const SPortalRecord& sector, const Vec3& centre, float radius) const {
  // A sphere is out only when it lies wholly behind one plane: with radius 2, a distance of -1.5
  // is in and -2.5 is out. One sphere can so belong to several sectors, and a sector without
  // planes takes everything.
  for (u32 i = 0; i < sector.m_uPlaneCount; ++i) {
    if (PlaneDistance(m_aPlanes[sector.m_uFirstPlane + i], centre) < -radius) return false;
  }
  return true;
}

bool CSGPortalCuller::PointInSector(const SPortalRecord& sector, const Vec3& point) const {
  for (u32 i = 0; i < sector.m_uPlaneCount; ++i) {
    if (PlaneDistance(m_aPlanes[sector.m_uFirstPlane + i], point) < 0) return false;
  }
  return true;
}

bool CSGPortalCuller::LocateCamera(const Vec3& position, i32& record) const {
  const u32 count = m_aRecords.GetCount();
  // The last sector is tried first, so a camera that stays inside it costs one test and, where
  // sectors overlap, does not change sector. The index may be left over from earlier tables, hence
  // the range and kind checks.
  if (record >= 0 && static_cast<u32>(record) < count && !IsPortal(static_cast<u32>(record)) &&
      PointInSector(m_aRecords[static_cast<u32>(record)], position)) {
    return true;
  }
  for (u32 i = 0; i < count; ++i) {
    if (!IsPortal(i) && PointInSector(m_aRecords[i], position)) {
      record = static_cast<i32>(i);
      return true;
    }
  }
  return false;
}

// --- Entries -------------------------------------------------------------------------

void CSGPortalCuller::OnEntryAdded(CCullerEntry* entry) {
  bool placed = false;
  for (u32 i = 0; i < m_aRecords.GetCount(); ++i) {
    SPortalRecord& record = m_aRecords[i];
    if (IsPortal(i) || !SphereInSector(record, entry->m_vCentre, entry->m_fRadius)) continue;
    record.m_apEntries.Append(entry);
    placed = true;
  }
  if (!placed) m_apOutside.Append(entry);
}

void CSGPortalCuller::OnEntryRemoved(CCullerEntry* entry) {
  for (SPortalRecord& record : m_aRecords) RemoveFrom(record.m_apEntries, entry);
}

void CSGPortalCuller::OnEntryMoved(CCullerEntry* entry) {
  if (CSGObject* object = entry->m_spObject.Get(); object && object->GetSpatial()) {
    const CBoundSphere& sphere = object->GetSpatial()->GetWorldSphere();
    entry->m_vCentre = sphere.m_vCentre;
    entry->m_fRadius = sphere.m_fRadius;
  }
  bool placed = false;
  for (u32 i = 0; i < m_aRecords.GetCount(); ++i) {
    SPortalRecord& record = m_aRecords[i];
    const bool held = record.m_apEntries.Find(entry) != TArray<CCullerEntry*>::kNotFound;
    if (IsPortal(i)) {
      if (held) RemoveFrom(record.m_apEntries, entry);
      continue;
    }
    if (SphereInSector(record, entry->m_vCentre, entry->m_fRadius)) {
      placed = true;
      if (!held) record.m_apEntries.Append(entry);
    } else if (held) {
      RemoveFrom(record.m_apEntries, entry);
    }
  }
  // Keeps the rule that an entry is in m_apOutside exactly when no sector holds it.
  const bool outside = m_apOutside.Find(entry) != TArray<CCullerEntry*>::kNotFound;
  if (!placed && !outside) m_apOutside.Append(entry);
  if (placed && outside) RemoveFrom(m_apOutside, entry);
}

void CSGPortalCuller::FreeTables() {
  // The entries themselves live on in m_Entries; once off this list, they can be filed again
  // without appearing twice.
  for (CCullerEntry* entry = m_Entries.GetFirst(); entry; entry = entry->GetNext()) RemoveFrom(m_apOutside, entry);
  m_aRecords.Clear();
  m_auLinks.Clear();
  m_aPlanes.Clear();
  m_aQuads.Clear();
  m_aStack.Clear();
}

void CSGPortalCuller::PlaceEntries() {
  for (CCullerEntry* entry = m_Entries.GetFirst(); entry; entry = entry->GetNext()) OnEntryAdded(entry);
  RegisterChildren();
}

// --- Gathering -----------------------------------------------------------------------

void CSGPortalCuller::GatherVisible(CSGCamera* camera, CSGCullContext* /*context*/) {
  if (!camera || !LocateCamera(camera->m_Spatial.m_World.m_Transform.Translation(), m_iCameraRecord)) {
    // The list holds uncounted pointers: objects unregistered since the last
    // gather must not be culled through it.
    m_apVisible.Clear();
    return;
  }
  for (CLinearCullMesh* mesh : m_apLinearCullMeshes) mesh->ResetDrawLists();
  // Read and CopyFrom take m_uFlags over whole, so old marks may arrive with the data; a stale
  // kOnPath would make Visit pass the record by.
  for (SPortalRecord& record : m_aRecords) record.m_uFlags &= ~(kGathered | kOnPath | kHoldsCamera);
  m_apVisible.Clear();
  m_aRecords[static_cast<u32>(m_iCameraRecord)].m_uFlags |= kHoldsCamera;
  if (camera->m_uiCamFlags & CSGCamera::kFrustumBits) camera->UpdateFrustum();
  SPlane planes[CSGCamera::kPlaneCount];
  for (u32 i = 0; i < CSGCamera::kPlaneCount; ++i) planes[i] = camera->m_Planes[i];
  // Raising the distance term moves the near plane back, by 2.5 units for a near distance of 0.5
  // and a unit normal, so that an opening right at the camera is not clipped away. The camera's
  // own planes stay as they are.
  planes[CSGCamera::kPlaneNear].m_fD += 5.0f * camera->m_fNear;
  Visit(static_cast<u32>(m_iCameraRecord), camera, planes);
}

bool CSGPortalCuller::Enter(u32 record, CSGCamera* camera, const SPlane planes[6]) {
  SPortalRecord& entered = m_aRecords[record];
  GatherCell(&entered, record, camera, planes);
  SVisitFrame frame{record, 0, {}};
  // A sector hands the planes on as they came; a portal narrows them to its opening or, when
  // nothing of it is left, ends this branch.
  if (!IsPortal(record)) {
    for (u32 i = 0; i < CSGCamera::kPlaneCount; ++i) frame.m_aPlanes[i] = planes[i];
  } else if (!ClipPortal(frame.m_aPlanes, m_aQuads[entered.m_uFirstPlane].m_avCorners, planes, camera)) {
    return false;
  }
  if (!m_aStack.Append(frame)) return false;
  // Set only once the frame is on the stack and cleared when Visit pops it, so the mark matches
  // the stack.
  entered.m_uFlags |= kOnPath;
  return true;
}

void CSGPortalCuller::Visit(u32 record, CSGCamera* camera, const SPlane planes[6]) {
  if (record >= m_aRecords.GetCount()) return;
  // Kept between frames: after the first frames the walk allocates nothing.
  m_aStack.SetCount(0);
  Enter(record, camera, planes);
  while (!m_aStack.IsEmpty()) {
    SVisitFrame& top = m_aStack[m_aStack.GetCount() - 1];
    SPortalRecord& current = m_aRecords[top.m_uRecord];
    // Clearing the mark on the way out lets another path enter the same record later with its own
    // planes. A sector seen through two openings is therefore visited once for each.
    if (top.m_uNextLink >= current.m_uLinkCount) {
      current.m_uFlags &= ~kOnPath;
      m_aStack.SetCount(m_aStack.GetCount() - 1);
      continue;
    }
    // The link index advances before Enter, so this frame goes on with its next link when the
    // branch is done.
    const u32 next = m_auLinks[current.m_uFirstLink + top.m_uNextLink++];
    // Cuts cycles: after going from one sector through a portal into the next, a link back to a
    // record still on the stack is not followed.
    if (m_aRecords[next].m_uFlags & kOnPath) continue;
    // Copied: entering may move the stack.
    SPlane passed[CSGCamera::kPlaneCount];
    for (u32 i = 0; i < CSGCamera::kPlaneCount; ++i) passed[i] = top.m_aPlanes[i];
    Enter(next, camera, passed);
  }
}

u32 CSGPortalCuller::ClipQuad(Vec3 out[kMaxPolygon], const Vec3 quad[4], const SPlane in[6], const CSGCamera* camera) {
  const Vec3 forward = camera ? camera->m_Spatial.m_World.m_Transform.rows[2] : Vec3{};
  // Wound so that the polygon's normal points away from the camera.
  SPolygon polygon;
  const Vec3 normal = Cross((quad[1] - quad[0]) * 0.125f, (quad[2] - quad[0]) * 0.125f);
  // A normal against the view direction means the quad is seen from its other side; taking corners
  // 3, 2, 1, 0 flips it. PlaneThroughEye depends on this winding to put the opening inside.
  // Without a camera the product is 0 and the order stays.
  const bool reversed = Dot(normal, forward) < 0;
  for (u32 i = 0; i < 4; ++i) polygon.Add(quad[reversed ? 3 - i : i]);

  SPolygon clipped;
  for (u32 p = 0; p < CSGCamera::kPlaneCount; ++p) {
    ClipAgainst(polygon, in[p], clipped);
    if (clipped.m_uCount == 0) return 0;
    polygon = clipped;
  }
  for (u32 i = 0; i < polygon.m_uCount; ++i) out[i] = polygon.m_av[i];
  return polygon.m_uCount;
}

bool CSGPortalCuller::ClipPortal(SPlane out[6], const Vec3 quad[4], const SPlane in[6], const CSGCamera* camera) {
  SPolygon polygon;
  polygon.m_uCount = ClipQuad(polygon.m_av, quad, in, camera);
  if (polygon.m_uCount == 0) return false;
  const Vec3 eye = camera ? camera->m_Spatial.m_World.m_Transform.Translation() : Vec3{};
  const u32 n = polygon.m_uCount;

  // Too few vertices make no portal plane: the near plane keeps the view at
  // least as wide as the opening. Three on one line give a normal without
  // length, a plane that leaves everything inside.
  out[0] = in[0];
  if (n >= 3) {
    const Vec3& a = polygon.m_av[0];
    const Vec3 portal = Normalise(Cross((polygon.m_av[1] - a) * 0.125f, (polygon.m_av[2] - a) * 0.125f));
    // The normal points away from the camera, so what lies before the opening falls outside.
    out[0] = {portal, -Dot(portal, a)};
  }
  out[1] = in[1];
  for (u32 i = 2; i < CSGCamera::kPlaneCount; ++i) out[i] = in[i];
  // The four side planes need four edges; a smaller polygon keeps the incoming ones, which are
  // wider than the opening but hide nothing that shows through it.
  if (n <= 3) return true;

  Vec3 corners[kMaxPolygon];
  for (u32 i = 0; i < n; ++i) {
    const Vec3& v = polygon.m_av[i];
    // The vector's length grows with the two edges that meet at v and falls to 0 when they are in
    // line, so it measures how much the corner matters to the shape.
    corners[i] = Cross((polygon.At(i + n - 1) - v) * (1.0f / 256), (v - polygon.At(i + 1)) * (1.0f / 256));
  }
  SEdge edges[kMaxPolygon];
  for (u32 i = 0; i < n; ++i) {
    // An edge is ranked by the corners at both of its ends. A square opening of side 256 has
    // corner vectors of length 1, which add up to 2, so each key is 4.
    edges[i] = {(corners[i] + corners[(i + 1) % n]).LengthSquared(), polygon.m_av[i], polygon.At(i + 1)};
  }
  // Insertion sort: the comparison is not a strict ordering, which this
  // tolerates.
  for (u32 i = 1; i < n; ++i) {
    const SEdge edge = edges[i];
    u32 j = i;
    for (; j > 0 && ComesBefore(edge, edges[j - 1]); --j) edges[j] = edges[j - 1];
    edges[j] = edge;
  }
  // With five or more edges only the four ranked highest get a plane, so the view stays a little
  // wider than the opening instead of cutting into it. The slots follow the ranking, so a slot
  // stands for no fixed side.
  for (u32 i = 0; i < 4; ++i) out[2 + i] = PlaneThroughEye(eye, edges[i].m_vStart, edges[i].m_vEnd);
  return true;
}

// --- Stored form ---------------------------------------------------------------------

bool CSGPortalCuller::Read(CChunkReader& reader) {
  FreeTables();
  // Entries are filed only after the whole read has succeeded; on failure the tables go, so no
  // unchecked index is left to follow.
  if (!CSGGroup::Read(reader) || !ReadTables(reader)) {
    FreeTables();
    return false;
  }
  PlaceEntries();
  return true;
}

bool CSGPortalCuller::ReadTables(CChunkReader& reader) {
  u32 counts[4];
  for (u32& count : counts) {
    if (!reader.ReadU32(count)) return false;
    // The limit applies to each table and comes before SetCount, which bounds what a damaged count
    // can allocate.
    if (count > kMaxTable) {
      reader.SetFailed("CSGPortalCuller::Read", "count > MAX_PORTAL_TABLE");
      return false;
    }
  }
  if (!m_aRecords.SetCount(counts[0]) || !m_auLinks.SetCount(counts[1]) || !m_aPlanes.SetCount(counts[2]) ||
      !m_aQuads.SetCount(counts[3])) {
    return false;
  }
  for (SPortalRecord& record : m_aRecords) {
    if (!ReadU16(reader, record.m_uFirstLink) || !ReadU16(reader, record.m_uLinkCount) ||
        !ReadU16(reader, record.m_uPlaneCount) || !ReadU16(reader, record.m_uFirstPlane) ||
        !reader.ReadU32(record.m_uFlags)) {
      return false;
    }
  }
  for (u16& link : m_auLinks) {
    if (!ReadU16(reader, link)) return false;
  }
  for (SPlane& plane : m_aPlanes) {
    if (!reader.ReadVec3(plane.m_vNormal) || !reader.ReadReal(plane.m_fD)) return false;
  }
  for (SPortalQuad& quad : m_aQuads) {
    for (Vec3& corner : quad.m_avCorners) {
      if (!reader.ReadVec3(corner)) return false;
    }
  }
  // Checked once here; Enter and Visit then index the tables without range tests on links and
  // quads.
  if (!TablesAreConsistent()) {
    reader.SetFailed("CSGPortalCuller::Read", "index outside its table");
    return false;
  }
  return true;
}

bool CSGPortalCuller::TablesAreConsistent() const {
  for (u32 i = 0; i < m_aRecords.GetCount(); ++i) {
    const SPortalRecord& record = m_aRecords[i];
    if (u32{record.m_uFirstLink} + record.m_uLinkCount > m_auLinks.GetCount()) return false;
    for (u32 k = 0; k < record.m_uLinkCount; ++k) {
      if (m_auLinks[record.m_uFirstLink + k] >= m_aRecords.GetCount()) return false;
    }
    if (IsPortal(i)) {
      // A portal uses m_uFirstPlane as the number of its one quad; its plane count is not looked
      // at.
      if (record.m_uFirstPlane >= m_aQuads.GetCount()) return false;
    } else if (u32{record.m_uFirstPlane} + record.m_uPlaneCount > m_aPlanes.GetCount()) {
      return false;
    }
  }
  return true;
}

bool CSGPortalCuller::Write(CChunkWriter& writer) const {
  if (!CSGGroup::Write(writer)) return false;
  const u32 counts[4] = {m_aRecords.GetCount(), m_auLinks.GetCount(), m_aPlanes.GetCount(), m_aQuads.GetCount()};
  for (u32 count : counts) {
    if (!writer.WriteU32(count)) return false;
  }
  for (const SPortalRecord& record : m_aRecords) {
    if (!WriteU16(writer, record.m_uFirstLink) || !WriteU16(writer, record.m_uLinkCount) ||
        !WriteU16(writer, record.m_uPlaneCount) || !WriteU16(writer, record.m_uFirstPlane) ||
        !writer.WriteU32(record.m_uFlags)) {
      return false;
    }
  }
  for (u16 link : m_auLinks) {
    if (!WriteU16(writer, link)) return false;
  }
  for (const SPlane& plane : m_aPlanes) {
    if (!writer.WriteVec3(plane.m_vNormal) || !writer.WriteReal(plane.m_fD)) return false;
  }
  for (const SPortalQuad& quad : m_aQuads) {
    for (const Vec3& corner : quad.m_avCorners) {
      if (!writer.WriteVec3(corner)) return false;
    }
  }
  return true;
}

void CSGPortalCuller::CopyFrom(const CSGObject& source, bool deep) {
  FreeTables();
  CSGGroup::CopyFrom(source, deep);
  if (const CSGPortalCuller* portal = KindCast<CSGPortalCuller>(&source)) {
    m_iCameraRecord = portal->m_iCameraRecord;
    if (m_aRecords.SetCount(portal->m_aRecords.GetCount())) {
      for (u32 i = 0; i < m_aRecords.GetCount(); ++i) {
        const SPortalRecord& from = portal->m_aRecords[i];
        SPortalRecord& to = m_aRecords[i];
        // The entry list is not copied, since it points to the source's entries; PlaceEntries
        // builds the copy's own.
        to.m_uFlags = from.m_uFlags;
        to.m_uLinkCount = from.m_uLinkCount;
        to.m_uFirstLink = from.m_uFirstLink;
        to.m_uPlaneCount = from.m_uPlaneCount;
        to.m_uFirstPlane = from.m_uFirstPlane;
      }
    }
    m_auLinks = portal->m_auLinks;
    m_aPlanes = portal->m_aPlanes;
    m_aQuads = portal->m_aQuads;
    // A copy cut short by memory holds nothing rather than unchecked links.
    if (m_aRecords.GetCount() != portal->m_aRecords.GetCount() ||
        m_auLinks.GetCount() != portal->m_auLinks.GetCount() || m_aPlanes.GetCount() != portal->m_aPlanes.GetCount() ||
        m_aQuads.GetCount() != portal->m_aQuads.GetCount()) {
      FreeTables();
    }
  }
  // Runs even when no tables were copied; with no sectors, every entry goes to m_apOutside.
  PlaceEntries();
}

}  // namespace vost
