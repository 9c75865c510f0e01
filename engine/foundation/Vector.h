#pragma once

// Vec2 and Vec3: the engine's float vectors. Plain values, copied freely;
// zero when default-constructed. Points and directions are row vectors (see
// Matrix.h for the multiplication order).

#include "foundation/Types.h"

#include <cmath>

namespace vost {

struct Vec2 {
  float x = 0, y = 0;

  constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vec2& o) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;

  constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
  Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
  Vec3& operator*=(float s) { return *this = *this * s; }
  constexpr bool operator==(const Vec3& o) const = default;

  float LengthSquared() const { return x * x + y * y + z * z; }
  float Length() const { return std::sqrt(LengthSquared()); }
};

constexpr float Dot(const Vec2& a, const Vec2& b) { return a.x * b.x + a.y * b.y; }
constexpr float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 Cross(const Vec3& a, const Vec3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float Distance(const Vec3& a, const Vec3& b) { return (b - a).Length(); }

/// `v` scaled to length 1; a vector too short to have a direction (length
/// below 1e-12) is returned as the zero vector instead of dividing by ~0.
inline Vec3 Normalise(const Vec3& v) {
  float length = v.Length();
  if (!(length > 1e-12f)) return Vec3{};
  return v * (1.0f / length);
}

}  // namespace vost
