// Metal render targets: what each kind makes, multisampling, cube faces,
// the texture that shows a target, and the kinds and sizes refused.

#include "MetalTestSupport.h"
#include "metal/RenderTargetMETAL.h"
#include "metal/TextureMETAL.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

// Checks Metal render targets through handles, pass descriptors and recorded passes, not pixels.
// Make fills a description and asks the device for a target; Metal reaches the back-end object
// behind it, whose pass descriptor holds the attachment handles, and Texture looks those handles
// up in m_Metal. Tests that record commands call BeginFrame first and finish with DrawView. Other
// tests look only at what creation produced, or at the null pointer a refused description gives.
class RenderTargetMETAL : public CMetalDeviceTest {
 protected:
  // Leaving samples at 0 gives a single-sampled target. A refused kind or size comes back as a
  // null pointer, so the result has to be tested before it goes to Metal().
  TSmartPtr<IRenderTarget> Make(u32 kind, u32 flags, u32 width, u32 height, i32 samples = 0) {
    SRenderTargetDesc desc;
    desc.m_uKind = kind;
    desc.m_uFlags = flags;
    desc.m_uWidth = width;
    desc.m_uHeight = height;
    desc.m_iSampleCount = samples;
    return Device().CreateRenderTarget(desc);
  }
  // Uses EXPECT because a gtest ASSERT cannot leave a function that returns a value; a handle
  // unknown to m_Metal fails here and the caller goes on with an unfilled description.
  SMetalTextureDesc Texture(MetalHandle texture) {
    SMetalTextureDesc desc;
    EXPECT_TRUE(m_Metal.GetTextureDesc(texture, desc));
    return desc;
  }
  // An unchecked downcast that also dereferences, so the target must be non-null and made by the
  // Metal device.
  static METAL_RenderTarget& Metal(const TSmartPtr<IRenderTarget>& target) {
    return *static_cast<METAL_RenderTarget*>(target.Get());
  }
};

// Each row asks three things: is there a colour texture, is there a depth texture, and which of
// them stands for the target. Flag 0x20 gives a colour target its depth; a depth target has depth
// without the flag and no colour attachment.
TEST_F(RenderTargetMETAL, EachKindMakesItsTexturesAndPass) {
  struct Case {
    u32 kind, flags;
    i32 samples;
    u32 colorType, depthType, count;
  };
  // A type of 0 means the attachment must be missing. In the first row 4 samples make both
  // textures multisampled; in the second, 0 samples become a count of 1 and plain 2D textures.
  const Case cases[] = {
      {IRenderTarget::kTypeColor, 0x20, 4, kMTLTextureType2DMultisample, kMTLTextureType2DMultisample, 4},
      {IRenderTarget::kTypeColor, 0x20, 0, kMTLTextureType2D, kMTLTextureType2D, 1},
      {IRenderTarget::kTypeColor, 0, 1, kMTLTextureType2D, 0, 1},
      {IRenderTarget::kTypeDepth, 0, 1, 0, kMTLTextureType2D, 1},
  };
  for (const Case& c : cases) {
    TSmartPtr<IRenderTarget> target = Make(c.kind, c.flags, 128, 64, c.samples);
    ASSERT_TRUE(target) << c.kind;
    const SMetalRenderPassDesc& pass = *Metal(target).GetPassDescriptor();
    EXPECT_EQ(target->GetSampleCount(), c.count);
    EXPECT_EQ(target->GetType(), i32(c.kind));
    EXPECT_FALSE(target->HasStencil());
    if (c.colorType != 0) {
      const SMetalTextureDesc color = Texture(pass.m_Color.m_hTexture);
      EXPECT_EQ(color.m_uType, c.colorType);
      EXPECT_EQ(color.m_uPixelFormat, u32(kMTLPixelBGRA8Unorm));
      EXPECT_EQ(color.m_uSampleCount, c.count);
      EXPECT_EQ(pass.m_Color.m_uLoadAction, kMTLLoadActionClear);
    } else {
      EXPECT_EQ(pass.m_Color.m_hTexture, 0u);
    }
    EXPECT_EQ(target->HasDepth(), c.depthType != 0);
    if (c.depthType != 0) {
      const SMetalTextureDesc depth = Texture(pass.m_Depth.m_hTexture);
      EXPECT_EQ(depth.m_uType, c.depthType);
      EXPECT_EQ(depth.m_uPixelFormat, u32(kMTLPixelDepth32Float));
      // A depth-only target keeps its depth to be sampled.
      EXPECT_EQ(pass.m_Depth.m_uStoreAction,
                c.kind == IRenderTarget::kTypeDepth ? kMTLStoreActionStore : kMTLStoreActionDontCare);
      // GetMetalTexture is the one to sample from: the colour of a colour target, the depth of a
      // depth target, which is why that depth has to be stored when the pass ends.
      EXPECT_EQ(Metal(target).GetMetalTexture(),
                c.kind == IRenderTarget::kTypeDepth ? pass.m_Depth.m_hTexture : pass.m_Color.m_hTexture);
    }
  }
}

TEST_F(RenderTargetMETAL, ATargetMadeAgainLetsGoOfTheTexturesItHad) {
  METAL_RenderTarget target;
  SRenderTargetDesc desc;
  desc.m_uKind = IRenderTarget::kTypeColor;
  desc.m_uFlags = 0x20;
  desc.m_uWidth = desc.m_uHeight = 16;
  ASSERT_TRUE(target.Create(desc));
  // Copied by value, because the second Create changes the target's descriptor and the old handles
  // are still needed afterwards.
  const SMetalRenderPassDesc first = *target.GetPassDescriptor();
  desc.m_uKind = IRenderTarget::kTypeDepth;
  // The same object becomes a depth target of the same size. The old depth texture must go as well
  // as the colour; it is not carried over.
  ASSERT_TRUE(target.Create(desc));
  EXPECT_TRUE(m_Metal.IsTextureReleased(first.m_Color.m_hTexture));
  EXPECT_TRUE(m_Metal.IsTextureReleased(first.m_Depth.m_hTexture));
}

// Colour is one cube texture whose face is chosen by the slice, while depth is a single 2D texture
// that serves whichever face is attached. Attaching a face therefore clears depth along with
// colour, since depth left by another face means nothing for this one.
TEST_F(RenderTargetMETAL, ACubeDrawsIntoTheFaceItIsGiven) {
  TSmartPtr<IRenderTarget> cube = Make(IRenderTarget::kTypeCubeMap, 0x20, 32, 32, 4);
  ASSERT_TRUE(cube);
  EXPECT_EQ(cube->GetType(), IRenderTarget::kTypeCubeMap);
  EXPECT_EQ(cube->GetSampleCount(), 1u) << "cube faces are single-sampled";
  EXPECT_TRUE(cube->HasDepth());
  EXPECT_FALSE(cube->HasStencil());
  const SMetalRenderPassDesc& pass = *Metal(cube).GetPassDescriptor();
  EXPECT_EQ(Texture(pass.m_Color.m_hTexture).m_uType, u32(kMTLTextureTypeCube));
  EXPECT_EQ(Texture(pass.m_Depth.m_hTexture).m_uType, u32(kMTLTextureType2D));
  Device().BeginFrame();
  EXPECT_TRUE(cube->AttachCubeFace(3));
  // Read from what m_Metal recorded, not from the target's own descriptor: pass 2 is the one
  // AttachCubeFace opened, and face 3 arrives as slice 3.
  const SMetalRenderPassDesc& drawn = *m_Metal.GetPass(2);
  EXPECT_EQ(drawn.m_Color.m_uSlice, 3u);
  EXPECT_EQ(drawn.m_Color.m_uLoadAction, kMTLLoadActionClear);
  EXPECT_EQ(drawn.m_Depth.m_uLoadAction, kMTLLoadActionClear);
  // A clear in mid-frame opens a pass of its own, here pass 3, so the slice has to be carried into
  // it. Falling back to slice 0 would send the clear and the draws after it to the wrong face.
  Device().Clear(true, false);
  EXPECT_EQ(m_Metal.GetPass(3)->m_Color.m_uSlice, 3u) << "a clear stays on the face drawn into";
  // Metal draws only with a pipeline of the pass's own sample count.
  CVertexStream triangle;
  MakeVertices(triangle, 3);
  Device().DrawEntry(Record(triangle), 0, 3, 0);
  const TArray<SMetalPipelineDesc>& pipelines = m_Metal.GetPipelineDescs();
  ASSERT_GT(pipelines.GetCount(), 0u);
  // The newest pipeline belongs to the draw just made. It must follow the cube's real count of 1,
  // not the 4 passed to Make.
  EXPECT_EQ(pipelines[pipelines.GetCount() - 1].m_uSampleCount, Texture(pass.m_Color.m_hTexture).m_uSampleCount);
  m_spView->DrawView();
}

// These bits are the target's own and differ from the sampler flags of StateKeysMETALTest. Here
// 0x2 or 0x4 gives linear filtering and 0x8 or 0x10 clamps both axes, whereas SamplerIndex reads
// 0x2 as a clamp on T and ignores 0x8. Flag 0x20 asks for depth and leaves the sampling alone.
TEST_F(RenderTargetMETAL, ATargetIsSampledAsItsFlagsSay) {
  struct Case {
    u32 kind, flags;
    u64 filter, address;
  };
  const Case cases[] = {
      {IRenderTarget::kTypeColor, 0, kMTLFilterNearest, kMTLAddressRepeat},
      {IRenderTarget::kTypeColor, 0x8, kMTLFilterNearest, kMTLAddressClampToEdge},
      {IRenderTarget::kTypeColor, 0x10, kMTLFilterNearest, kMTLAddressClampToEdge},
      {IRenderTarget::kTypeColor, 0x2, kMTLFilterLinear, kMTLAddressRepeat},
      {IRenderTarget::kTypeDepth, 0x4 | 0x20, kMTLFilterLinear, kMTLAddressRepeat},
      {IRenderTarget::kTypeCubeMap, 0x18 | 0x6, kMTLFilterLinear, kMTLAddressClampToEdge},
  };
  for (const Case& c : cases) {
    TSmartPtr<IRenderTarget> target = Make(c.kind, c.flags, 16, 16);
    ASSERT_TRUE(target);
    const MetalHandle sampler = Metal(target).GetSamplerState();
    ASSERT_NE(sampler, 0u);
    // Sampler handles count from 1, so handle 1 is description 0. Without the assertion above, a
    // handle of 0 would wrap round to a huge index.
    const SMetalSamplerDesc& desc = m_Metal.GetSamplerDescs()[u32(sampler - 1)];
    EXPECT_EQ(desc.m_uMinMagFilter, c.filter) << std::hex << c.flags;
    EXPECT_EQ(desc.m_uAddressS, c.address) << std::hex << c.flags;
    EXPECT_EQ(desc.m_uAddressT, c.address) << std::hex << c.flags;
    EXPECT_EQ(desc.m_uMipFilter, u64(kMTLMipNotMipmapped)) << "never mipmapped";
  }
  // The view's target, described at the frame's first pass: clamped and linear.
  Device().BeginFrame();
  IRenderTarget* view = m_Platform.GetDefaultRenderTarget();
  ASSERT_NE(view, nullptr);
  const SMetalSamplerDesc& screen =
      m_Metal.GetSamplerDescs()[u32(static_cast<METAL_RenderTarget*>(view)->GetSamplerState() - 1)];
  EXPECT_EQ(screen.m_uMinMagFilter, u64(kMTLFilterLinear));
  EXPECT_EQ(screen.m_uAddressS, u64(kMTLAddressClampToEdge));
  m_spView->DrawView();
}

TEST_F(RenderTargetMETAL, BoundAsATextureATargetGivesItsColourAndItsWrapperItsDepth) {
  TSmartPtr<IRenderTarget> color = Make(IRenderTarget::kTypeColor, 0, 16, 16);
  TSmartPtr<IRenderTarget> depth = Make(IRenderTarget::kTypeDepth, 0, 16, 16);
  Device().BeginFrame();
  // Taken after BeginFrame, so the transcripts hold nothing from the start of the frame.
  const u32 mark = Mark();
  color->BindTextureUnit(2);
  depth->BindTextureUnit(3);
  EXPECT_EQ(Transcript(m_Metal, mark, {kCmdFragmentTexture}),
            (Lines{"enc1 texture " + std::to_string(Metal(color).GetPassDescriptor()->m_Color.m_hTexture) + " 2"}))
      << "a depth target has no colour to bind";
  Device().SetTexture(3, depth->GetAsTexture());
  // The mark is still the first one, so the list holds the colour bind too; back() picks the
  // newest entry.
  EXPECT_EQ(Transcript(m_Metal, mark, {kCmdFragmentTexture}).back(),
            "enc1 texture " + std::to_string(Metal(depth).GetPassDescriptor()->m_Depth.m_hTexture) + " 3")
      << "the texture that shows it samples its depth";
  m_spView->DrawView();
}

// The two targets agree in kind, flags and size, so IsSame can tell them apart only by the target
// behind each texture.
TEST_F(RenderTargetMETAL, TheTextureThatShowsATargetIsKeptAndComparesByTarget) {
  TSmartPtr<IRenderTarget> a = Make(IRenderTarget::kTypeColor, 0, 1024, 512);
  TSmartPtr<IRenderTarget> b = Make(IRenderTarget::kTypeColor, 0, 1024, 512);
  // Height goes in the upper 32 bits and width in the lower.
  EXPECT_EQ(a->GetSize(), (512ull << 32) | 1024);
  CTexture* shown = a->GetAsTexture();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(a->GetAsTexture(), shown);
  EXPECT_EQ(shown->GetWidth(), 1024u);
  // A second wrapper has to be made by hand, since GetAsTexture keeps returning the first one.
  CTextureMETAL other(nullptr, a.Get(), 0);
  EXPECT_TRUE(shown->IsSame(&other)) << "two textures over one target";
  EXPECT_FALSE(shown->IsSame(b->GetAsTexture()));
  EXPECT_EQ(static_cast<CTextureMETAL*>(shown)->GetMetalTexture(), Metal(a).GetMetalTexture());
}

TEST_F(RenderTargetMETAL, UnknownKindsAndEmptySizesMakeNoTarget) {
  EXPECT_FALSE(Make(1, 0, 16, 16));
  EXPECT_FALSE(Make(IRenderTarget::kTypeView, 0, 16, 16));
  EXPECT_FALSE(Make(IRenderTarget::kTypeColor, 0x20, 0, 16)) << "Metal makes no texture of size 0";
  // Create is never called on this one. Both binds run with no frame begun, so they have to return
  // before they need an encoder.
  METAL_RenderTarget invalid;
  invalid.Bind();
  invalid.BindTexture();
  EXPECT_FALSE(invalid.IsValid()) << "an invalid target's binds do nothing";
}

}  // namespace
}  // namespace vost::test
