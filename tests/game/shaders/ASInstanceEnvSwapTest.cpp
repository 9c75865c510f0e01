// The instance-block scope: the block is the cull context's current one for
// the scope, takes the replaced block's render environment, and the
// replaced object comes back at the scope's end.

#include "scenegraph/SGCullContext.h"
#include "shaders/ASInstanceEnv.h"
#include "shaders/WorldRenderEnv.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

TEST(ASInstanceEnvSwap, TheBlockIsCurrentForTheScopeWithTheReplacedBlocksEnvironment) {
  TSmartPtr<CWorldRenderEnv> env(new CWorldRenderEnv());
  TSmartPtr<CASInstanceEnv> world(new CASInstanceEnv());
  TSmartPtr<CASInstanceEnv> character(new CASInstanceEnv());
  TSmartPtr<CASInstanceEnv> silhouette(new CASInstanceEnv());
  world->m_wpRenderEnv = env.Get();
  CSGCullContext context;
  context.m_SubmitRef = world.Get();
  {
    CASInstanceEnvSwap outer(&context, character.Get());
    EXPECT_EQ(context.m_SubmitRef, character.Get());
    EXPECT_EQ(character->m_wpRenderEnv.Get(), env.Get());
    {
      CASInstanceEnvSwap inner(&context, silhouette.Get());
      EXPECT_EQ(context.m_SubmitRef, silhouette.Get());
      EXPECT_EQ(silhouette->m_wpRenderEnv.Get(), env.Get());
    }
    EXPECT_EQ(context.m_SubmitRef, character.Get());
  }
  EXPECT_EQ(context.m_SubmitRef, world.Get());

  // Replacing anything but an instance block leaves the block without an
  // environment; that object comes back all the same.
  TSmartPtr<CWorldRenderEnv> other(new CWorldRenderEnv());
  context.m_SubmitRef = other.Get();
  {
    CASInstanceEnvSwap scope(&context, character.Get());
    EXPECT_EQ(character->m_wpRenderEnv.Get(), nullptr);
  }
  EXPECT_EQ(context.m_SubmitRef, other.Get());

  // No block, or no context: nothing changes.
  {
    CASInstanceEnvSwap none(&context, nullptr);
    CASInstanceEnvSwap nowhere(nullptr, character.Get());
    EXPECT_EQ(context.m_SubmitRef, other.Get());
  }
  EXPECT_EQ(context.m_SubmitRef, other.Get());
}

}  // namespace
}  // namespace vost::test
