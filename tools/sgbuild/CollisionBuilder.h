#pragma once

// Builds a static collision from a triangle list as the level tools do:
// every triangle is filed into the grid cells its box reaches, as ground
// when its normal points up and as wall otherwise, the raw stored form is
// laid out and the engine reads it back (neighbours and bounds computed), so
// that the engine's own writer stores it.

#include "foundation/RefObject.h"
#include "foundation/Vector.h"
#include "world/StaticCollision.h"

#include <vector>

namespace sgbuild {

struct STriangle {
  vost::Vec3 v[3];
};

/// Cells of `cellSize` over the box [lo, hi]; null when the engine refuses
/// the data. The cells' hash gets `buckets` chains (a power of two, at most
/// the reader's limit), or with 0 the count the engine's writer chooses for
/// the number of cells filled (CStaticCollision::BucketCountFor).
vost::TSmartPtr<vost::CStaticCollision> BuildStaticCollision(const std::vector<STriangle>& triangles,
                                                             const vost::Vec3& cellSize, const vost::Vec3& lo,
                                                             const vost::Vec3& hi, vost::u32 buckets = 0);

}  // namespace sgbuild
