// The pipeline key, depth-stencil key and sampler index bit by bit, and what
// a pipeline key decodes to, blend factors included.

#include "metal/StateKeysMETAL.h"
#include "render/BlendModes.h"
#include "render/RenderTypes.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

// Pins down how pipeline, depth-stencil and sampler settings are packed into small integers and
// unpacked into Metal descriptions. Make functions are compared with literal shifts, Decode
// functions with Metal's numeric values, and blend modes go through both. Plain is the starting
// point for the bit tests: it turns off colour, which a default input has on, and sets one sample,
// so its key is 0 and a changed field shows up alone. The literals must change together with the
// code that makes and reads the keys.
SPipelineKeyInput Plain() {
  SPipelineKeyInput input;
  input.m_bColor = false;
  input.m_uSampleCount = 1;
  return input;
}

// From the low end, the key holds used slots in bits 0 to 15, stride in 16 to 23, depth in 24,
// stencil in 25, colour in 26, blending in 30, blend mode from 33, write mask in 37 to 40 and
// samples from 41. Bits 31 and 32 hold the blend operation, which a later test sets by hand.
TEST(StateKeysMETAL, PipelineKeyBits) {
  EXPECT_EQ(MakePipelineKey(Plain()), 0u) << "one sample, nothing else, is the zero key";
  struct Case {
    const char* what;
    void (*set)(SPipelineKeyInput&);
    u64 key;
  };
  // Wide values are cut to their field: stride 0x118 keeps 0x18, so strides 256 apart look alike,
  // and the write mask keeps its low four bits, 0xE. The sample field stores the count less one,
  // so 2 gives 1 and 4 gives 3. A blend mode counts only while blending is on.
  const Case cases[] = {
      {"slots", [](SPipelineKeyInput& i) { i.m_uUsedSlots = 0x8009; }, 0x8009},
      {"stride low byte", [](SPipelineKeyInput& i) { i.m_uStride = 0x118; }, 0x18ull << 16},
      {"depth", [](SPipelineKeyInput& i) { i.m_bDepth = true; }, 1ull << 24},
      {"stencil", [](SPipelineKeyInput& i) { i.m_bStencil = true; }, 1ull << 25},
      {"colour", [](SPipelineKeyInput& i) { i.m_bColor = true; }, 1ull << 26},
      {"blending mode 9",
       [](SPipelineKeyInput& i) {
         i.m_bBlending = true;
         i.m_uBlendMode = 9;
       },
       (1ull << 30) | (9ull << 33)},
      {"mode without blending", [](SPipelineKeyInput& i) { i.m_uBlendMode = 5; }, 0},
      {"write mask", [](SPipelineKeyInput& i) { i.m_uWriteMask = 0x0BADCAFE; }, 0xEull << 37},
      {"2 samples", [](SPipelineKeyInput& i) { i.m_uSampleCount = 2; }, 1ull << 41},
      {"4 samples", [](SPipelineKeyInput& i) { i.m_uSampleCount = 4; }, 3ull << 41},
  };
  for (const Case& c : cases) {
    SPipelineKeyInput input = Plain();
    c.set(input);
    EXPECT_EQ(MakePipelineKey(input), c.key) << c.what;
  }
}

// Colour is on by default, and blending, mode and mask are set as well, yet the key keeps just
// slot 0, the depth bit and 2 samples stored as 1. Settings that cannot affect a depth-only target
// thus do not lead to separate pipelines.
TEST(StateKeysMETAL, DepthOnlyTargetsDropColourBlendAndMask) {
  SPipelineKeyInput input;
  input.m_uUsedSlots = 1;
  input.m_bDepth = true;
  input.m_bBlending = true;
  input.m_uBlendMode = 1;
  input.m_uWriteMask = 0xF;
  input.m_uSampleCount = 2;
  input.m_iTargetType = kTargetTypeDepthOnly;
  EXPECT_EQ(MakePipelineKey(input), 1u | 1ull << 24 | 1ull << 41);
}

TEST(StateKeysMETAL, PipelineKeyDecodesToAttachmentsSamplesAndMask) {
  SPipelineKeyInput input;
  input.m_bDepth = true;
  input.m_bStencil = true;
  input.m_uWriteMask = 0xE;
  input.m_uSampleCount = 4;
  const SMetalPipelineDesc desc = DecodePipelineKey(MakePipelineKey(input));
  // In Metal's numbers 252 is Depth32Float, 253 Stencil8 and 80 BGRA8Unorm; the 0 further down is
  // the invalid format, meaning no attachment.
  EXPECT_EQ(desc.m_uDepthFormat, 252u);
  EXPECT_EQ(desc.m_uStencilFormat, 253u);
  EXPECT_EQ(desc.m_uColorFormat, 80u);
  EXPECT_EQ(desc.m_uSampleCount, 4u);
  EXPECT_EQ(desc.m_uWriteMask, 0xEu);
  EXPECT_FALSE(desc.m_bBlending);
  EXPECT_EQ(desc.m_uBlendOperation, 0u);
  // The alpha factors are filled in even with blending off: 4 is source alpha and 8 destination
  // alpha.
  EXPECT_EQ(desc.m_uSourceAlpha, 4u);
  EXPECT_EQ(desc.m_uDestinationAlpha, 8u);

  // This is the key Plain makes, so it must decode to one sample, not to a count of 0.
  const SMetalPipelineDesc none = DecodePipelineKey(0);
  EXPECT_EQ(none.m_uDepthFormat, 0u);
  EXPECT_EQ(none.m_uColorFormat, 0u);
  EXPECT_EQ(none.m_uSampleCount, 1u);
}

// The operation is written straight into bits 31 and 32 with no other field set. Subtract, 1,
// keeps the factors 4 and 8; reverse subtract, 2, exchanges them.
TEST(StateKeysMETAL, ReverseSubtractSwapsTheAlphaFactors) {
  const SMetalPipelineDesc subtract = DecodePipelineKey(1ull << 31);
  EXPECT_EQ(subtract.m_uBlendOperation, 1u);
  EXPECT_EQ(subtract.m_uSourceAlpha, 4u);
  const SMetalPipelineDesc reverse = DecodePipelineKey(2ull << 31);
  EXPECT_EQ(reverse.m_uBlendOperation, 2u);
  EXPECT_EQ(reverse.m_uSourceAlpha, 8u);
  EXPECT_EQ(reverse.m_uDestinationAlpha, 4u);
}

// The blend factors by mode, in Metal's numbers (Zero 0, One 1, SourceColor
// 2, OneMinusSourceColor 3, SourceAlpha 4, OneMinusSourceAlpha 5,
// DestinationColor 6). Modes 4 and 9 are those of the OpenGL ES device; only
// mode 2 writes no depth.
TEST(StateKeysMETAL, BlendModesAndTheirFactors) {
  struct Case {
    u32 mode;
    u64 source, destination;
    bool noDepthWrite;
  };
  // Mode 1 is ordinary transparency, source alpha against one minus source alpha. Mode 5
  // multiplies: the source is scaled by the destination colour and the old colour gets a factor of
  // zero.
  const Case cases[] = {
      {1, 4, 5, false}, {2, 1, 1, true},  {3, 4, 1, false}, {4, 1, 5, false}, {5, 6, 0, false},
      {6, 0, 3, false}, {7, 6, 2, false}, {8, 1, 0, false}, {9, 6, 4, false},
  };
  for (const Case& c : cases) {
    SPipelineKeyInput input;
    input.m_bBlending = true;
    input.m_uBlendMode = c.mode;
    const SMetalPipelineDesc desc = DecodePipelineKey(MakePipelineKey(input));
    EXPECT_TRUE(desc.m_bBlending);
    EXPECT_EQ(desc.m_uSourceRGB, c.source) << "mode " << c.mode;
    EXPECT_EQ(desc.m_uDestinationRGB, c.destination) << "mode " << c.mode;
    // Only the RGB factors vary with the mode; the alpha pair is the same for the whole table.
    EXPECT_EQ(desc.m_uSourceAlpha, u64(kMTLBlendSourceAlpha)) << "mode " << c.mode;
    EXPECT_EQ(desc.m_uDestinationAlpha, u64(kMTLBlendDestinationAlpha)) << "mode " << c.mode;
    // An assertion, because the next line reads through the pointer and GetBlendMode gives null
    // for a mode outside the table.
    ASSERT_NE(GetBlendMode(c.mode), nullptr);
    EXPECT_EQ(GetBlendMode(c.mode)->m_bNoDepthWrite, c.noDepthWrite) << "mode " << c.mode;
  }
  // Modes with no table entry, up to 15, the largest that four bits hold. They decode to One and
  // Zero, so the source simply replaces what was there.
  for (u32 mode : {0u, 10u, 15u}) {
    SPipelineKeyInput input;
    input.m_bBlending = true;
    input.m_uBlendMode = mode;
    const SMetalPipelineDesc desc = DecodePipelineKey(MakePipelineKey(input));
    EXPECT_EQ(desc.m_uSourceRGB, 1u) << "mode " << mode;
    EXPECT_EQ(desc.m_uDestinationRGB, 0u) << "mode " << mode;
    EXPECT_EQ(GetBlendMode(mode), nullptr);
  }
}

// Thirteen bits: depth write in bit 0, then three bits each for depth compare, stencil compare,
// pass operation and fail operation, starting at bits 1, 4, 7 and 10. Metal numbers its compare
// functions and stencil operations from 0 to 7, so three bits are enough.
TEST(StateKeysMETAL, DepthStencilKeyBitsAndDescription) {
  EXPECT_EQ(MakeDepthStencilKey(true, 0, 0, 0, 0), 1u);
  EXPECT_EQ(MakeDepthStencilKey(false, 7, 0, 0, 0), 7u << 1);
  EXPECT_EQ(MakeDepthStencilKey(false, 0, 5, 0, 0), 5u << 4);
  EXPECT_EQ(MakeDepthStencilKey(false, 0, 0, 2, 0), 2u << 7);
  EXPECT_EQ(MakeDepthStencilKey(false, 0, 0, 0, 3), 3u << 10);
  // Each 0xF is cut to 7 and does not spill into the next field; thirteen set bits make 8191.
  EXPECT_EQ(MakeDepthStencilKey(true, 0xF, 0xF, 0xF, 0xF), 8191u) << "each field keeps three bits";

  // Packs to 6 + 32 + 256 + 1024 = 1318, and each part has to come back out of that number.
  const SMetalDepthStencilDesc stencil = DecodeDepthStencilKey(MakeDepthStencilKey(false, 3, 2, 2, 1));
  EXPECT_FALSE(stencil.m_bDepthWrite);
  EXPECT_EQ(stencil.m_uDepthCompare, 3u);
  ASSERT_TRUE(stencil.m_bStencil);
  EXPECT_EQ(stencil.m_Stencil.m_uCompare, 2u);
  EXPECT_EQ(stencil.m_Stencil.m_uPassOperation, 2u);
  EXPECT_EQ(stencil.m_Stencil.m_uDepthFailOperation, 2u) << "the pass operation also serves depth failures";
  EXPECT_EQ(stencil.m_Stencil.m_uFailOperation, 1u);

  const SMetalDepthStencilDesc plain = DecodeDepthStencilKey(MakeDepthStencilKey(true, 7, 0, 2, 1));
  EXPECT_TRUE(plain.m_bDepthWrite);
  EXPECT_EQ(plain.m_uDepthCompare, 7u);
  EXPECT_FALSE(plain.m_bStencil) << "stencil compare never means no stencil";
}

// The index reorders the flags: 0x1 (clamp S) gives 1, 0x2 (clamp T) gives 2, 0x10 (mips) gives 4
// and 0x4 (linear) gives 8, so 0x14 becomes 12. The linear flag also decides how levels are mixed:
// 0x10 alone gives mip filter 1, nearest, and together with 0x4 it gives 2, linear.
TEST(StateKeysMETAL, SamplerIndexAndDescription) {
  struct Case {
    u32 flags, index;
    u64 filter, mip, s, t;
  };
  const Case cases[] = {
      {0x00, 0, 0, 0, 2, 2}, {0x01, 1, 0, 0, 0, 2},  {0x02, 2, 0, 0, 2, 0},  {0x10, 4, 0, 1, 2, 2},
      {0x04, 8, 1, 0, 2, 2}, {0x14, 12, 1, 2, 2, 2}, {0x17, 15, 1, 2, 0, 0}, {0x08 | 0x20, 0, 0, 0, 2, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SamplerIndex(c.flags), c.index) << "flags " << c.flags;
    const SMetalSamplerDesc desc = SamplerDescFromFlags(c.flags);
    EXPECT_EQ(desc.m_uMinMagFilter, c.filter) << "flags " << c.flags;
    EXPECT_EQ(desc.m_uMipFilter, c.mip) << "flags " << c.flags;
    EXPECT_EQ(desc.m_uAddressS, c.s) << "flags " << c.flags;
    EXPECT_EQ(desc.m_uAddressT, c.t) << "flags " << c.flags;
  }
}

TEST(StateKeysMETAL, PrimitivesAndIndexTypes) {
  const u32 drawable[][2] = {{kPrimitivePoints, 0},
                             {kPrimitiveLines, 1},
                             {kPrimitiveLineStrip, 2},
                             {kPrimitiveTriangles, 3},
                             {kPrimitiveTriangleStrip, 4}};
  for (const auto& p : drawable) EXPECT_EQ(MapPrimitive(p[0]), p[1]) << p[0];
  // MapPrimitive cannot report a failure: its fallback, 0, is also the right answer for real
  // points.
  for (u32 point : {0u, u32(kPrimitiveLineLoop), u32(kPrimitiveTriangleFan), 8u}) {
    EXPECT_EQ(MapPrimitive(point), u32(kMTLPrimitivePoint)) << "no Metal form: drawn as points, " << point;
  }
  const u32 indexTypes[][2] = {{3, kMTLIndexUInt16}, {4, kMTLIndexUInt16}, {5, kMTLIndexUInt32},
                               {6, kMTLIndexUInt32}, {7, kMTLIndexUInt32}, {8, kMTLIndexUInt32}};
  for (const auto& t : indexTypes) {
    // 99 is no Metal index type, so a mapping that returned true without writing its result would
    // show.
    u32 metal = 99;
    EXPECT_TRUE(MapIndexType(t[0], metal)) << t[0];
    EXPECT_EQ(metal, t[1]) << "four-byte indices are read as 32-bit ones, " << t[0];
  }
  // Here, unlike with primitives, the refusal is visible, and a caller has to check it before
  // using the index type.
  for (u32 refused : {0u, 1u, 2u, 9u}) {
    u32 metal = 99;
    EXPECT_FALSE(MapIndexType(refused, metal)) << "no Metal index type for " << refused;
  }
}

}  // namespace
}  // namespace vost::test
