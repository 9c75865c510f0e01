/*
 * Turns a list of triangles into a grid of cells, each holding indices of the triangles whose
 * boxes reach it, and returns it as a collision object. Triangles are first filed into an ordered
 * map by packed cell key, then the map is flattened into one index list. Header, cells, triangles
 * and indices are written as a byte image in the order the reader takes them, and ReadRaw parses
 * that image in place of any direct filling of fields.
 */
#include "CollisionBuilder.h"

#include "foundation/ChunkReader.h"
#include "foundation/Stream.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace sgbuild {

using namespace vost;

namespace {

/// Bytes of one raw triangle record.
constexpr u32 kTriangleStride = 120;

float Axis(const Vec3& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

class CRawWriter {
 public:
  // Shifts out the low byte first, so the image is little-endian whatever the host's byte order.
  void Word(u32 w) {
    for (int i = 0; i < 4; ++i) m_Bytes.push_back(static_cast<u8>(w >> (8 * i)));
  }
  void Real(float f) {
    u32 w;
    std::memcpy(&w, &f, 4);
    Word(w);
  }
  void Vec(const Vec3& v) {
    Real(v.x);
    Real(v.y);
    Real(v.z);
  }
  std::vector<u8> m_Bytes;
};

}  // namespace

TSmartPtr<CStaticCollision> BuildStaticCollision(const std::vector<STriangle>& triangles, const Vec3& cellSize,
                                                 const Vec3& lo, const Vec3& hi, u32 buckets) {
  // Enough bits per axis for the box, at least one cell.
  u32 bits[3];
  // A span of 20 with cells of 4 needs 5 cells, hence 3 bits (room for 8). The cap of 10 bits an
  // axis keeps the packed key within 30 bits.
  for (int a = 0; a < 3; ++a) {
    const float cells = std::ceil((Axis(hi, a) - Axis(lo, a)) / Axis(cellSize, a));
    bits[a] = 1;
    while ((1u << bits[a]) < cells && bits[a] < 10) ++bits[a];
  }
  const Vec3 offset = -lo;
  // With lo at -8 and cells of 4, x = 1 gives 9 / 4, cell 2. Positions outside the grid clamp to
  // the border cells, so no triangle is dropped.
  auto index = [&](int a, float x) {
    const float i = std::floor((x + Axis(offset, a)) / Axis(cellSize, a));
    return static_cast<u32>(std::clamp(i, 0.0f, static_cast<float>((1u << bits[a]) - 1)));
  };
  auto key = [&](const u32 i[3]) { return i[0] << (bits[1] + bits[2]) | i[1] << bits[2] | i[2]; };
  auto normal = [](const STriangle& t) { return Normalise(Cross(t.v[1] - t.v[0], t.v[2] - t.v[0])); };

  std::map<u32, std::pair<std::vector<u32>, std::vector<u32>>> cells;
  for (u32 t = 0; t < triangles.size(); ++t) {
    u32 first[3];
    u32 last[3];
    for (int a = 0; a < 3; ++a) {
      float low = Axis(triangles[t].v[0], a);
      float high = low;
      for (const Vec3& v : triangles[t].v) {
        low = std::min(low, Axis(v, a));
        high = std::max(high, Axis(v, a));
      }
      first[a] = index(a, low);
      last[a] = index(a, high);
    }
    // 0.7 admits slopes up to about 45 degrees. The normal follows the corner order, so a floor
    // wound the other way counts as wall.
    const bool ground = normal(triangles[t]).y > 0.7f;
    u32 i[3];
    for (i[0] = first[0]; i[0] <= last[0]; ++i[0]) {
      for (i[1] = first[1]; i[1] <= last[1]; ++i[1]) {
        for (i[2] = first[2]; i[2] <= last[2]; ++i[2]) {
          auto& cell = cells[key(i)];
          (ground ? cell.first : cell.second).push_back(t);
        }
      }
    }
  }

  std::vector<u32> indices;
  // Ground indices precede wall indices within a cell, since its record stores one start and two
  // counts.
  for (const auto& [cellKey, groups] : cells) {
    indices.insert(indices.end(), groups.first.begin(), groups.first.end());
    indices.insert(indices.end(), groups.second.begin(), groups.second.end());
  }
  // A fixed 64 chains made a lookup walk a chain of a few hundred cells in a
  // large level: one chain a cell keeps it near one.
  if (buckets == 0) buckets = CStaticCollision::BucketCountFor(cells.size());
  CRawWriter out;
  out.Word(static_cast<u32>(cells.size()));
  out.Word(static_cast<u32>(indices.size()));
  out.Word(buckets);
  for (u32 b : bits) out.Word(b);
  out.Vec(cellSize);
  out.Vec(offset);
  for (u32 i = 0; i < buckets; ++i) out.Word(0);  // chain lengths: the reader rebuilds them
  // Running start of each cell's indices: after a cell of 2 ground and 1 wall, the next starts at
  // 3. This holds because both loops walk the map in the same key order.
  u32 first = 0;
  for (const auto& [cellKey, groups] : cells) {
    out.Word(cellKey);
    out.Word(first);
    out.Word(static_cast<u32>(groups.first.size()));
    out.Word(static_cast<u32>(groups.second.size()));
    first += static_cast<u32>(groups.first.size() + groups.second.size());
  }
  out.Word(static_cast<u32>(triangles.size()));
  out.Word(kTriangleStride);
  for (u32 t = 0; t < triangles.size(); ++t) {
    const STriangle& triangle = triangles[t];
    out.Word(1);  // flags
    for (const Vec3& v : triangle.v) out.Vec(v);
    for (int n = 0; n < 3; ++n) out.Word(0xFFFFFFFFu);  // neighbours: built on load
    const Vec3 n = normal(triangle);
    out.Vec(n);
    // Plane distance, chosen so that Dot(n, p) plus it is zero on the triangle.
    out.Real(-Dot(n, triangle.v[0]));
    out.Word(t);  // triangle id
    out.Word(0);  // material
  }
  for (u32 i : indices) out.Word(i);
  out.Vec(Vec3{});
  out.Vec(Vec3{});

  TSmartPtr<CStaticCollision> collision(new (std::nothrow) CStaticCollision());
  if (!collision) return collision;
  CStream stream(out.m_Bytes.data(), static_cast<u32>(out.m_Bytes.size()), false);
  CChunkReader reader;
  reader.Begin(&stream, true);
  if (!collision->ReadRaw(reader)) return TSmartPtr<CStaticCollision>();
  collision->BuildNeighbours();
  collision->ComputeBounds();
  return collision;
}

}  // namespace sgbuild
