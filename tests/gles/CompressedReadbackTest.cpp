// The software block decoders against Mesa's: the same blocks uploaded as a
// compressed texture, drawn 1:1 into the RGBA8 framebuffer with nearest
// sampling and read back.

#include "../foundation/ExternalTool.h"
#include "../platform_linux/GLTestSupport.h"
#include "gles/GLES.h"
#include "gles/GLState.h"
#include "render/BlockCodecs.h"
#include "render/PixelFormat.h"

#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace vost;
using namespace vost::test;
namespace PF = vost::PixelFormat;

namespace {

// Formats of the S3TC and ETC2 extensions and of ES 3.0.
constexpr u32 kDXT1 = 0x83F0;  // GL_COMPRESSED_RGB_S3TC_DXT1_EXT: opaque, as the engine decodes it
constexpr u32 kDXT3 = 0x83F2;
constexpr u32 kDXT5 = 0x83F3;
constexpr u32 kETC1 = 0x8D64;      // GL_ETC1_RGB8_OES
constexpr u32 kETC2RGB8 = 0x9274;  // GL_COMPRESSED_RGB8_ETC2

const char* const kVertex =
    "attribute vec2 a_position;\n"
    "varying vec2 v_uv;\n"
    "void main() { v_uv = a_position * 0.5 + 0.5; gl_Position = vec4(a_position, 0.0, 1.0); }\n";
const char* const kFragment =
    "precision highp float;\n"
    "uniform sampler2D u_texture;\n"
    "varying vec2 v_uv;\n"
    "void main() { gl_FragColor = texture2D(u_texture, v_uv); }\n";

std::vector<u8> ReadFixture(const std::string& name, size_t skip) {
  std::ifstream in(std::string(VOST_SOURCE_DIR) + "/tests/render/data/" + name, std::ios::binary);
  EXPECT_TRUE(in.good()) << name;
  std::vector<u8> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() < skip) return {};
  return std::vector<u8>(bytes.begin() + ptrdiff_t(skip), bytes.end());
}

// Makes every differential block's sums stay within 0..31, so ETC2 reads the
// block as ETC1 does instead of as one of its own modes.
void KeepDifferentialSumsInRange(std::vector<u8>& blocks) {
  for (size_t b = 0; b + 8 <= blocks.size(); b += 8) {
    if (!(blocks[b + 3] & 2)) continue;
    for (int c = 0; c < 3; ++c) {
      const int base = blocks[b + c] >> 3;
      const int delta = (blocks[b + c] & 7) - ((blocks[b + c] & 4) ? 8 : 0);
      if (base + delta < 0 || base + delta > 31) blocks[b + c] = u8(blocks[b + c] ^ 4);
    }
  }
}

class CompressedReadback : public CGLTest {
 protected:
  void SetUp() override {
    CGLTest::SetUp();
    if (HasFatalFailure()) return;
    m_uProgram = BuildProgram();
    ASSERT_NE(m_uProgram, 0u);
  }
  void TearDown() override {
    if (m_uProgram) GLES::DeleteProgram(m_uProgram);
    CGLTest::TearDown();
  }

  static u32 Compile(u32 type, const char* source) {
    const u32 shader = GLES::CreateShader(type);
    GLES::ShaderSource(shader, 1, &source, nullptr);
    GLES::CompileShader(shader);
    i32 ok = 0;
    GLES::GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    EXPECT_TRUE(ok) << source;
    return shader;
  }

  static u32 BuildProgram() {
    const u32 program = GLES::CreateProgram();
    const u32 vertex = Compile(GL_VERTEX_SHADER, kVertex);
    const u32 fragment = Compile(GL_FRAGMENT_SHADER, kFragment);
    GLES::AttachShader(program, vertex);
    GLES::AttachShader(program, fragment);
    GLES::LinkProgram(program);
    GLES::DeleteShader(vertex);
    GLES::DeleteShader(fragment);
    i32 linked = 0;
    GLES::GetProgramiv(program, GL_LINK_STATUS, &linked);
    if (!linked) {
      GLES::DeleteProgram(program);
      return 0;
    }
    return program;
  }

  // Draws `blocks` (a width x height image in GL format `format`) over the
  // bottom-left width x height pixels of the surface and reads them back.
  // Framebuffer rows run bottom-up and the quad puts texture row 0 at the
  // bottom, so the result is in the image's own row order.
  std::vector<u8> Draw(u32 format, const std::vector<u8>& blocks, u32 width, u32 height) {
    u32 texture = 0;
    GLES::GenTextures(1, &texture);
    GLState::ActiveTexture(GL_TEXTURE0);
    GLState::BindTexture(GL_TEXTURE_2D, texture);
    GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    GLES::TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    GLES::CompressedTexImage2D(GL_TEXTURE_2D, 0, format, i32(width), i32(height), 0, i32(blocks.size()), blocks.data());
    EXPECT_EQ(GLES::GetError(), u32(GL_NO_ERROR)) << "upload of format 0x" << std::hex << format;

    static const float kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    GLES::UseProgram(m_uProgram);
    const i32 location = GLES::GetAttribLocation(m_uProgram, "a_position");
    EXPECT_GE(location, 0);
    GLState::Disable(GL_BLEND);
    GLState::Disable(GL_DEPTH_TEST);
    GLState::Disable(GL_CULL_FACE);
    GLState::SetColorMask(1, 1, 1, 1);
    GLState::SetViewport(0, 0, i32(width), i32(height));
    GLState::Commit();
    GLState::BindBuffer(GL_ARRAY_BUFFER, 0);
    GLState::EnableVertexAttribArray(u32(location));
    GLES::VertexAttribPointer(u32(location), 2, GL_FLOAT, false, 0, kQuad);
    GLES::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    GLState::DisableVertexAttribArray(u32(location));
    GLState::SetViewport(0, 0, i32(kWidth), i32(kHeight));

    std::vector<u8> pixels(size_t(width) * height * 4);
    EXPECT_TRUE(m_Surface.ReadPixels(0, 0, width, height, pixels.data()));
    GLState::DeleteTextures(1, &texture);
    return pixels;
  }

  u32 m_uProgram = 0;
};

}  // namespace

TEST_F(CompressedReadback, DXTDecodesWithinOneOfMesa) {
  struct Case {
    const char* file;
    u32 code, format;
  };
  for (const Case& c :
       {Case{"dxt1.dds", PF::DXT1, kDXT1}, Case{"dxt3.dds", PF::DXT3, kDXT3}, Case{"dxt5.dds", PF::DXT5, kDXT5}}) {
    const std::vector<u8> blocks = ReadFixture(c.file, 128);
    ASSERT_EQ(blocks.size(), PF::GetDataSize(c.code, 16, 16));
    std::vector<u8> ours(16 * 16 * 4);
    bool alpha = false;
    ASSERT_TRUE(DecompressDXT(ours.data(), blocks.data(), c.code, 16, 16, alpha));
    const std::vector<u8> mesa = Draw(c.format, blocks, 16, 16);
    for (size_t i = 0; i < ours.size(); ++i) {
      ASSERT_NEAR(ours[i], mesa[i], 1) << c.file << " pixel " << i / 4 << " channel " << i % 4;
    }
  }
}

TEST_F(CompressedReadback, ETC1DecodesExactlyAsMesa) {
  // The fixture, and random blocks that reach every mode, table and flip.
  const std::vector<std::vector<u8>> images = {ReadFixture("etc1_16x16.etc1", 0),
                                               RandomBytes(PF::GetDataSize(PF::ETC1, 16, 16), 3)};
  for (const std::vector<u8>& blocks : images) {
    ASSERT_EQ(blocks.size(), PF::GetDataSize(PF::ETC1, 16, 16));
    std::vector<u8> ours(16 * 16 * 4);
    ASSERT_TRUE(DecompressETC1ToRGBA(ours.data(), blocks.data(), PF::ETC1, 16, 16));
    EXPECT_EQ(Draw(kETC1, blocks, 16, 16), ours);
  }
}

TEST_F(CompressedReadback, ETC1BlocksReadAsETC2Identically) {
  std::vector<u8> blocks = RandomBytes(PF::GetDataSize(PF::ETC1, 32, 16), 8);
  KeepDifferentialSumsInRange(blocks);
  std::vector<u8> ours(32 * 16 * 4);
  ASSERT_TRUE(DecompressETC1ToRGBA(ours.data(), blocks.data(), PF::ETC1, 32, 16));
  EXPECT_EQ(Draw(kETC2RGB8, blocks, 32, 16), ours);
}
