// Quat: its axes, the rotation read back from axes and the product, against
// GLM's quaternions (columns of GLM's matrices are our rows).

#include "foundation/Quaternion.h"

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include <utility>

using namespace vost;

TEST(Quaternion, AxesAndFromMatrixAgreeWithGlm) {
  // Cases that take each branch of the conversion: positive trace, then the
  // largest diagonal element x, y and z.
  const glm::quat cases[] = {
      glm::normalize(glm::quat(0.8f, 0.1f, -0.4f, 0.3f)), glm::normalize(glm::quat(0.1f, 0.9f, 0.2f, -0.3f)),
      glm::normalize(glm::quat(0.05f, -0.2f, 0.95f, 0.1f)), glm::normalize(glm::quat(0.0f, 0.1f, 0.2f, -0.9f))};
  for (const glm::quat& reference : cases) {
    SCOPED_TRACE(reference.w);
    const Quat q{reference.x, reference.y, reference.z, reference.w};
    const Matrix33 axes = q.ToAxes();
    const glm::mat3 m = glm::mat3_cast(reference);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(axes[i].x, m[i][0], 1e-5f);
      EXPECT_NEAR(axes[i].y, m[i][1], 1e-5f);
      EXPECT_NEAR(axes[i].z, m[i][2], 1e-5f);
    }
    // The same rotation comes back (up to the sign, which GLM picks alike).
    Quat back = Quat::FromMatrix(axes);
    glm::quat expected = glm::quat_cast(m);
    if (back.w * expected.w + back.x * expected.x + back.y * expected.y + back.z * expected.z < 0) expected = -expected;
    EXPECT_NEAR(back.x, expected.x, 1e-5f);
    EXPECT_NEAR(back.y, expected.y, 1e-5f);
    EXPECT_NEAR(back.z, expected.z, 1e-5f);
    EXPECT_NEAR(back.w, expected.w, 1e-5f);
  }
}

TEST(Quaternion, ProductAgreesWithGlm) {
  const glm::quat a = glm::normalize(glm::quat(0.8f, 0.1f, -0.4f, 0.3f));
  const glm::quat b = glm::normalize(glm::quat(0.1f, 0.9f, 0.2f, -0.3f));
  for (const auto& [l, r] : {std::pair{a, b}, std::pair{b, a}, std::pair{a, a}}) {
    const glm::quat expected = l * r;
    const Quat product = Quat{l.x, l.y, l.z, l.w} * Quat{r.x, r.y, r.z, r.w};
    EXPECT_NEAR(product.x, expected.x, 1e-6f);
    EXPECT_NEAR(product.y, expected.y, 1e-6f);
    EXPECT_NEAR(product.z, expected.z, 1e-6f);
    EXPECT_NEAR(product.w, expected.w, 1e-6f);
  }
}
