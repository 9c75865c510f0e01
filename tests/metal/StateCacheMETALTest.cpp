// State objects are made once per key and then found again; a pipeline that
// Metal refused is remembered as nil and not built again.

#include "metal/StateCacheMETAL.h"
#include "platform/linux/RecordingMetal.h"

#include <gtest/gtest.h>

#include <memory>

namespace vost::test {
namespace {

// Checks that a Metal state object is built once per key and that the same handle comes back
// afterwards, by comparing handles and counting the descriptions CRecordingMetal received. The
// first test covers the depth-stencil and sampler states of CStateCacheMETAL, the second the
// pipelines of CPipelineStateList, with a key Metal refuses. Each test has a recording of its own,
// so the counts start from zero.
TEST(StateCacheMETAL, DepthStencilAndSamplerStatesAreMadeOncePerKey) {
  CRecordingMetal metal;
  auto cache = std::make_unique<CStateCacheMETAL>();
  const MetalHandle a = cache->GetDepthStencilState(metal, true, kMTLCompareLessEqual, 0, 2, 1);
  const MetalHandle b = cache->GetDepthStencilState(metal, true, kMTLCompareLessEqual, 0, 0, 0);
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b) << "stencil operations are part of the key, even with the stencil off";
  EXPECT_EQ(cache->GetDepthStencilState(metal, true, kMTLCompareLessEqual, 0, 2, 1), a);
  ASSERT_EQ(metal.GetDepthStencilDescs().GetCount(), 2u);
  EXPECT_EQ(metal.GetDepthStencilDescs()[0].m_uDepthCompare, kMTLCompareLessEqual);
  EXPECT_FALSE(metal.GetDepthStencilDescs()[0].m_bStencil);

  const MetalHandle linear = cache->GetSamplerState(metal, 0x4);
  // Both calls come to sampler index 8, while 0x14 below adds the mip bit and comes to 12. Three
  // requests therefore make two samplers.
  EXPECT_EQ(cache->GetSamplerState(metal, 0x4 | 0x8 | 0x20), linear) << "bits outside the four are ignored";
  EXPECT_NE(cache->GetSamplerState(metal, 0x14), linear);
  ASSERT_EQ(metal.GetSamplerDescs().GetCount(), 2u);
  EXPECT_EQ(metal.GetSamplerDescs()[1].m_uMipFilter, kMTLMipLinear);
}

TEST(StateCacheMETAL, PipelineStatesByKey) {
  CRecordingMetal metal;
  static constexpr const char* kPosition[] = {"position", nullptr};
  static constexpr SRecordedFunction kVertex[] = {{"vs", kMTLFunctionTypeVertex, kPosition, nullptr}};
  ASSERT_TRUE(metal.AddFunctions(kVertex, 1));
  CPipelineStateList list;
  // Colour, blending and blend mode 1 in the pipeline key's layout. Mode 1 is what gives the
  // source alpha factor checked below.
  const u64 blended = (1ull << 26) | (1ull << 30) | (1ull << 33);
  const MetalHandle first = list.GetPipelineState(metal, 1, 1);
  const MetalHandle second = list.GetPipelineState(metal, blended, 1);
  EXPECT_NE(first, 0u);
  EXPECT_NE(first, second);
  EXPECT_EQ(list.GetPipelineState(metal, 1, 1), first);
  EXPECT_EQ(list.GetPipelineState(metal, blended, 1), second);
  EXPECT_EQ(list.GetCount(), 2u);
  ASSERT_EQ(metal.GetPipelineDescs().GetCount(), 2u);
  EXPECT_TRUE(metal.GetPipelineDescs()[1].m_bBlending);
  EXPECT_EQ(metal.GetPipelineDescs()[1].m_uSourceRGB, kMTLBlendSourceAlpha);

  metal.SetRefusePipelines(true, "no room");
  SMetalError why;
  EXPECT_EQ(list.GetPipelineState(metal, 7, 1, 0, nullptr, &why), 0u);
  EXPECT_STREQ(why.m_acDescription, "no room") << "Metal's reason comes back";
  SMetalError again;
  EXPECT_EQ(list.GetPipelineState(metal, 7, 1, 0, nullptr, &again), 0u);
  EXPECT_FALSE(again.IsSet()) << "a key refused before is not built, nor refused, again";
  // Two pipelines built and one attempt refused; the second request for key 7 never reached Metal.
  EXPECT_EQ(metal.GetPipelineDescs().GetCount(), 3u);
  // Refusing is still switched on, so this handle can only come from the list.
  EXPECT_EQ(list.GetPipelineState(metal, 1, 1), first);
}

}  // namespace
}  // namespace vost::test
