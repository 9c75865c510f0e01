#pragma once

// CSGPolyShape: the scene graph's mesh instance ("SGPS"): a spatial object
// that places a CPolyMesh in the world, tints it, shows it by camera distance
// with hysteresis (four squared-distance bands), fades it in and out, fades
// it by the angle at which it faces the camera, binds the mesh's bones to
// named nodes of the scene and builds their skinning palette, and submits the
// mesh during the cull pass. Given a CMeshCache, it keeps a transformed copy
// of its vertices in a slot of the cache and has that drawn while it does
// not move.
//
// Stored form after the spatial part (SGSpatial.h), with the object version
// w of the record (written as 1) and the file version v:
//   the mesh, one tagged record (anything but a mesh leaves the shape empty)
//   colour r, g, b, a; bands b0, b1, b2, b3; fade        (16.16 fixed words)
//   fade rate                                             (w >= 1; else 1.0)
//   distance scale                          (v >= 0x10011; else 0.0625 and
//                                 b1 / 65536, b2 and b3 / 256 on reading)
// b2 and b3 are written clamped to [-32767, 32767]. The flags 0x400, 0x800
// and 0x2000 are stored besides the hidden bit.
//
// Ownership: the mesh and the cache are shared by counted reference; the
// bone bindings are weak references to nodes of the tree; the palette is the
// shape's own. Main thread only.

#include "foundation/Array.h"
#include "foundation/Color.h"
#include "foundation/Matrix.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"
#include "scenegraph/MeshCache.h"
#include "scenegraph/PolyMesh.h"
#include "scenegraph/SGSpatial.h"

namespace vost {

/// One row of the skinning palette: three per bone.
struct SPaletteRow {
  float m_af[4] = {};
};

class CSGPolyShape : public CSGSpatial {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Flag bits (besides those of CSGObject).
  static constexpr u32 kFlagDistanceBands = 0x400;
  static constexpr u32 kFlagFade = 0x800;
  static constexpr u32 kFlagInBand = 0x1000;
  static constexpr u32 kFlagFacingFade = 0x2000;
  static constexpr u32 kFlagCached = 0x4000;
  static constexpr u32 kFlagSlotStale = 0x8000;
  static constexpr u32 kFlagUnmoved = 0x10000;
  static constexpr u32 kFlagPaletteStale = 0x20000;
  static constexpr u32 kSavedFlags = 0x2C01;
  /// The file version from which the distance scale is stored.
  static constexpr u32 kDistanceScaleVersion = 0x10011;
  /// The most a stored far band can say.
  static constexpr float kBandLimit = 32767.0f;

  CSGPolyShape() = default;
  /// Gives the cache slot back first.
  ~CSGPolyShape() override;

  /// The stored fields' own reads do not fail the shape: once the spatial
  /// part is read, the shape is read.
  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;
  TSmartPtr<CSGObject> CreateInstance() const override;
  /// The spatial part; the mesh and cache shared; colour, fade, bands and
  /// scales by value. No cache slot, bindings or palette: they are made
  /// afresh.
  void CopyFrom(const CSGObject& source, bool deep) override;
  /// The controller, the mesh's materials and the fade.
  void Animate(float dt) override;
  /// The mesh's bound replaces the local sphere and box (zero without one).
  CBoundSphere GetBound() override;
  /// Layer, hidden and frustum tests, the distance bands with their fade
  /// and the facing fade, then Submit with the tint and alpha applied.
  void Cull(CSGCamera* camera, CSGCullContext* context) override;
  void Render() override;
  /// Marks the shape moved (slot stale) or unmoved, then the spatial update.
  u32 UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags) override;
  bool IsValid() const override { return true; }
  u32 GetSavedFlagMask() const override { return kSavedFlags; }

  /// Hands the mesh to the renderer: through the mesh cache when one is set
  /// and the shape is cached or has not moved, else through the mesh with
  /// the palette rebuilt when it is stale. `context` may be null.
  void Submit(CSGCamera* camera, CSGCullContext* context);
  /// Binds each bone of the mesh to the node of its name found below the
  /// shape's parent (a null binding when none is found).
  void BindBones();
  /// Three rows per bone of the mesh, in bone order: a bone whose node lives
  /// maps the bind pose into the shape's space through the node's world
  /// transform; any other keeps the bind pose (identity rows).
  void RebuildPalette();

  const TArray<SPaletteRow>& GetPalette() const { return m_aPalette; }

  /// Alpha, red, green, blue; multiplied into the context's tint.
  Color4 m_Colour{1, 1, 1, 1};
  TSmartPtr<CPolyMesh> m_spMesh;
  i32 m_iCacheSlot = -1;
  TSmartPtr<CMeshCache> m_spMeshCache;
  TArray<TWeakPtr<CSGObject>> m_aBoneNodes;
  TArray<SPaletteRow> m_aPalette;
  /// Squared scaled distances; b0 <= b1 < b2 <= b3 in use.
  float m_fBand0 = 0, m_fBand1 = 0, m_fBand2 = 0, m_fBand3 = 0;
  float m_fFade = 1.0f;
  /// Fade change per second.
  float m_fFadeRate = 1.0f;
  /// Multiplies the camera distance before the band test.
  float m_fDistanceScale = 1.0f;

 private:
  /// The cache path of Submit; false when the ordinary path must draw.
  bool SubmitCached();
  void TakeMeshBound();
};

}  // namespace vost
