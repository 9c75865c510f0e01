// CSGPortalCuller: the portal clip (from the front, from behind, outside a
// plane, a corner within the tolerance, six vertices), the walk through a
// portal, a direct three-sector cycle, a camera in no sector, entries in two
// sectors, locating the camera, and the stored form with corrupted counts and
// indices.

#include "CullerFixtures.h"
#include "world/SGPortalCuller.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace vost::test {
namespace {

using SPlane = CSGPortalCuller::SPlane;

/// A plane that everything is inside.
constexpr SPlane kOpen{{0, 0, 0}, 1.0f};

/// The box [lo, hi] as six inward planes.
std::vector<SPlane> BoxPlanes(const Vec3& lo, const Vec3& hi) {
  return {{{1, 0, 0}, -lo.x}, {{-1, 0, 0}, hi.x}, {{0, 1, 0}, -lo.y},
          {{0, -1, 0}, hi.y}, {{0, 0, 1}, -lo.z}, {{0, 0, -1}, hi.z}};
}

bool Inside(const SPlane planes[6], const Vec3& p) {
  for (u32 i = 0; i < 6; ++i) {
    if (Dot(planes[i].m_vNormal, p) + planes[i].m_fD < 0) return false;
  }
  return true;
}

/// Builds the tables record by record.
class CPortalBuilder {
 public:
  explicit CPortalBuilder(CSGPortalCuller& culler) : m_Culler(culler) {}

  u16 Sector(const std::vector<SPlane>& planes) {
    SPortalRecord& record = *m_Culler.m_aRecords.AppendNew();
    record.m_uFirstPlane = static_cast<u16>(m_Culler.m_aPlanes.GetCount());
    record.m_uPlaneCount = static_cast<u16>(planes.size());
    for (const SPlane& plane : planes) m_Culler.m_aPlanes.Append(plane);
    return static_cast<u16>(m_Culler.m_aRecords.GetCount() - 1);
  }
  u16 Portal(const SPortalQuad& quad) {
    SPortalRecord& record = *m_Culler.m_aRecords.AppendNew();
    record.m_uFlags = CSGPortalCuller::kPortal;
    record.m_uFirstPlane = static_cast<u16>(m_Culler.m_aQuads.GetCount());
    m_Culler.m_aQuads.Append(quad);
    return static_cast<u16>(m_Culler.m_aRecords.GetCount() - 1);
  }
  /// Gives every record its links, in record order.
  void Link(const std::vector<std::vector<u16>>& links) {
    for (u32 i = 0; i < links.size(); ++i) {
      m_Culler.m_aRecords[i].m_uFirstLink = static_cast<u16>(m_Culler.m_auLinks.GetCount());
      m_Culler.m_aRecords[i].m_uLinkCount = static_cast<u16>(links[i].size());
      for (u16 link : links[i]) m_Culler.m_auLinks.Append(link);
    }
  }

 private:
  CSGPortalCuller& m_Culler;
};

/// The opening between the two rooms below: 2 x 2 at z = 10.
constexpr SPortalQuad kDoor{{{-1, -1, 10}, {1, -1, 10}, {1, 1, 10}, {-1, 1, 10}}};

/// Two rooms along Z, A (z 0 to 10) and B (z 10 to 20), joined by kDoor.
TSmartPtr<CSGPortalCuller> MakeTwoRooms() {
  TSmartPtr<CSGPortalCuller> culler(new CSGPortalCuller());
  CPortalBuilder build(*culler);
  build.Sector(BoxPlanes({-5, -5, 0}, {5, 5, 10}));
  build.Portal(kDoor);
  build.Sector(BoxPlanes({-5, -5, 10}, {5, 5, 20}));
  build.Link({{1}, {0, 2}, {1}});
  return culler;
}

bool IsVisible(const CSGPortalCuller& culler, const CSGObject* object) {
  return culler.m_apVisible.Find(object) != TArray<CSGObject*>::kNotFound;
}

using PortalTest = CullerTest;

TEST_F(PortalTest, ClipNarrowsTheViewToTheOpening) {
  TSmartPtr<CSGCamera> camera = MakeCamera({0, 0, 5}, {0, 0, 10});
  SPlane out[6];
  ASSERT_TRUE(CSGPortalCuller::ClipPortal(out, kDoor.m_avCorners, camera->m_Planes, camera.Get()));
  // The portal plane faces away from the camera through the opening.
  EXPECT_NEAR(out[0].m_vNormal.z, 1.0f, 1e-5f);
  EXPECT_NEAR(out[0].m_fD, -10.0f, 1e-4f);
  EXPECT_TRUE(Inside(out, {0, 0, 15}));
  // Twice as far from the eye as the door: the cone is 4 wide there.
  EXPECT_TRUE(Inside(out, {1.9f, 0, 15}));
  EXPECT_FALSE(Inside(out, {2.1f, 0, 15}));
  EXPECT_FALSE(Inside(out, {0, -2.1f, 15}));
  EXPECT_FALSE(Inside(out, {0, 0, 9}));  // before the door

  // Seen from behind (corners in the other order) it is the same opening.
  const SPortalQuad reversed{{kDoor.m_avCorners[3], kDoor.m_avCorners[2], kDoor.m_avCorners[1], kDoor.m_avCorners[0]}};
  SPlane back[6];
  ASSERT_TRUE(CSGPortalCuller::ClipPortal(back, reversed.m_avCorners, camera->m_Planes, camera.Get()));
  EXPECT_NEAR(back[0].m_vNormal.z, 1.0f, 1e-5f);
  EXPECT_TRUE(Inside(back, {1.9f, 0, 15}));
  EXPECT_FALSE(Inside(back, {2.1f, 0, 15}));

  // Behind the camera: no part of the opening is in view.
  TSmartPtr<CSGCamera> away = MakeCamera({0, 0, 5}, {0, 0, 0});
  EXPECT_FALSE(CSGPortalCuller::ClipPortal(out, kDoor.m_avCorners, away->m_Planes, away.Get()));
}

TEST_F(PortalTest, ClipKeepsCornersWithinTheToleranceAndCutsOthers) {
  struct Case {
    SPlane plane;
    u32 vertices;
  } cases[] = {
      {{{1, 0, 0}, 0.99995f}, 4},  // the corners at x = -1 lie 0.00005 behind: kept
      {{{1, 0, 0}, 0.9998f}, 4},   // cut: two crossings replace the two corners
      {{{1, 0, 0}, 0.0f}, 4},      // half the quad
      {{{-1, -1, 0}, 1.5f}, 5},    // one corner cut off
      {{{1, 0, 0}, -2.0f}, 0},     // wholly outside
  };
  for (const Case& c : cases) {
    const SPlane planes[6] = {c.plane, kOpen, kOpen, kOpen, kOpen, kOpen};
    Vec3 polygon[CSGPortalCuller::kMaxPolygon];
    EXPECT_EQ(CSGPortalCuller::ClipQuad(polygon, kDoor.m_avCorners, planes, nullptr), c.vertices) << c.plane.m_fD;
  }
  // The tolerance keeps the corner itself, not a crossing near it.
  const SPlane touching[6] = {{{1, 0, 0}, 0.99995f}, kOpen, kOpen, kOpen, kOpen, kOpen};
  Vec3 polygon[CSGPortalCuller::kMaxPolygon];
  ASSERT_EQ(CSGPortalCuller::ClipQuad(polygon, kDoor.m_avCorners, touching, nullptr), 4u);
  EXPECT_EQ(polygon[0], kDoor.m_avCorners[0]);
}

TEST_F(PortalTest, TwoCutCornersGiveSixVerticesAndSidePlanesFromFourEdges) {
  TSmartPtr<CSGCamera> camera = MakeCamera({0, 0, 5}, {0, 0, 10});
  SPlane in[6];
  std::copy(camera->m_Planes, camera->m_Planes + 6, in);
  in[2] = {Normalise({-1, -1, 0}), 1.5f * 0.70710678f};
  in[3] = {Normalise({1, 1, 0}), 1.5f * 0.70710678f};
  Vec3 polygon[CSGPortalCuller::kMaxPolygon];
  EXPECT_EQ(CSGPortalCuller::ClipQuad(polygon, kDoor.m_avCorners, in, camera.Get()), 6u);
  SPlane out[6];
  ASSERT_TRUE(CSGPortalCuller::ClipPortal(out, kDoor.m_avCorners, in, camera.Get()));
  // The view through the opening stays inside: the planes through the chosen
  // edges never cut into the polygon. Points just inside each vertex, half
  // again as far from the eye.
  Vec3 centre;
  for (u32 i = 0; i < 6; ++i) centre += polygon[i] * (1.0f / 6);
  const Vec3 eye{0, 0, 5};
  for (u32 i = 0; i < 6; ++i) {
    const Vec3 inward = polygon[i] * 0.98f + centre * 0.02f;
    EXPECT_TRUE(Inside(out, eye + (inward - eye) * 1.5f)) << i;
  }
  EXPECT_FALSE(Inside(out, eye + (Vec3{0.9f, 0.9f, 10} - eye) * 1.5f));  // a cut corner
}

TEST_F(PortalTest, PlanesThroughPointsOnOneLineLeaveEverythingInside) {
  TSmartPtr<CSGCamera> camera = MakeCamera({0, 0, 0}, {0, 0, 10});
  const auto zero = [](const SPlane& plane) { return plane.m_vNormal == Vec3{} && plane.m_fD == 0; };
  // The first three corners on one line: no portal plane.
  const SPortalQuad flat{{{-1, 0, 10}, {0, 0, 10}, {1, 0, 10}, {0, 1, 10}}};
  SPlane out[6];
  ASSERT_TRUE(CSGPortalCuller::ClipPortal(out, flat.m_avCorners, camera->m_Planes, camera.Get()));
  EXPECT_TRUE(zero(out[0]));
  // An opening seen edge on, one edge running straight away from the eye:
  // no side plane through that edge.
  const SPortalQuad edgeOn{{{0, 0, 5}, {0, 0, 10}, {1, 0, 10}, {1, 0, 5}}};
  ASSERT_TRUE(CSGPortalCuller::ClipPortal(out, edgeOn.m_avCorners, camera->m_Planes, camera.Get()));
  EXPECT_EQ(std::count_if(out + 2, out + 6, zero), 1);
}

TEST_F(PortalTest, WalksThroughThePortalWithTheNarrowedView) {
  TSmartPtr<CSGPortalCuller> culler = MakeTwoRooms();
  TSmartPtr<CSGSpatial> near = MakeSpatial("near", {3, 0, 8}, 0.5f);
  TSmartPtr<CSGSpatial> through = MakeSpatial("through", {0, 0, 15}, 0.5f);
  TSmartPtr<CSGSpatial> beside = MakeSpatial("beside", {4, 0, 15}, 0.5f);
  for (CSGSpatial* object : {near.Get(), through.Get(), beside.Get()}) ASSERT_TRUE(culler->AddChild(object));

  TSmartPtr<CSGCamera> camera = MakeCamera({0, 0, 1}, {0, 0, 10});
  culler->GatherVisible(camera.Get(), nullptr);
  EXPECT_EQ(culler->m_iCameraRecord, 0);
  EXPECT_TRUE(IsVisible(*culler, near.Get()));
  EXPECT_TRUE(IsVisible(*culler, through.Get()));
  EXPECT_FALSE(IsVisible(*culler, beside.Get()));  // in the frustum, but not through the door
  EXPECT_TRUE(culler->m_aRecords[0].m_uFlags & CSGPortalCuller::kHoldsCamera);
  for (const SPortalRecord& record : culler->m_aRecords) EXPECT_FALSE(record.m_uFlags & CSGPortalCuller::kOnPath);

  // Looking away: the door is behind the camera.
  TSmartPtr<CSGCamera> away = MakeCamera({0, 0, 9}, {0, 0, 0});
  culler->GatherVisible(away.Get(), nullptr);
  EXPECT_FALSE(IsVisible(*culler, through.Get()));

  // From the far room the walk goes back through the door the other way.
  TSmartPtr<CSGCamera> back = MakeCamera({3, 0, 19}, {3, 0, 8});
  culler->GatherVisible(back.Get(), nullptr);
  EXPECT_EQ(culler->m_iCameraRecord, 2);
  EXPECT_FALSE(IsVisible(*culler, near.Get()));
  EXPECT_TRUE(IsVisible(*culler, beside.Get()));
}

TEST_F(PortalTest, ACameraInNoSectorEmptiesTheVisibleList) {
  TSmartPtr<CSGPortalCuller> culler = MakeTwoRooms();
  TSmartPtr<CSGSpatial> object = MakeSpatial("object", {0, 0, 5}, 0.5f);
  ASSERT_TRUE(culler->AddChild(object.Get()));
  TSmartPtr<CSGCamera> inside = MakeCamera({0, 0, 1}, {0, 0, 10});
  culler->GatherVisible(inside.Get(), nullptr);
  ASSERT_EQ(culler->m_apVisible.GetCount(), 1u);
  TSmartPtr<CSGCamera> outside = MakeCamera({0, 50, 5}, {0, 0, 5}, {0, 0, 1});
  culler->GatherVisible(outside.Get(), nullptr);
  EXPECT_TRUE(culler->m_apVisible.IsEmpty());
  EXPECT_EQ(culler->m_iCameraRecord, 0);
  culler->RemoveChild(object.Get());
  culler->GatherVisible(outside.Get(), nullptr);
  EXPECT_TRUE(culler->m_apVisible.IsEmpty());
}

TEST_F(PortalTest, ADirectThreeSectorCycleIsWalkedAndEachEntryGatheredOnce) {
  TSmartPtr<CSGPortalCuller> culler(new CSGPortalCuller());
  CPortalBuilder build(*culler);
  build.Sector(BoxPlanes({-5, -5, 0}, {5, 5, 10}));
  build.Sector(BoxPlanes({-5, -5, 10}, {5, 5, 20}));
  build.Sector(BoxPlanes({-5, -5, 20}, {5, 5, 30}));
  build.Link({{1, 2}, {2, 0}, {0, 1}});
  // Straddles sectors 1 and 2: listed in both, gathered once.
  TSmartPtr<CSGSpatial> straddling = MakeSpatial("straddling", {0, 0, 20}, 1.0f);
  TSmartPtr<CSGSpatial> first = MakeSpatial("first", {0, 0, 5}, 0.5f);
  TSmartPtr<CSGSpatial> last = MakeSpatial("last", {0, 0, 25}, 0.5f);
  for (CSGSpatial* object : {straddling.Get(), first.Get(), last.Get()}) ASSERT_TRUE(culler->AddChild(object));
  EXPECT_EQ(culler->m_aRecords[1].m_apEntries.GetCount(), 1u);
  EXPECT_EQ(culler->m_aRecords[2].m_apEntries.GetCount(), 2u);

  TSmartPtr<CSGCamera> camera = MakeCamera({0, 0, 1}, {0, 0, 30});
  culler->GatherVisible(camera.Get(), nullptr);
  EXPECT_EQ(culler->m_apVisible.GetCount(), 3u);
  for (const SPortalRecord& record : culler->m_aRecords) {
    EXPECT_TRUE(record.m_uFlags & CSGPortalCuller::kGathered);
    EXPECT_FALSE(record.m_uFlags & CSGPortalCuller::kOnPath);
  }

  // Moving out of sector 1 leaves only sector 2's list.
  Matrix43 transform = kMatrix43Identity;
  transform.Translation() = {0, 0, 22};
  straddling->m_Spatial.SetLocalTransform(transform);
  straddling->UpdateTransform(nullptr, 0);
  culler->UpdateObject(straddling.Get());
  EXPECT_TRUE(culler->m_aRecords[1].m_apEntries.IsEmpty());
  EXPECT_EQ(culler->m_aRecords[2].m_apEntries.GetCount(), 2u);
  transform.Translation() = {0, 0, 40};
  straddling->m_Spatial.SetLocalTransform(transform);
  straddling->UpdateTransform(nullptr, 0);
  culler->UpdateObject(straddling.Get());
  EXPECT_EQ(culler->m_aRecords[2].m_apEntries.GetCount(), 1u);
  EXPECT_EQ(culler->m_apOutside.GetCount(), 1u);
}

TEST_F(PortalTest, LocatesTheCameraInTheRememberedOrTheFirstSector) {
  TSmartPtr<CSGPortalCuller> culler(new CSGPortalCuller());
  CPortalBuilder build(*culler);
  build.Portal(kDoor);
  build.Sector(BoxPlanes({0, 0, 0}, {1, 1, 1}));
  build.Sector({});
  build.Sector({});
  i32 record = -1;
  EXPECT_TRUE(culler->LocateCamera({0.5f, 0.5f, 0.5f}, record));
  EXPECT_EQ(record, 1);
  EXPECT_TRUE(culler->LocateCamera({9, 9, 9}, record));
  EXPECT_EQ(record, 2);  // the first sector without planes
  record = 3;
  EXPECT_TRUE(culler->LocateCamera({0.5f, 0.5f, 0.5f}, record));
  EXPECT_EQ(record, 3);  // a plane-less remembered sector holds it too
  record = 0;            // a portal is never the camera's record
  EXPECT_TRUE(culler->LocateCamera({0.5f, 0.5f, 0.5f}, record));
  EXPECT_EQ(record, 1);
}

/// The two rooms as a stored record, with the link, plane and quad words
/// patched by `patch` (record index, field, value) where asked.
CBytes TwoRoomsRecord(const TSmartPtr<CSGPortalCuller>& rooms, u32 counts[4]) {
  CBytes body;
  body.Common("portals", 0, CFactoryContext::kVersion).U32(0xFFFFFFFFu).U32(0);
  for (u32 i = 0; i < 4; ++i) body.U32(counts[i]);
  for (const SPortalRecord& r : rooms->m_aRecords) {
    body.U16(r.m_uFirstLink).U16(r.m_uLinkCount).U16(r.m_uPlaneCount).U16(r.m_uFirstPlane).U32(r.m_uFlags);
  }
  for (u16 link : rooms->m_auLinks) body.U16(link);
  for (const SPlane& p : rooms->m_aPlanes) body.Vec(p.m_vNormal.x, p.m_vNormal.y, p.m_vNormal.z).Real(p.m_fD);
  for (const SPortalQuad& q : rooms->m_aQuads) {
    for (const Vec3& c : q.m_avCorners) body.Vec(c.x, c.y, c.z);
  }
  CBytes record;
  record.Record("SGPC", body);
  return record;
}

TEST_F(PortalTest, StoredFormRoundTripsAndCorruptTablesFail) {
  TSmartPtr<CSGPortalCuller> rooms = MakeTwoRooms();
  rooms->m_aRecords[2].m_uFlags = 0x20;  // stored, not interpreted
  TSmartPtr<CSerializable> read = Read(Write(rooms.Get()));
  CSGPortalCuller* copy = KindCast<CSGPortalCuller>(read.Get());
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->m_aRecords.GetCount(), 3u);
  EXPECT_EQ(copy->m_aRecords[1].m_uFirstLink, 1u);
  EXPECT_EQ(copy->m_aRecords[1].m_uLinkCount, 2u);
  EXPECT_EQ(copy->m_aRecords[2].m_uFlags, 0x20u);
  EXPECT_EQ(copy->m_aPlanes[7].m_fD, 5.0f);
  EXPECT_EQ(copy->m_aQuads[0].m_avCorners[2], kDoor.m_avCorners[2]);
  EXPECT_EQ(copy->m_iCameraRecord, -1);

  u32 counts[4] = {3, 4, 12, 1};
  const Bytes good = File(CFactoryContext::kVersion, TwoRoomsRecord(rooms, counts));
  ASSERT_NE(Read(good).Get(), nullptr);

  struct Case {
    const char* what;
    std::function<void()> corrupt;
  };
  TSmartPtr<CSGPortalCuller> bad = MakeTwoRooms();
  std::vector<Case> cases = {
      {"link past the table", [&] { bad->m_aRecords[1].m_uLinkCount = 4; }},
      {"link to no record", [&] { bad->m_auLinks[0] = 3; }},
      {"planes past the table", [&] { bad->m_aRecords[2].m_uFirstPlane = 7; }},
      {"quad past the table", [&] { bad->m_aRecords[1].m_uFirstPlane = 1; }},
  };
  for (const Case& c : cases) {
    bad = MakeTwoRooms();
    c.corrupt();
    bool failed = false;
    EXPECT_EQ(Read(File(CFactoryContext::kVersion, TwoRoomsRecord(bad, counts)), &failed).Get(), nullptr) << c.what;
    EXPECT_TRUE(failed) << c.what;
  }
  for (u32 i = 0; i < 4; ++i) {
    u32 large[4] = {3, 4, 12, 1};
    large[i] = 10001;
    EXPECT_EQ(Read(File(CFactoryContext::kVersion, TwoRoomsRecord(rooms, large))).Get(), nullptr) << i;
    // Counts larger than the data: the read runs out and fails.
    large[i] = 9999;
    EXPECT_EQ(Read(File(CFactoryContext::kVersion, TwoRoomsRecord(rooms, large))).Get(), nullptr) << i;
  }
  for (size_t length = 8; length < good.size(); ++length) {
    TSmartPtr<CSerializable> cut = Read(Bytes(good.begin(), good.begin() + static_cast<long>(length)));
    if (CSGPortalCuller* culler = KindCast<CSGPortalCuller>(cut.Get())) {
      EXPECT_EQ(culler->m_aRecords.GetCount(), 3u);
    }
  }
}

TEST_F(PortalTest, CopyKeepsTheTablesAndRegistersTheChildren) {
  TSmartPtr<CSGPortalCuller> rooms = MakeTwoRooms();
  TSmartPtr<CSGSpatial> object = MakeSpatial("object", {0, 0, 15}, 0.5f);
  ASSERT_TRUE(rooms->AddChild(object.Get()));
  TSmartPtr<CSGObject> clone = rooms->Clone();
  CSGPortalCuller* copy = KindCast<CSGPortalCuller>(clone.Get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->m_auLinks.GetCount(), 4u);
  ASSERT_EQ(copy->m_aRecords[2].m_apEntries.GetCount(), 1u);
  EXPECT_NE(copy->m_aRecords[2].m_apEntries[0]->m_spObject.Get(), object.Get());
}

}  // namespace
}  // namespace vost::test
