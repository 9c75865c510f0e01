#pragma once

// CSGProjector: a scene-graph leaf that lays a texture onto the level's
// ground below it and carries it along as it moves ("SGPR"). Its transform
// and box give the position, orientation and size of the projected
// rectangle: the box's x extent across, its z extent along.
//
// Every transform update that moves it recomputes the texture matrix, which
// maps positions into the texture so that the projector's centre lands in the
// texture's middle. A ground-anchored projector (projection mode 1) also
// draws: when a visible cull finds it moved, it asks the collision world of
// the cull context for the ground triangles within reach, copies at most 64
// of them into its own vertex stream (lifted 0.2 off the ground, relative to
// an anchor point, coloured by their depth below it) and submits them with
// the light-map shader as a drop shadow. Small moves (under 0.1 in each
// axis and in radius, 0.2 in intensity) keep the geometry; the same
// triangles found again are only recoloured. A projector of any other mode
// keeps its matrix current but draws nothing itself: the renderer reads it
// as the light map of other draws.
//
// Stored form after the spatial part (SGSpatial.h):
//   the texture, one tagged object ("#RES" for none; anything but a texture
//                is dropped)
//   u32 projection mode (1: ground-anchored; any other value reads, and is
//       written back, as 0)
//   real range, real falloff (16.16 fixed)      (version 0x10015 and later)
//
// Ownership: the projector counts its four textures and owns its vertex
// stream. Main thread only, inside the cull traversal: the build reads the
// collision world's result lists straight after its query.

#include "foundation/MathConstants.h"
#include "foundation/Matrix.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "render/RenderCall.h"
#include "render/RenderProjector.h"
#include "render/RenderTypes.h"
#include "scenegraph/SGSpatial.h"

namespace vost {

class CTexture;
class CVertexStream;

class CSGProjector : public CSGSpatial, public IRenderProjector {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  static constexpr u32 kRangeVersion = 0x10015;
  static constexpr u32 kMaxTriangles = 64;
  /// Position and colour: three floats and four bytes.
  static constexpr u32 kVertexFormat = kVertexPosition3Float | kVertexColor;  // 0x101
  static constexpr u32 kGroundAnchored = 1;
  /// The light-map shader ("Receive LightMap").
  static constexpr u32 kShader = 9;
  /// Darkens what lies below by the projected colour.
  static constexpr u32 kBlendWord = 6;

  CSGProjector();
  ~CSGProjector() override;

  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;
  TSmartPtr<CSGObject> CreateInstance() const override;
  /// The spatial part, the textures, the matrices' ground basis and texture
  /// matrix, range, falloff, intensity, the mode flags and the blend word.
  /// The geometry is not copied: the copy builds its own on its first cull.
  void CopyFrom(const CSGObject& source, bool deep) override;
  /// Builds (when anchored and moved) and submits the geometry of a visible
  /// projector.
  void Cull(CSGCamera* camera, CSGCullContext* context) override;
  void Render() override {}
  /// The spatial update, then the texture matrix when the projector moved,
  /// was forced or its transform is marked dirty.
  u32 UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags) override;

  /// Mode 1 sets the three mode flags together, anything else clears them.
  void SetProjectionMode(u32 mode);
  bool IsGroundAnchored() const { return m_bAnchored && m_bGroundAligned && m_bAutoRebuild; }
  /// Fills the vertex stream from the ground triangles around the
  /// projector, or recolours it, or keeps it (see the file comment).
  void BuildGeometry(CSGCullContext* context);
  /// The colour byte of a vertex `depth` below the anchor along the up axis
  /// (negative: above it), less the lift of 0.2: full strength down to the
  /// range, fading to nothing over the falloff, twice as fast above.
  u8 ShadeAt(float depth) const;

  // --- IRenderProjector ----------------------------------------------------------
  CTexture* GetProjectedTexture() const override { return m_spTextures[0].Get(); }
  bool IsDropShadow() const override { return m_bAutoRebuild != 0; }
  u32 GetMatrixMode() const override { return m_bAnchored; }
  const Matrix43& GetTextureMatrix() const override { return m_TextureMatrix; }

  CRenderCall m_RenderCall;
  TSmartPtr<CTexture> m_spTextures[4];
  float m_fRange = 10.0f;
  float m_fFalloff = 5.0f;
  float m_fIntensity = 1.0f;
  u32 m_bAnchored = 0;
  u32 m_bGroundAligned = 0;
  u8 m_bAutoRebuild = 0;
  u32 m_uiShader = kShader;
  Matrix43 m_TextureMatrix = kMatrix43Identity;
  /// Its rotation stays the identity; its translation is the anchor.
  Matrix43 m_ModelMatrix = kMatrix43Identity;
  u32 m_uiTriangleCount = 0;
  CVertexStream* m_pVertexStream = nullptr;
  u8 m_bGeometryDirty = 1;
  Vec3 m_vLastPosition{0, 0, 0};
  /// 0: never built.
  float m_fLastRadius = 0.0f;
  float m_fLastIntensity = 0.0f;
  /// Of the triangles' addresses: equal only for the same set in the same
  /// order.
  u32 m_uiTriangleHash = 0;
  u8 m_bTransformDirty = 1;
  /// Rows right, up, forward of the last ground-aligned axes.
  Matrix33 m_GroundBasis = kMatrix33Identity;

 private:
  /// Writes the colours of the first `count` vertices from their positions.
  void Recolour(u8* vertices, u32 count, const Vec3& up) const;
};

}  // namespace vost
