#pragma once

// Static collisions made from triangle lists for the collision world tests:
// the triangles are filed into the cells of a given grid by their boxes (the
// way the level tools do: ground when the normal points up, walls otherwise),
// written in the raw stored form and read back by the engine. Also seeded
// random soups, and a record of contact events.

#include "CollisionFixtures.h"
#include "NodeFixtures.h"

#include "world/CollisionWorld.h"

#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <vector>

namespace vost::test {

struct SoupGrid {
  u32 bits[3] = {11, 10, 11};
  Vec3 size{1, 1, 1};
  Vec3 offset{1024, 512, 1024};
};

struct SoupTriangle {
  Vec3 v[3];
  u32 flags = 1;
  i32 neighbours[3] = {-1, -1, -1};
};

inline Vec3 SoupNormal(const SoupTriangle& t) { return Normalise(Cross(t.v[1] - t.v[0], t.v[2] - t.v[0])); }

/// Filed as ground (the first group) when its normal points up.
inline bool IsGround(const SoupTriangle& t) { return SoupNormal(t).y > 0.7f; }

inline float AxisValue(const Vec3& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }

/// The cell index of coordinate `x` on `axis`, computed in double.
inline u32 SoupIndex(const SoupGrid& grid, int axis, double x) {
  if (grid.bits[axis] == 0) return 0;
  const double i = std::floor((x + AxisValue(grid.offset, axis)) / AxisValue(grid.size, axis));
  const double top = double((1u << grid.bits[axis]) - 1);
  return static_cast<u32>(std::clamp(i, 0.0, top));
}

inline u32 SoupKey(const SoupGrid& grid, const u32 index[3]) {
  const u32 shifts[3] = {grid.bits[1] + grid.bits[2], grid.bits[2], 0};
  u32 key = 0;
  for (int a = 0; a < 3; ++a) key |= grid.bits[a] ? index[a] << shifts[a] : 0;
  return key;
}

/// The cells (by key) that every triangle is filed into, ground and walls.
inline std::map<u32, std::pair<std::vector<u32>, std::vector<u32>>> FileSoup(
    const SoupGrid& grid, const std::vector<SoupTriangle>& triangles) {
  std::map<u32, std::pair<std::vector<u32>, std::vector<u32>>> cells;
  for (u32 t = 0; t < triangles.size(); ++t) {
    u32 lo[3];
    u32 hi[3];
    for (int a = 0; a < 3; ++a) {
      double low = AxisValue(triangles[t].v[0], a);
      double high = low;
      for (const Vec3& v : triangles[t].v) {
        low = std::min(low, double(AxisValue(v, a)));
        high = std::max(high, double(AxisValue(v, a)));
      }
      lo[a] = SoupIndex(grid, a, low);
      hi[a] = SoupIndex(grid, a, high);
    }
    u32 i[3];
    for (i[0] = lo[0]; i[0] <= hi[0]; ++i[0]) {
      for (i[1] = lo[1]; i[1] <= hi[1]; ++i[1]) {
        for (i[2] = lo[2]; i[2] <= hi[2]; ++i[2]) {
          auto& cell = cells[SoupKey(grid, i)];
          (IsGround(triangles[t]) ? cell.first : cell.second).push_back(t);
        }
      }
    }
  }
  return cells;
}

/// The raw stored form of the soup.
inline Bytes SoupBytes(const SoupGrid& grid, const std::vector<SoupTriangle>& triangles) {
  const auto cells = FileSoup(grid, triangles);
  Bytes out;
  auto word = [&](u32 w) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(w >> (8 * i)));
  };
  auto real = [&](float f) {
    u32 w;
    std::memcpy(&w, &f, 4);
    word(w);
  };
  auto vec = [&](const Vec3& v) {
    real(v.x);
    real(v.y);
    real(v.z);
  };
  std::vector<u32> indices;
  for (const auto& [key, groups] : cells) {
    indices.insert(indices.end(), groups.first.begin(), groups.first.end());
    indices.insert(indices.end(), groups.second.begin(), groups.second.end());
  }
  const u32 buckets = 1024;
  word(static_cast<u32>(cells.size()));
  word(static_cast<u32>(indices.size()));
  word(buckets);
  for (u32 b : grid.bits) word(b);
  vec(grid.size);
  vec(grid.offset);
  for (u32 i = 0; i < buckets; ++i) word(0);  // chain lengths: skipped by the reader
  u32 first = 0;
  for (const auto& [key, groups] : cells) {
    word(key);
    word(first);
    word(static_cast<u32>(groups.first.size()));
    word(static_cast<u32>(groups.second.size()));
    first += static_cast<u32>(groups.first.size() + groups.second.size());
  }
  word(static_cast<u32>(triangles.size()));
  word(120);
  for (u32 t = 0; t < triangles.size(); ++t) {
    const SoupTriangle& triangle = triangles[t];
    word(triangle.flags);
    for (const Vec3& v : triangle.v) vec(v);
    for (i32 n : triangle.neighbours) word(static_cast<u32>(n));
    const Vec3 n = SoupNormal(triangle);
    vec(n);
    real(-Dot(n, triangle.v[0]));
    word(0x100 + t);
    word(1000 + t);
  }
  for (u32 i : indices) word(i);
  vec(Vec3{});
  vec(Vec3{});
  return out;
}

inline TSmartPtr<CStaticCollision> BuildSoup(const SoupGrid& grid, const std::vector<SoupTriangle>& triangles) {
  TSmartPtr<CStaticCollision> collision(new CStaticCollision());
  EXPECT_TRUE(LoadRaw(*collision, SoupBytes(grid, triangles)));
  return collision;
}

/// `count` triangles of 0.5 to `maxSize` across, at random places inside the
/// box lo..hi, facing every way.
inline std::vector<SoupTriangle> RandomSoup(std::mt19937& random, u32 count, const Vec3& lo, const Vec3& hi,
                                            float maxSize) {
  std::uniform_real_distribution<float> unit(0, 1);
  std::vector<SoupTriangle> triangles;
  while (triangles.size() < count) {
    const Vec3 centre{lo.x + (hi.x - lo.x) * unit(random), lo.y + (hi.y - lo.y) * unit(random),
                      lo.z + (hi.z - lo.z) * unit(random)};
    const float size = 0.5f + (maxSize - 0.5f) * unit(random);
    SoupTriangle t;
    for (Vec3& v : t.v) v = centre + RandomDirection(random) * (size * 0.5f);
    // Slivers have no usable plane.
    if (Cross(t.v[1] - t.v[0], t.v[2] - t.v[0]).Length() < 0.05f) continue;
    triangles.push_back(t);
  }
  return triangles;
}

/// Every contact event of a collision world, with the contact copied.
class ContactLog {
 public:
  struct Entry {
    CPhysicsNode* node;
    CPhysicsNode* other;
    bool hasContact;
    SCollisionContact contact;
  };

  explicit ContactLog(CCollisionWorld& world) {
    EXPECT_TRUE(m_Listener.Bind(this, &ContactLog::OnContact));
    EXPECT_TRUE(world.GetContactEvent().Connect(m_Listener));
  }

  void OnContact(const SCollisionEvent& event, CContext*) {
    entries.push_back({event.m_pNode, event.m_pOther, event.m_pContact != nullptr,
                       event.m_pContact ? *event.m_pContact : SCollisionContact{}});
  }

  std::vector<Entry> entries;

 private:
  TEventListener<SCollisionEvent> m_Listener;
};

}  // namespace vost::test
