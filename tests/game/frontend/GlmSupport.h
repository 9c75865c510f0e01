#pragma once

// The engine's matrices as GLM's, for checking projections against GLM's
// own: a 4x3 matrix's rows become the columns of a 4x4 one (its fourth
// row 0, 0, 0, 1), a 4x4 one is copied as it is laid out.

#include "foundation/Matrix.h"

#include <glm/glm.hpp>

namespace vost::test {

inline glm::mat4 ToGlm(const Matrix43& m) {
  glm::mat4 out(1.0f);
  for (int row = 0; row < 4; ++row) out[row] = glm::vec4(m.rows[row].x, m.rows[row].y, m.rows[row].z, row == 3 ? 1 : 0);
  return out;
}

inline glm::mat4 ToGlm(const Mat44& m) {
  glm::mat4 out;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) out[i][j] = m.m[i][j];
  }
  return out;
}

}  // namespace vost::test
