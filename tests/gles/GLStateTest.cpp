// The GL state layer on Mesa: what it sends must be what GL then holds, and
// what it filters must reach GL not at all.

#include "../platform_linux/GLTestSupport.h"
#include "GLCallCounter.h"
#include "gles/GLES.h"
#include "gles/GLState.h"

#include <GLES3/gl3.h>  // the ES 3 enums the tests query with
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <optional>
#include <random>

using namespace vost;
using vost::test::CGLCallCounter;
using vost::test::CGLTest;
using namespace vost::test;

namespace {

// What the test has set since it began, to compare with GL after commits.
// Values it never set are not compared.
struct SModel {
  // Holds only the capabilities the test has touched; a missing key means unknown, not off.
  std::map<u32, bool> m_Capabilities;
  std::optional<std::array<i32, 4>> m_Viewport;
  std::optional<std::pair<u32, u32>> m_Blend;
  std::optional<u32> m_FrontFace, m_CullFace, m_DepthFunc;
  std::optional<bool> m_DepthMask;
  std::optional<std::array<bool, 4>> m_ColorMask;
  std::optional<u32> m_ArrayBuffer, m_ElementBuffer, m_Renderbuffer, m_Framebuffer;
  // The one value compared without having been set, so a test using the model must begin with unit
  // 0 active. TearDown leaves it that way.
  u32 m_uActiveUnit = 0;
  // Bindings belong to a unit, so an entry is filed under the unit that was active when the
  // texture was bound.
  std::map<u32, u32> m_Textures;  // unit -> texture
  std::map<u32, bool> m_Attributes;
  std::optional<float> m_ClearDepth;
  std::optional<std::array<i32, 4>> m_Scissor;
  std::optional<std::array<u32, 3>> m_StencilFunc, m_StencilOp;
};

// Asks the linked library directly, so the answer is GL's own and an installed call counter does
// not see the query.
i32 GetInt(u32 name) {
  GLint v = 0;
  glGetIntegerv(name, &v);
  return v;
}

// Straight from GL, past the layer.
void ExpectFramebufferStateMatches(const SModel& m) {
  // Viewport, depth mask and colour mask are kept apart from the rest because a clear sends these
  // and leaves capabilities pending. After a clear only this part can be compared.
  if (m.m_Viewport) {
    GLint v[4];
    glGetIntegerv(GL_VIEWPORT, v);
    EXPECT_EQ((std::array<i32, 4>{v[0], v[1], v[2], v[3]}), *m.m_Viewport);
  }
  if (m.m_DepthMask) {
    GLboolean b;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &b);
    EXPECT_EQ(b == GL_TRUE, *m.m_DepthMask);
  }
  if (m.m_ColorMask) {
    GLboolean b[4];
    glGetBooleanv(GL_COLOR_WRITEMASK, b);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b[i] == GL_TRUE, (*m.m_ColorMask)[i]) << "channel " << i;
  }
}

// Valid only after a full commit; before it, GL may still hold older values than the model.
void ExpectGLMatches(const SModel& m) {
  ExpectFramebufferStateMatches(m);
  for (const auto& [capability, on] : m.m_Capabilities) {
    EXPECT_EQ(glIsEnabled(capability) == GL_TRUE, on) << std::hex << "capability 0x" << capability;
  }
  if (m.m_Blend) {
    EXPECT_EQ(static_cast<u32>(GetInt(GL_BLEND_SRC_RGB)), m.m_Blend->first);
    EXPECT_EQ(static_cast<u32>(GetInt(GL_BLEND_DST_RGB)), m.m_Blend->second);
  }
  if (m.m_FrontFace) {
    EXPECT_EQ(static_cast<u32>(GetInt(GL_FRONT_FACE)), *m.m_FrontFace);
  }
  if (m.m_CullFace) {
    EXPECT_EQ(static_cast<u32>(GetInt(GL_CULL_FACE_MODE)), *m.m_CullFace);
  }
  if (m.m_DepthFunc) {
    EXPECT_EQ(static_cast<u32>(GetInt(GL_DEPTH_FUNC)), *m.m_DepthFunc);
  }
  if (m.m_ArrayBuffer) {
    EXPECT_EQ(static_cast<u32>(GetInt(GL_ARRAY_BUFFER_BINDING)), *m.m_ArrayBuffer);
  }
  if (m.m_ElementBuffer) {
    EXPECT_EQ(static_cast<u32>(GetInt(GL_ELEMENT_ARRAY_BUFFER_BINDING)), *m.m_ElementBuffer);
  }
  if (m.m_Renderbuffer) {
    EXPECT_EQ(static_cast<u32>(GetInt(GL_RENDERBUFFER_BINDING)), *m.m_Renderbuffer);
  }
  if (m.m_Framebuffer) {
    EXPECT_EQ(static_cast<u32>(GetInt(GL_FRAMEBUFFER_BINDING)), *m.m_Framebuffer);
  }
  EXPECT_EQ(static_cast<u32>(GetInt(GL_ACTIVE_TEXTURE)), GL_TEXTURE0 + m.m_uActiveUnit);
  for (const auto& [unit, texture] : m.m_Textures) {
    // A 2D binding can only be queried for the active unit, so each unit is selected in turn
    // behind the layer's back.
    glActiveTexture(GL_TEXTURE0 + unit);
    EXPECT_EQ(static_cast<u32>(GetInt(GL_TEXTURE_BINDING_2D)), texture) << "unit " << unit;
  }
  // Puts back the unit the layer believes is active. Otherwise its next filtered ActiveTexture
  // would be skipped and later binds would land on the wrong unit.
  glActiveTexture(GL_TEXTURE0 + m.m_uActiveUnit);
  for (const auto& [index, on] : m.m_Attributes) {
    GLint enabled = 0;
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
    EXPECT_EQ(enabled != 0, on) << "attribute " << index;
  }
  if (m.m_ClearDepth) {
    GLfloat depth;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_EQ(depth, *m.m_ClearDepth);
  }
  if (m.m_Scissor) {
    GLint box[4];
    glGetIntegerv(GL_SCISSOR_BOX, box);
    EXPECT_EQ((std::array<i32, 4>{box[0], box[1], box[2], box[3]}), *m.m_Scissor);
  }
  if (m.m_StencilFunc) {
    EXPECT_EQ(static_cast<u32>(GetInt(GL_STENCIL_FUNC)), (*m.m_StencilFunc)[0]);
    EXPECT_EQ(static_cast<u32>(GetInt(GL_STENCIL_REF)), (*m.m_StencilFunc)[1]);
    EXPECT_EQ(static_cast<u32>(GetInt(GL_STENCIL_VALUE_MASK)), (*m.m_StencilFunc)[2]);
  }
  if (m.m_StencilOp) {
    EXPECT_EQ(static_cast<u32>(GetInt(GL_STENCIL_FAIL)), (*m.m_StencilOp)[0]);
    EXPECT_EQ(static_cast<u32>(GetInt(GL_STENCIL_PASS_DEPTH_FAIL)), (*m.m_StencilOp)[1]);
    EXPECT_EQ(static_cast<u32>(GetInt(GL_STENCIL_PASS_DEPTH_PASS)), (*m.m_StencilOp)[2]);
  }
  // Also catches a wrong enum in the queries above or in what the layer sent since the last check.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

template <typename T, size_t N>
T Pick(std::mt19937& random, const T (&values)[N]) {
  // The distribution includes both ends, so the upper bound is N - 1.
  return values[std::uniform_int_distribution<size_t>(0, N - 1)(random)];
}

// The context is shared by every test of the process: each test here ends
// by putting GL back as it was made, through the layer so that its shadow
// agrees, or the tests after it would draw with its scissor, stencil and
// coverage settings.
class GLState_ : public CGLTest {
 protected:
  // Values are set through the layer even where a test never changed them: the filters make that
  // cheap, and shadow and GL end up equal.
  void TearDown() override {
    const u32 capabilities[] = {GL_CULL_FACE,
                                GL_BLEND,
                                GL_STENCIL_TEST,
                                GL_DEPTH_TEST,
                                GL_SCISSOR_TEST,
                                GL_POLYGON_OFFSET_FILL,
                                GL_SAMPLE_ALPHA_TO_COVERAGE,
                                GL_SAMPLE_COVERAGE};
    for (u32 capability : capabilities) GLState::Disable(capability);
    // Dithering is the one capability here that GL starts with enabled, so it is left out of the
    // list above.
    GLState::Enable(GL_DITHER);
    GLState::SetBlendFuncCached(GL_ONE, GL_ZERO);
    GLState::SetFrontFace(GL_CCW);
    GLState::SetCullFace(GL_BACK);
    GLState::SetDepthFunc(GL_LESS);
    GLState::SetDepthMask(1);
    GLState::SetColorMask(1, 1, 1, 1);
    GLState::SetViewport(0, 0, kWidth, kHeight);
    // The settings above are only recorded until a commit; those below reach GL as they are
    // called.
    GLState::Commit();
    GLES::Scissor(0, 0, kWidth, kHeight);
    GLES::StencilFunc(GL_ALWAYS, 0, 0xFFFFFFFF);
    GLES::StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    GLState::ClearDepth(1.0f);
    // Four units and, below, eight attributes are the ranges the random test draws from; widening
    // them there means widening them here.
    for (u32 unit = 0; unit < 4; ++unit) {
      GLState::ActiveTexture(GL_TEXTURE0 + unit);
      GLState::BindTexture(GL_TEXTURE_2D, 0);
    }
    // Back to unit 0 after the loop ended on unit 3, since the model assumes it at the start.
    GLState::ActiveTexture(GL_TEXTURE0);
    for (u32 index = 0; index < 8; ++index) GLState::DisableVertexAttribArray(index);
    GLState::BindBuffer(GL_ARRAY_BUFFER, 0);
    GLState::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    GLState::BindRenderbuffer(GL_RENDERBUFFER, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    CGLTest::TearDown();
  }
};

}  // namespace

// A random walk: each step makes the same change in the layer and in the model, and after each
// batch GL is asked whether it agrees with the model. This reaches mixtures of pending, repeated
// and undone changes that single cases would miss.
TEST_F(GLState_, EverythingSentMatchesGLAfterEachCommit) {
  // GL_TEXTURE_2D is in the layer's table but is no capability of ES.
  const u32 capabilities[] = {GL_CULL_FACE,
                              GL_BLEND,
                              GL_DITHER,
                              GL_STENCIL_TEST,
                              GL_DEPTH_TEST,
                              GL_SCISSOR_TEST,
                              GL_POLYGON_OFFSET_FILL,
                              GL_SAMPLE_ALPHA_TO_COVERAGE,
                              GL_SAMPLE_COVERAGE};
  const u32 factors[] = {GL_ZERO, GL_ONE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_DST_COLOR, GL_SRC_COLOR};
  const u32 windings[] = {GL_CW, GL_CCW};
  const u32 faces[] = {GL_FRONT, GL_BACK, GL_FRONT_AND_BACK};
  const u32 compares[] = {GL_NEVER, GL_LESS, GL_LEQUAL, GL_GREATER, GL_ALWAYS};
  const u32 stencilOps[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_INVERT};
  // GL reports masks as signed integers, clamping 0xFFFFFFFF.
  const u32 masks[] = {0xFF, 0x0F, 0x7FFFFFFF};
  const float depths[] = {0.0f, 0.25f, 1.0f};

  u32 buffers[2], textures[2], renderbuffers[2];
  GLES::GenBuffers(2, buffers);
  GLES::GenTextures(2, textures);
  GLES::GenRenderbuffers(2, renderbuffers);
  // Zero is among the choices so that unbinding is exercised too.
  const u32 bufferChoices[] = {0, buffers[0], buffers[1]};
  const u32 textureChoices[] = {0, textures[0], textures[1]};
  const u32 renderbufferChoices[] = {0, renderbuffers[0], renderbuffers[1]};
  // The surface stays bound: without it GL has no framebuffer, and clamps
  // the stencil reference it reports to a stencil buffer of no bits.
  const u32 framebufferChoices[] = {m_Surface.GetFramebuffer()};

  SModel m;
  // The fixed seed repeats the same walk on each run with the same standard library, so the commit
  // number in a failure's trace is enough to find it again.
  std::mt19937 random(2024);
  // Steps 0 to 20 give 21 equally likely outcomes. Capabilities take three of them, and the
  // default case is step 20 alone.
  std::uniform_int_distribution<int> byte(0, 255), step(0, 20), small(0, 64);
  for (int commit = 0; commit < 60; ++commit) {
    SCOPED_TRACE(testing::Message() << "commit " << commit);
    for (int change = 0; change < 6; ++change) {
      switch (step(random)) {
        case 0:
        case 1:
        case 2: {
          const u32 capability = Pick(random, capabilities);
          const bool on = byte(random) & 1;
          on ? GLState::Enable(capability) : GLState::Disable(capability);
          m.m_Capabilities[capability] = on;
          break;
        }
        case 3: {
          // The added 1 keeps width and height at least 1; x and y may be 0.
          const std::array<i32, 4> v{small(random), small(random), small(random) + 1, small(random) + 1};
          GLState::SetViewport(v[0], v[1], v[2], v[3]);
          m.m_Viewport = v;
          break;
        }
        case 4:
          m.m_Blend = {Pick(random, factors), Pick(random, factors)};
          GLState::SetBlendFuncCached(m.m_Blend->first, m.m_Blend->second);
          break;
        case 5:
          // The assignment yields the optional itself, so the value stored in the model is the
          // very one passed to the layer.
          GLState::SetFrontFace(*(m.m_FrontFace = Pick(random, windings)));
          break;
        case 6:
          GLState::SetCullFace(*(m.m_CullFace = Pick(random, faces)));
          break;
        case 7:
          GLState::SetDepthFunc(*(m.m_DepthFunc = Pick(random, compares)));
          break;
        case 8: {
          const u32 flag = static_cast<u32>(byte(random) % 3);  // 2 is true as well
          GLState::SetDepthMask(flag);
          m.m_DepthMask = flag != 0;
          break;
        }
        case 9: {
          const int bits = byte(random);
          // Channels are passed as the masked bit, not as 0 or 1. With bits 10 the arguments are
          // 0, 2, 0, 8, and the model expects off, on, off, on.
          GLState::SetColorMask(bits & 1, bits & 2, bits & 4, bits & 8);
          m.m_ColorMask = {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
          break;
        }
        case 10:
          GLState::BindBuffer(GL_ARRAY_BUFFER, *(m.m_ArrayBuffer = Pick(random, bufferChoices)));
          break;
        case 11:
          GLState::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, *(m.m_ElementBuffer = Pick(random, bufferChoices)));
          break;
        case 12:
          GLState::BindRenderbuffer(GL_RENDERBUFFER, *(m.m_Renderbuffer = Pick(random, renderbufferChoices)));
          break;
        case 13:
          GLState::BindFramebuffer(GL_FRAMEBUFFER, *(m.m_Framebuffer = Pick(random, framebufferChoices)));
          break;
        case 14:
          // The model's unit changes together with the layer's, because the texture case below
          // uses it as its key.
          m.m_uActiveUnit = static_cast<u32>(byte(random) % 4);
          GLState::ActiveTexture(GL_TEXTURE0 + m.m_uActiveUnit);
          break;
        case 15:
          GLState::BindTexture(GL_TEXTURE_2D, m.m_Textures[m.m_uActiveUnit] = Pick(random, textureChoices));
          break;
        case 16: {
          const u32 index = static_cast<u32>(byte(random) % 8);
          const bool on = byte(random) & 1;
          on ? GLState::EnableVertexAttribArray(index) : GLState::DisableVertexAttribArray(index);
          m.m_Attributes[index] = on;
          break;
        }
        case 17:
          // The depths are exact in binary, so the model's value can be compared with GL's for
          // equality.
          GLState::ClearDepth(*(m.m_ClearDepth = Pick(random, depths)));
          break;
        case 18: {
          const std::array<i32, 4> box{small(random), small(random), small(random), small(random)};
          GLES::Scissor(box[0], box[1], box[2], box[3]);
          m.m_Scissor = box;
          break;
        }
        case 19: {
          // The reference stays within 0 to 255, which an 8-bit stencil buffer reports back
          // unclamped.
          const std::array<u32, 3> f{Pick(random, compares), static_cast<u32>(byte(random)), Pick(random, masks)};
          GLES::StencilFunc(f[0], static_cast<i32>(f[1]), f[2]);
          m.m_StencilFunc = f;
          break;
        }
        default: {
          const std::array<u32, 3> op{Pick(random, stencilOps), Pick(random, stencilOps), Pick(random, stencilOps)};
          GLES::StencilOp(op[0], op[1], op[2]);
          m.m_StencilOp = op;
          break;
        }
      }
    }
    // Commits 4, 9, 14 and so on are replaced by a clear. Capability changes made in such a batch
    // stay pending and are checked after the next full commit.
    if (commit % 5 == 4) {
      // A clear sends only the framebuffer state.
      GLState::Clear(0);
      ExpectFramebufferStateMatches(m);
    } else {
      GLState::Commit();
      ExpectGLMatches(m);
    }
  }

  // Unbound before deletion: GL forgets a deleted object's bindings, and the
  // layer would otherwise still hold their names.
  GLState::BindBuffer(GL_ARRAY_BUFFER, 0);
  // The element buffer has its own binding point, and the same two buffers may be bound at both.
  GLState::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  GLState::BindRenderbuffer(GL_RENDERBUFFER, 0);
  GLES::DeleteBuffers(2, buffers);
  GLES::DeleteRenderbuffers(2, renderbuffers);
  // Textures need no unbinding first: deleting them through the layer also makes it drop the
  // cached binding.
  GLState::DeleteTextures(2, textures);
  GLState::ActiveTexture(GL_TEXTURE0);
}

// Enable and Disable only note what is wanted; the commit compares that with what was last sent,
// so a round trip between two commits costs nothing.
TEST_F(GLState_, ACapabilitySetAndSetBackMakesNoCall) {
  GLState::Disable(GL_BLEND);
  // Commits the starting value before counting, so that wanted and sent are both off and the
  // setup's own calls stay out of the counts.
  GLState::Commit();
  CGLCallCounter calls;
  GLState::Enable(GL_BLEND);
  GLState::Disable(GL_BLEND);
  GLState::Commit();
  EXPECT_EQ(calls[kGL_glEnable] + calls[kGL_glDisable], 0u);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));

  GLState::Enable(GL_BLEND);
  GLState::Commit();
  GLState::Commit();
  // One call from two commits: the second finds nothing changed.
  EXPECT_EQ(calls[kGL_glEnable], 1u);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  GLState::Disable(GL_BLEND);
  GLState::Commit();
}

// The layer passes on only capabilities in its own table. An enum outside it is dropped without a
// call and without a GL error.
TEST_F(GLState_, AnUnknownCapabilityIsIgnored) {
  CGLCallCounter calls;
  GLState::Enable(GL_RASTERIZER_DISCARD);
  GLState::Disable(0x1234);
  GLState::Commit();
  EXPECT_EQ(calls[kGL_glEnable] + calls[kGL_glDisable], 0u);
  // This is a real ES 3 capability, so GL can be asked about it and would show it on had the call
  // gone through.
  EXPECT_FALSE(glIsEnabled(GL_RASTERIZER_DISCARD));
}

// GL's scissor test limits clears as well, so code that wants a scissored clear must commit the
// capability first; the clear itself does not send it.
TEST_F(GLState_, AClearSendsFramebufferStateButNoCapabilities) {
  // Starts from committed values that differ from those set below, so each later change has
  // something to send.
  GLState::Disable(GL_SCISSOR_TEST);
  GLState::SetColorMask(1, 1, 1, 1);
  GLState::Commit();
  CGLCallCounter calls;
  GLState::Enable(GL_SCISSOR_TEST);
  GLState::SetColorMask(1, 0, 1, 1);
  GLState::SetViewport(1, 2, 3, 4);
  GLState::Clear(GL_COLOR_BUFFER_BIT);
  // The scissor test was requested before the clear but is still waiting.
  EXPECT_EQ(calls[kGL_glEnable], 0u);
  EXPECT_EQ(calls[kGL_glColorMask], 1u);
  EXPECT_EQ(calls[kGL_glClear], 1u);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

  // A draw commits everything first.
  GLES::DrawArrays(GL_POINTS, 0, 0);
  // The draw of zero points renders nothing, yet it flushes the pending scissor test, which
  // accounts for the single enable.
  EXPECT_EQ(calls[kGL_glEnable], 1u);
  EXPECT_EQ(calls[kGL_glDrawArrays], 1u);
  GLState::Disable(GL_SCISSOR_TEST);
  GLState::SetColorMask(1, 1, 1, 1);
  GLState::SetViewport(0, 0, kWidth, kHeight);
  GLState::Commit();
}

// These setters take effect without a commit and are filtered at the call, by comparing with the
// last value sent.
TEST_F(GLState_, RepeatedValuesAreFiltered) {
  // The baseline differs from what is set while counting. Without it, values left by an earlier
  // test could equal the new ones and the first call would be filtered too.
  GLState::ClearDepth(0.5f);
  GLES::Scissor(1, 1, 1, 1);
  GLES::StencilFunc(GL_ALWAYS, 0, 0xFF);
  GLES::StencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  GLState::ActiveTexture(GL_TEXTURE0);
  GLState::DisableVertexAttribArray(3);
  CGLCallCounter calls;
  GLState::ClearDepth(1.0f);
  GLState::ClearDepth(1.0f);
  EXPECT_EQ(calls[kGL_glClearDepthf], 1u);
  GLES::Scissor(0, 0, 8, 8);
  GLES::Scissor(0, 0, 8, 8);
  EXPECT_EQ(calls[kGL_glScissor], 1u);
  GLES::StencilFunc(GL_EQUAL, 1, 0xFF);
  GLES::StencilFunc(GL_EQUAL, 1, 0xFF);
  // Only the last of the three operations differs from the baseline, and that must be enough to
  // send the call.
  GLES::StencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  GLES::StencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
  // One call for the function and one for the operations; each repeat is dropped.
  EXPECT_EQ(calls[kGL_glStencilFunc] + calls[kGL_glStencilOp], 2u);
  GLState::ActiveTexture(GL_TEXTURE0);
  // Unit 0 was already selected before counting began, so even the first call is filtered.
  EXPECT_EQ(calls[kGL_glActiveTexture], 0u);
  GLState::EnableVertexAttribArray(3);
  GLState::EnableVertexAttribArray(3);
  GLState::DisableVertexAttribArray(3);
  GLState::DisableVertexAttribArray(3);
  // Four calls, two changes: on once and off once.
  EXPECT_EQ(calls[kGL_glEnableVertexAttribArray] + calls[kGL_glDisableVertexAttribArray], 2u);
}

TEST_F(GLState_, OnlyTheCachedTargetsAreFiltered) {
  const u32 framebuffer = m_Surface.GetFramebuffer();
  // Puts the surface's framebuffer in the cache, so that binding it again later can be recognised
  // as a repeat.
  GLState::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  CGLCallCounter calls;
  // The read target always reaches GL and leaves the cached binding alone.
  GLState::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  GLState::BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  EXPECT_EQ(calls[kGL_glBindFramebuffer], 2u);
  GLState::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  // Still 2: the read binds did not disturb the cached name, so this one was filtered.
  EXPECT_EQ(calls[kGL_glBindFramebuffer], 2u);
  // In ES 3 binding GL_FRAMEBUFFER sets the read target as well, but the layer has just filtered
  // that bind. Only a direct call brings the read target back from 0.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);

  // Cube maps always reach GL and leave the unit's 2D binding alone.
  u32 textures[2];
  // Two names are needed because a texture's first bind fixes its target for good: one becomes 2D,
  // the other a cube map.
  GLES::GenTextures(2, textures);
  GLState::ActiveTexture(GL_TEXTURE0);
  GLState::BindTexture(GL_TEXTURE_2D, textures[0]);
  calls.Reset();
  GLState::BindTexture(GL_TEXTURE_CUBE_MAP, textures[1]);
  GLState::BindTexture(GL_TEXTURE_CUBE_MAP, textures[1]);
  GLState::BindTexture(GL_TEXTURE_2D, textures[0]);
  // Both cube map binds count; the 2D one after them is a repeat and does not.
  EXPECT_EQ(calls[kGL_glBindTexture], 2u);

  // After a deletion, binding the texture bound before reaches GL.
  u32 doomed = textures[1];
  GLState::DeleteTextures(1, &doomed);
  GLState::BindTexture(GL_TEXTURE_2D, textures[0]);
  // The surviving texture was still bound in GL, yet the bind is sent: a deletion makes the layer
  // forget its cached binding, even when another texture was deleted.
  EXPECT_EQ(calls[kGL_glBindTexture], 3u);
  EXPECT_EQ(static_cast<u32>(GetInt(GL_TEXTURE_BINDING_2D)), textures[0]);
  GLState::DeleteTextures(1, &textures[0]);
}

// The immediate setter skips the commit but must still update the layer's records, or the next
// commit would send a stale or redundant mask.
TEST_F(GLState_, DepthMaskNowReachesGLAtOnce) {
  GLState::SetDepthMask(1);
  GLState::Commit();
  CGLCallCounter calls;
  // No commit follows before the count is read, so the call must have been made here.
  GLState::SetDepthMaskNow(0);
  EXPECT_EQ(calls[kGL_glDepthMask], 1u);
  GLState::Commit();
  EXPECT_EQ(calls[kGL_glDepthMask], 1u) << "wanted and applied were both set";
  GLState::SetDepthMask(1);
  GLState::Commit();
  // The mask set to 1 is seen as a change, which shows that the layer had recorded the immediate 0
  // as sent.
  EXPECT_EQ(calls[kGL_glDepthMask], 2u);
  // Unfiltered: the same flag again still reaches GL.
  GLState::SetDepthMaskNow(1);
  EXPECT_EQ(calls[kGL_glDepthMask], 3u);
}
