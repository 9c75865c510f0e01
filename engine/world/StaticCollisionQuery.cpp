// The grid operations that the collision world and the loaders use: cell
// ranges and boxes, segment clipping, triangle gathering, neighbours and
// bounds.

#include "world/StaticCollision.h"

#include "world/VectorAxis.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace vost {

void CStaticCollision::PointToCell(const Vec3& p, u32 index[3], float fraction[3]) const {
  for (int a = 0; a < 3; ++a) {
    index[a] = GetCellIndex(a, AxisOf(p, a));
    if (m_uAxisBits[a] == 0) continue;
    const float clamped = std::clamp(AxisOf(p, a), AxisOf(m_vFirstCentre, a), AxisOf(m_vLastCentre, a));
    const float u = AxisOf(m_vOffsetInCells, a) + AxisOf(m_vInverseCellSize, a) * clamped;
    fraction[a] = u - static_cast<float>(index[a]);
  }
}

namespace {

/// The float nearest `d`, infinite beyond the floats' range.
float ToFloat(double d) {
  if (d > FLT_MAX) return std::numeric_limits<float>::infinity();
  if (d < -FLT_MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(d);
}

}  // namespace

void CStaticCollision::GetRangeSpan(const Vec3& centre, float radius, const u32 range[6], float span[6]) const {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  constexpr float kFloatInfinity = std::numeric_limits<float>::infinity();
  for (int a = 0; a < 3; ++a) {
    const float v = AxisOf(centre, a);
    const u32 low = range[a * 2];
    const u32 high = range[a * 2 + 1];
    span[a * 2] = span[a * 2 + 1] = v;
    // An infinite radius makes the sums at an infinite end NaN, where the
    // index is no longer monotone.
    if (!std::isfinite(radius)) continue;
    // Cell i covers about i * size - offset to (i + 1) * size - offset, and
    // the edge cells reach on for ever (a non-gridded axis is one cell).
    // A 1/1024 of a cell inside those bounds, rounding rarely puts an end
    // beyond them; the checks below keep it out when it does.
    const double size = AxisOf(m_vCellSize, a);
    const double offset = AxisOf(m_vOffset, a);
    const double margin = size / 1024;
    const u32 first = GetCellIndex(a, -kFloatInfinity);
    const u32 last = GetCellIndex(a, kFloatInfinity);
    const auto from = [&](u32 i) { return i == first ? -kInfinity : i * size - offset + margin; };
    const auto to = [&](u32 i) { return i == last ? kInfinity : (i + 1.0) * size - offset - margin; };
    const float lo = ToFloat(std::max(from(low) + radius, from(high) - radius));
    const float hi = ToFloat(std::min(to(low) + radius, to(high) - radius));
    if (lo <= v && KeepsRange(a, lo, radius, low, high)) span[a * 2] = lo;
    if (hi >= v && KeepsRange(a, hi, radius, low, high)) span[a * 2 + 1] = hi;
  }
}

void CStaticCollision::GetCellBox(const SStaticCell& cell, Vec3& centre, Vec3& half) const {
  for (int a = 0; a < 3; ++a) {
    if (m_uAxisBits[a] != 0) {
      AxisOf(centre, a) = CellCentre(a, DecodeKey(cell.m_uKey, a));
      AxisOf(half, a) = AxisOf(m_vHalfCellSize, a);
      continue;
    }
    float lo = FLT_MAX;
    float hi = -FLT_MAX;
    const u32 end = cell.m_uFirst + cell.m_uFirstCount + cell.m_uSecondCount;
    for (u32 i = cell.m_uFirst; i < end && m_pTriangles; ++i) {
      const CTriangle* triangle = m_pTriangles->GetTriangle(m_pIndices[i]);
      if (!triangle) continue;
      for (const Vec3& v : triangle->m_vVertices) {
        lo = std::min(lo, AxisOf(v, a));
        hi = std::max(hi, AxisOf(v, a));
      }
    }
    if (lo > hi) {
      // No triangles: an empty extent at 0 rather than the infinite half size
      // the running extremes would give.
      lo = hi = 0;
    }
    AxisOf(centre, a) = (lo + hi) / 2;
    AxisOf(half, a) = (hi - lo) / 2;
  }
}

bool CStaticCollision::ClipSegment(Vec3& from, Vec3& to) const {
  const Vec3 d = to - from;
  float t0 = 0;
  float t1 = 0;
  for (int axis = 0; axis < 3; ++axis) {
    if (m_uAxisBits[axis] == 0) continue;
    const float lo = AxisOf(m_vOccupiedMin, axis);
    const float hi = AxisOf(m_vOccupiedMax, axis);
    const float a = AxisOf(from, axis);
    const float b = AxisOf(to, axis);
    const float da = AxisOf(d, axis);
    if (a < b) {
      if (a > hi || b < lo) return false;
      if (a < lo) {
        if (da < 0.0001f) return false;
        t0 = std::max(t0, (lo - a) / da);
      }
      if (b > hi) {
        if (da < 0.0001f) return false;
        t1 = std::max(t1, (b - hi) / da);
      }
    } else {
      if (b > hi || a < lo) return false;
      if (b < lo) {
        if (da > -0.0001f) return false;
        t1 = std::max(t1, (lo - b) / -da);
      }
      if (a > hi) {
        if (da > -0.0001f) return false;
        t0 = std::max(t0, (a - hi) / -da);
      }
    }
  }
  const Vec3 start = from;
  if (t0 > 0) from = start + d * t0;
  if (t1 > 0) to = to - d * t1;
  return true;
}

bool CStaticCollision::IsSameEdge(const Vec3& a0, const Vec3& a1, const Vec3& b0, const Vec3& b1) {
  return (a0 == b0 && a1 == b1) || (a0 == b1 && a1 == b0);
}

bool CStaticCollision::GatherTriangles(const Vec3& p, bool firstGroup, bool secondGroup, float radius) {
  m_uCandidateCount = 0;
  u32 range[6];
  GetCellRange(p, radius, range);
  if (range[0] > range[1] || !m_pTriangles) return false;
  CTriangleArray& triangles = *m_pTriangles;
  bool full = false;
  for (u32 x = range[0]; x <= range[1] && !full; ++x) {
    for (u32 y = range[2]; y <= range[3] && !full; ++y) {
      for (u32 z = range[4]; z <= range[5] && !full; ++z) {
        const SStaticCell* cell = FindCell(ComposeKey(x, y, z));
        if (!cell) continue;
        const u32 begin = cell->m_uFirst + (firstGroup ? 0 : cell->m_uFirstCount);
        const u32 end = cell->m_uFirst + cell->m_uFirstCount + (secondGroup ? cell->m_uSecondCount : 0);
        for (u32 i = begin; i < end; ++i) {
          CTriangle& triangle = triangles[m_pIndices[i]];
          if (triangle.m_uFlags & CTriangle::kGatheredBit) continue;
          if (m_uCandidateCount >= kMaxCandidates) {
            full = true;
            break;
          }
          triangle.m_uFlags |= CTriangle::kGatheredBit;
          m_uCandidates[m_uCandidateCount++] = m_pIndices[i];
        }
        // The loops end at the top of the axis range; an index at the top of
        // the key's range must not wrap around to 0.
        if (z == range[5]) break;
      }
      if (y == range[3]) break;
    }
    if (x == range[1]) break;
  }
  for (u32 i = 0; i < m_uCandidateCount; ++i) triangles[m_uCandidates[i]].m_uFlags &= ~CTriangle::kGatheredBit;
  return m_uCandidateCount != 0;
}

void CStaticCollision::BuildNeighbours() {
  if (!m_pTriangles) return;
  CTriangleArray& triangles = *m_pTriangles;
  const u32 count = triangles.GetCount();
  for (u32 ti = 0; ti < count; ++ti) {
    CTriangle& t = triangles[ti];
    const Vec3 centre = (t.m_vVertices[0] + t.m_vVertices[1] + t.m_vVertices[2]) * 0.3333f;
    float reach = 0;
    for (int j = 0; j < 3; ++j) {
      if (t.m_iNeighbours[j] == -1) reach = std::max(reach, Distance(centre, t.m_vVertices[j]));
    }
    const float radius = std::min(0.0001f, 0.0001f * reach);
    for (int j = 0; j < 3; ++j) {
      if (t.m_iNeighbours[j] != -1) continue;
      const Vec3& vj = t.m_vVertices[j];
      const Vec3& vnext = t.m_vVertices[(j + 1) % 3];
      GatherTriangles(vj, true, true, radius);
      for (u32 c = 0; c < m_uCandidateCount; ++c) {
        const u32 ui = m_uCandidates[c];
        if (ui == ti) continue;
        CTriangle& u = triangles[ui];
        for (int k = 0; k < 3; ++k) {
          // u runs the edge the other way: its edge k - 1 goes from
          // V(k - 1) = V(j + 1) to Vk = Vj.
          const int edge = (k + 2) % 3;
          if (!(u.m_vVertices[k] == vj) || !(u.m_vVertices[edge] == vnext)) continue;
          const Vec3& outward = t.m_vEdgeNormals[j];
          i32& mine = t.m_iNeighbours[j];
          if (mine == -1 || Dot(outward, u.m_vNormal) < Dot(outward, triangles[mine].m_vNormal)) {
            mine = static_cast<i32>(ui);
          }
          const Vec3& theirs = u.m_vEdgeNormals[edge];
          i32& back = u.m_iNeighbours[edge];
          if (back == -1 || Dot(theirs, t.m_vNormal) < Dot(theirs, triangles[back].m_vNormal)) {
            back = static_cast<i32>(ti);
          }
        }
      }
    }
  }
}

void CStaticCollision::ComputeBounds() {
  if (m_uCellCount == 0) return;
  Vec3 lo{FLT_MAX, FLT_MAX, FLT_MAX};
  Vec3 hi{-FLT_MAX, -FLT_MAX, -FLT_MAX};
  for (u32 i = 0; i < m_uCellCount; ++i) {
    Vec3 centre;
    Vec3 half;
    GetCellBox(m_pCells[i], centre, half);
    for (int a = 0; a < 3; ++a) {
      AxisOf(lo, a) = std::min(AxisOf(lo, a), AxisOf(centre, a) - AxisOf(half, a));
      AxisOf(hi, a) = std::max(AxisOf(hi, a), AxisOf(centre, a) + AxisOf(half, a));
    }
  }
  m_vBoundsMin = lo - m_vCellSize;
  m_vBoundsMax = hi + m_vCellSize;
}

}  // namespace vost
