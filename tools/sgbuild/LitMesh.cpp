// The lit box (LitMesh.h): six sides of four corners, so each corner carries
// its own side's normal and the flat shading reads the box's shape.

#include "LitMesh.h"

#include "render/RenderTypes.h"
#include "scenegraph/RenderMaterialArray.h"

#include <cstring>
#include <new>

namespace sgbuild {

using namespace vost;

// Builds a box as one mesh part with one material. The table of sides drives a single loop that
// scales each side by the half extents and writes its corners and indices into locked streams.
// Material and bounding sphere are filled in afterwards. A failed step returns a null pointer, and
// the smart pointer releases the partly built mesh.
const char* const kPropTexture = "textures/prop_panel.png";

namespace {

// Multiplies component by component, so a side's axis keeps its direction and sign: {-1, 0, 0}
// with half extents {2, 3, 4} gives {-2, 0, 0}.
Vec3 Scale(const Vec3& a, const Vec3& b) { return Vec3{a.x * b.x, a.y * b.y, a.z * b.z}; }

/// A box's six sides: the outward normal and the two axes along the side,
/// u x v = normal, so that the corners -u-v, +u-v, +u+v, -u+v wind
/// counter-clockwise seen from outside.
struct SBoxSide {
  Vec3 normal, u, v;
};
constexpr SBoxSide kBoxSides[6] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                                   {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
                                   {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}}};
// Must name the same attributes the corner loop writes, since the stream's offsets and stride are
// read back from it.
constexpr u32 kLitFormat = kVertexPosition3Float | kVertexNormalFloat | kVertexUV0Float;

}  // namespace

TSmartPtr<CPolyMesh> LitBoxMesh(const Vec3& half, u32 colour, u32 shader, const char* texture) {
  // Six sides of four corners make 24 vertices; six sides of two triangles make 36 indices.
  constexpr u32 kVertices = 24, kIndices = 36;
  TSmartPtr<CPolyMesh> mesh(new (std::nothrow) CPolyMesh());
  if (!mesh || !mesh->CreateStreams(1, 1) ||
      !mesh->GetVertexStream(0)->Create(kLitFormat, kVertices, kPrimitiveTriangles, 0) ||
      !mesh->GetIndexStream(0)->Create(kDataUInt16, kIndices, kPrimitiveTriangles, 0)) {
    return TSmartPtr<CPolyMesh>();
  }
  CVertexStream* stream = mesh->GetVertexStream(0);
  u8* v = static_cast<u8*>(stream->Lock(0, kVertices));
  u16* i = static_cast<u16*>(mesh->GetIndexStream(0)->Lock(0, kIndices));
  if (!v || !i) return TSmartPtr<CPolyMesh>();
  const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  u16 first = 0;
  for (const SBoxSide& side : kBoxSides) {
    // For half {1, 2, 3} the +x side has centre {1, 0, 0}, u {0, 2, 0} and w {0, 0, 3}, so its
    // first corner is {1, -2, -3}.
    const Vec3 centre = Scale(side.normal, half), u = Scale(side.u, half), w = Scale(side.v, half);
    const Vec3 corners[4] = {centre - u - w, centre + u - w, centre + u + w, centre - u + w};
    for (u32 k = 0; k < 4; ++k) {
      std::memcpy(v + stream->GetAttributeOffset(0), &corners[k], sizeof(Vec3));
      // The normal is copied unscaled, so it stays unit length whatever the box's size.
      std::memcpy(v + stream->GetAttributeOffset(1), &side.normal, sizeof(Vec3));
      std::memcpy(v + stream->GetAttributeOffset(3), &uvs[k], sizeof(Vec2));
      v += stream->m_uStride;
    }
    // Both triangles share the diagonal 0-2 and keep the corners' winding; the second side, with
    // `first` at 4, gets 4, 5, 6, 4, 6, 7.
    for (u16 k : {0, 1, 2, 0, 2, 3}) *i++ = static_cast<u16>(first + k);
    first = static_cast<u16>(first + 4);
  }
  stream->Unlock();
  mesh->GetIndexStream(0)->Unlock();
  mesh->m_spMaterials = new (std::nothrow) CRenderMaterialArray();
  if (!mesh->m_spMaterials || !mesh->m_spMaterials->Resize(1)) return TSmartPtr<CPolyMesh>();
  CRenderMaterial* material = mesh->m_spMaterials->GetEntry(0);
  material->m_uShaderType = shader;
  material->m_uFlags |= kMaterialUseColor;
  material->m_uColor = colour;
  if (texture) {
    material->m_spTexture = new (std::nothrow) CNamedTexture(texture);
    if (!material->m_spTexture) return TSmartPtr<CPolyMesh>();
    material->m_aspTextures[0] = material->m_spTexture;
  }
  mesh->SetPartCount(1);
  mesh->GetPart(0).m_uIndexCount = kIndices;
  mesh->m_Sphere.m_vCentre = Vec3{};
  // The half diagonal reaches the corners: half {1, 2, 2} gives radius 3.
  mesh->m_Sphere.m_fRadius = half.Length();
  return mesh;
}

}  // namespace sgbuild
