#include "world/StaticCollision.h"

#include <gtest/gtest.h>

namespace vost {
namespace {

TEST(StaticCollisionGrid, SetupOverTheWorldsDefaultBox) {
  CStaticCollision collision;
  ASSERT_TRUE(collision.Setup(Vec3{7, 7, 7}, Vec3{-100, -100, -40}, Vec3{100, 100, 40}));
  EXPECT_EQ(collision.GetAxisBits(0), 11u);
  EXPECT_EQ(collision.GetAxisBits(1), 11u);
  EXPECT_EQ(collision.GetAxisBits(2), 10u);
  EXPECT_EQ(collision.GetOffset(), (Vec3{7168, 7168, 3584}));
  EXPECT_EQ(collision.GetBucketCount(), 16384u);
}

}  // namespace
}  // namespace vost
