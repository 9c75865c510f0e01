/*
 * Gives tests owned nodes, placements and support functions to check them with. The random helpers
 * advance the caller's generator, so a fixed seed repeats a sequence of cases and the order of
 * calls matters.
 */
#pragma once

// Collision nodes for the world tests: owned through Destroy, the only way a
// node ends, and placed with random rotations.

#include "world/PhysicsNode.h"
#include "world/Support.h"

#include <cmath>
#include <memory>
#include <random>

namespace vost::test {

struct DestroyNode {
  void operator()(CPhysicsNode* node) const {
    if (node) node->Destroy();
  }
};

template <typename T>
using NodePtr = std::unique_ptr<T, DestroyNode>;

template <typename T, typename... Args>
NodePtr<T> MakeNode(Args... args) {
  return NodePtr<T>(new T(args...));
}

inline Matrix43 Placement(const Vec3& position) { return Matrix43{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, position}}; }

/// A uniformly random rotation (from a random unit quaternion) at `position`.
inline Matrix43 RandomPlacement(std::mt19937& random, const Vec3& position) {
  std::normal_distribution<float> normal;
  float q[4];
  float length = 0;
  // Redraws a near-zero quaternion, since dividing by its length would blow up rounding errors or
  // divide by zero.
  do {
    length = 0;
    for (float& c : q) {
      c = normal(random);
      length += c * c;
    }
  } while (length < 1e-6f);
  length = std::sqrt(length);
  const float w = q[0] / length, x = q[1] / length, y = q[2] / length, z = q[3] / length;
  // Each of the first three rows is the image of a local axis: with w = z = 0.7071 and x = y = 0,
  // row 0 becomes (0, 1, 0).
  return Matrix43{{{1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y)},
                   {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x)},
                   {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y)},
                   position}};
}

inline Vec3 RandomDirection(std::mt19937& random) {
  std::normal_distribution<float> normal;
  Vec3 d;
  do d = Vec3{normal(random), normal(random), normal(random)};
  while (d.LengthSquared() < 1e-6f);
  return Normalise(d);
}

// The table's order must match m_uShapeKind, 0 for a sphere to 4 for a capsule; larger kinds give
// null.
inline SupportFunction SupportOf(u32 kind) {
  static const SupportFunction table[] = {&SupportSphere, &SupportBox, &SupportRoundedBox, &SupportCylinder,
                                          &SupportCapsule};
  return kind < 5 ? table[kind] : nullptr;
}

}  // namespace vost::test
