// With the scene graph's and the world's classes handed in, the resource
// factory registers every holder in the order resource files expect.

#include "files/FactoryContext.h"
#include "files/FactoryHolders.h"
#include "foundation/FourCC.h"
#include "scenegraph/SGHolders.h"
#include "world/WorldHolders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vost {
namespace {

TEST(WorldHolders, EveryHolderIsRegisteredInFileOrder) {
  RegisterSceneGraphFactoryHolders();
  RegisterWorldFactoryHolders();
  for (u32 i = 0; i < static_cast<u32>(EFactoryHolder::Count); ++i) {
    EXPECT_NE(CFactoryHolders::Get(static_cast<EFactoryHolder>(i)), nullptr) << i;
  }
  CFactoryContext context;
  std::vector<std::string> tags;
  context.m_Registry.ForEachByTag([&](const CClassRecord* r) {
    const u32 tag = r->m_uTag;  // reading order: first character lowest
    tags.push_back({char(tag), char(tag >> 8), char(tag >> 16), char(tag >> 24)});
  });
  CFactoryHolders::Clear();
  const std::vector<std::string> expected = {"MESH", "LICM", "WATM", "CORE", "STCO", "SGOB", "SGGR", "SGNO", "SGSP",
                                             "SGPS", "SGCU", "SGCO", "SGCA", "SGLI", "SGPR", "SGPC", "SGG2", "SGME",
                                             "SGMR", "ANIM", "SANI", "SGAN", "ANDA", "TXT3", "TRAR", "RMAR", "LMAR"};
  ASSERT_GE(tags.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(tags.begin(), tags.begin() + long(expected.size())), expected);
}

}  // namespace
}  // namespace vost
