#pragma once

// The lit meshes of the scenes sgbuild writes: a texture that names its file
// (the reading device loads it from the data folder) and a box with a
// normal and texture coordinates at every corner, which the main pass lights
// under the matte shader. Building needs a render device for the streams.

#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "render/Texture.h"
#include "scenegraph/PolyMesh.h"

namespace sgbuild {

/// A texture that names its file; the reading device loads it.
class CNamedTexture : public vost::CTexture {
 public:
  explicit CNamedTexture(const char* file) {
    m_sFileName = file;
    m_Size.m_uFlags = vost::kTextureLinear | vost::kTextureMipFilter;
  }
};

/// The panel the props' boxes wear on every side: a bevelled rim and a
/// little grain, near white, so the box's colour shows through it (drawn by
/// slab_textures.py).
extern const char* const kPropTexture;

/// A box of half extents `half` around the origin: four corners a side, each
/// with the side's outward normal and the whole texture across the side,
/// wound counter-clockwise seen from outside. Drawn with `shader` (0 is the
/// engine's unlit default) in `colour` (red in bits 0-7, green 8-15, blue
/// 16-23, alpha 24-31), with `texture` when it is not null. Null when memory
/// runs out.
vost::TSmartPtr<vost::CPolyMesh> LitBoxMesh(const vost::Vec3& half, vost::u32 colour, vost::u32 shader,
                                            const char* texture);

}  // namespace sgbuild
