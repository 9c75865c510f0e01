#include "foundation/Bounds.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vost {

namespace {
// Lets a sphere that touches the other's boundary from inside count as
// enclosing it, and keeps concentric spheres away from the division by d.
constexpr float kEnclosureTolerance = 0.0001f;

/// The product of ComposeTransform and CBoundVolume::Compose, inline in both.
[[gnu::always_inline]] inline void ComposeRows(const Matrix43& parent, const Matrix43& local, Matrix43& out) {
  // Every row of the local matrix, translation included, through the
  // parent's: the axes' product and the translation's transform in one pass,
  // both read whole before `out` (which may be either) is written. The sums
  // are those of Matrix33::Transform and TransformPoint, in their order.
#if defined(__SSE2__)
  // A row in the lanes x, y, z: each lane does the scalar sums' operations
  // in their order, so the bits are the same. The fourth lane holds
  // whatever the load brought and is never stored.
  const float* p = &parent[0].x;
  const __m128 p0 = _mm_loadu_ps(p);
  const __m128 p1 = _mm_loadu_ps(p + 3);
  const __m128 p2 = _mm_loadu_ps(p + 6);
  const __m128 p8 = _mm_loadu_ps(p + 8);
  const __m128 p3 = _mm_shuffle_ps(p8, p8, _MM_SHUFFLE(3, 3, 2, 1));
  // The local rows read whole (the last one's lanes 0 to 2 from the load
  // that ends with it) and each of x, y, z spread over the lanes.
  const float* l = &local[0].x;
  const __m128 loaded[4] = {_mm_loadu_ps(l), _mm_loadu_ps(l + 3), _mm_loadu_ps(l + 6), _mm_loadu_ps(l + 8)};
  __m128 rows[4];
  for (int i = 0; i < 3; ++i) {
    const __m128 row = loaded[i];
    rows[i] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(p0, _mm_shuffle_ps(row, row, _MM_SHUFFLE(0, 0, 0, 0))),
                                    _mm_mul_ps(p1, _mm_shuffle_ps(row, row, _MM_SHUFFLE(1, 1, 1, 1)))),
                         _mm_mul_ps(p2, _mm_shuffle_ps(row, row, _MM_SHUFFLE(2, 2, 2, 2))));
  }
  // Lanes 1, 2, 3 of the last load are the translation's x, y, z.
  const __m128 t = loaded[3];
  rows[3] = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(p0, _mm_shuffle_ps(t, t, _MM_SHUFFLE(1, 1, 1, 1))),
                                             _mm_mul_ps(p1, _mm_shuffle_ps(t, t, _MM_SHUFFLE(2, 2, 2, 2)))),
                                  _mm_mul_ps(p2, _mm_shuffle_ps(t, t, _MM_SHUFFLE(3, 3, 3, 3)))),
                       p3);
  // In order, each store's fourth lane overwritten by the next row; the
  // last row's three lanes alone.
  float* o = &out[0].x;
  _mm_storeu_ps(o, rows[0]);
  _mm_storeu_ps(o + 3, rows[1]);
  _mm_storeu_ps(o + 6, rows[2]);
  _mm_storel_pi(reinterpret_cast<__m64*>(o + 9), rows[3]);
  _mm_store_ss(o + 11, _mm_shuffle_ps(rows[3], rows[3], _MM_SHUFFLE(2, 2, 2, 2)));
#else
  const Matrix43 p = parent;
  const Matrix43 l = local;
  for (int i = 0; i < 3; ++i) out[i] = p[0] * l[i].x + p[1] * l[i].y + p[2] * l[i].z;
  out[3] = p[0] * l[3].x + p[1] * l[3].y + p[2] * l[3].z + p[3];
#endif
}

}  // namespace

void CBoundSphere::Merge(const CBoundSphere& other) {
  if (other.IsEmpty()) return;
  if (IsEmpty()) {
    *this = other;
    return;
  }
  const float d = Distance(m_vCentre, other.m_vCentre);
  if (m_fRadius - d + kEnclosureTolerance >= other.m_fRadius) return;
  if (other.m_fRadius - d + kEnclosureTolerance >= m_fRadius) {
    *this = other;
    return;
  }
  const float radius = (m_fRadius + other.m_fRadius + d) * 0.5f;
  m_vCentre += (other.m_vCentre - m_vCentre) * ((radius - m_fRadius) / d);
  m_fRadius = radius;
}

void ComposeTransform(const Matrix43& parent, const Matrix43& local, Matrix43& out) { ComposeRows(parent, local, out); }

void CBoundVolume::Clear() {
  m_Sphere.Reset();
  m_bIdentity = false;
}

void CBoundVolume::SetBound(const CBoundSphere& local) {
  m_Sphere.m_vCentre = m_bIdentity ? local.m_vCentre : m_Transform.TransformPoint(local.m_vCentre);
  m_Sphere.m_fRadius = local.m_fRadius;
}

void CBoundVolume::Compose(const CBoundVolume& local, CBoundVolume& out) const {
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
  ComposeRows(m_Transform, local.m_Transform, out.m_Transform);
  out.m_bIdentity = false;
}

void CBoundVolume::Compose(CBoundVolume& local, CBoundVolume& out, i32 mode, const SBillboardCamera* camera) const {
  if (mode != kModeBillboard || !camera) {
    Compose(local, out);
    return;
  }
  const Vec3& position = local.m_Transform.Translation();
  const Vec3 eye = m_bIdentity ? position : m_Transform.TransformPoint(position);
  out.m_Transform.LookAt(eye, camera->position, camera->up);

  Matrix33 axes = out.m_Transform.GetAxes();
  if (!m_bIdentity) axes.MultiplyTransposed(m_Transform.GetAxes());
  local.m_Transform.SetAxes(axes);
}

}  // namespace vost
