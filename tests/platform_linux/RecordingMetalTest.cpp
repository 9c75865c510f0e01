// The Linux recorder of Metal: nil for what it cannot make, the bytes it
// keeps and the writes it cannot read whole, drawables withheld, pipelines
// refused with a reason, what a reflection pipeline reports, and completion
// handlers on a thread of their own.

#include "../metal/MetalTestSupport.h"
#include "platform/linux/RecordingMetal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <thread>

namespace vost::test {
namespace {

// Each test builds its own recorder, drives it through Metal-style calls, then checks the handles
// that come back and what the recorder remembers. A handle is a plain number, and zero means
// nothing was made. Textures are written with ReplaceRegion and read back with GetBytes, or
// inspected through the list of kept writes. The two pipeline tests register one shared function
// table before building descriptions that refer to its entries by number. The last test commits a
// command buffer before completing it, since completion is refused until then.
TEST(RecordingMetal, NilForWhatItCannotMake) {
  CRecordingMetal metal;
  const u8 byte = 1;
  EXPECT_EQ(metal.NewBufferWithLength(0, 1), 0u);
  EXPECT_EQ(metal.NewBufferWithBytes(&byte, 0, 1), 0u);
  SMetalTextureDesc empty;
  empty.m_uWidth = 0;
  EXPECT_EQ(metal.NewTexture(empty), 0u);
  metal.SetDrawableSize(4, 4);
  metal.WithholdDrawables(true);
  EXPECT_EQ(metal.NextDrawable(), nullptr);
  metal.WithholdDrawables(false);
  IMetalDrawable* drawable = metal.NextDrawable();
  ASSERT_NE(drawable, nullptr);
  SMetalTextureDesc desc;
  ASSERT_TRUE(metal.GetTextureDesc(drawable->GetTexture(), desc));
  EXPECT_EQ(desc.m_uPixelFormat, u32(kMTLPixelBGRA8Unorm));
  EXPECT_EQ(desc.m_uWidth, 4u);
  // The withheld request leaves a line too, with zeros, while the refused buffers and texture
  // above leave none.
  EXPECT_EQ(Transcript(metal), (Lines{"drawableSize 4 4", "nextDrawable 0 0", "nextDrawable 1 1"}));
}

TEST(RecordingMetal, BuffersAndTexturesKeepWhatIsWritten) {
  CRecordingMetal metal;
  const u32 words[2] = {7, 9};
  const MetalHandle buffer = metal.NewBufferWithBytes(words, 8, 1);
  ASSERT_NE(buffer, 0u);
  // GetContents hands out a writable pointer, so the second word can be changed in place while the
  // first keeps the 7 it was created with.
  static_cast<u32*>(metal.GetContents(buffer))[1] = 11;
  EXPECT_EQ(static_cast<u32*>(metal.GetContents(buffer))[0], 7u);
  EXPECT_EQ(metal.GetLength(buffer), 8u);

  SMetalTextureDesc desc;
  desc.m_uWidth = 2;
  desc.m_uHeight = 2;
  const MetalHandle texture = metal.NewTexture(desc);
  const u8 pixel[4] = {1, 2, 3, 4};
  metal.ReplaceRegion(texture, SMetalRegion{1, 1, 1, 1}, 0, pixel, 4);
  u8 read[16] = {};
  // Rows are read 8 bytes apart, two 4-byte pixels each, so the pixel at (1, 1) starts at 1 * 8 +
  // 1 * 4 = 12.
  metal.GetBytes(texture, read, 8, SMetalRegion{0, 0, 2, 2}, 0);
  EXPECT_EQ(std::memcmp(read + 12, pixel, 4), 0) << "the pixel at (1, 1)";
  EXPECT_EQ(read[0], 0u) << "zeros where nothing was written";
  metal.ReleaseTexture(texture);
  // A released handle can still be asked about, which lets a test check the release afterwards.
  EXPECT_TRUE(metal.IsTextureReleased(texture));
}

// Each write hands the recorder exactly the bytes the caller has (on the
// heap, so that a read past them is caught): a write is kept only when its
// rows can be read whole.
TEST(RecordingMetal, AWriteItCannotReadWholeIsNotKept) {
  struct Case {
    u32 format;
    SMetalRegion region;
    u32 bytesPerRow;
    u32 callerBytes;
    u32 kept;  // bytes kept; 0: refused
  };
  // The bytes needed are the pitch for every row but the last, plus one bare row. In the second
  // case a row is 4 * 4 = 16 bytes and the pitch 20, so two rows take 20 + 16 = 36. The 16-bit
  // case needs 3 * 2 = 6. The PVRTC sizes come from bits per pixel: 16 * 8 pixels at 2 bits make
  // 32 bytes.
  const Case cases[] = {
      {kMTLPixelRGBA8Unorm, {0, 0, 4, 2}, 16, 32, 32},
      {kMTLPixelRGBA8Unorm, {0, 0, 4, 2}, 20, 36, 36},  // the last row's padding is not read
      {kMTLPixelRGBA8Unorm, {0, 0, 4, 2}, 0, 8, 0},     // no pitch for a pixel format
      {kMTLPixelRGBA8Unorm, {0, 0, 4, 2}, 8, 16, 0},    // a pitch shorter than a row
      {kMTLPixelRGBA8Unorm, {0, 0, 0, 2}, 0, 1, 0},     // no pixels
      {kMTLPixelB5G6R5, {1, 0, 3, 1}, 6, 6, 6},
      {kMTLPixelPVRTC4, {0, 0, 4, 4}, 0, 32, 32},  // a whole 8 x 8 block level
      {kMTLPixelPVRTC2, {0, 0, 16, 8}, 0, 32, 32},
      {kMTLPixelPVRTC4, {0, 0, 8, 8}, 16, 32, 0},  // PVRTC takes no pitch
  };
  for (const Case& c : cases) {
    CRecordingMetal metal;
    SMetalTextureDesc desc;
    desc.m_uPixelFormat = c.format;
    // At 16 by 8 every region in the table lies inside the texture, so a refusal comes from the
    // pitch or the empty region and not from the bounds.
    desc.m_uWidth = 16;
    desc.m_uHeight = 8;
    const MetalHandle texture = metal.NewTexture(desc);
    ASSERT_NE(texture, 0u);
    auto bytes = std::make_unique<u8[]>(c.callerBytes);
    // Counting from 1 keeps each byte nonzero and different from the others, so a shifted or
    // zero-filled copy fails the comparison.
    for (u32 i = 0; i < c.callerBytes; ++i) bytes[i] = u8(i + 1);
    metal.ReplaceRegion(texture, c.region, 0, bytes.get(), c.bytesPerRow);
    EXPECT_EQ(metal.CountCommands(kCmdReplaceRegion), 1u) << "recorded all the same";
    const TArray<SRecordedWrite>& writes = *metal.GetWrites(texture);
    ASSERT_EQ(writes.GetCount(), c.kept != 0 ? 1u : 0u) << c.format << " pitch " << c.bytesPerRow;
    // A refused write has no entry in the list, so reading writes[0] would be out of range.
    if (c.kept == 0) continue;
    ASSERT_EQ(writes[0].m_Bytes.GetCount(), c.kept);
    EXPECT_EQ(std::memcmp(writes[0].m_Bytes.GetData(), bytes.get(), c.kept), 0);
  }
}

// The row written at (1, 0) of a 16-bit texture reads back where it went.
TEST(RecordingMetal, AKeptRowIsReadBack) {
  CRecordingMetal metal;
  SMetalTextureDesc desc;
  desc.m_uPixelFormat = kMTLPixelB5G6R5;
  desc.m_uWidth = 4;
  desc.m_uHeight = 1;
  const MetalHandle texture = metal.NewTexture(desc);
  const u8 row[6] = {1, 2, 3, 4, 5, 6};
  metal.ReplaceRegion(texture, SMetalRegion{1, 0, 3, 1}, 0, row, 6);
  u8 read[8] = {};
  // A row is 4 pixels of 2 bytes, so the pixel at x = 1 starts at byte 2, where the comparison
  // begins.
  metal.GetBytes(texture, read, 8, SMetalRegion{0, 0, 4, 1}, 0);
  EXPECT_EQ(std::memcmp(read + 2, row, 6), 0);
}

constexpr const char* kAttributes[] = {"position", "uv0", nullptr};
// The empty last entry ends the list, as the null does in kAttributes; the reflection test finds
// three members, not four.
constexpr SRecordedUniform kUniforms[] = {{"ModelViewProjection", 64}, {"v3ViewPos", 12}, {"fScale", 4}, {}};
// Order matters: the tests name these functions by handles 1, 2 and 3, counted from the first
// entry. Moving one changes what the pipeline tests ask for.
constexpr SRecordedFunction kLibrary[] = {
    {"vs", kMTLFunctionTypeVertex, kAttributes, kUniforms},
    {"vs_bare", kMTLFunctionTypeVertex, kAttributes, nullptr},
    {"fs", kMTLFunctionTypeFragment, nullptr, nullptr},
};

TEST(RecordingMetal, AReflectionPipelineReportsTheVertexArguments) {
  CRecordingMetal metal;
  ASSERT_TRUE(metal.AddFunctions(kLibrary, 3));
  SMetalPipelineDesc desc;
  desc.m_hVertexFunction = 1;
  SMetalPipelineReflection reflection;
  const MetalHandle state = metal.NewRenderPipelineStateWithReflection(
      desc, kMTLPipelineOptionArgumentInfo | kMTLPipelineOptionBufferTypeInfo, reflection, nullptr);
  ASSERT_NE(state, 0u);
  ASSERT_EQ(reflection.m_uVertexArgumentCount, 2u);
  const SMetalArgument& stageIn = reflection.m_pVertexArguments[0];
  EXPECT_EQ(stageIn.m_uIndex, 0u);
  EXPECT_EQ(stageIn.m_pBufferStructType, nullptr);
  const SMetalArgument& uniforms = reflection.m_pVertexArguments[1];
  EXPECT_EQ(uniforms.m_uIndex, 1u);
  EXPECT_EQ(uniforms.m_uBufferDataType, u32(kMTLDataTypeStruct));
  // The matrix takes 64 bytes and the float3 16, which puts fScale at 80 and the end at 84;
  // rounding up to a multiple of 16 gives 96.
  EXPECT_EQ(uniforms.m_uBufferDataSize, 96u) << "a float3 takes a float4's room";
  ASSERT_NE(uniforms.m_pBufferStructType, nullptr);
  const SMetalStructType& block = *uniforms.m_pBufferStructType;
  ASSERT_EQ(block.m_uCount, 3u);
  EXPECT_STREQ(block.m_pMembers[2].m_pName, "fScale");
  EXPECT_EQ(block.m_pMembers[1].m_uOffset, 64u);
  EXPECT_EQ(block.m_pMembers[2].m_uOffset, 80u);
  metal.ReleaseRenderPipelineState(state);
  EXPECT_TRUE(metal.IsPipelineReleased(state));

  // The same reflection object is passed again, so these checks also show that each call replaces
  // what the one before reported.
  metal.NewRenderPipelineStateWithReflection(desc, kMTLPipelineOptionArgumentInfo, reflection, nullptr);
  ASSERT_EQ(reflection.m_uVertexArgumentCount, 2u);
  EXPECT_EQ(reflection.m_pVertexArguments[1].m_pBufferStructType, nullptr) << "no buffer types unless asked";
  metal.NewRenderPipelineStateWithReflection(desc, 0, reflection, nullptr);
  EXPECT_EQ(reflection.m_uVertexArgumentCount, 0u) << "no arguments unless asked";
  desc.m_hVertexFunction = 2;
  metal.NewRenderPipelineStateWithReflection(desc, 3, reflection, nullptr);
  EXPECT_EQ(reflection.m_uVertexArgumentCount, 1u) << "a function without uniforms has the stage-in buffer only";
}

TEST(RecordingMetal, PipelinesAreRefusedWithTheReason) {
  CRecordingMetal metal;
  ASSERT_TRUE(metal.AddFunctions(kLibrary, 3));
  struct Case {
    MetalHandle vertex, fragment;
    const char* reason;  // empty: made
  };
  // A missing fragment function is allowed, a missing vertex function is not. Handle 9, which
  // names no registered function, gets the same reason as one of the wrong kind.
  const Case cases[] = {
      {1, 3, ""},
      {1, 0, ""},
      {0, 3, "No vertex function was set."},
      {3, 0, "The vertex function is not a vertex function."},
      {1, 2, "The fragment function is not a fragment function."},
      {1, 9, "The fragment function is not a fragment function."},
  };
  for (const Case& c : cases) {
    SMetalPipelineDesc desc;
    desc.m_hVertexFunction = c.vertex;
    desc.m_hFragmentFunction = c.fragment;
    SMetalError error;
    const MetalHandle state = metal.NewRenderPipelineState(desc, &error);
    EXPECT_EQ(state != 0, *c.reason == 0) << c.vertex << " " << c.fragment;
    EXPECT_STREQ(error.m_acDescription, c.reason);
  }
  metal.SetRefusePipelines(true, "too many");
  SMetalPipelineDesc desc;
  // This description was accepted in the second case above, so the refusal here can come only from
  // the switch.
  desc.m_hVertexFunction = 1;
  SMetalError error;
  SMetalPipelineReflection reflection;
  EXPECT_EQ(metal.NewRenderPipelineStateWithReflection(desc, 3, reflection, &error), 0u);
  EXPECT_STREQ(error.m_acDescription, "too many");
  EXPECT_EQ(reflection.m_uVertexArgumentCount, 0u);
  // Six descriptions from the table and this one make seven, refused ones included.
  EXPECT_EQ(metal.GetPipelineDescs().GetCount(), 7u) << "every description is recorded";
}

// Written on the handler's thread and read by the test without a lock, which relies on
// CompleteCommandBuffer returning only after the handler has finished.
std::thread::id g_Handler;
void NoteThread(void* context) {
  g_Handler = std::this_thread::get_id();
  ++*static_cast<int*>(context);
}

TEST(RecordingMetal, CompletionHandlersRunOnAThreadOfTheirOwn) {
  CRecordingMetal metal;
  IMetalCommandBuffer* buffer = metal.NewCommandQueue()->CommandBuffer();
  int runs = 0;
  // Metal wants completion handlers added before the commit, and `runs` must outlive the handler
  // that increments it.
  buffer->AddCompletedHandler(&NoteThread, &runs);
  EXPECT_FALSE(metal.CompleteCommandBuffer(1)) << "not committed yet";
  buffer->Commit();
  EXPECT_TRUE(metal.IsCommitted(1));
  ASSERT_TRUE(metal.CompleteCommandBuffer(1));
  EXPECT_EQ(runs, 1);
  EXPECT_NE(g_Handler, std::this_thread::get_id());
  EXPECT_FALSE(metal.CompleteCommandBuffer(1)) << "a buffer completes once";
  // The only committed buffer has already completed, so nothing is left to count.
  EXPECT_EQ(metal.CompleteCommitted(), 0u);
}

}  // namespace
}  // namespace vost::test
