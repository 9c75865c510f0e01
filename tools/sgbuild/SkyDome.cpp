// "sky_dome", built in code: rings of constant elevation from 40 degrees
// below the horizon up to a single corner at the zenith.

#include "SkyDome.h"

#include "render/RenderTypes.h"
#include "scenegraph/RenderMaterialArray.h"
#include "scenegraph/SGPolyShape.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace sgbuild {

using namespace vost;

namespace {

/// The main pass's colour layer (the world draws its backdrop in it).
constexpr u32 kColourLayer = 0x1;
constexpr u32 kSegments = 24;
/// Ring elevations in degrees; the zenith corner closes the top.
constexpr float kRingElevations[] = {-40, -12, 0, 8, 20, 35, 50, 65, 78};
// Nine rings of 24 corners and the zenith make 217 corners, well within 16-bit indices.
constexpr u32 kRings = sizeof(kRingElevations) / sizeof(kRingElevations[0]);
constexpr float kDegrees = 3.14159265f / 180.0f;

struct SCorner {
  Vec3 m_vPosition;
  Vec3 m_vColour;
};

/// The sky's colour at elevation `sine` (the corner's height over the
/// radius): haze below the horizon, then the horizon fading into the
/// zenith.
Vec3 SkyColour(float sine) {
  // Full haze is reached at a sine of -0.25, about 14 degrees down: the ring at -12 degrees gets t
  // = 0.83, the one at -40 is clamped to 1. At sine 0 both branches give kSkyHorizon, so the
  // colours meet without a seam.
  if (sine <= 0.0f) {
    const float t = std::min(1.0f, -sine * 4.0f);
    return kSkyHorizon + (kSkyGround - kSkyHorizon) * t;
  }
  // The square root makes the blue set in quickly above the horizon: at 8 degrees the sine is 0.14
  // but t is already 0.37.
  const float t = std::sqrt(sine);
  return kSkyHorizon + (kSkyZenith - kSkyHorizon) * t;
}

SCorner Corner(float elevation, float azimuth) {
  const float c = std::cos(elevation);
  // Both angles are in radians. The direction has length 1 by construction, so its y is the sine
  // that SkyColour expects.
  const Vec3 direction{c * std::cos(azimuth), std::sin(elevation), c * std::sin(azimuth)};
  return {direction * kSkyRadius, SkyColour(direction.y)};
}

/// Appends the triangle wound counter-clockwise as seen from the centre.
void AddInward(std::vector<u16>& indices, const std::vector<SCorner>& corners, u16 a, u16 b, u16 c) {
  const Vec3& pa = corners[a].m_vPosition;
  const Vec3 normal = Cross(corners[b].m_vPosition - pa, corners[c].m_vPosition - pa);
  // The dome is centred on the origin, so a corner's position also points outwards. A normal along
  // it means the triangle faces away from the centre, and swapping two corners turns it round;
  // callers may therefore pass corners in either order.
  if (Dot(normal, pa) > 0.0f) std::swap(b, c);
  indices.insert(indices.end(), {a, b, c});
}

// Adding 0.5 rounds to the nearest step, so 0.72 becomes 184 rather than 183. The clamp keeps the
// value within a byte's range before the cast.
u8 Byte(float channel) { return static_cast<u8>(std::clamp(channel, 0.0f, 1.0f) * 255.0f + 0.5f); }

}  // namespace

TSmartPtr<CSGObject> BuildSkyDome() {
  std::vector<SCorner> corners;
  // Lowest ring first, each ring's segments in a row: `at` below computes indices from exactly
  // this order.
  for (u32 ring = 0; ring < kRings; ++ring) {
    for (u32 segment = 0; segment < kSegments; ++segment) {
      const float azimuth = static_cast<float>(segment) * (2.0f * 3.14159265f / kSegments);
      corners.push_back(Corner(kRingElevations[ring] * kDegrees, azimuth));
    }
  }
  // Taken before the push, so it is the index the zenith corner is about to get, 216.
  const u16 zenith = static_cast<u16>(corners.size());
  corners.push_back({Vec3{0, kSkyRadius, 0}, kSkyZenith});

  std::vector<u16> indices;
  // The modulo joins the last segment back to the first, so at(2, 24) is 48, the same as at(2, 0),
  // and no ring needs a duplicate corner.
  const auto at = [](u32 ring, u32 segment) { return static_cast<u16>(ring * kSegments + segment % kSegments); };
  // Two triangles per cell between neighbouring rings. The top ring has no ring above it and is
  // closed by the fan below; nothing closes the dome beneath the lowest ring.
  for (u32 ring = 0; ring + 1 < kRings; ++ring) {
    for (u32 segment = 0; segment < kSegments; ++segment) {
      AddInward(indices, corners, at(ring, segment), at(ring, segment + 1), at(ring + 1, segment));
      AddInward(indices, corners, at(ring, segment + 1), at(ring + 1, segment + 1), at(ring + 1, segment));
    }
  }
  for (u32 segment = 0; segment < kSegments; ++segment) {
    AddInward(indices, corners, at(kRings - 1, segment), at(kRings - 1, segment + 1), zenith);
  }

  const u32 cornerCount = static_cast<u32>(corners.size());
  const u32 indexCount = static_cast<u32>(indices.size());
  TSmartPtr<CPolyMesh> mesh(new CPolyMesh());
  if (!mesh->CreateStreams(1, 1) ||
      !mesh->GetVertexStream(0)->Create(kVertexPosition3Float | kVertexColor, cornerCount, kPrimitiveTriangles, 0) ||
      !mesh->GetIndexStream(0)->Create(kDataUInt16, indexCount, kPrimitiveTriangles, 0)) {
    return TSmartPtr<CSGObject>();
  }
  CVertexStream* stream = mesh->GetVertexStream(0);
  // Attribute 2 is the vertex colour. Its offset and the stride are read from the stream, so the
  // loop doesn't assume how the vertex is packed beyond the position coming first.
  const u32 colourOffset = stream->GetAttributeOffset(2);
  u8* v = static_cast<u8*>(stream->Lock(0, cornerCount));
  if (!v) return TSmartPtr<CSGObject>();
  for (const SCorner& corner : corners) {
    const float position[3] = {corner.m_vPosition.x, corner.m_vPosition.y, corner.m_vPosition.z};
    std::memcpy(v, position, sizeof position);
    const u8 colour[4] = {Byte(corner.m_vColour.x), Byte(corner.m_vColour.y), Byte(corner.m_vColour.z), 255};
    std::memcpy(v + colourOffset, colour, sizeof colour);
    v += stream->m_uStride;
  }
  stream->Unlock();
  u16* i = static_cast<u16*>(mesh->GetIndexStream(0)->Lock(0, indexCount));
  if (!i) return TSmartPtr<CSGObject>();
  for (u16 index : indices) *i++ = index;
  mesh->GetIndexStream(0)->Unlock();

  mesh->m_spMaterials = new CRenderMaterialArray();
  if (!mesh->m_spMaterials->Resize(1)) return TSmartPtr<CSGObject>();
  mesh->SetPartCount(1);
  mesh->GetPart(0).m_uIndexCount = indexCount;
  mesh->m_Sphere.m_vCentre = Vec3{};
  // Every corner lies at exactly this distance from the origin, so the sphere bounds the mesh
  // tightly. The shape's local sphere is copied from it further down.
  mesh->m_Sphere.m_fRadius = kSkyRadius;

  TSmartPtr<CSGPolyShape> shape(new CSGPolyShape());
  shape->SetNameFromCString("sky_dome");
  shape->m_spMesh = mesh;
  // Only the colour layer: unlike the slabs' solid shapes, the dome stays out of the shadow layer.
  shape->m_uiLayerMask = kColourLayer;
  shape->m_Spatial.m_Local.m_Sphere = mesh->m_Sphere;
  return TSmartPtr<CSGObject>(shape.Get());
}

}  // namespace sgbuild
