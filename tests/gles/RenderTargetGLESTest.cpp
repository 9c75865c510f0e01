// OpenGL ES render targets on Mesa: what each description flag makes (read
// back from GL), cube faces, depth targets, shared depth buffers, the view's
// target and the textures that show targets.

#include "GLCallCounter.h"
#include "TextureDrawSupport.h"
#include "gles/GLES20_RenderTarget.h"
#include "gles/GLObjectCounter.h"
#include "gles/TextureGLES.h"

#include <GLES3/gl3.h>  // the ES 3 queries of attachment sizes
#include <gtest/gtest.h>

#include <vector>

namespace vost {
namespace {

// Fills a description by value, so each test spells out only the kind and flags it is about. The
// 8x8 default gives two plain calls equal sizes, which the depth sharing test relies on, and the
// all-ones default for the shared depth buffer names none, so a target made with it owns any depth
// buffer it gets.
SRenderTargetDesc Desc(u32 kind, u32 flags, u32 width = 8, u32 height = 8, u32 sharedDepth = 0xFFFFFFFF) {
  SRenderTargetDesc desc;
  desc.m_uKind = kind;
  desc.m_uFlags = flags;
  desc.m_uWidth = width;
  desc.m_uHeight = height;
  desc.m_uSharedDepthBuffer = sharedDepth;
  return desc;
}

/// Attachment sizes of the target's framebuffer: red, green, alpha, depth,
/// stencil bits (0 for an attachment that is not there).
std::vector<GLint> Bits(GLES20_RenderTarget& target) {
  GLState::BindFramebuffer(GL_FRAMEBUFFER, target.GetFramebuffer());
  // The object type is asked first because GL raises an error when a size is queried on an
  // attachment that is not there. In that case the second query is skipped and the 0 stands as the
  // answer.
  const auto size = [](GLenum attachment, GLenum name) {
    GLint type = GL_NONE, value = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
    if (type != GL_NONE) glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, name, &value);
    return value;
  };
  // The order matters: cases compare the whole vector, and the depth target test picks out red as
  // [0] and depth as [3].
  std::vector<GLint> bits = {size(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_RED_SIZE),
                             size(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_GREEN_SIZE),
                             size(GL_COLOR_ATTACHMENT0, GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE),
                             size(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE),
                             size(GL_STENCIL_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_STENCIL_SIZE)};
  GLState::BindFramebuffer(GL_FRAMEBUFFER, 0);
  return bits;
}

// The query reads whatever 2D texture is bound on the active unit, so unit 0 is selected before
// the target binds its texture there. It suits 2D targets only, as a cube target binds to
// GL_TEXTURE_CUBE_MAP instead.
GLint TextureParameter(GLES20_RenderTarget& target, GLenum name) {
  GLState::ActiveTexture(GL_TEXTURE0);
  target.BindTexture();
  GLint value = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
  return value;
}

using RenderTargetGLES = test::CTextureGLTest;

TEST_F(RenderTargetGLES, DescriptionFlagsMakeTheirBuffers) {
  // Reading the rows against each other gives the bits: 0x40 turns 5-6-5 into 8 bits a channel,
  // 0x01 adds alpha (5-5-5-1 without 0x40), 0x20 adds 24-bit depth and 0x80 adds depth with 8
  // stencil bits. 0xC1 is thus 0x80 + 0x40 + 0x01.
  const struct {
    u32 flags;
    std::vector<GLint> bits;  // red, green, alpha, depth, stencil
    bool depth, stencil;
  } cases[] = {
      {0x41, {8, 8, 8, 0, 0}, false, false}, {0x40, {8, 8, 0, 0, 0}, false, false},
      {0x01, {5, 5, 1, 0, 0}, false, false}, {0x00, {5, 6, 0, 0, 0}, false, false},
      {0x61, {8, 8, 8, 24, 0}, true, false}, {0x80, {5, 6, 0, 24, 8}, true, true},
      {0xC1, {8, 8, 8, 24, 8}, true, true},
  };
  for (const auto& c : cases) {
    GLES20_RenderTarget target;
    ASSERT_TRUE(target.Create(Desc(0, c.flags))) << std::hex << c.flags;
    EXPECT_EQ(Bits(target), c.bits) << std::hex << c.flags;
    EXPECT_EQ(target.HasDepth(), c.depth) << std::hex << c.flags;
    EXPECT_EQ(target.HasStencil(), c.stencil) << std::hex << c.flags;
    // Only the view's target copies into a texture of its own format.
    EXPECT_EQ(target.GetInternalFormat(), u32(GL_RGBA));
    // One extent sits in each 32-bit half. The cast to u64 has to come before the shift, since
    // shifting a 32-bit value by 32 is undefined.
    EXPECT_EQ(target.GetSize(), (u64(8) << 32) | 8u);
  }
}

TEST_F(RenderTargetGLES, ASecondCreateLetsGoOfWhatTheFirstMade) {
  // Declared outside the inner block so that it outlives the target: the total is read only after
  // the target's destructor has run.
  const CGLObjectCounter counter;
  {
    GLES20_RenderTarget target;
    ASSERT_TRUE(target.Create(Desc(0, 0x61)));
    // No Destroy stands between the three calls, so Create itself has to release the colour
    // texture and depth buffer of the previous one.
    ASSERT_TRUE(target.Create(Desc(3, 0)));
    EXPECT_FALSE(target.HasDepth()) << "the first depth buffer went with the rest";
    ASSERT_TRUE(target.Create(Desc(2, 0x20)));
  }
  EXPECT_EQ(counter.GetAlive().Total(), 0u) << "every texture, framebuffer and renderbuffer made was deleted";
}

TEST_F(RenderTargetGLES, FlagsChooseFilteringAndWrapping) {
  const struct {
    u32 flags;
    GLint filter, wrap;
  } cases[] = {{0x02, GL_LINEAR, GL_REPEAT}, {0x08, GL_NEAREST, GL_CLAMP_TO_EDGE}, {0x00, GL_NEAREST, GL_REPEAT}};
  for (const auto& c : cases) {
    GLES20_RenderTarget target;
    // 0x41 keeps the colour format the same in each case; the flags passed are 0x43, 0x49 and
    // 0x41.
    ASSERT_TRUE(target.Create(Desc(0, c.flags | 0x41)));
    EXPECT_EQ(TextureParameter(target, GL_TEXTURE_MAG_FILTER), c.filter) << c.flags;
    EXPECT_EQ(TextureParameter(target, GL_TEXTURE_WRAP_S), c.wrap) << c.flags;
  }
}

TEST_F(RenderTargetGLES, DepthTargetsAndRefusedKinds) {
  GLES20_RenderTarget depth;
  ASSERT_TRUE(depth.Create(Desc(3, 0x41)));
  EXPECT_EQ(Bits(depth)[0], 0) << "no colour attachment";
  EXPECT_GT(Bits(depth)[3], 0);
  // HasDepth speaks of a depth renderbuffer, not of depth bits: this framebuffer has them, as the
  // line above shows, and the answer is still false.
  EXPECT_FALSE(depth.HasDepth()) << "no depth renderbuffer";
  EXPECT_EQ(depth.GetType(), 3);

  // Kind 4 is what GetType reports for a target made by CreateFromLayer, so Create turns it down
  // along with 1 and 5.
  for (u32 kind : {1u, 4u, 5u}) {
    GLES20_RenderTarget target;
    EXPECT_FALSE(target.Create(Desc(kind, 0x41))) << kind;
    EXPECT_FALSE(target.IsValid());
  }
}

TEST_F(RenderTargetGLES, CubeMapsDrawOneFaceAtATime) {
  GLES20_RenderTarget cube;
  ASSERT_TRUE(cube.Create(Desc(2, 0x20, 16, 16)));
  EXPECT_TRUE(cube.HasDepth());
  for (u32 face = 0; face < 6; ++face) {
    ASSERT_TRUE(cube.AttachCubeFace(face)) << face;
    // Spoils the viewport between two attachments of the same face. The second call must set it
    // again even though the face is already attached; a shortcut for an unchanged face would leave
    // a width of 1 instead of 16.
    GLState::SetViewport(0, 0, 1, 1);
    ASSERT_TRUE(cube.AttachCubeFace(face));
    // Commit comes before the read because glGetIntegerv sees only state that has reached GL, not
    // what GLState still holds.
    GLState::Commit();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 16);
  }
  // Faces run from 0 to 5, so 6 is the first index refused.
  EXPECT_FALSE(cube.AttachCubeFace(6));
  GLState::ActiveTexture(GL_TEXTURE0);
  cube.BindTexture();
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_CUBE_MAP, &bound);
  EXPECT_EQ(u32(bound), cube.GetTexture());
  GLState::BindTexture(GL_TEXTURE_CUBE_MAP, 0);
  GLState::BindFramebuffer(GL_FRAMEBUFFER, 0);
}

TEST_F(RenderTargetGLES, DepthBuffersAreSharedOnlyBetweenEqualSizes) {
  GLES20_RenderTarget first;
  ASSERT_TRUE(first.Create(Desc(0, 0x61)));
  const u32 depth = first.GetDepthBuffer();
  EXPECT_TRUE(first.OwnsDepthBuffer());
  {
    GLES20_RenderTarget same;
    // Starts counting after the first target was made, so the count read below covers the sharer's
    // Create alone.
    test::CGLCallCounter calls;
    ASSERT_TRUE(same.Create(Desc(0, 0x61, 8, 8, depth)));
    EXPECT_EQ(same.GetDepthBuffer(), depth);
    EXPECT_FALSE(same.OwnsDepthBuffer());
    EXPECT_EQ(calls[test::kGL_glRenderbufferStorage], 1u) << "a shared buffer takes the target's storage as well";
    GLES20_RenderTarget larger;
    ASSERT_TRUE(larger.Create(Desc(0, 0x61, 16, 16, depth)));
    EXPECT_NE(larger.GetDepthBuffer(), depth);
    GLES20_RenderTarget otherFormat;
    // Same size, but 0xC1 wants stencil bits that the 0x61 buffer lacks, so a matching size is not
    // enough to share.
    ASSERT_TRUE(otherFormat.Create(Desc(0, 0xC1, 8, 8, depth)));
    EXPECT_NE(otherFormat.GetDepthBuffer(), depth);
  }
  EXPECT_TRUE(glIsRenderbuffer(depth)) << "the sharers left the owner's buffer alone";
  // The sharer issued storage for this buffer too, and a 16x16 target was offered it. A width of 8
  // shows that neither changed its size.
  GLint width = 0;
  GLState::BindRenderbuffer(GL_RENDERBUFFER, depth);
  glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
  GLState::BindRenderbuffer(GL_RENDERBUFFER, 0);
  EXPECT_EQ(width, 8);
  // Only the owner deletes the buffer, so it disappears here and not when the sharers left the
  // block above.
  first.Destroy();
  EXPECT_FALSE(glIsRenderbuffer(depth));
}

TEST_F(RenderTargetGLES, TargetsAreSampledThroughTheirTexture) {
  GLES20_RenderTarget target;
  ASSERT_TRUE(target.Create(Desc(0, 0x41, 4, 4)));
  target.Bind();
  GLState::SetColorMask(1, 1, 1, 1);
  GLES::ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  GLState::Clear(GL_COLOR_BUFFER_BIT);
  target.Finish();

  CTexture* texture = target.GetAsTexture();
  ASSERT_NE(texture, nullptr);
  // Asking twice gives the same object: the target keeps one texture and does not make a new one
  // for each call.
  EXPECT_EQ(target.GetAsTexture(), texture);
  EXPECT_EQ(texture->GetWidth(), 4u);
  const std::vector<u8> drawn = Draw(*texture, 4, 4);
  EXPECT_EQ(std::vector<u8>(drawn.begin(), drawn.begin() + 4), (std::vector<u8>{0, 255, 0, 255}));

  GLES20_RenderTarget other;
  ASSERT_TRUE(other.Create(Desc(0, 0x41, 4, 4)));
  EXPECT_TRUE(texture->IsSame(texture));
  EXPECT_FALSE(texture->IsSame(other.GetAsTexture()));
  EXPECT_FALSE(texture->IsSame(nullptr));
  // A second texture object over the same target counts as the same, so IsSame goes by the target
  // shown and not by the object's address.
  CTextureGLES sameTarget(&target, 0);
  EXPECT_TRUE(texture->IsSame(&sameTarget));
}

TEST_F(RenderTargetGLES, TheViewTargetCopiesItsFramebufferOnFinish) {
  // A framebuffer as the view makes one, adopted by the target.
  GLuint framebuffer = 0, color = 0;
  glGenFramebuffers(1, &framebuffer);
  glGenRenderbuffers(1, &color);
  GLState::BindRenderbuffer(GL_RENDERBUFFER, color);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 4, 4);
  GLState::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);

  GLES20_RenderTarget view;
  ASSERT_TRUE(view.CreateFromLayer(4, 4, framebuffer, color, 0xFFFFFFFF, 0, 24));
  EXPECT_EQ(view.GetInternalFormat(), u32(GL_RGB));
  EXPECT_EQ(view.GetType(), 4);
  view.Bind();
  GLState::SetColorMask(1, 1, 1, 1);
  GLES::ClearColor(1.0f, 0.0f, 0.0f, 1.0f);
  GLState::Clear(GL_COLOR_BUFFER_BIT);
  // Binds another framebuffer before Finish, so Finish has to find the view's framebuffer by
  // itself, copy from it and then put this binding back.
  m_Surface.Bind();
  view.Finish();
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(u32(bound), m_Surface.GetFramebuffer()) << "the bound framebuffer is restored";

  // The colour buffer is a renderbuffer, which cannot be sampled. Red here therefore comes from
  // the texture that Finish copied into.
  const std::vector<u8> drawn = Draw(*view.GetAsTexture(), 4, 4);
  EXPECT_EQ(std::vector<u8>(drawn.begin(), drawn.begin() + 4), (std::vector<u8>{255, 0, 0, 255}));
  view.Destroy();
  EXPECT_FALSE(glIsFramebuffer(framebuffer)) << "adopted objects are the target's";
  EXPECT_FALSE(view.IsValid());
}

}  // namespace
}  // namespace vost
