// The OpenGL ES device's targets on Mesa: what a clear clears on each kind
// of target, target switches, full-screen copies, multisampled frames
// resolved into the view, and depth targets that shaders sample.

#include "GLCallCounter.h"
#include "RenderGLESSupport.h"
#include "foundation/MathConstants.h"
#include "foundation/MemoryStream.h"
#include "gles/GLES20_RenderTarget.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <tuple>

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

TEST_F(RenderGLESTarget, ACopyAfterACubeFaceBindsTheFaceAgain) {
  constexpr u32 kColour = IRenderTarget::kFlagAlpha | IRenderTarget::kFlag8Bit;
  TSmartPtr<IRenderTarget> earlier = MakeTarget(Device(), IRenderTarget::kTypeColor, kColour);
  TSmartPtr<IRenderTarget> source = MakeTarget(Device(), IRenderTarget::kTypeColor, kColour);
  TSmartPtr<IRenderTarget> destination = MakeTarget(Device(), IRenderTarget::kTypeColor, kColour);
  TSmartPtr<IRenderTarget> cube = MakeTarget(Device(), IRenderTarget::kTypeCubeMap, IRenderTarget::kFlagDepth, 16, 16);
  ASSERT_TRUE(earlier && source && destination && cube);
  const auto framebuffer = [](const TSmartPtr<IRenderTarget>& target) {
    return static_cast<GLES20_RenderTarget*>(target.Get())->GetFramebuffer();
  };
  const struct {
    const char* what;
    std::function<void()> copy;
  } copies[] = {
      {"copy", [&] { Device().CopyTarget(source.Get(), destination.Get(), &m_Shader); }},
      {"fill", [&] { Device().CopyToTarget(destination.Get(), &m_Shader); }},
  };
  for (const auto& c : copies) {
    SCOPED_TRACE(c.what);
    Device().SetRenderTarget(earlier.Get(), false, false);
    ASSERT_TRUE(cube->AttachCubeFace(3));
    EXPECT_EQ(Device().GetRenderTarget(), cube.Get()) << "the face is what the device draws into";
    CGLRecorder gl;
    c.copy();
    ASSERT_EQ(gl.Framebuffers().size(), 2u);
    EXPECT_EQ(gl.Framebuffers()[0], framebuffer(destination));
    EXPECT_EQ(gl.Framebuffers()[1], framebuffer(cube)) << "not the target bound before the face";
    EXPECT_EQ(Device().GetRenderTarget(), cube.Get());
    GLint face = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE, &face);
    EXPECT_EQ(face, GL_TEXTURE_CUBE_MAP_POSITIVE_X + 3);
  }
  Device().SetRenderTarget(nullptr, false, false);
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

TEST_F(RenderGLESTarget, AManagedFrameDrawsItsQueuedRecordsBeforeTheResolve) {
  // A white record over the view, left in the ordered queue for the frame's
  // end, in two multisampled frames: near the viewer, then farther. Drawn
  // after the resolve, the second would meet the view's own depth, which no
  // frame clears (their clears go to the multisampled framebuffer), and be
  // hidden behind the first.
  // The tests' shader, depth tested and written.
  struct CDepthShader : CTestShaderGLES {
    bool BeginGL(CRenderCall& record) override {
      if (!CTestShaderGLES::BeginGL(record)) return false;
      GLState::Enable(GL_DEPTH_TEST);
      GLState::SetDepthMask(1);
      return true;
    }
  } shader;
  shader.BuildProgramsGL();
  CVertexStream cover;
  Fill(cover, {{-1, -1, 1, 1, 1, 1}, {3, -1, 1, 1, 1, 1}, {-1, 3, 1, 1, 1, 1}});
  Device().SetMultisample(true, 4);
  Device().EnableDiscard();
  ASSERT_TRUE(Device().IsMultisampled());
  Device().SetView(kMatrix43Identity);
  Device().SetProjection(Mat44::FromMatrix43(kMatrix43Identity));
  Device().SetClearColor({1, 0, 0, 0});
  for (const float depth : {-0.5f, 0.5f}) {
    SCOPED_TRACE(testing::Message() << "depth " << depth);
    Matrix43 world = kMatrix43Identity;
    world.Translation() = {0, 0, depth};
    CRenderCall record = Record(cover);
    record.m_pShader = &shader;
    record.m_pWorld = &world;
    Device().BeginFrame();
    Device().Submit(record, 0, 3, 0, RQ_ORDERED);
    Device().EndFrame();
    EXPECT_EQ(ReadSurface()[0], 255) << "the record is in the frame";
  }
  Device().SetMultisample(false, 2);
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

TEST(RenderGLESDepthSource, DepthTexturesComeWithTheVersionOrTheExtension) {
  const struct {
    const char* version;
    const char* extensions;
    const char* source;
  } cases[] = {
      {"OpenGL ES 3.2 Mesa 24.2", "GL_EXT_blend_minmax", "OpenGL ES 3.0"},
      {"OpenGL ES 10.0", nullptr, "OpenGL ES 3.0"},
      {"OpenGL ES 2.0 Mesa", "GL_OES_rgb8_rgba8 GL_OES_depth_texture GL_OES_mapbuffer", "GL_OES_depth_texture"},
      {"OpenGL ES 2.0", "GL_OES_depth_texture", "GL_OES_depth_texture"},
      {"OpenGL ES 2.0", "GL_OES_depth_texture_cube_map GL_OES_packed_depth_stencil", nullptr},
      {"OpenGL ES 2.0", "", nullptr},
      {"OpenGL 4.6", "GL_ARB_depth_texture", nullptr},
      {nullptr, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const char* found = CRenderGLES::FindDepthTextureSource(c.version, c.extensions);
    EXPECT_STREQ(found, c.source) << (c.version ? c.version : "(null)") << " / "
                                  << (c.extensions ? c.extensions : "(null)");
  }
}

/// The tests' shader with depth tested (always passing) and written, so a
/// draw leaves its depth in a depth target.
class CDepthWritingShader : public CTestShaderGLES {
 public:
  bool BeginGL(CRenderCall& record) override {
    if (!CTestShaderGLES::BeginGL(record)) return false;
    GLState::Enable(GL_DEPTH_TEST);
    GLState::SetDepthFunc(GL_ALWAYS);
    GLState::SetDepthMask(1);
    return true;
  }
};

TEST_F(RenderGLESTarget, TheShadowTargetIsADepthTextureThatShadersSample) {
  const char* source = Device().GetDepthTextureSource();
  ASSERT_NE(source, nullptr) << "Mesa offers depth textures";
  std::printf("depth targets from: %s (GL_VERSION %s)\n", source,
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
  RecordProperty("depth_texture_source", source);

  // The shadow pass's description: a 1024-texel depth target, flags 0.
  SRenderTargetDesc desc;
  desc.m_uKind = IRenderTarget::kTypeDepth;
  desc.m_uWidth = desc.m_uHeight = 1024;
  desc.m_iSampleCount = 1;
  TSmartPtr<IRenderTarget> shadow = Device().CreateRenderTarget(desc);
  ASSERT_TRUE(shadow);
  EXPECT_EQ(shadow->GetType(), IRenderTarget::kTypeDepth);
  EXPECT_EQ(shadow->GetSize(), (u64{1024} << 32) | 1024u);

  // A square whose depth rises from bottom to top (z = 0.9 y), drawn over
  // a cleared (far) target.
  CDepthWritingShader writer;
  writer.BuildProgramsGL();
  Device().SetRenderTarget(shadow.Get(), false, true);
  const Matrix43 slope{{{1, 0, 0}, {0, 1, 0.9f}, {0, 0, 1}, {0, 0, 0}}};
  CVertexStream square;
  Fill(square, {{-1, -1, 1, 1, 1, 1}, {1, -1, 1, 1, 1, 1}, {-1, 0.5f, 1, 1, 1, 1}, {1, 0.5f, 1, 1, 1, 1}},
       kPrimitiveTriangleStrip);
  CRenderCall record = Record(square);
  record.m_pShader = &writer;
  record.m_pWorld = &slope;
  Device().Submit(record, 0, 4, 0, RQ_IMMEDIATE);

  // Sampled through the copy program into a colour target: depth reads as
  // red, so the rows hold rising values and the top quarter the far plane.
  TSmartPtr<IRenderTarget> seen =
      MakeTarget(Device(), IRenderTarget::kTypeColor, IRenderTarget::kFlagAlpha | IRenderTarget::kFlag8Bit, 16, 16);
  ASSERT_TRUE(seen);
  Device().CopyTarget(shadow.Get(), seen.Get(), &m_Shader);
  seen->Bind();
  const std::vector<u8> pixels = ReadBound(16, 16);
  const auto red = [&pixels](u32 x, u32 y) { return int(pixels[(y * 16 + x) * 4]); };
  // Row y samples texel row (y + 0.5) / 16 of the depth, z = 0.9 (2v - 1).
  for (u32 y : {1u, 5u, 9u}) {
    const float z = 0.9f * ((float(y) + 0.5f) / 8.0f - 1.0f);
    EXPECT_NEAR(red(3, y), (z * 0.5f + 0.5f) * 255.0f, 2.0) << y;
  }
  EXPECT_LT(red(8, 1), red(8, 9));
  EXPECT_EQ(red(8, 14), 255) << "left at the cleared far plane";
  writer.ReleaseProgramsGL();
  GLState::SetDepthFunc(GL_LESS);
  Device().SetRenderTarget(nullptr, false, false);
}

TEST_F(RenderGLESTarget, TheScissorIsPlacedAndClampedInTheBoundTarget) {
  // A target larger than the 32 x 16 view: a scissor given from its top
  // left lands in its rows and is clamped to its size, not the screen's.
  constexpr u32 kColour = IRenderTarget::kFlagAlpha | IRenderTarget::kFlag8Bit;
  constexpr u32 kSide = 64;
  TSmartPtr<IRenderTarget> target = MakeTarget(Device(), IRenderTarget::kTypeColor, kColour, kSide, kSide);
  ASSERT_TRUE(target);
  Device().SetRenderTarget(target.Get(), false, false);
  EXPECT_EQ(Device().GetTargetWidth(), kSide);
  EXPECT_EQ(Device().GetTargetHeight(), kSide);
  const struct {
    i32 x, y, w, h;
    std::array<GLint, 4> box;
  } cases[] = {
      {10, 4, 30, 20, {10, 40, 30, 20}},
      {40, 50, 40, 40, {40, 0, 24, 14}},
      {-8, -8, 100, 100, {0, 0, 64, 64}},
  };
  for (const auto& c : cases) {
    Device().SetScissorClamped(c.x, c.y, c.w, c.h, 1);
    std::array<GLint, 4> box{};
    glGetIntegerv(GL_SCISSOR_BOX, box.data());
    EXPECT_EQ(box, c.box) << c.x << " " << c.y << " " << c.w << " " << c.h;
  }

  // A clear under the first scissor fills exactly that rectangle (a clear
  // sends no deferred capability: the state is committed first).
  GLState::Disable(GL_SCISSOR_TEST);
  GLState::Commit();
  Device().SetClearColor({1, 0, 0, 0});
  Device().Clear(true, false);
  Device().SetScissorClamped(10, 4, 30, 20, 1);
  GLState::Commit();
  Device().SetClearColor({1, 1, 0, 0});
  Device().Clear(true, false);
  const std::vector<u8> pixels = ReadBound(kSide, kSide);
  Device().DisableScissor();
  for (const auto& [x, y, inside] : {std::tuple{10u, 40u, true}, std::tuple{39u, 59u, true}, std::tuple{9u, 50u, false},
                                     std::tuple{20u, 39u, false}, std::tuple{20u, 60u, false}}) {
    EXPECT_EQ(pixels[(size_t(y) * kSide + x) * 4], inside ? 255 : 0) << x << "," << y;
  }

  // With the view bound again the screen's size holds.
  Device().SetRenderTarget(nullptr, false, false);
  EXPECT_EQ(Device().GetTargetWidth(), kWidth);
  EXPECT_EQ(Device().GetTargetHeight(), kHeight);
}

TEST_F(RenderGLESTarget, ADeviceWithoutDepthTexturesMakesNoDepthTarget) {
  // A context that is OpenGL ES 2.0 without the extension.
  SGLFunctions plain = GL();
  static const SGLFunctions* s_pReal = nullptr;
  s_pReal = &GL();
  plain.glGetString = [](GLenum name) -> const GLubyte* {
    if (name == GL_VERSION) return reinterpret_cast<const GLubyte*>("OpenGL ES 2.0 test");
    if (name == GL_EXTENSIONS) return reinterpret_cast<const GLubyte*>("GL_OES_depth_texture_cube_map");
    return s_pReal->glGetString(name);
  };
  const SGLFunctions* previous = InstallGLFunctions(&plain);
  auto device = std::make_unique<CRenderGLES>();
  device->Init();
  InstallGLFunctions(previous);
  EXPECT_EQ(device->GetDepthTextureSource(), nullptr);
  EXPECT_FALSE(MakeTarget(*device, IRenderTarget::kTypeDepth, 0, 1024, 1024));
  EXPECT_TRUE(MakeTarget(*device, IRenderTarget::kTypeColor, IRenderTarget::kFlag8Bit));
  device.reset();
  // The fixture's device draws on.
  m_spDevice->Init();
  m_Shader.BuildProgramsGL();
}

}  // namespace
}  // namespace vost::test
