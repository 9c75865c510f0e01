#pragma once

// The bounding and transform blocks that every spatial node of the scene
// keeps: a box, a sphere, and a transform block (CBoundVolume) that pairs a
// sphere with a 4x3 matrix and an identity flag. Plain values: no allocation,
// nothing owned, one thread at a time.

#include "foundation/ComposeRows.h"
#include "foundation/MathConstants.h"
#include "foundation/Matrix.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class CBoundBox {
 public:
  void Reset() { m_vMin = m_vMax = Vec3{}; }

  Vec3 m_vMin;
  Vec3 m_vMax;
};

/// A sphere whose radius is 0 or less is empty: it encloses nothing and adds
/// nothing to a merge.
class CBoundSphere {
 public:
  constexpr CBoundSphere() = default;
  constexpr CBoundSphere(const Vec3& centre, float radius) : m_vCentre(centre), m_fRadius(radius) {}

  void Reset() {
    m_vCentre = Vec3{};
    m_fRadius = 0;
  }
  bool IsEmpty() const { return !(m_fRadius > 0); }

  /// Grows this sphere to the smallest one enclosing both. A sphere that
  /// already encloses the other (within 0.0001) is kept as it is.
  void Merge(const CBoundSphere& other);

  Vec3 m_vCentre;
  float m_fRadius = 0;
};

/// `local` carried through `parent` into `out` (which may be either): each
/// row summed as Matrix33::Transform and TransformPoint sum it, in their
/// order, so that the bits are theirs. CBoundVolume::Compose's product.
void ComposeTransform(const Matrix43& parent, const Matrix43& local, Matrix43& out);

/// Where a camera-facing (billboard) composition looks: the camera's world
/// position and up vector, supplied by the scene graph.
struct SBillboardCamera {
  Vec3 position;
  Vec3 up;
};

/// A transform block: a bounding sphere, the block's matrix, and a flag that
/// says the matrix is the identity and may be skipped.
class CBoundVolume {
 public:
  static constexpr i32 kModeBillboard = 1;

  /// The identity block: zero sphere, identity matrix, flag set.
  constexpr CBoundVolume() : m_Transform(kMatrix43Identity), m_bIdentity(true) {}
  /// Sphere (centre, radius 0), the matrix, the flag.
  constexpr CBoundVolume(const Matrix43& transform, const Vec3& centre, bool identity)
      : m_Sphere(centre, 0), m_Transform(transform), m_bIdentity(identity) {}

  /// Zero sphere and identity flag clear; the matrix is left as it is.
  void Clear();
  bool IsIdentity() const { return m_bIdentity; }
  /// Consistency hook for the scene graph's checks; every block passes.
  bool IsValid() const { return true; }

  /// This block's sphere becomes `local` carried into this block's space:
  /// the centre moves as a point, the radius is copied (scale not applied).
  void SetBound(const CBoundSphere& local);

  /// Called on the parent's world block: writes the child's world transform
  /// into `out` (its sphere is left alone). `out` may be `local`. Inline:
  /// every bone of a skeleton comes through here every tick.
  [[gnu::always_inline]] void Compose(const CBoundVolume& local, CBoundVolume& out) const {
    ComposeWith<false>(local, out);
  }
  /// Compose for a `local` whose axes (the matrix's first nine floats) are
  /// the identity's bits, as the caller has checked: the same bits, without
  /// the products by 1 and the repeated ones by 0.
  [[gnu::always_inline]] void ComposePlainAxes(const CBoundVolume& local, CBoundVolume& out) const {
    ComposeWith<true>(local, out);
  }

  /// As above for any mode but kModeBillboard or without a camera. In
  /// billboard mode `out` gets a look-at from the child's world position to
  /// the camera, and the axis rows of `local` are overwritten with out's axes
  /// times the transpose of this block's, so that local times this block gives
  /// the facing orientation (exactly so for orthonormal axes); out's flag is
  /// left as it was.
  void Compose(CBoundVolume& local, CBoundVolume& out, i32 mode, const SBillboardCamera* camera) const;

  CBoundSphere m_Sphere;
  Matrix43 m_Transform;
  bool m_bIdentity = false;

 private:
  template <bool plainAxes>
  [[gnu::always_inline]] void ComposeWith(const CBoundVolume& local, CBoundVolume& out) const {
    if (m_bIdentity) {
      out.m_Transform = local.m_Transform;
      out.m_bIdentity = local.m_bIdentity;
      return;
    }
    if (local.m_bIdentity) {
      out.m_Transform = m_Transform;
      out.m_bIdentity = false;
      return;
    }
    if (plainAxes) {
      ComposePlainRows(m_Transform, local.m_Transform, out.m_Transform);
    } else {
      ComposeRows(m_Transform, local.m_Transform, out.m_Transform);
    }
    out.m_bIdentity = false;
  }
};

/// The block handed out for an object without a spatial block of its own.
inline constexpr CBoundVolume kBoundVolumeIdentity;

}  // namespace vost
