#include "world/Triangle.h"

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vost {

VOST_DEFINE_RTTI(CTriangle, "CTriangle", IObject);
VOST_DEFINE_RTTI(CTriangleArray, "CTriangleArray", CSerializable);
VOST_DEFINE_CLASS_RECORD(CTriangleArray, "TRAR", nullptr);

namespace {

bool WriteFloatVec3(CChunkWriter& writer, const Vec3& v) {
  const float words[3] = {v.x, v.y, v.z};
  return writer.Write(words, sizeof words);
}

/// Bytes of a stored body up to the class's extra: flags, vertices,
/// neighbours (when stored), plane, value and identifier.
constexpr u32 kBodyBytes = 76;
constexpr u32 kNeighbourBytes = 12;

u32 WordAt(const u8* bytes) {
  u32 word;
  std::memcpy(&word, bytes, 4);
  return word;
}

/// A stored real: an IEEE float in the raw form, else a 16.16 word.
float RealAt(const u8* bytes, bool raw) {
  const u32 word = WordAt(bytes);
  return raw ? std::bit_cast<float>(word) : FixedToFloat(static_cast<i32>(word));
}

/// A body's fields but the plane (kept only in the raw form) into
/// `triangle`.
template <bool kRaw, bool kNeighbours>
void TakeBody(const u8* at, CTriangle& triangle) {
  // The gathered mark is a query's scratch; a stored one would hide the
  // triangle from every query.
  triangle.m_uFlags = WordAt(at) & ~CTriangle::kGatheredBit;
  at += 4;
  for (Vec3& v : triangle.m_vVertices) {
    v = Vec3{RealAt(at, kRaw), RealAt(at + 4, kRaw), RealAt(at + 8, kRaw)};
    at += 12;
  }
  for (i32& neighbour : triangle.m_iNeighbours) {
    if constexpr (kNeighbours) {
      neighbour = static_cast<i32>(WordAt(at));
      at += 4;
    } else {
      neighbour = -1;
    }
  }
  if constexpr (kRaw) {
    triangle.m_vNormal = Vec3{RealAt(at, true), RealAt(at + 4, true), RealAt(at + 8, true)};
    triangle.m_fOffset = RealAt(at + 12, true);
  }
  at += 16;
  triangle.m_uValue = WordAt(at);
  triangle.m_uId = WordAt(at + 4);
}

#if defined(__SSE2__)

/// Four triangles' vectors, one lane each.
struct SLanes3 {
  __m128 x, y, z;
};

SLanes3 Sub(const SLanes3& a, const SLanes3& b) {
  return {_mm_sub_ps(a.x, b.x), _mm_sub_ps(a.y, b.y), _mm_sub_ps(a.z, b.z)};
}

/// Cross, lane by lane, with the operations of vost::Cross.
SLanes3 CrossLanes(const SLanes3& a, const SLanes3& b) {
  return {_mm_sub_ps(_mm_mul_ps(a.y, b.z), _mm_mul_ps(a.z, b.y)),
          _mm_sub_ps(_mm_mul_ps(a.z, b.x), _mm_mul_ps(a.x, b.z)),
          _mm_sub_ps(_mm_mul_ps(a.x, b.y), _mm_mul_ps(a.y, b.x))};
}

/// a.x * b.x + a.y * b.y + a.z * b.z, in that order, as vost::Dot.
__m128 DotLanes(const SLanes3& a, const SLanes3& b) {
  return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a.x, b.x), _mm_mul_ps(a.y, b.y)), _mm_mul_ps(a.z, b.z));
}

/// vost::Normalise lane by lane: the length's square root and reciprocal
/// are correctly rounded in both, and a length not above 1e-12 gives zero.
SLanes3 NormaliseLanes(const SLanes3& v) {
  const __m128 length = _mm_sqrt_ps(DotLanes(v, v));
  const __m128 keep = _mm_cmpgt_ps(length, _mm_set1_ps(1e-12f));
  const __m128 scale = _mm_div_ps(_mm_set1_ps(1.0f), length);
  return {_mm_and_ps(_mm_mul_ps(v.x, scale), keep), _mm_and_ps(_mm_mul_ps(v.y, scale), keep),
          _mm_and_ps(_mm_mul_ps(v.z, scale), keep)};
}

/// The vector `get` picks from each of four triangles.
template <typename Get>
SLanes3 LoadLanes(CTriangle* const t[4], Get get) {
  alignas(16) float x[4], y[4], z[4];
  for (int l = 0; l < 4; ++l) {
    const Vec3& v = get(*t[l]);
    x[l] = v.x;
    y[l] = v.y;
    z[l] = v.z;
  }
  return {_mm_load_ps(x), _mm_load_ps(y), _mm_load_ps(z)};
}

template <typename Get>
void StoreLanes(const SLanes3& v, CTriangle* const t[4], Get get) {
  alignas(16) float x[4], y[4], z[4];
  _mm_store_ps(x, v.x);
  _mm_store_ps(y, v.y);
  _mm_store_ps(z, v.z);
  for (int l = 0; l < 4; ++l) get(*t[l]) = Vec3{x[l], y[l], z[l]};
}

/// ComputePlane (`plane` true) or ComputeEdgeNormals of four triangles.
void ComputeFour(CTriangle* const t[4], bool plane) {
  SLanes3 v[3];
  for (int j = 0; j < 3; ++j) v[j] = LoadLanes(t, [j](CTriangle& c) -> Vec3& { return c.m_vVertices[j]; });
  auto normalOf = [](CTriangle& c) -> Vec3& { return c.m_vNormal; };
  SLanes3 normal;
  if (plane) {
    normal = NormaliseLanes(CrossLanes(Sub(v[1], v[0]), Sub(v[2], v[0])));
    StoreLanes(normal, t, normalOf);
    alignas(16) float offset[4];
    // -Dot(n, V0): the negation is exact, so negating the sum is the same.
    _mm_store_ps(offset, _mm_xor_ps(DotLanes(normal, v[0]), _mm_set1_ps(-0.0f)));
    for (int l = 0; l < 4; ++l) t[l]->m_fOffset = offset[l];
  } else {
    normal = LoadLanes(t, normalOf);
  }
  for (int j = 0; j < 3; ++j) {
    StoreLanes(NormaliseLanes(CrossLanes(normal, Sub(v[j], v[(j + 1) % 3]))), t,
               [j](CTriangle& c) -> Vec3& { return c.m_vEdgeNormals[j]; });
  }
}

#endif

}  // namespace

// --- CTriangle ---------------------------------------------------------------

void CTriangle::ComputePlane() {
  m_vNormal = Normalise(Cross(m_vVertices[1] - m_vVertices[0], m_vVertices[2] - m_vVertices[0]));
  m_fOffset = -Dot(m_vNormal, m_vVertices[0]);
  ComputeEdgeNormals();
}

void CTriangle::ComputeEdgeNormals() {
  for (int j = 0; j < 3; ++j) {
    m_vEdgeNormals[j] = Normalise(Cross(m_vNormal, m_vVertices[j] - m_vVertices[(j + 1) % 3]));
  }
}

// --- CTriangleArray ----------------------------------------------------------

CTriangleArray::~CTriangleArray() { Clear(); }

bool CTriangleArray::SetSize(u32 count) {
  if (m_uCount == count && m_uStride == kTriangleStride) return true;
  return Allocate<CTriangle>(count, kTriangleStride);
}

void CTriangleArray::Clear() {
  if (m_pBlock) m_pfnFree(m_pBlock);
  m_pBlock = nullptr;
  m_uStride = 0;
  m_uCount = 0;
}

void CTriangleArray::Destroy() {
  Clear();
  delete this;
}

bool CTriangleArray::ReadTriangleExtra(CChunkReader&, CTriangle&) { return true; }

bool CTriangleArray::WriteTriangleExtra(CChunkWriter&, const CTriangle&) const { return true; }

bool CTriangleArray::Read(CChunkReader& reader) { return ReadTriangles(reader, reader.GetVersion(), false); }

bool CTriangleArray::Write(CChunkWriter& writer) const { return WriteTriangles(writer, false); }

bool CTriangleArray::ReadTriangles(CChunkReader& reader, u32 version, bool raw) {
  u32 count;
  u32 stride;
  if (!reader.ReadU32(count) || count < 1 || count > kMaxCount) return false;
  if (!reader.ReadU32(stride) || stride < kMinStride || stride > kMaxStride) return false;
  return ReadBodies(reader, count, version, raw);
}

bool CTriangleArray::ReadBodies(CChunkReader& reader, u32 count, u32 version, bool raw) {
  if (!SetSize(count)) return false;
  for (u32 i = 0; i < m_uCount; ++i) {
    CTriangle& triangle = (*this)[i];
    if (!ReadBody(reader, triangle, version, raw)) return false;
    // Neighbours index this array: one outside it would send the contact
    // code of the collision world to a triangle that does not exist.
    for (i32 neighbour : triangle.m_iNeighbours) {
      if (neighbour < -1 || neighbour >= static_cast<i64>(m_uCount)) return false;
    }
  }
  // The raw form keeps its stored plane; the object form's went through
  // fixed point and is made again from the vertices.
  if (raw) {
    ComputeEdgeNormals();
  } else {
    ComputePlanes();
  }
  return true;
}

void CTriangleArray::ComputePlanes() { ComputeAll(true); }

void CTriangleArray::ComputeEdgeNormals() { ComputeAll(false); }

void CTriangleArray::ComputeAll(bool plane) {
  u32 i = 0;
#if defined(__SSE2__)
  // Four triangles at a time: the square roots and divisions of one no
  // longer wait for those of the one before.
  for (; i + 4 <= m_uCount; i += 4) {
    CTriangle* const four[4] = {&(*this)[i], &(*this)[i + 1], &(*this)[i + 2], &(*this)[i + 3]};
    ComputeFour(four, plane);
  }
#endif
  for (; i < m_uCount; ++i) {
    if (plane) {
      (*this)[i].ComputePlane();
    } else {
      (*this)[i].ComputeEdgeNormals();
    }
  }
}

bool CTriangleArray::ReadBody(CChunkReader& reader, CTriangle& triangle, u32 version, bool raw) {
  // The fixed part of the body in one read, then taken apart: a triangle is
  // nineteen words, and a call per word was most of the read.
  const bool neighbours = raw || version >= kNeighboursVersion;
  const u32 size = neighbours ? kBodyBytes : kBodyBytes - kNeighbourBytes;
  u8 copy[kBodyBytes];
  const u8* body = reader.TakeFromView(size);
  if (!body) {
    if (!reader.Read(copy, size)) return false;
    body = copy;
  }
  if (raw) {
    TakeBody<true, true>(body, triangle);
  } else if (neighbours) {
    TakeBody<false, true>(body, triangle);
  } else {
    TakeBody<false, false>(body, triangle);
  }
  return ReadTriangleExtra(reader, triangle);
}

bool CTriangleArray::WriteTriangles(CChunkWriter& writer, bool raw) const {
  if (!writer.WriteU32(m_uCount) || !writer.WriteU32(m_uStride)) return false;
  for (u32 i = 0; i < m_uCount; ++i) {
    if (!WriteBody(writer, (*this)[i], raw)) return false;
  }
  return true;
}

bool CTriangleArray::WriteBody(CChunkWriter& writer, const CTriangle& triangle, bool raw) const {
  if (!writer.WriteU32(triangle.m_uFlags & ~CTriangle::kGatheredBit)) return false;
  for (const Vec3& v : triangle.m_vVertices) {
    if (!(raw ? WriteFloatVec3(writer, v) : writer.WriteVec3(v))) return false;
  }
  for (i32 neighbour : triangle.m_iNeighbours) {
    if (!writer.WriteU32(static_cast<u32>(neighbour))) return false;
  }
  if (raw) {
    if (!WriteFloatVec3(writer, triangle.m_vNormal) || !writer.Write(&triangle.m_fOffset, 4)) return false;
  } else {
    if (!writer.WriteVec3(triangle.m_vNormal) || !writer.WriteReal(triangle.m_fOffset)) return false;
  }
  return writer.WriteU32(triangle.m_uValue) && writer.WriteU32(triangle.m_uId) && WriteTriangleExtra(writer, triangle);
}

}  // namespace vost
