// The world's resource-file classes reach the resource factory in their
// places of the holder order.

#include "files/FactoryContext.h"
#include "files/FactoryHolders.h"
#include "foundation/FourCC.h"
#include "world/WorldHolders.h"

#include <gtest/gtest.h>

#include <vector>

namespace vost {
namespace {

TEST(WorldHolders, CollisionClassesFollowTheCollisionBase) {
  RegisterWorldFactoryHolders();
  CFactoryContext context;
  std::vector<u32> tags;
  context.m_Registry.ForEachByTag([&](const CClassRecord* r) { tags.push_back(r->m_uTag); });
  CFactoryHolders::Clear();
  // The cullers sit between them in the holder order.
  ASSERT_GE(tags.size(), 5u);
  EXPECT_EQ(tags[0], FourCC("CORE"));
  EXPECT_EQ(tags[1], FourCC("STCO"));
  EXPECT_EQ(tags[2], FourCC("SGPC"));
  EXPECT_EQ(tags[3], FourCC("SGG2"));
  EXPECT_EQ(tags[4], FourCC("TRAR"));
}

}  // namespace
}  // namespace vost
