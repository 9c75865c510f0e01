// The Metal device as the recorder sees it: frames from begin to present and
// their pacing, draws cut into chunks, primitives and index types, scissor,
// clears and target switches, the state each new encoder is sent again,
// uniform blocks from the ring, textures on units, the full-screen passes
// and capture (read back with Pillow).

#include "../gles/RenderGLESSupport.h"
#include "../render/TargetTestSupport.h"
#include "MetalTestSupport.h"
#include "app/EngineServices.h"
#include "foundation/MemoryStream.h"
#include "metal/BufferDataMETAL.h"
#include "metal/FrameStateMETAL.h"
#include "metal/RenderMETALServices.h"
#include "metal/RenderTargetMETAL.h"
#include "metal/TextureMETAL.h"
#include "platform/ProjectInfo.h"
#include "render/RenderStats.h"
#include "render/Texture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <future>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vost::test {
namespace {

// Handles are numbers given out at run time, so the expected transcript lines are put together
// with this.
std::string N(u64 value) { return std::to_string(value); }

// The cast is checked: a buffer of another kind, or one that fails the cast, gives handle 0, which
// stands for no buffer.
MetalHandle BufferOf(const IRenderBufferData* buffer) {
  const auto* metal = KindCast<CBufferData_METAL>(buffer);
  return metal ? metal->GetMetalBuffer() : 0;
}

class RenderMETAL : public CMetalDeviceTest {
 protected:
  TSmartPtr<IRenderTarget> Target(u32 kind, u32 flags, u32 width = 64, u32 height = 32) {
    SRenderTargetDesc desc;
    desc.m_uKind = kind;
    desc.m_uFlags = flags;
    desc.m_uWidth = width;
    desc.m_uHeight = height;
    return Device().CreateRenderTarget(desc);
  }
  // This cast is not checked, so pass only targets made by the Metal device, such as those from
  // Target().
  static MetalHandle ColorOf(IRenderTarget* target) {
    return static_cast<METAL_RenderTarget*>(target)->GetMetalTexture();
  }
};

// The mark is taken before the frame so that the transcript includes what the frame's begin sends.
// The completion handler has to be added before the commit, since Metal accepts none afterwards.
TEST_F(RenderMETAL, AFrameTakesADrawableDrawsAndPresents) {
  CVertexStream triangle;
  MakeVertices(triangle, 3);
  const u32 mark = Mark();
  DrawFrame(Record(triangle), 3);
  const MetalHandle drawable = m_Metal.GetDrawableTexture(1);
  ASSERT_NE(drawable, 0u);
  EXPECT_EQ(Transcript(m_Metal, mark,
                       {kCmdCommandBuffer, kCmdNextDrawable, kCmdRenderEncoder, kCmdFrontFacingWinding, kCmdDraw,
                        kCmdEndEncoding, kCmdAddCompletedHandler, kCmdPresentDrawable, kCmdCommit}),
            (Lines{"queue1 commandBuffer 1", "nextDrawable 1 " + N(drawable), "cb1 encoder 1", "enc1 winding 1",
                   "enc1 draw 3 0 3", "enc1 end", "cb1 onCompleted", "cb1 present 1", "cb1 commit"}));

  // Passes are numbered from 1 like the encoders in the transcript, so pass 1 is what enc1 was
  // opened with.
  const SMetalRenderPassDesc& pass = *m_Metal.GetPass(1);
  EXPECT_EQ(pass.m_Color.m_hTexture, drawable);
  EXPECT_EQ(pass.m_Color.m_uLoadAction, kMTLLoadActionClear);
  // The device's clear colour (opaque orange until set) as r, g, b, a.
  EXPECT_EQ(pass.m_Color.m_adClearColor[0], 1.0);
  EXPECT_EQ(pass.m_Color.m_adClearColor[1], 0.5);
  EXPECT_EQ(pass.m_Color.m_adClearColor[2], 0.0);
  EXPECT_EQ(pass.m_Color.m_adClearColor[3], 1.0);
  // Only the colour texture comes from the drawable; depth and stencil are the view's own.
  EXPECT_EQ(pass.m_Depth.m_hTexture, m_spView->GetDepthTexture());
  EXPECT_EQ(pass.m_Depth.m_uLoadAction, kMTLLoadActionClear);
  EXPECT_EQ(pass.m_Stencil.m_hTexture, m_spView->GetStencilTexture());
}

// The second begin closes the open encoder and commits its buffer, but presents nothing, so no
// present line stands between the end and the commit.
TEST_F(RenderMETAL, AFrameNeverPresentedIsCommittedByTheNextBegin) {
  const u32 mark = Mark();
  Device().BeginFrame();
  Device().BeginFrame();
  EXPECT_EQ(Transcript(m_Metal, mark, {kCmdCommandBuffer, kCmdEndEncoding, kCmdPresentDrawable, kCmdCommit}),
            (Lines{"queue1 commandBuffer 1", "enc1 end", "cb1 commit", "queue1 commandBuffer 2"}));
  // The view is drawn without EndFrame here, and the second frame's buffer is still committed.
  m_spView->DrawView();
  EXPECT_EQ(Transcript(m_Metal, mark, {kCmdPresentDrawable, kCmdCommit}).back(), "cb2 commit");
}

// Committed buffers don't complete by themselves in this test, so three frames use up the pacing
// and the fourth begin blocks until the helper thread completes buffer 1.
TEST_F(RenderMETAL, TheFourthFrameWaitsUntilAFrameCompletes) {
  for (int frame = 0; frame < 3; ++frame) {
    Device().BeginFrame();
    Device().EndFrame();
    m_spView->DrawView();
  }
  std::atomic<bool> completed{false};
  std::thread gpu([&] {
    // The pause gives a begin that fails to wait the time to return early and find the flag still
    // false.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // The flag is set before the completion. The other way round, the waiting thread could wake
    // and check it before it was true.
    completed = true;
    m_Metal.CompleteCommandBuffer(1);
  });
  Device().BeginFrame();
  EXPECT_TRUE(completed) << "three frames in flight: the fourth began only once the first completed";
  // The thread must be joined before it goes out of scope, as destroying a joinable std::thread
  // ends the program.
  gpu.join();
  Device().EndFrame();
  m_spView->DrawView();
}

// Four frames are one more than may be in flight, so a slot that is taken and not given back
// blocks the last one. They run on another thread so that such a block shows up as a failed test
// and not as a hang.
TEST_F(RenderMETAL, FramesMetalGivesNoCommandBufferHoldNoLaterFrame) {
  m_Metal.RefuseCommandBuffers(true);
  // No buffer is committed, so no completion will come for these frames.
  std::future<void> frames = std::async(std::launch::async, [this] {
    for (int frame = 0; frame < 4; ++frame) {
      Device().BeginFrame();
      Device().EndFrame();
      m_spView->DrawView();
    }
  });
  if (frames.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    ADD_FAILURE() << "a frame waits for frames that were never committed";
    // One signal for each frame frees the blocked thread; without them the wait below would not
    // return.
    for (int held = 0; held < 4; ++held) CMetalFrameState::Get().SignalFrame();
  }
  frames.wait();
  m_Metal.RefuseCommandBuffers(false);
  // Once buffers are given again, a frame must commit exactly one, which shows that the refused
  // frames left nothing behind.
  const u32 mark = Mark();
  Device().BeginFrame();
  Device().EndFrame();
  m_spView->DrawView();
  EXPECT_EQ(Transcript(m_Metal, mark, {kCmdCommit}).size(), 1u);
}

// 2,500,000 indices become chunks of 1,000,000, 1,000,000 and 500,000. The last number on each
// line is a byte offset: with 2-byte indices the second chunk starts at 1,000,000 * 2 = 2,000,000.
TEST_F(RenderMETAL, DrawsAreCutIntoChunksOfAMillion) {
  CVertexStream vertices;
  MakeVertices(vertices, 3);
  CIndexStream indices;
  MakeIndices(indices, 2500000);
  const std::string buffer = N(BufferOf(indices.m_spBuffer.Get()));
  Device().BeginFrame();
  const u32 mark = Mark();
  Device().DrawEntry(Record(vertices, &indices), 0, 2500000, 0);
  Device().DrawEntry(Record(vertices, &indices), 0, 0, 0);
  EXPECT_EQ(Transcript(m_Metal, mark, {kCmdDrawIndexed}), (Lines{"enc1 drawIndexed 3 1000000 0 " + buffer + " 0",
                                                                 "enc1 drawIndexed 3 1000000 0 " + buffer + " 2000000",
                                                                 "enc1 drawIndexed 3 500000 0 " + buffer + " 4000000"}))
      << "first advances by each chunk; a count of 0 draws nothing";
  m_spView->DrawView();
}

TEST_F(RenderMETAL, PrimitivesAndIndexTypesInMetalsTerms) {
  CVertexStream vertices;
  MakeVertices(vertices, 6);
  Device().BeginFrame();
  const u32 mark = Mark();
  // Metal has no line loop or triangle fan, so both come out as primitive 0, points, while a strip
  // has its own type, 4.
  for (u32 primitive : {u32(kPrimitiveLineLoop), u32(kPrimitiveTriangleFan), u32(kPrimitiveTriangleStrip)}) {
    Device().DrawEntry(Record(vertices), 0, 6, primitive);
  }
  // The stream has 6 vertices, so 6 asked from vertex 4 are cut to the 2 that remain.
  Device().DrawEntry(Record(vertices), 4, 6, 0);
  EXPECT_EQ(Transcript(m_Metal, mark, {kCmdDraw}),
            (Lines{"enc1 draw 0 0 6", "enc1 draw 0 0 6", "enc1 draw 4 0 6", "enc1 draw 3 4 2"}))
      << "loops and fans as points; a range past the stream's end is cut there";

  CIndexStream wide, bytes;
  MakeIndices(wide, 3, kDataUInt32);
  MakeIndices(bytes, 3, kDataUInt8);
  const u32 indexed = Mark();
  // Starting at index 1 with 4-byte indices puts the byte offset at 4, the last number on the
  // line.
  Device().DrawEntry(Record(vertices, &wide), 1, 2, 0);
  Device().DrawEntry(Record(vertices, &bytes), 0, 3, 0);
  EXPECT_EQ(Transcript(m_Metal, indexed, {kCmdDrawIndexed}),
            (Lines{"enc1 drawIndexed 3 2 1 " + N(BufferOf(wide.m_spBuffer.Get())) + " 4"}))
      << "four-byte indices are 32-bit; byte indices have no Metal type and draw nothing";
  m_spView->DrawView();
}

// What the GPU reads for a draw, worked out from the recorded call and the
// buffer's bytes, must lie in the buffer and be the stream's own elements.
TEST_F(RenderMETAL, ADrawReadsOnlyWhatItsStreamsHold) {
  CVertexStream vertices;
  MakeVertices(vertices, 6);
  Device().BeginFrame();
  // Indices 5 down to 0 in each element type; the draw asks for 1 to 4.
  for (u32 type : {kDataInt8, kDataUInt8, kDataInt16, kDataUInt16, kDataInt32, kDataUInt32}) {
    CIndexStream indices;
    ASSERT_TRUE(indices.Create(type, 6, kPrimitiveTriangles, 0));
    auto* bytes = static_cast<u8*>(indices.Lock(0, 6));
    ASSERT_NE(bytes, nullptr);
    for (u32 i = 0; i < 6; ++i) {
      const u32 value = 5 - i;
      // Copying the low bytes of a u32 writes the right value for the 1-, 2- and 4-byte types
      // alike, which relies on a little-endian machine.
      std::memcpy(bytes + i * indices.m_uStride, &value, indices.m_uStride);
    }
    // Unlock hands the written indices to Metal; the unsent stream further down shows what happens
    // without it.
    indices.Unlock();
    const u32 mark = Mark();
    Device().DrawEntry(Record(vertices, &indices), 1, 4, 0);
    // An element type for which no draw is sent passes without entering the loop. What is checked
    // is that a draw that is sent reads the right values.
    for (const std::string& line : Transcript(m_Metal, mark, {kCmdDrawIndexed})) {
      // The 11 is the length of "drawIndexed", so parsing starts at the first number after it.
      std::istringstream call(line.substr(line.find("drawIndexed") + 11));
      u32 primitive = 0, count = 0, indexType = 0, offset = 0;
      MetalHandle buffer = 0;
      call >> primitive >> count >> indexType >> buffer >> offset;
      const u32 width = indexType == kMTLIndexUInt32 ? 4 : 2;
      // The assertion comes before the copy because the test itself reads those bytes next. The
      // sum is 64-bit so that a large offset or count can't wrap and pass.
      ASSERT_LE(u64(offset) + u64(count) * width, m_Metal.GetLength(buffer)) << "type " << type;
      const auto* read = static_cast<const u8*>(m_Metal.GetContents(buffer)) + offset;
      // The elements start at zero, so copying 2 bytes into a u32 leaves its upper half clean for
      // the comparison.
      std::vector<u32> got(count, 0);
      for (u32 i = 0; i < count; ++i) std::memcpy(&got[i], read + i * width, width);
      // The indices hold 5, 4, 3, 2, 1, 0; starting at position 1 and taking 4 gives 4, 3, 2, 1.
      EXPECT_EQ(got, (std::vector<u32>{4, 3, 2, 1})) << "type " << type;
    }
  }
  // An index stream never unlocked has nothing in Metal to read.
  CIndexStream unsent;
  ASSERT_TRUE(unsent.Create(kDataUInt16, 6, kPrimitiveTriangles, 0));
  ASSERT_NE(unsent.Lock(0, 6), nullptr);
  u32 mark = Mark();
  Device().DrawEntry(Record(vertices, &unsent), 0, 6, 0);
  EXPECT_TRUE(Transcript(m_Metal, mark, {kCmdDrawIndexed}).empty());
  // Vertices asked past the stream's end.
  mark = Mark();
  Device().DrawEntry(Record(vertices), 4, 6, 0);
  const u32 length = m_Metal.GetLength(BufferOf(vertices.m_spBuffer.Get()));
  for (const std::string& line : Transcript(m_Metal, mark, {kCmdDraw})) {
    std::istringstream call(line.substr(line.find("draw") + 4));
    u32 primitive = 0, start = 0, count = 0;
    call >> primitive >> start >> count;
    // With the draw cut to vertices 4 and 5, the end is (4 + 2) strides, exactly the stream's 6
    // vertices.
    EXPECT_LE(u64(start + count) * vertices.m_uStride, length) << line;
  }
  m_spView->DrawView();
}

TEST_F(RenderMETAL, TheScissorIsClampedToTheTargetWithoutAFlip) {
  Device().BeginFrame();
  struct Case {
    i32 x, y, w, h;
    const char* sent;
  };
  // The edges are clamped, not just the origin: from -10 with width 100 the right edge is 90, so 0
  // to 90 is left. At 1000, 700 the target leaves 1024 - 1000 = 24 by 768 - 700 = 68. In the last
  // case a 32-bit sum of x and width would wrap to 5 and look like a visible strip.
  const Case cases[] = {
      {-10, 0, 100, 50, "enc1 scissor 0 0 90 50"},
      {-10, 0, 100, 50, nullptr},  // the same rectangle again
      {1000, 700, 100, 100, "enc1 scissor 1000 700 24 68"},
      {10, 20, -5, 30, nullptr},  // empty: the last one stays
      // Far to the left: empty, its width not wrapped round.
      {INT32_MIN, 0, INT32_MIN + 5, 50, nullptr},
  };
  // A new mark for each case limits the comparison to what that one call sends, while the scissor
  // state carries over from case to case. The repeated rectangle depends on that order.
  for (const Case& c : cases) {
    const u32 mark = Mark();
    Device().SetScissorClamped(c.x, c.y, c.w, c.h, 0);
    EXPECT_EQ(Transcript(m_Metal, mark), c.sent ? Lines{c.sent} : Lines{}) << c.x << " " << c.y;
  }
  const u32 mark = Mark();
  // An encoder has no switch to turn the scissor off, so the rectangle of the whole target is sent
  // instead.
  Device().DisableScissor();
  EXPECT_EQ(Transcript(m_Metal, mark), (Lines{"enc1 scissor 0 0 1024 768"}));
  m_spView->DrawView();
}

// In Metal a clear is the load action of a pass, so clearing in the middle of a frame means
// opening a new encoder. The pass numbers below follow from that: 2 and 3 from the switches, 4
// from the second Clear.
TEST_F(RenderMETAL, ClearsStartPassesAndTheLastFlagDecidesASwitchsClears) {
  SRenderStats stats;
  Device().SetStats(&stats);
  TSmartPtr<IRenderTarget> target = Target(IRenderTarget::kTypeColor, IRenderTarget::kFlagDepth);
  ASSERT_TRUE(target);
  Device().BeginFrame();
  const u32 encoders = m_Metal.CountCommands(kCmdRenderEncoder);
  Device().Clear(true, true);
  EXPECT_EQ(m_Metal.CountCommands(kCmdRenderEncoder), encoders) << "the view's pass began cleared";
  EXPECT_EQ(stats.m_Clears.m_uiValue, 1u) << "but the clear counts";

  // The flags are opposed on purpose, colour off and depth on, so that the pass shows which of
  // them is obeyed.
  Device().SetRenderTarget(target.Get(), false, true);
  const SMetalRenderPassDesc& onTarget = *m_Metal.GetPass(2);
  EXPECT_EQ(onTarget.m_Color.m_hTexture, ColorOf(target.Get()));
  EXPECT_EQ(onTarget.m_Color.m_uLoadAction, kMTLLoadActionClear) << "the colour flag is not read";
  EXPECT_EQ(onTarget.m_Depth.m_uLoadAction, kMTLLoadActionClear);

  Device().SetRenderTarget(nullptr, true, false);
  const SMetalRenderPassDesc& back = *m_Metal.GetPass(3);
  EXPECT_EQ(back.m_Color.m_hTexture, m_Metal.GetDrawableTexture(1));
  EXPECT_EQ(back.m_Color.m_uLoadAction, kMTLLoadActionLoad) << "the view keeps what it has";
  EXPECT_EQ(back.m_Depth.m_uLoadAction, kMTLLoadActionDontCare);
  EXPECT_EQ(back.m_Stencil.m_uLoadAction, kMTLLoadActionClear) << "a stencil the x-ray draws can test";

  Device().Clear(true, false);
  EXPECT_EQ(m_Metal.GetPass(4)->m_Color.m_uLoadAction, kMTLLoadActionClear);
  EXPECT_EQ(m_Metal.GetPass(4)->m_Depth.m_uLoadAction, kMTLLoadActionDontCare);
  EXPECT_EQ(m_Metal.GetPass(4)->m_Stencil.m_uLoadAction, kMTLLoadActionClear) << "stencil whenever there is one";
  const u32 before = m_Metal.CountCommands(kCmdRenderEncoder);
  // Both flags ask for a clear, yet a target that is already current opens no pass and adds no
  // switch.
  Device().SetRenderTarget(nullptr, true, true);
  EXPECT_EQ(m_Metal.CountCommands(kCmdRenderEncoder), before) << "already current: nothing more";
  EXPECT_EQ(stats.m_TargetSwitches.m_uiValue, 2u);
  // Only the two Clear calls count. The load actions that clear during a target switch are not
  // added.
  EXPECT_EQ(stats.m_Clears.m_uiValue, 2u);
  m_spView->DrawView();
  // The statistics live on this test's stack, so the device's pointer to them is removed before
  // they go.
  Device().SetStats(nullptr);
}

// The first frame ends on another target after a switch that did not keep the view's depth. The
// second frame must take over neither the target nor those load actions.
TEST_F(RenderMETAL, EveryFrameBeginsOnTheViewsPassCleared) {
  TSmartPtr<IRenderTarget> target = Target(IRenderTarget::kTypeColor, IRenderTarget::kFlagDepth);
  ASSERT_TRUE(target);
  Device().BeginFrame();
  Device().SetRenderTarget(target.Get(), true, true);
  Device().SetRenderTarget(nullptr, false, false);
  // The view's depth was let go, and the frame ends on the target.
  Device().SetRenderTarget(target.Get(), false, false);
  Device().EndFrame();
  m_spView->DrawView();

  Device().SetClearColor({1.0f, 0.25f, 0.5f, 0.75f});
  Device().BeginFrame();
  EXPECT_EQ(Device().GetRenderTarget(), nullptr) << "the view is current again";
  // Read straight after the begin, the count of encoders is also the number of the newest pass,
  // the one the frame opened.
  const u32 encoder = m_Metal.CountCommands(kCmdRenderEncoder);
  const SMetalRenderPassDesc& pass = *m_Metal.GetPass(encoder);
  EXPECT_EQ(pass.m_Color.m_hTexture, m_Metal.GetDrawableTexture(2));
  EXPECT_EQ(pass.m_Color.m_uLoadAction, kMTLLoadActionClear);
  // Color4 lists alpha first, while Metal wants r, g, b, a, so {1, 0.25, 0.5, 0.75} arrives as
  // 0.25, 0.5, 0.75, 1.
  EXPECT_EQ(std::vector<double>(pass.m_Color.m_adClearColor, pass.m_Color.m_adClearColor + 4),
            (std::vector<double>{0.25, 0.5, 0.75, 1.0}))
      << "the device's clear colour";
  EXPECT_EQ(pass.m_Depth.m_uLoadAction, kMTLLoadActionClear) << "whatever the last frame's switches left";
  EXPECT_EQ(pass.m_Stencil.m_uLoadAction, kMTLLoadActionClear);
  Device().Clear(true, true);
  EXPECT_EQ(m_Metal.CountCommands(kCmdRenderEncoder), encoder) << "a clear of the fresh pass only counts";
  m_spView->DrawView();
}

// State set on a Metal encoder ends with it, so what was last sent has to be forgotten whenever a
// new one opens. Otherwise the draw after the Clear would run with the defaults.
TEST_F(RenderMETAL, EveryNewEncoderIsSentTheDrawStateAgain) {
  CVertexStream triangle;
  MakeVertices(triangle, 3);
  TSmartPtr<IRenderTarget> target = Target(IRenderTarget::kTypeColor, 0);
  Device().BeginFrame();
  Device().SetRenderTarget(target.Get(), true, true);
  const u32 mark = Mark();
  Device().DrawEntry(Record(triangle), 0, 3, 0);
  Device().DrawEntry(Record(triangle), 0, 3, 0);
  Device().Clear(true, true);
  Device().DrawEntry(Record(triangle), 0, 3, 0);
  const Lines sent =
      Transcript(m_Metal, mark, {kCmdRenderEncoder, kCmdDepthStencilState, kCmdCullMode, kCmdPipelineState, kCmdDraw});
  // Three state lines and a draw, a second draw alone, the new encoder, then three state lines and
  // a draw again: 4 + 1 + 1 + 4 = 10. The size is asserted first because the checks below index
  // into the list.
  ASSERT_EQ(sent.size(), 10u);
  EXPECT_EQ(Lines(sent.begin() + 3, sent.begin() + 6), (Lines{"enc2 draw 3 0 3", "enc2 draw 3 0 3", "cb1 encoder 3"}))
      << "the second draw sends no state";
  // Only the start of the line is compared, since the rest depends on the state's handle.
  EXPECT_EQ(sent[6].substr(0, 17), "enc3 depthStencil");
  EXPECT_EQ(sent[7], "enc3 cull 2");
  EXPECT_EQ(sent[8].substr(0, 13), "enc3 pipeline") << "sent again though equal to the last encoder's";
  m_spView->DrawView();
}

TEST_F(RenderMETAL, UniformBlocksComeFromTheRingAndWrapAtItsEnd) {
  Device().BeginFrame();
  const std::string ring = N(CMetalFrameState::Get().GetRingBuffer());
  const u32 mark = Mark();
  EXPECT_EQ(Device().AllocUniforms(0), nullptr);
  EXPECT_EQ(Mark(), mark) << "size 0 binds nothing";
  constexpr u32 kMiB = 1u << 20;
  // 1,048,566 bytes rounded up to a multiple of 64 are exactly 1,048,576, so the next block starts
  // one MiB further on.
  u8* first = Device().AllocUniforms(kMiB - 10);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Device().AllocUniforms(kMiB), first + kMiB) << "rounded up to 64 bytes";
  Device().AllocUniforms(kMiB);
  // Three blocks have taken the first 3 MiB, and the 100 bytes don't fit in what is left. A block
  // is not split across the end.
  EXPECT_EQ(Device().AllocUniforms(100), first) << "what does not fit before the end starts at 0";
  // The last two numbers are the offset and the buffer index. Uniforms use index 1 in the vertex
  // stage, where index 0 holds the vertices, and index 0 in the fragment stage.
  EXPECT_EQ(Transcript(m_Metal, mark, {kCmdVertexBuffer}),
            (Lines{"enc1 vertexBuffer " + ring + " 0 1", "enc1 vertexBuffer " + ring + " 1048576 1",
                   "enc1 vertexBuffer " + ring + " 2097152 1", "enc1 vertexBuffer " + ring + " 0 1"}));
  EXPECT_EQ(Transcript(m_Metal, mark, {kCmdFragmentBuffer}).front(), "enc1 fragmentBuffer " + ring + " 0 0");
  m_spView->DrawView();
}

TEST_F(RenderMETAL, ATargetOfAnotherKindIsNotReadAsAMetalOne) {
  // Its own type record is how the device knows its targets from others'.
  TSmartPtr<CSizedTarget> other = new CSizedTarget(SRenderTargetDesc{});
  Device().BeginFrame();
  const u32 encoders = m_Metal.CountCommands(kCmdRenderEncoder);
  Device().SetRenderTarget(other.Get(), true, true);
  // The foreign target is now the current one, so the Clear is also checked against a target
  // without a pass.
  Device().Clear(true, true);
  EXPECT_EQ(m_Metal.CountCommands(kCmdRenderEncoder), encoders) << "it has no pass to start";
  // A texture made over a foreign target reports handle 0 and does not read the object as a Metal
  // target.
  const CTextureMETAL shown(nullptr, other.Get(), 0);
  EXPECT_EQ(shown.GetMetalTexture(), 0u);
  m_spView->DrawView();
}

TEST_F(RenderMETAL, ATextureOfAnotherKindBindsWhiteWithTheDefaultSampler) {
  Device().BeginFrame();
  TSmartPtr<CTexture> plain = new CTexture();
  // Unit 2 is made active first so that the check on GetActiveTextureUnit can tell: SetTexture
  // binds to the unit it is given, 3, and leaves unit 0 active.
  Device().SetActiveTextureUnit(2);
  const u32 mark = Mark();
  Device().SetTexture(3, plain.Get());
  Device().SetTexture(3, nullptr);
  const CMetalFrameState& frame = CMetalFrameState::Get();
  EXPECT_EQ(Transcript(m_Metal, mark), (Lines{"enc1 texture " + N(frame.GetWhiteTexture()) + " 3",
                                              "enc1 sampler " + N(frame.GetDefaultSampler()) + " 3"}))
      << "none binds the same: nothing sent the second time";
  EXPECT_EQ(Device().GetActiveTextureUnit(), 0u);
  // Sampler handles count from 1 and the descriptors from 0, hence the subtraction.
  const SMetalSamplerDesc& sampler = m_Metal.GetSamplerDescs()[frame.GetDefaultSampler() - 1];
  EXPECT_EQ(sampler, SMetalSamplerDesc()) << "nearest, no mips, repeat";
  m_spView->DrawView();
}

TEST_F(RenderMETAL, TheDepthTestKeepsTheCompareItWasGiven) {
  CVertexStream triangle;
  MakeVertices(triangle, 3);
  Device().BeginFrame();
  Device().SetDepthGreater(true);
  Device().DrawEntry(Record(triangle), 0, 3, 0);
  // This refers to the recorder's own list, which grows as draws need new states, so the last
  // entry is looked up again after each draw.
  const TArray<SMetalDepthStencilDesc>& states = m_Metal.GetDepthStencilDescs();
  EXPECT_EQ(states[states.GetCount() - 1].m_uDepthCompare, u64(kMTLCompareGreater))
      << "a record's begin turns the test on with the compare asked for, as on OpenGL ES";
  Device().SetDepthGreater(false);
  Device().DrawEntry(Record(triangle), 0, 3, 0);
  EXPECT_EQ(states[states.GetCount() - 1].m_uDepthCompare, u64(kMTLCompareLessEqual));
  m_spView->DrawView();
}

TEST_F(RenderMETAL, TheFullScreenPassesDrawAStripOverTheTarget) {
  TSmartPtr<IRenderTarget> source = Target(IRenderTarget::kTypeColor, 0);
  TSmartPtr<IRenderTarget> destination = Target(IRenderTarget::kTypeColor, IRenderTarget::kFlagDepth);
  Device().BeginFrame();
  // No target has been made current with SetRenderTarget, so this call opens no encoder, and the
  // copy below gets number 2.
  Device().DrawTarget(source.Get(), nullptr);
  u32 mark = Mark();
  Device().CopyTarget(source.Get(), destination.Get(), nullptr);
  const std::string quad = N(CMetalFrameState::Get().GetQuadBuffer());
  EXPECT_EQ(Transcript(m_Metal, mark, {kCmdRenderEncoder, kCmdFragmentTexture, kCmdVertexBuffer, kCmdDraw}),
            (Lines{"cb1 encoder 2", "enc2 texture " + N(ColorOf(source.Get())) + " 0",
                   "enc2 vertexBuffer " + quad + " 0 0", "enc2 draw 4 0 4", "cb1 encoder 3"}))
      << "nothing drawn without a current target; the copy binds the destination and the previous target again";
  EXPECT_EQ(m_Metal.GetPass(2)->m_Color.m_uLoadAction, kMTLLoadActionClear) << "the destination is bound cleared";
  // The copy's pipeline is the newest one recorded. Its stride of 8 is a single Float2, so the
  // quad carries positions and nothing else.
  const SMetalPipelineDesc& copy = m_Metal.GetPipelineDescs()[m_Metal.GetPipelineDescs().GetCount() - 1];
  EXPECT_FALSE(copy.m_bBlending);
  EXPECT_EQ(copy.m_Vertex.m_uStride, 8u);
  EXPECT_EQ(copy.m_Vertex.m_aAttributes[0].m_uFormat, u64(kMTLVertexFloat2));

  mark = Mark();
  const Color4 clear{1.0f, 0.25f, 0.5f, 0.75f};
  Device().SetClearColor(clear);
  // The fill works like the copy: one pass on the destination with a four-vertex strip, then
  // another pass back on the previous target.
  Device().CopyToTarget(destination.Get(), nullptr);
  EXPECT_EQ(Transcript(m_Metal, mark, {kCmdRenderEncoder, kCmdDraw}),
            (Lines{"cb1 encoder 4", "enc4 draw 4 0 4", "cb1 encoder 5"}));
  const SMetalRenderPassDesc& fill = *m_Metal.GetPass(4);
  EXPECT_EQ(std::vector<double>(fill.m_Color.m_adClearColor, fill.m_Color.m_adClearColor + 4),
            (std::vector<double>{0.25, 0.5, 0.75, 1.0}))
      << "cleared with the device's clear colour, which stays";
  EXPECT_EQ(Device().GetClearColor(), clear);
  m_spView->DrawView();
}

TEST_F(RenderMETAL, ACaptureIsABottomUpTGAOfTheTargetsPixels) {
  TSmartPtr<IRenderTarget> target = Target(IRenderTarget::kTypeColor, 0, 3, 2);
  // BGRA rows from the top: red, green, blue; then white, black, grey.
  const u8 bgra[2][12] = {{0, 0, 255, 255, 0, 255, 0, 255, 255, 0, 0, 255},
                          {255, 255, 255, 255, 0, 0, 0, 255, 128, 128, 128, 255}};
  // The pixels are put in directly, 3 * 4 = 12 bytes to a row, so the expected colours depend on
  // no draw.
  m_Metal.ReplaceRegion(ColorOf(target.Get()), SMetalRegion{0, 0, 3, 2}, 0, bgra, 12);
  Device().BeginFrame();
  const u32 mark = Mark();
  CMemoryStream stream;
  ASSERT_TRUE(Device().CaptureToStream(target.Get(), &stream));
  EXPECT_EQ(Transcript(m_Metal, mark, {kCmdCommit, kCmdWaitUntilCompleted, kCmdGetBytes}),
            (Lines{"cb1 commit", "cb1 wait", "getBytes " + N(ColorOf(target.Get())) + " 0 3 2 12"}))
      << "the GPU's work so far is finished before the pixels are read";
  // An 18-byte TGA header is followed by 3 bytes a pixel, so alpha is dropped.
  ASSERT_EQ(stream.GetLength(), 18u + 3 * 2 * 3);
  // Byte 17 is the TGA image descriptor; with its top-origin bit clear, readers take the first row
  // stored as the bottom one.
  EXPECT_EQ(stream.GetData()[17], 0) << "rows bottom-up, as the OpenGL ES capture writes them";
  ScratchDir scratch;
  const std::string path =
      scratch.Write("capture.tga", std::vector<u8>(stream.GetData(), stream.GetData() + stream.GetLength()));
  u32 width = 0, height = 0;
  // Pillow returns the rows from the top, so red, green and blue come first again, now in RGB
  // order.
  EXPECT_EQ(PillowRGB(path, width, height),
            (std::vector<u8>{255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 128, 128, 128}));
  EXPECT_EQ(width, 3u);
  EXPECT_EQ(height, 2u);

  CMemoryStream screen;
  ASSERT_TRUE(Device().CaptureToStream(nullptr, &screen));
  EXPECT_EQ(screen.GetLength(), 18u + 1024 * 768 * 3) << "the view at the platform's size";
  EXPECT_FALSE(Device().CaptureToStream(nullptr, nullptr));
  m_spView->DrawView();
}

// This test stands outside the fixture because it needs a moment without any system device and
// creates the render device through the registered creator.
TEST(RenderMETALServices, TheApplicationGetsAnInitialisedDeviceOnlyWhereThereIsMetal) {
  RegisterMETALRenderDeviceCreator();
  RenderDeviceCreator create = CEngineServices::GetRenderDeviceCreator(ERenderDeviceKind::Metal);
  ASSERT_NE(create, nullptr);
  const CProjectInfo config;
  EXPECT_EQ(create(config), nullptr) << "no system device";
  CRecordingMetal metal;
  SetSystemDefaultMetalDevice(&metal);
  CRenderDevice* device = create(config);
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(CRenderDevice::Get(), device);
  EXPECT_EQ(CRenderMETAL::Get(), device);
  // The caller owns the created device. It is deleted while the recording Metal below it still
  // exists, and that also clears the global pointer.
  delete device;
  EXPECT_EQ(CRenderDevice::Get(), nullptr);
  SetSystemDefaultMetalDevice(nullptr);
  // The registration is global, so it is removed here to keep it from reaching later tests.
  CEngineServices::Clear();
}

}  // namespace
}  // namespace vost::test
