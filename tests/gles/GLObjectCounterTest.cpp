// The GL object counter on Mesa: the objects alive by kind, the objects it
// never saw made, and the bytes handed to buffers and textures.

#include "../platform_linux/GLTestSupport.h"
#include "gles/GLES.h"
#include "gles/GLObjectCounter.h"
#include "gles/GLState.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

using GLObjectCounter = CGLTest;

// Names are generated before, during and after the counter's scope is entered and left, so both
// its tally and its handling of a foreign name show.
TEST_F(GLObjectCounter, CountsTheObjectsAliveOfEachKindAndForgetsThoseMadeBeforeIt) {
  u32 before = 0;
  GLES::GenBuffers(1, &before);
  const SGLFunctions* installed = &GL();
  CGLObjectCounter::SCounts alive;
  {
    // The counter swaps the installed GL table for as long as it lives, so this scope decides
    // which calls it sees.
    const CGLObjectCounter counter;
    EXPECT_NE(&GL(), installed);
    u32 buffers[3], textures[2], framebuffers[1], renderbuffers[2];
    GLES::GenBuffers(3, buffers);
    GLES::GenTextures(2, textures);
    GLES::GenFramebuffers(1, framebuffers);
    GLES::GenRenderbuffers(2, renderbuffers);
    const u32 shader = GLES::CreateShader(GL_VERTEX_SHADER);
    const u32 program = GLES::CreateProgram();
    GLES::DeleteBuffers(1, &buffers[1]);
    // Taking this unknown name off as well would leave 1 buffer in the count instead of 2.
    GLES::DeleteBuffers(1, &before);
    GLState::DeleteTextures(2, textures);
    GLES::DeleteRenderbuffers(1, renderbuffers);
    GLES::DeleteShader(shader);
    // Copied out because the counter ends with the scope and the comparison comes after it.
    alive = counter.GetAlive();
    // 3 + 2 + 1 + 2 buffers, textures, framebuffers and renderbuffers, a shader and a program make
    // 10; deletions do not lower this number.
    EXPECT_EQ(counter.GetCreated(), 10u);

    GLES::DeleteBuffers(1, &buffers[0]);
    GLES::DeleteBuffers(1, &buffers[2]);
    GLES::DeleteFramebuffers(1, framebuffers);
    GLES::DeleteRenderbuffers(1, &renderbuffers[1]);
    GLES::DeleteProgram(program);
    EXPECT_EQ(counter.GetAlive().Total(), 0u);
  }
  EXPECT_EQ(&GL(), installed) << "the counter puts the table back";
  CGLObjectCounter::SCounts expected;
  expected.m_uBuffers = 2;
  expected.m_uFramebuffers = 1;
  expected.m_uRenderbuffers = 1;
  expected.m_uPrograms = 1;
  EXPECT_EQ(alive, expected) << "a name made before the counter is not taken off";
}

TEST_F(GLObjectCounter, AddsTheBytesGivenToBuffersAndTextures) {
  const CGLObjectCounter counter;
  u32 buffer = 0, texture = 0;
  GLES::GenBuffers(1, &buffer);
  GLState::BindBuffer(GL_ARRAY_BUFFER, buffer);
  const u8 bytes[100] = {};
  GLES::BufferData(GL_ARRAY_BUFFER, 100, bytes, GL_DYNAMIC_DRAW);
  // This rewrites 30 bytes inside the existing 100, yet they are added again: the total is bytes
  // handed over, 130, not storage held.
  GLES::BufferSubData(GL_ARRAY_BUFFER, 10, 30, bytes);
  GLES::GenTextures(1, &texture);
  GLState::BindTexture(GL_TEXTURE_2D, texture);
  GLES::TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes);
  // The copy brings 2 x 2 x 4 = 16 bytes on top of the 4 x 2 x 4 = 32 above, although it replaces
  // the same level.
  GLES::CopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, 2, 2, 0);
  EXPECT_EQ(counter.GetBufferBytes(), 130u);
  EXPECT_EQ(counter.GetTextureBytes(), 48u);
  GLState::BindBuffer(GL_ARRAY_BUFFER, 0);
  GLState::DeleteBuffers(1, &buffer);
  GLState::DeleteTextures(1, &texture);
}

}  // namespace
}  // namespace vost::test
