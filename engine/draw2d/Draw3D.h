#pragma once

// CDraw3D: the 2D drawer re-targeted into the world, with which the game
// draws sprites and text on planes between the world's 3D passes. Every 2D
// operation of the drawer still builds its quads in drawing units; the 3D
// drawer places each vertex on the plane of the selected projection slot:
//
//   position = x * row 0 of the slot + y * row 1 + the origin
//
// SetSlotAxes stores the negated axes scaled by the extents, so 2D x and y
// (y down on screen) grow along the negated plane axes. Vertices carry a 3D
// position, the colour and one uv set.
//
// Begin3D and End3D bracket a block: the camera given to Begin3D supplies the
// view and projection when End3D plays the batches, with the depth test and
// writes chosen by SetDepthMode. Inside a block the clip is widened far past
// the screen (quads are no longer culled against it), pixel snapping is off
// and the shapes that are not plain quads (circles, rings, quads with a
// colour per corner) draw nothing.
//
// Ownership: the drawer counts the camera of the current block. Main thread
// only, like every drawer.

#include "draw2d/Draw2D.h"
#include "foundation/MathConstants.h"
#include "foundation/Matrix.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "render/RenderCall.h"
#include "render/RenderTypes.h"

namespace vost {

class CSGCamera;

class CDraw3D : public CDraw2D {
  VOST_DECLARE_RTTI()

 public:
  static constexpr u32 kSlots = 8;
  static constexpr u32 kQuads = 1024;
  /// Position as three floats, colour bytes, one float uv set.
  static constexpr u32 kVertexFormat = kVertexPosition3Float | kVertexColor | kVertexUV0Float;  // 0x2101
  /// Blended, no depth test or writes, no face culling.
  static constexpr u32 kDefaultRenderFlags = RCF_TWO_SIDED | RCF_NO_DEPTH_WRITE | RCF_NO_DEPTH_TEST | RCF_TRANSPARENT;
  /// How far past the screen the clip reaches inside a block, in units.
  static constexpr float kClipReachLow = -1000.0f;
  static constexpr float kClipReachHigh = 2000.0f;

  CDraw3D();

  bool CreateVertexStream(u32 count) override;
  /// The vertex callback first, then the slot mapping.
  void AddVertex(u32 color, float x, float y, float u, float v) override;
  /// One batch with the block's depth mode, the default shader and the
  /// device's view and projection.
  void RenderBatch(const SDrawCall& call) override;

  /// Starts a block drawn through `camera` (null keeps the device's view).
  void Begin3D(CSGCamera* camera);
  /// Applies the camera, plays the block's batches and restores the 2D
  /// state: shapes, clip and pixel snapping.
  void End3D();
  /// Slot `slot` (0 to 7; others are ignored) maps x along -xAxis *
  /// extents.x and y along -yAxis * extents.y.
  void SetSlotAxes(u32 slot, const Vec3& xAxis, const Vec3& yAxis, const Vec2& extents);
  /// The slot of the following vertices (0 to 7; others are ignored).
  void SelectSlot(u32 slot);
  void SetOrigin(const Vec3& origin) { m_vOrigin = origin; }
  /// Depth test and depth writes on or off, and whether the test passes on
  /// greater depths.
  void SetDepthMode(bool depthTest, bool depthWrite, bool greater);
  /// Appends a vertex at a world position, without the slot mapping.
  virtual void AddVertex3D(const Vec3& position, u32 color, float u, float v);

  u32 GetSelectedSlot() const { return m_iSlot; }
  const Matrix33& GetSlot(u32 slot) const { return m_aSlots[slot < kSlots ? slot : 0]; }

  TSmartPtr<CSGCamera> m_spCamera;
  CRenderCall m_RenderCall;
  Vec2 m_aSlotExtents[kSlots];
  /// Row 0 the plane's x axis, row 1 its y axis; row 2 takes no part.
  Matrix33 m_aSlots[kSlots];
  /// Where 2D (0, 0) lands.
  Vec3 m_vOrigin{0, 0, 0};
  u32 m_iSlot = 0;
  u8 m_bDepthGreater = 0;
};

}  // namespace vost
