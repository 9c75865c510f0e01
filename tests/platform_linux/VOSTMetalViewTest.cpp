// The Metal view over the recording layer: its set-up, the screen's target,
// a size change taking effect at the next frame's end, a frame without a
// drawable, and multisampling.

#include "../metal/MetalTestSupport.h"
#include "foundation/MemoryStream.h"
#include "metal/RenderTargetMETAL.h"
#include "platform/linux/VOSTMetalView.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

using VOSTMetalViewTest = CMetalDeviceTest;

// EXPECT rather than ASSERT, because ASSERT needs a void function: an unknown handle marks the
// test as failed and a default descriptor comes back.
SMetalTextureDesc Desc(CRecordingMetal& metal, MetalHandle texture) {
  SMetalTextureDesc desc;
  EXPECT_TRUE(metal.GetTextureDesc(texture, desc));
  return desc;
}

TEST_F(VOSTMetalViewTest, ItSetsUpItsLayerAndBecomesTheScreensTargetAtItsFirstPass) {
  // Mark 0 takes in what the fixture's set-up recorded. The kinds passed in act as a filter and
  // don't set the order: "opaque 1" comes first though the layer's device is named first.
  EXPECT_EQ(
      Transcript(m_Metal, 0,
                 {kCmdLayerDevice, kCmdLayerPixelFormat, kCmdLayerFramebufferOnly, kCmdLayerOpaque, kCmdDrawableSize}),
      (Lines{"opaque 1", "layerDevice 1", "layerFormat 80", "framebufferOnly 0", "drawableSize 1024 768"}));
  EXPECT_EQ(m_Platform.GetDefaultRenderTarget(), nullptr);
  Device().BeginFrame();
  IRenderTarget* screen = m_spView->GetRenderTarget();
  EXPECT_EQ(m_Platform.GetDefaultRenderTarget(), screen);
  EXPECT_EQ(screen->GetType(), IRenderTarget::kTypeView);
  // The size is packed with the height in the high 32 bits and the width in the low ones. The ull
  // matters, as shifting a 32-bit int by 32 is undefined.
  EXPECT_EQ(screen->GetSize(), (768ull << 32) | 1024);
  EXPECT_TRUE(screen->HasDepth());
  EXPECT_TRUE(screen->HasStencil());
  EXPECT_EQ(screen->GetSampleCount(), 1u);
  EXPECT_EQ(Desc(m_Metal, m_spView->GetDepthTexture()).m_uPixelFormat, u32(kMTLPixelDepth32Float));
  EXPECT_EQ(Desc(m_Metal, m_spView->GetStencilTexture()).m_uPixelFormat, u32(kMTLPixelStencil8));
  m_spView->DrawView();
}

// The scale is target over frame, kept when the ratio is the same on both sides: 1024/512 and
// 768/384 both give 2. At 1280 x 720 the ratios differ, so the scale falls back to 1 and the
// drawable keeps the frame's own size.
TEST_F(VOSTMetalViewTest, TheGameContentScaleIsTheTargetsOnlyWhenBothSidesAgree) {
  struct Case {
    u32 frameWidth, frameHeight, targetWidth, targetHeight;
    float scale;
    const char* size;
  };
  const Case cases[] = {
      {1024, 768, 1024, 768, 1.0f, "drawableSize 1024 768"},
      {512, 384, 1024, 768, 2.0f, "drawableSize 1024 768"},
      {384, 512, 1024, 768, 2.0f, "drawableSize 768 1024"},   // a portrait frame, its landscape sides
      {1280, 720, 1024, 768, 1.0f, "drawableSize 1280 720"},  // 0.8 across, 1.07 down
  };
  for (const Case& c : cases) {
    VOSTMetalView view(c.frameWidth, c.frameHeight, c.targetWidth, c.targetHeight, m_Metal, &m_Platform);
    EXPECT_EQ(view.GetGameContentScale(), c.scale) << c.size;
    // Marked after the construction, so the one drawableSize line expected below comes from the
    // move to the window or the draw.
    const u32 mark = Mark();
    view.DidMoveToWindow();
    view.DrawView();
    EXPECT_EQ(Transcript(m_Metal, mark, {kCmdDrawableSize}), (Lines{c.size}));
  }
}

// A resize takes two steps: DrawView gives the layer the new size, and the BeginFrame after it
// remakes the depth and stencil textures. In between, a frame already begun keeps attachments of
// one size.
TEST_F(VOSTMetalViewTest, ASizeChangeReachesTheLayerAtDrawViewAndTheTexturesAtTheNextPass) {
  Device().BeginFrame();
  m_spView->DrawView();
  const MetalHandle depth = m_spView->GetDepthTexture();
  const MetalHandle stencil = m_spView->GetStencilTexture();
  u32 mark = Mark();
  m_spView->SetBounds(768, 1024);
  Device().BeginFrame();
  EXPECT_TRUE(Transcript(m_Metal, mark, {kCmdDrawableSize}).empty()) << "not before the frame's end";
  EXPECT_EQ(m_spView->GetDepthTexture(), depth);
  m_spView->DrawView();
  EXPECT_EQ(Transcript(m_Metal, mark, {kCmdDrawableSize}), (Lines{"drawableSize 768 1024"}));

  mark = Mark();
  Device().BeginFrame();
  EXPECT_TRUE(m_Metal.IsTextureReleased(depth));
  EXPECT_TRUE(m_Metal.IsTextureReleased(stencil));
  // One texture is checked for its width and the other for its height, which between them show
  // both sides of the new size.
  EXPECT_EQ(Desc(m_Metal, m_spView->GetDepthTexture()).m_uWidth, 768u);
  EXPECT_EQ(Desc(m_Metal, m_spView->GetStencilTexture()).m_uHeight, 1024u);
  EXPECT_EQ(m_spView->GetRenderTarget()->GetWidth(), 768u);
  const MetalHandle remade = m_spView->GetDepthTexture();
  m_spView->DrawView();
  m_Metal.CompleteCommitted();  // as the GPU would: three frames are in flight
  Device().BeginFrame();
  EXPECT_EQ(m_spView->GetDepthTexture(), remade) << "the same size keeps its textures";
  m_spView->DrawView();
}

TEST_F(VOSTMetalViewTest, WithoutADrawableThePassStaysAndTheFrameIsNotPresented) {
  Device().BeginFrame();
  m_spView->DrawView();
  // A copy, so that the comparison doesn't depend on how the recorder stores its passes once a
  // second one is added.
  const SMetalRenderPassDesc before = *m_Metal.GetPass(1);
  m_Metal.WithholdDrawables(true);
  const u32 mark = Mark();
  Device().BeginFrame();
  EXPECT_EQ(m_Metal.GetPass(2)->m_Color.m_hTexture, before.m_Color.m_hTexture) << "the previous frame's pass";
  m_spView->DrawView();
  // The zeros record a request that got no drawable. The command buffer is still committed, with
  // no present before it.
  EXPECT_EQ(Transcript(m_Metal, mark, {kCmdNextDrawable, kCmdPresentDrawable, kCmdCommit}),
            (Lines{"nextDrawable 0 0", "cb2 commit"}));
}

TEST_F(VOSTMetalViewTest, AFrameThatBeganWithoutADrawablePresentsNone) {
  Device().BeginFrame();
  m_spView->DrawView();
  m_Metal.WithholdDrawables(true);
  Device().BeginFrame();
  // A drawable the layer has again by the frame's end holds nothing drawn.
  m_Metal.WithholdDrawables(false);
  // Marked after BeginFrame, so the failed request is left out. The single commit line shows that
  // DrawView doesn't ask for a drawable again.
  const u32 mark = Mark();
  m_spView->DrawView();
  EXPECT_EQ(Transcript(m_Metal, mark, {kCmdNextDrawable, kCmdPresentDrawable, kCmdCommit}), (Lines{"cb2 commit"}));
}

TEST_F(VOSTMetalViewTest, MultisampledColourIsResolvedIntoTheDrawable) {
  m_spView->SetSampleCount(4);
  Device().BeginFrame();
  const SMetalRenderPassDesc& pass = *m_Metal.GetPass(1);
  const SMetalTextureDesc color = Desc(m_Metal, pass.m_Color.m_hTexture);
  EXPECT_EQ(color.m_uType, u32(kMTLTextureType2DMultisample));
  EXPECT_EQ(color.m_uSampleCount, 4u);
  EXPECT_EQ(pass.m_Color.m_hResolveTexture, m_Metal.GetDrawableTexture(1));
  EXPECT_EQ(pass.m_Color.m_uStoreAction, kMTLStoreActionMultisampleResolve);
  // Metal wants the same sample count on each attachment of a pass, so depth and stencil must
  // follow the colour to 4.
  EXPECT_EQ(Desc(m_Metal, pass.m_Depth.m_hTexture).m_uSampleCount, 4u);
  EXPECT_EQ(Desc(m_Metal, pass.m_Stencil.m_hTexture).m_uType, u32(kMTLTextureType2DMultisample));
  EXPECT_EQ(m_spView->GetRenderTarget()->GetSampleCount(), 4u);
  m_spView->DrawView();

  // Back to one sample: the drawable is drawn into and stored, and is what a
  // capture reads.
  m_spView->SetSampleCount(1);
  Device().BeginFrame();
  const SMetalRenderPassDesc& single = *m_Metal.GetPass(2);
  EXPECT_EQ(single.m_Color.m_hTexture, m_Metal.GetDrawableTexture(2));
  EXPECT_EQ(single.m_Color.m_uStoreAction, kMTLStoreActionStore);
  // The capture is made while the frame is still open, before DrawView ends it.
  const u32 mark = Mark();
  CMemoryStream capture;
  ASSERT_TRUE(Device().CaptureToStream(nullptr, &capture));
  const Lines read = Transcript(m_Metal, mark, {kCmdGetBytes});
  ASSERT_EQ(read.size(), 1u);
  // "getBytes " is nine characters long, so the search from 9 finds the space after the texture's
  // handle. The cut drops the remaining arguments and compares the handle alone.
  EXPECT_EQ(read[0].substr(0, read[0].find(' ', 9)), "getBytes " + std::to_string(m_Metal.GetDrawableTexture(2)));
  m_spView->DrawView();
}

}  // namespace
}  // namespace vost::test
