// The Linux recorder of Metal: nil for what it cannot make, the bytes it
// keeps, drawables withheld, and completion handlers on a thread of their
// own.

#include "../metal/MetalTestSupport.h"
#include "platform/linux/RecordingMetal.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace vost::test {
namespace {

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
  EXPECT_EQ(Transcript(metal), (Lines{"drawableSize 4 4", "nextDrawable 0 0", "nextDrawable 1 1"}));
}

TEST(RecordingMetal, BuffersAndTexturesKeepWhatIsWritten) {
  CRecordingMetal metal;
  const u32 words[2] = {7, 9};
  const MetalHandle buffer = metal.NewBufferWithBytes(words, 8, 1);
  ASSERT_NE(buffer, 0u);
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
  metal.GetBytes(texture, read, 8, SMetalRegion{0, 0, 2, 2}, 0);
  EXPECT_EQ(std::memcmp(read + 12, pixel, 4), 0) << "the pixel at (1, 1)";
  EXPECT_EQ(read[0], 0u) << "zeros where nothing was written";
  metal.ReleaseTexture(texture);
  EXPECT_TRUE(metal.IsTextureReleased(texture));
}

std::thread::id g_Handler;
void NoteThread(void* context) {
  g_Handler = std::this_thread::get_id();
  ++*static_cast<int*>(context);
}

TEST(RecordingMetal, CompletionHandlersRunOnAThreadOfTheirOwn) {
  CRecordingMetal metal;
  IMetalCommandBuffer* buffer = metal.NewCommandQueue()->CommandBuffer();
  int runs = 0;
  buffer->AddCompletedHandler(&NoteThread, &runs);
  EXPECT_FALSE(metal.CompleteCommandBuffer(1)) << "not committed yet";
  buffer->Commit();
  EXPECT_TRUE(metal.IsCommitted(1));
  ASSERT_TRUE(metal.CompleteCommandBuffer(1));
  EXPECT_EQ(runs, 1);
  EXPECT_NE(g_Handler, std::this_thread::get_id());
  EXPECT_FALSE(metal.CompleteCommandBuffer(1)) << "a buffer completes once";
  EXPECT_EQ(metal.CompleteCommitted(), 0u);
}

}  // namespace
}  // namespace vost::test
