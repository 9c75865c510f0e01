// The OpenGL ES device's targets on Mesa: what a clear clears on each kind
// of target, target switches, full-screen copies, and multisampled frames
// resolved into the view.

#include "GLCallCounter.h"
#include "RenderGLESSupport.h"
#include "foundation/MemoryStream.h"
#include "gles/GLES20_RenderTarget.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

using RenderGLESTarget = CRenderGLESTest;

TSmartPtr<IRenderTarget> MakeTarget(CRenderGLES& device, u32 kind, u32 flags, u32 width = 32, u32 height = 16) {
  SRenderTargetDesc desc;
  desc.m_uKind = kind;
  desc.m_uFlags = flags;
  desc.m_uWidth = width;
  desc.m_uHeight = height;
  return device.CreateRenderTarget(desc);
}

u32 BoundFramebuffer() {
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  return u32(bound);
}

/// The bound framebuffer's pixels, RGBA rows bottom first.
std::vector<u8> ReadBound(u32 width, u32 height) {
  std::vector<u8> pixels(size_t(width) * height * 4);
  glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

TEST_F(RenderGLESTarget, ClearsFollowTheTargetsBuffers) {
  constexpr u32 kColour = IRenderTarget::kFlagAlpha | IRenderTarget::kFlag8Bit;
  const struct {
    const char* what;
    i32 kind;  // -1: no target (the view)
    u32 flags;
    bool color, depth;
    u32 mask;
  } cases[] = {
      {"view", -1, 0, true, true, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT},
      {"view, nothing asked", -1, 0, false, false, 0},
      {"depth only", IRenderTarget::kTypeDepth, 0, true, true, GL_DEPTH_BUFFER_BIT},
      {"with stencil, nothing asked", IRenderTarget::kTypeColor, kColour | IRenderTarget::kFlagDepthStencil, false,
       false, GL_STENCIL_BUFFER_BIT},
      {"without depth, depth asked", IRenderTarget::kTypeColor, kColour, false, true, 0},
      {"with depth", IRenderTarget::kTypeColor, kColour | IRenderTarget::kFlagDepth, true, true,
       GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TSmartPtr<IRenderTarget> target;
    if (c.kind >= 0) {
      target = MakeTarget(Device(), u32(c.kind), c.flags);
      ASSERT_TRUE(target);
    }
    Device().SetRenderTarget(target.Get(), false, false);
    CGLRecorder gl;
    Device().Clear(c.color, c.depth);
    if (c.mask == 0) {
      EXPECT_TRUE(gl.Clears().empty());
    } else {
      ASSERT_EQ(gl.Clears().size(), 1u);
      EXPECT_EQ(gl.Clears()[0], c.mask);
    }
    GLboolean writes[4] = {};
    glGetBooleanv(GL_COLOR_WRITEMASK, writes);
    EXPECT_EQ(writes[0] != GL_FALSE, c.kind != IRenderTarget::kTypeDepth || c.mask == 0)
        << "a depth target's colour writes are off";
    Device().SetRenderTarget(nullptr, false, false);
  }
}

TEST_F(RenderGLESTarget, TargetsSwitchAndCopyIntoEachOther) {
  constexpr u32 kColour = IRenderTarget::kFlagAlpha | IRenderTarget::kFlag8Bit;
  TSmartPtr<IRenderTarget> source = MakeTarget(Device(), IRenderTarget::kTypeColor, kColour);
  TSmartPtr<IRenderTarget> filled = MakeTarget(Device(), IRenderTarget::kTypeColor, kColour);
  ASSERT_TRUE(source && filled);

  // The source: blue, with a red triangle in its bottom-left corner.
  EXPECT_EQ(Device().SetRenderTarget(source.Get(), false, false), nullptr);
  EXPECT_EQ(BoundFramebuffer(), static_cast<GLES20_RenderTarget*>(source.Get())->GetFramebuffer());
  Device().SetClearColor({1, 0, 0, 1});
  Device().Clear(true, true);
  CVertexStream triangle;
  Fill(triangle, {{-1, -1, 1, 0, 0, 1}, {1, -1, 1, 0, 0, 1}, {-1, 1, 1, 0, 0, 1}});
  Device().Submit(Record(triangle), 0, 3, 0, RQ_IMMEDIATE);
  const std::vector<u8> drawn = ReadBound(kWidth, kHeight);

  // Managed frames without multisampling still draw into the view.
  Device().EnableDiscard();
  EXPECT_EQ(Device().SetRenderTarget(nullptr, false, false), source.Get());
  EXPECT_EQ(BoundFramebuffer(), m_Surface.GetFramebuffer());

  CGLCallCounter counter;
  Device().CopyTarget(source.Get(), source.Get(), &m_Shader);
  EXPECT_EQ(counter.Total(), 0u) << "a target is not copied onto itself";

  ClearView();
  Device().CopyTarget(source.Get(), nullptr, &m_Shader);
  EXPECT_EQ(Device().GetRenderTarget(), nullptr);
  EXPECT_EQ(ReadSurface(), drawn);

  ClearView();
  Device().DrawTarget(source.Get(), &m_Shader);
  EXPECT_EQ(ReadSurface(), drawn);

  // The copies left the source on unit 0; a null texture there is white
  // again, and the fill draws it over the whole target.
  Device().SetTexture(0, nullptr);
  Device().CopyToTarget(filled.Get(), &m_Shader);
  EXPECT_EQ(Device().GetRenderTarget(), nullptr);
  EXPECT_EQ(Device().GetClearColor(), (Color4{1, 0, 0, 0})) << "the fill leaves the clear colour black";
  filled->Bind();
  EXPECT_EQ(ReadBound(kWidth, kHeight), std::vector<u8>(kWidth * kHeight * 4, 255));
}

TEST_F(RenderGLESTarget, ATargetMadeUnderADestroyedBoundOnesNameIsComplete) {
  // As drivers hand deleted names out again (Mesa would only later, so the
  // tests' table does it now): the state layer must not take the new
  // framebuffer for the old one, still bound as far as it knew.
  static u32 s_uName = 0;
  {
    TSmartPtr<IRenderTarget> first = MakeTarget(Device(), IRenderTarget::kTypeColor, IRenderTarget::kFlag8Bit);
    ASSERT_TRUE(first);
    first->Bind();
    s_uName = static_cast<GLES20_RenderTarget*>(first.Get())->GetFramebuffer();
  }
  SGLFunctions reusing = GL();
  reusing.glGenFramebuffers = [](GLsizei n, GLuint* names) {
    for (GLsizei i = 0; i < n; ++i) names[i] = s_uName;
  };
  const SGLFunctions* previous = InstallGLFunctions(&reusing);
  TSmartPtr<IRenderTarget> second = MakeTarget(Device(), IRenderTarget::kTypeColor, IRenderTarget::kFlag8Bit);
  InstallGLFunctions(previous);
  ASSERT_TRUE(second);
  EXPECT_EQ(static_cast<GLES20_RenderTarget*>(second.Get())->GetFramebuffer(), s_uName);
}

/// Whether any pixel of the view lies strictly between black and white.
bool HasIntermediateValues(const std::vector<u8>& rgba) {
  for (size_t i = 0; i < rgba.size(); i += 4) {
    if (rgba[i] > 0 && rgba[i] < 255) return true;
  }
  return false;
}

TEST_F(RenderGLESTarget, MultisampledFramesResolveWithSmoothEdges) {
  CVertexStream triangle;
  Fill(triangle, {{-1, -1, 1, 1, 1, 1}, {1, -1, 1, 1, 1, 1}, {-1, 1, 1, 1, 1, 1}});
  for (bool multisample : {false, true}) {
    SCOPED_TRACE(multisample ? "multisampled" : "single-sampled");
    Device().SetMultisample(multisample, 4);
    Device().EnableDiscard();
    ASSERT_EQ(Device().IsMultisampled(), multisample);
    Device().SetClearColor({1, 0, 0, 0});
    Device().BeginFrame();
    Device().SetRenderTarget(nullptr, true, true);
    Device().Submit(Record(triangle), 0, 3, 0, RQ_IMMEDIATE);
    CMemoryStream during;
    ASSERT_TRUE(Device().CaptureToStream(nullptr, &during));
    Device().EndFrame();
    EXPECT_EQ(BoundFramebuffer(), m_Surface.GetFramebuffer());

    const std::vector<u8> frame = ReadSurface();
    EXPECT_EQ(HasIntermediateValues(frame), multisample) << "the diagonal edge is smoothed";
    EXPECT_GT(frame[0], 250) << "the frame reached the view";
    CMemoryStream after;
    ASSERT_TRUE(Device().CaptureToStream(nullptr, &after));
    ASSERT_EQ(during.GetLength(), 18 + kWidth * kHeight * 3);
    ASSERT_EQ(after.GetLength(), during.GetLength());
    EXPECT_EQ(std::vector<u8>(during.GetData(), during.GetData() + during.GetLength()),
              std::vector<u8>(after.GetData(), after.GetData() + after.GetLength()))
        << "captured during the frame and after it alike";
  }
}

TEST_F(RenderGLESTarget, SampleCountsAreClampedAndAnIncompleteFramebufferFallsBack) {
  const std::pair<i32, i32> counts[] = {{40, 16}, {0, 2}, {1, 2}, {5, 5}};
  for (const auto& [asked, kept] : counts) {
    Device().SetMultisample(false, asked);
    EXPECT_EQ(Device().GetMultisampleCount(), kept) << asked;
  }
  GLint most = 0;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  if (most >= 16) GTEST_SKIP() << "the driver takes every count";
  Device().SetMultisample(true, most * 2);
  EXPECT_FALSE(Device().IsMultisampled());
  EXPECT_EQ(Device().GetMultisampleCount(), 2);
  EXPECT_EQ(BoundFramebuffer(), m_Surface.GetFramebuffer());
}

}  // namespace
}  // namespace vost::test
