#pragma once

// CSGCamera: a spatial object whose world transform is the eye ("SGCA"). It
// keeps a perspective projection (horizontal field of view in degrees and
// aspect width / height) or an orthographic one (view width and height in the
// same two fields), and derives from them and its world transform the six
// frustum planes that spatial culls test, the view matrix and the projection
// terms it hands to the render device.
//
// Conventions: the world matrix's rows are right R, up U, forward F and the
// position P; view space looks down its -z axis, with x = -R.(p - P),
// y = U.(p - P), z = -F.(p - P). Angles use the constant 3.1415 (with 1/180
// as 0.0055555557), not pi. Projected points are in normalised screen units:
// x grows to the left of R (the screen's right), y grows downwards.
//
// Caches are recomputed lazily: every setter raises its dirty bits
// (m_uiCamFlags), UpdateProjection and UpdateFrustum clear them, and the
// transform update, Apply and GetViewMatrix run what is stale. A camera read
// from a file is perspective and fully dirty.
//
// Stored form: the spatial part (SGSpatial.h), then aspect, field of view,
// near and far as 16.16 fixed words. Owns nothing beyond CSGSpatial's; main
// thread only.

#include "foundation/Bounds.h"
#include "foundation/Matrix.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "scenegraph/SGSpatial.h"

namespace vost {

class CAnimCurve;

class CSGCamera : public CSGSpatial {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// m_uiCamFlags bits.
  static constexpr u32 kProjectionScales = 0x3;
  static constexpr u32 kDepthTerms = 0x4;
  static constexpr u32 kOffsetTerms = 0x8;
  static constexpr u32 kProjectionDirty = 0x1F;
  static constexpr u32 kOrthographic = 0x1000;
  static constexpr u32 kFovChanged = 0x10000;
  static constexpr u32 kAspectChanged = 0x20000;
  static constexpr u32 kRangeChanged = 0x40000;
  static constexpr u32 kFrustumDirty = 0x80000;
  static constexpr u32 kFrustumBits = 0xF0000;
  static constexpr u32 kAllDirty = 0xF001F;
  /// What each field's change raises.
  static constexpr u32 kRaiseFov = 0x10001;
  static constexpr u32 kRaiseAspect = 0x20002;
  static constexpr u32 kRaiseRange = 0x40004;

  /// The frustum planes, in m_Planes order.
  enum EPlane : u32 { kPlaneNear, kPlaneFar, kPlaneSide0, kPlaneSide1, kPlaneSide2, kPlaneSide3, kPlaneCount };

  /// A point p is inside when normal . p + d >= 0.
  struct SPlane {
    Vec3 m_vNormal;
    float m_fD = 0;
  };

  CSGCamera() = default;

  bool Read(CChunkReader& reader) override;
  /// The spatial part, then the four reals; false at the first failed write.
  bool Write(CChunkWriter& writer) const override;
  TSmartPtr<CSGObject> CreateInstance() const override;
  /// The spatial part, the projection fields, the offset and the planes; the
  /// copy is fully dirty, so it derives its caches afresh.
  void CopyFrom(const CSGObject& source, bool deep) override;
  /// CSGSpatial's update; when the camera moved, was forced or its frustum
  /// is stale, the projection (if stale) and the frustum are recomputed. Bit
  /// 0 of the result is always clear: a camera bounds nothing.
  u32 UpdateTransformFrom(CSGCamera* camera, const CBoundVolume& parent, u32 flags) override;

  // --- The camera's own operations --------------------------------------------

  /// Places the eye at `eye` looking at `target` with the world's up (0, 1, 0).
  virtual void LookAt(const Vec3& eye, const Vec3& target);
  /// A look-at whose up vector is `up` leaned by `tilt` (x the sideways lean,
  /// damped as |tilt.z| grows; y below -0.7 raises the up component).
  virtual void LookAtTilted(const Vec3& eye, const Vec3& target, const Vec3& tilt, const Vec3& up);
  /// Brings the camera up to date and hands the view matrix and projection
  /// terms to the render device (nothing is handed without one).
  virtual void Apply();
  /// Apply with the local translation set to zero for the call.
  virtual void ApplyRotationOnly();

  /// The look-at with an explicit up vector.
  void LookAtUp(const Vec3& eye, const Vec3& target, const Vec3& up);

  /// Recomputes the stale projection terms. The depth terms follow the render
  /// device's depth convention (zero-to-one without a device).
  void UpdateProjection();
  /// Recomputes the six planes from the world matrix.
  void UpdateFrustum();
  /// The view matrix, rebuilt from the world matrix (updated first when the
  /// camera is dirty or its frustum stale).
  const Matrix43& GetViewMatrix();

  /// False when the sphere lies wholly outside one of the planes (its centre
  /// farther than its radius on the outer side).
  bool TestSphere(const CBoundSphere& sphere) const;

  /// Projects `point` to normalised screen units; a point behind or level
  /// with the eye gives the sign of its side (+-1 or 0 per axis) and false.
  bool Project(Vec2& out, const Vec3& point);
  /// Project, then scaled to a width x height rectangle when it succeeded.
  bool ProjectToRect(Vec2& out, const Vec3& point, float width, float height);
  /// ProjectToRect on the platform's screen; false without a platform.
  bool WorldToScreen(Vec2& out, const Vec3& point);
  /// The world point at `depth` along the view below render-target pixel
  /// (x, y). Without a render device or with an empty target the pixel
  /// counts as the target's centre.
  void ScreenToWorld(Vec3& out, float x, float y, float depth);
  /// Places the lens centre on render-target pixel (x, y); ignored without a
  /// render device or with an empty target.
  void SetProjectionCentre(float x, float y);

  /// 0 for an aspect within 0.01 of 16/9, 1 of 1.6, 2 of 4/3, 3 of 1.5,
  /// else 4.
  u32 GetAspectClass() const;

  /// Sets this camera between `a` and `b` at `t` (clamped to [0, 1]) eased by
  /// `easing`: fields and position interpolated, the rotation a slerp of the
  /// two world rotations, flags b's with everything dirty; then applied. The
  /// world transform is written directly; the local one is not touched.
  void BlendCameras(const CSGCamera& a, const CSGCamera& b, const CAnimCurve& easing, float t);

  // --- Setters that raise the dirty bits ----------------------------------------

  void SetFov(float fov);
  void SetAspect(float aspect);
  void SetNear(float nearPlane);
  void SetFar(float farPlane);
  void SetOffset(const Vec2& offset);
  void SetOrthographic(bool orthographic);
  bool IsOrthographic() const { return (m_uiCamFlags & kOrthographic) != 0; }

  /// Where a billboard below looks: the camera's world position and up axis
  /// (zero for null).
  static SBillboardCamera GetBillboardCamera(const CSGCamera* camera);

  u32 m_uiCamFlags = kAllDirty;
  /// Perspective: width over height. Orthographic: view width.
  float m_fAspect = 1.0f;
  /// Perspective: horizontal field of view in degrees. Orthographic: view
  /// height.
  float m_fFov = 90.0f;
  float m_fNear = 1.0f;
  float m_fFar = 400.0f;
  /// Lens offset in normalised screen units.
  Vec2 m_vOffset;
  Matrix43 m_View;
  /// sin and cos of the horizontal and vertical half angles.
  float m_fSinH = 0, m_fSinV = 0, m_fCosH = 0, m_fCosV = 0;
  float m_fTanH = 0;
  /// m_fTanH / m_fAspect.
  float m_fTanV = 0;
  SPlane m_Planes[kPlaneCount];
  /// x scale, y scale, depth a, depth b, -offset x, -offset y.
  float m_afProj[6] = {};
};

}  // namespace vost
