#pragma once

// The matrix product under ComposeTransform and CBoundVolume::Compose, in a
// header of its own so that the scene graph's per-bone compose inlines it:
// a skeleton's nodes each come through it every tick.

#include "foundation/MathConstants.h"
#include "foundation/Matrix.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vost {

#if defined(__SSE2__)
/// Lane `k` of `v` in all four lanes: one pshufd, which unlike shufps needs
/// no copy of `v` kept for the next lane.
template <int k>
[[gnu::always_inline]] inline __m128 SpreadLane(__m128 v) {
  return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(k, k, k, k)));
}

/// A parent's four rows in the lanes x, y, z; the fourth lane holds
/// whatever the load brought and is never stored.
struct SParentRows {
  __m128 p0, p1, p2, p3;
};

[[gnu::always_inline]] inline SParentRows LoadParentRows(const Matrix43& parent) {
  const float* p = &parent[0].x;
  return {_mm_loadu_ps(p), _mm_loadu_ps(p + 3), _mm_loadu_ps(p + 6),
          _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(_mm_loadu_ps(p + 8)), _MM_SHUFFLE(3, 3, 2, 1)))};
}

/// The translation through the parent: `t` holds the local translation's
/// x, y, z in lanes 1, 2, 3 (the load that ends with the matrix).
[[gnu::always_inline]] inline __m128 TranslationRow(const SParentRows& p, __m128 t) {
  return _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(p.p0, SpreadLane<1>(t)), _mm_mul_ps(p.p1, SpreadLane<2>(t))),
                               _mm_mul_ps(p.p2, SpreadLane<3>(t))),
                    p.p3);
}

/// In order, each store's fourth lane overwritten by the next row; the
/// last row's three lanes alone.
[[gnu::always_inline]] inline void StoreRows(Matrix43& out, __m128 r0, __m128 r1, __m128 r2, __m128 r3) {
  float* o = &out[0].x;
  _mm_storeu_ps(o, r0);
  _mm_storeu_ps(o + 3, r1);
  _mm_storeu_ps(o + 6, r2);
  _mm_storel_pi(reinterpret_cast<__m64*>(o + 9), r3);
  _mm_store_ss(o + 11, _mm_movehl_ps(r3, r3));
}
#endif

/// `local` carried through `parent` into `out` (which may be either), the
/// sums of Matrix33::Transform and TransformPoint in their order.
[[gnu::always_inline]] inline void ComposeRows(const Matrix43& parent, const Matrix43& local, Matrix43& out) {
  // Every row of the local matrix, translation included, through the
  // parent's: the axes' product and the translation's transform in one pass,
  // both read whole before `out` (which may be either) is written.
#if defined(__SSE2__)
  // A row in the lanes x, y, z: each lane does the scalar sums' operations
  // in their order, so the bits are the same.
  const SParentRows p = LoadParentRows(parent);
  // The local rows read whole (the last one's lanes 0 to 2 from the load
  // that ends with it).
  const float* l = &local[0].x;
  const __m128 loaded[4] = {_mm_loadu_ps(l), _mm_loadu_ps(l + 3), _mm_loadu_ps(l + 6), _mm_loadu_ps(l + 8)};
  __m128 rows[3];
  for (int i = 0; i < 3; ++i) {
    const __m128 row = loaded[i];
    rows[i] = _mm_add_ps(_mm_add_ps(_mm_mul_ps(p.p0, SpreadLane<0>(row)), _mm_mul_ps(p.p1, SpreadLane<1>(row))),
                         _mm_mul_ps(p.p2, SpreadLane<2>(row)));
  }
  StoreRows(out, rows[0], rows[1], rows[2], TranslationRow(p, loaded[3]));
#else
  const Matrix43 p = parent;
  const Matrix43 l = local;
  for (int i = 0; i < 3; ++i) out[i] = p[0] * l[i].x + p[1] * l[i].y + p[2] * l[i].z;
  out[3] = p[0] * l[3].x + p[1] * l[3].y + p[2] * l[3].z + p[3];
#endif
}

/// ComposeRows for a `local` whose axes (its first nine floats) are the
/// identity's bits, as the caller has checked. Each axis row's sum is the
/// same: the parent's row times 1 is that row to the bit, and the products
/// with +0, one per parent row, are those that every row adds.
[[gnu::always_inline]] inline void ComposePlainRows(const Matrix43& parent, const Matrix43& local, Matrix43& out) {
#if defined(__SSE2__)
  const SParentRows p = LoadParentRows(parent);
  const __m128 t = _mm_loadu_ps(&local[0].x + 8);
  const __m128 zero = _mm_setzero_ps();
  const __m128 z0 = _mm_mul_ps(p.p0, zero);
  const __m128 z1 = _mm_mul_ps(p.p1, zero);
  const __m128 z2 = _mm_mul_ps(p.p2, zero);
  StoreRows(out, _mm_add_ps(_mm_add_ps(p.p0, z1), z2), _mm_add_ps(_mm_add_ps(z0, p.p1), z2),
            _mm_add_ps(_mm_add_ps(z0, z1), p.p2), TranslationRow(p, t));
#else
  ComposeRows(parent, local, out);
#endif
}

/// The axes ComposePlainRows gives every child of `parent`, in the first
/// nine floats; the last row is not the children's.
inline Matrix43 PlainAxesBelow(const Matrix43& parent) {
  Matrix43 out;
  ComposePlainRows(parent, kMatrix43Identity, out);
  return out;
}

/// Whether the axes of `a` and `b` (their first nine floats) are the same
/// bits. When the axes below a parent are its own, as a rotation's without
/// minus zeros or infinities are, so are the axes of every child composed
/// over it with plain axes, and of their children in turn: a skeleton
/// placed by translation below such a parent has its axes all through.
inline bool SameAxes(const Matrix43& a, const Matrix43& b) { return std::memcmp(&a, &b, 9 * sizeof(float)) == 0; }

/// What the composes below parents whose axes are the same all through read
/// of them: the axes, once for them all, and each parent's translation row,
/// held from its own compose. Lanes x, y, z; a fourth is never stored.
#if defined(__SSE2__)
struct SKeptAxes {
  __m128 p0, p1, p2;
};
using SKeptRow = __m128;

[[gnu::always_inline]] inline SKeptAxes LoadKeptAxes(const Matrix43& parent) {
  const SParentRows p = LoadParentRows(parent);
  return {p.p0, p.p1, p.p2};
}
[[gnu::always_inline]] inline SKeptRow LoadKeptTranslation(const Matrix43& parent) { return LoadParentRows(parent).p3; }
#else
struct SKeptAxes {
  Vec3 p0, p1, p2;
};
using SKeptRow = Vec3;

inline SKeptAxes LoadKeptAxes(const Matrix43& parent) { return {parent[0], parent[1], parent[2]}; }
inline SKeptRow LoadKeptTranslation(const Matrix43& parent) { return parent[3]; }
#endif

/// ComposePlainRows for a parent whose axes are the bits `axes` were loaded
/// from, the axes below it its own (SameAxes), and whose translation row is
/// `parent`: those axes, and the local translation through them with the
/// same sums. Returns `out`'s translation row.
[[gnu::always_inline]] inline SKeptRow ComposeKeptRows(const SKeptAxes& axes, SKeptRow parent, const Matrix43& local,
                                                       Matrix43& out) {
#if defined(__SSE2__)
  const __m128 row = TranslationRow({axes.p0, axes.p1, axes.p2, parent}, _mm_loadu_ps(&local[0].x + 8));
  StoreRows(out, axes.p0, axes.p1, axes.p2, row);
  return row;
#else
  const Vec3 t = local[3];
  const Vec3 row = axes.p0 * t.x + axes.p1 * t.y + axes.p2 * t.z + parent;
  out[0] = axes.p0;
  out[1] = axes.p1;
  out[2] = axes.p2;
  out[3] = row;
  return row;
#endif
}

}  // namespace vost
