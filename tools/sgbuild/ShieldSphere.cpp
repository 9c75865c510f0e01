// "shield_sphere", built in code: each face of an icosahedron split into
// four, every corner pushed out onto the unit sphere.

#include "ShieldSphere.h"

#include "foundation/FourCC.h"
#include "render/RenderTypes.h"
#include "scenegraph/RenderMaterialArray.h"
#include "scenegraph/SGPolyShape.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

namespace sgbuild {

using namespace vost;

namespace {

/// The layer bit of the pass that draws shields (the highlight pass).
constexpr u32 kShieldLayer = 0x2000000;

// Gathers the sphere's corners and its triangle list. A corner is referred to by its position in
// m_aCorners, so corners are only appended and never reordered once an index to them has been
// handed out.
struct SSphere {
  std::vector<Vec3> m_aCorners;
  std::vector<u16> m_aIndices;
  // Keyed by the edge's two corner indices, smaller first. Neighbouring faces walk a shared edge
  // in opposite directions: {0, 11, 5} runs it from 5 to 0 and {0, 5, 1} from 0 to 5, yet both
  // find the entry (0, 5) and share one corner.
  std::map<std::pair<u16, u16>, u16> m_Midpoints;

  u16 Add(const Vec3& point) {
    m_aCorners.push_back(Normalise(point));
    return static_cast<u16>(m_aCorners.size() - 1);
  }
  /// The corner halfway along an edge, made once per edge.
  u16 Midpoint(u16 a, u16 b) {
    const std::pair<u16, u16> edge{std::min(a, b), std::max(a, b)};
    auto found = m_Midpoints.find(edge);
    if (found != m_Midpoints.end()) return found->second;
    // The average of two corners lies on the chord, inside the sphere; the Normalise in Add pushes
    // it out to radius 1.
    const u16 corner = Add((m_aCorners[a] + m_aCorners[b]) * 0.5f);
    m_Midpoints.emplace(edge, corner);
    return corner;
  }
};

SSphere MakeSphere() {
  SSphere sphere;
  // The golden ratio, about 1.618. The corners below are about 1.902 from the origin until Add
  // scales them to length 1.
  const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
  const Vec3 corners[12] = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                            {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
  // These must go in before any midpoint, since the face table counts on them having the indices 0
  // to 11.
  for (const Vec3& corner : corners) sphere.Add(corner);
  // Wound outwards.
  const u16 faces[20][3] = {{0, 11, 5},  {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                            {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                            {3, 8, 9},   {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
  for (const auto& face : faces) {
    const u16 ab = sphere.Midpoint(face[0], face[1]);
    const u16 bc = sphere.Midpoint(face[1], face[2]);
    const u16 ca = sphere.Midpoint(face[2], face[0]);
    // Three triangles at the face's corners, then the middle one, each keeping the face's winding.
    // The first face {0, 11, 5} gets the midpoints 12, 13 and 14 and yields 0 12 14, 11 13 12, 5
    // 14 13 and 12 13 14. Twenty faces give 240 indices.
    for (u16 index : {face[0], ab, ca, face[1], bc, ab, face[2], ca, bc, ab, bc, ca}) {
      sphere.m_aIndices.push_back(index);
    }
  }
  return sphere;
}

}  // namespace

TSmartPtr<CSGObject> BuildShieldSphere() {
  const SSphere sphere = MakeSphere();
  const u32 cornerCount = static_cast<u32>(sphere.m_aCorners.size());
  const u32 indexCount = static_cast<u32>(sphere.m_aIndices.size());
  TSmartPtr<CPolyMesh> mesh(new CPolyMesh());
  if (!mesh->CreateStreams(1, 1) ||
      !mesh->GetVertexStream(0)->Create(kVertexPosition3Float, cornerCount, kPrimitiveTriangles, 0) ||
      !mesh->GetIndexStream(0)->Create(kDataUInt16, indexCount, kPrimitiveTriangles, 0)) {
    return TSmartPtr<CSGObject>();
  }
  float* v = static_cast<float*>(mesh->GetVertexStream(0)->Lock(0, cornerCount));
  if (!v) return TSmartPtr<CSGObject>();
  // Packs three floats per corner without consulting the stride, which holds only while position
  // is the format's sole attribute.
  for (const Vec3& corner : sphere.m_aCorners) {
    *v++ = corner.x;
    *v++ = corner.y;
    *v++ = corner.z;
  }
  mesh->GetVertexStream(0)->Unlock();
  u16* i = static_cast<u16*>(mesh->GetIndexStream(0)->Lock(0, indexCount));
  if (!i) return TSmartPtr<CSGObject>();
  for (u16 index : sphere.m_aIndices) *i++ = index;
  mesh->GetIndexStream(0)->Unlock();

  mesh->m_spMaterials = new CRenderMaterialArray();
  if (!mesh->m_spMaterials->Resize(1)) return TSmartPtr<CSGObject>();
  mesh->m_spMaterials->GetEntry(0)->m_uShaderType = FourCC("aSHL");
  mesh->SetPartCount(1);
  // The single part has to span the whole index list for the full sphere to be drawn.
  mesh->GetPart(0).m_uIndexCount = indexCount;
  mesh->m_Sphere.m_vCentre = Vec3{};
  mesh->m_Sphere.m_fRadius = 1.0f;

  TSmartPtr<CSGPolyShape> shape(new CSGPolyShape());
  shape->SetNameFromCString("shield_sphere");
  shape->m_spMesh = mesh;
  shape->m_uiLayerMask = kShieldLayer;
  shape->m_Spatial.m_Local.m_Sphere = mesh->m_Sphere;
  return TSmartPtr<CSGObject>(shape.Get());
}

}  // namespace sgbuild
