/*
 * Submits records to the render device and compares what reaches its back end with what was asked
 * for. Records share one vertex stream and are told apart by a tag; the recording device logs them
 * as they are drawn, while an attached statistics block counts them. A queued record shows up
 * after FlushQueues, FlushQueue2 or EndFrame, so the tests look at the log around those calls. The
 * last test runs the plain base device instead.
 */
#include "RenderTestSupport.h"
#include "foundation/MathConstants.h"
#include "render/IndexStream.h"
#include "render/RenderDevice.h"
#include "render/RenderTypes.h"
#include "render/Shader.h"
#include "render/VertexStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace vost;
using vost::test::CRecordingDevice;
using vost::test::SDrawn;

namespace {

using Tags = std::vector<u32>;

// TearDown destroys the device before the stream and the statistics block go, so the pointers it
// holds to them stay valid for its whole life.
class RenderDeviceTest : public vost::test::TDeviceTest<CRecordingDevice> {
 protected:
  void SetUp() override {
    // The base class goes first: it installs the global device, without which Create fails.
    TDeviceTest::SetUp();
    ASSERT_TRUE(m_Vertices.Create(0x2103, 12, kPrimitiveTriangles, 0));
    Device().SetStats(&m_Stats);
  }

  // A record over the test's vertex stream, told apart by `tag`.
  CRenderCall Record(u32 tag, u32 flags = 0) {
    CRenderCall record;
    record.m_pVertexStream = &m_Vertices;
    record.m_uShaderParam = tag;
    record.m_uFlags = flags;
    return record;
  }

  // Primitive 0 leaves the kind to the vertex stream, so 6 vertices count as 2 triangles. The
  // record is a temporary; a later flush has to draw the device's own copy.
  void Submit(u32 tag, u32 flags, u32 queue, u32 count = 6) { Device().Submit(Record(tag, flags), 0, count, 0, queue); }

  CVertexStream m_Vertices;
  SRenderStats m_Stats;
};

// Sorts by the tag's high half.
class CTagSorter : public IRenderSorter {
 public:
  // Tag 0x20001 gives key 2.0; the low half tells records of equal key apart in the log.
  float GetSortKey(const CRenderCall& record) override { return static_cast<float>(record.m_uShaderParam >> 16); }
};

// Drops odd tags by returning 0. The queue is noted before that, so dropped records leave a trace
// too.
class CDropOdd : public IDrawFilter {
 public:
  u32 Filter(const CRenderCall& record, u32, u32, u32, u32 queue) override {
    m_aQueues.push_back(queue);
    return (record.m_uShaderParam & 1) ? 0 : 1;
  }
  std::vector<u32> m_aQueues;
};

}  // namespace

TEST(RenderTypes, PrimitiveCounts) {
  struct Case {
    u32 kind, n, primitives;
  };
  // Lists drop the remainder: 7 / 2 = 3 lines, 7 / 3 = 2 triangles. Strips spend one or two
  // vertices to start, giving 6 and 5, and the last two rows check that this subtraction does not
  // wrap below zero.
  const Case cases[] = {
      {kPrimitivePoints, 7, 7},
      {kPrimitiveLines, 7, 3},
      {kPrimitiveLineStrip, 7, 6},
      {kPrimitiveLineLoop, 7, 7},
      {kPrimitiveTriangles, 7, 2},
      {kPrimitiveTriangleStrip, 7, 5},
      {kPrimitiveTriangleFan, 7, 5},
      {0, 7, 0},
      {8, 7, 0},
      {kPrimitiveLineStrip, 0, 0},
      {kPrimitiveTriangleStrip, 1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetPrimitiveCount(c.kind, c.n), c.primitives) << c.kind << " " << c.n;
}

// A non-zero primitive argument wins over both streams, and the index stream over the vertex
// stream: 12 + 4 + 6 = 22 primitives.
TEST_F(RenderDeviceTest, CountsPrimitivesOfTheArgumentTheIndexStreamOrTheVertexStream) {
  CIndexStream indices;
  ASSERT_TRUE(indices.Create(kDataUInt16, 12, kPrimitiveLines, 0));
  CRenderCall record = Record(1);
  Device().Submit(record, 0, 12, kPrimitivePoints, RQ_IMMEDIATE);  // 12 points
  Device().Submit(record, 0, 12, 0, RQ_IMMEDIATE);                 // the vertex stream's triangles: 4
  record.m_pIndexStream = &indices;
  Device().Submit(record, 0, 12, 0, RQ_IMMEDIATE);  // the index stream's lines: 6
  EXPECT_EQ(m_Stats.m_ImmediateDraws.m_uiValue, 3u);
  EXPECT_EQ(m_Stats.m_ImmediatePrimitives.m_uiValue, 22u);
  EXPECT_EQ(m_Stats.m_QueuedDraws.m_uiValue, 0u);
}

TEST_F(RenderDeviceTest, RoutesBySelectorAndFlags) {
  // Which flush draws a record: at once, FlushQueues (ordered queue first)
  // or FlushQueue2; and the mark its queued copy carries.
  enum EWhen { kAtOnce, kOrdered, kSorted, kLate };
  struct Case {
    u32 flags, queue;
    EWhen when;
  };
  // The late flag outranks even RQ_IMMEDIATE, and transparent outranks ordered. Otherwise an
  // explicit selector beats the flags, and an unknown one such as 0x42 draws at once.
  const Case cases[] = {
      {0, RQ_FROM_FLAGS, kAtOnce},
      {RCF_ORDERED, RQ_FROM_FLAGS, kOrdered},
      {RCF_TRANSPARENT, RQ_FROM_FLAGS, kSorted},
      {RCF_TRANSPARENT | RCF_ORDERED, RQ_FROM_FLAGS, kSorted},
      {RCF_LATE, RQ_FROM_FLAGS, kLate},
      {RCF_LATE | RCF_TRANSPARENT, RQ_IMMEDIATE, kLate},
      {RCF_TRANSPARENT, RQ_IMMEDIATE, kAtOnce},
      {0, RQ_ORDERED, kOrdered},
      {RCF_ORDERED, RQ_SORTED, kSorted},
      {0, 0x42, kAtOnce},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " queue " << c.queue);
    Device().m_aDrawn.clear();
    Submit(7, c.flags, c.queue);
    // The log's size after each step tells which one drew the record: 1 at once, 0 then 1 for
    // FlushQueues, 0 and 0 for a late record.
    const size_t atOnce = Device().m_aDrawn.size();
    Device().FlushQueues(0);
    const size_t afterQueues = Device().m_aDrawn.size();
    Device().FlushQueue2(0);
    ASSERT_EQ(Device().m_aDrawn.size(), 1u);
    EXPECT_EQ(atOnce, c.when == kAtOnce ? 1u : 0u);
    EXPECT_EQ(afterQueues - atOnce, (c.when == kOrdered || c.when == kSorted) ? 1u : 0u);
    // FlushQueues draws both ordered and sorted records, so the mark on the copy is what separates
    // them.
    const u32 marks = Device().m_aDrawn[0].m_uFlags & (RCF_IN_SORTED_QUEUE | RCF_IN_ORDERED_QUEUE);
    EXPECT_EQ(marks, c.when == kSorted ? RCF_IN_SORTED_QUEUE : c.when == kOrdered ? RCF_IN_ORDERED_QUEUE : 0u);
  }
}

TEST_F(RenderDeviceTest, OrderedQueueDrawsBeforeTheSortedOne) {
  Submit(1, RCF_TRANSPARENT, 0);
  Submit(2, RCF_ORDERED, 0);
  Submit(3, RCF_TRANSPARENT, 0);
  Submit(4, RCF_ORDERED, 0);
  Device().EndFrame();
  EXPECT_EQ(Device().DrawnTags(), (Tags{2, 4, 1, 3}));
}

TEST_F(RenderDeviceTest, The257thSortedRecordIsDrawnAtOnceAndStillCountsAsQueued) {
  for (u32 i = 0; i < 257; ++i) Submit(i, RCF_TRANSPARENT, 0);
  // The queue holds tags 0 to 255, so tag 256 overflows and is drawn before a flush.
  ASSERT_EQ(Device().DrawnTags(), (Tags{256}));
  EXPECT_EQ(Device().m_aDrawn[0].m_uFlags & RCF_IN_SORTED_QUEUE, 0u) << "the caller's record, not a queued copy";
  EXPECT_EQ(m_Stats.m_QueuedDraws.m_uiValue, 257u);
  EXPECT_EQ(m_Stats.m_QueuedPrimitives.m_uiValue, 257u * 2);
  EXPECT_EQ(m_Stats.m_ImmediateDraws.m_uiValue, 0u);

  Device().FlushQueues(0);
  const Tags drawn = Device().DrawnTags();
  ASSERT_EQ(drawn.size(), 257u);
  // Entry 0 is the overflowing record, hence the shift by one.
  for (u32 i = 0; i < 256; ++i) EXPECT_EQ(drawn[i + 1], i);
}

TEST_F(RenderDeviceTest, AFullLateQueueLetsTheRecordFallThrough) {
  for (u32 i = 0; i < 256; ++i) Submit(i, RCF_LATE, 0);
  // The late queue is full, so the remaining flags decide: tag 1000 goes to the ordered queue, and
  // tag 1001, with no other flag, is drawn at once.
  Submit(1000, RCF_LATE | RCF_ORDERED, 0);
  Submit(1001, RCF_LATE, 0);
  EXPECT_EQ(Device().DrawnTags(), (Tags{1001}));
  Device().FlushQueues(0);
  EXPECT_EQ(Device().DrawnTags(), (Tags{1001, 1000}));
  Device().FlushQueue2(0);
  EXPECT_EQ(Device().m_aDrawn.size(), 258u);
}

TEST_F(RenderDeviceTest, EqualSortKeysKeepSubmissionOrder) {
  TSmartPtr<IRenderSorter> sorter(new CTagSorter);
  Device().SetSorter(sorter.Get());
  // Keys 2, 1, 1, 1, 0, 2: drawn in ascending order, with the three of key 1 showing that the sort
  // is stable.
  const u32 tags[] = {0x20001, 0x10002, 0x10003, 0x10004, 0x00005, 0x20006};
  for (u32 tag : tags) Submit(tag, RCF_TRANSPARENT, 0);
  Device().FlushQueues(0);
  EXPECT_EQ(Device().DrawnTags(), (Tags{0x00005, 0x10002, 0x10003, 0x10004, 0x20001, 0x20006}));

  // Without a sorter: submission order.
  Device().m_aDrawn.clear();
  Device().SetSorter(nullptr);
  for (u32 tag : tags) Submit(tag, RCF_TRANSPARENT, 0);
  Device().FlushQueues(0);
  EXPECT_EQ(Device().DrawnTags(), (Tags(std::begin(tags), std::end(tags))));
}

TEST_F(RenderDeviceTest, DiscardingFlushesDrawNothing) {
  Submit(1, RCF_ORDERED, 0);
  Submit(2, RCF_TRANSPARENT, 0);
  Submit(3, RCF_LATE, 0);
  Device().FlushQueues(1);
  Device().FlushQueue2(1);
  // EndFrame draws what is still queued, so an empty log proves that the discarding flushes
  // removed the records.
  Device().EndFrame();
  EXPECT_TRUE(Device().m_aDrawn.empty());
}

TEST_F(RenderDeviceTest, LateRecordsWaitForTheLateFlush) {
  Submit(1, RCF_LATE, 0);
  Device().FlushQueues(0);
  EXPECT_TRUE(Device().m_aDrawn.empty());
  Device().EndFrame();
  EXPECT_EQ(Device().DrawnTags(), (Tags{1}));
}

TEST_F(RenderDeviceTest, AFilterThatDropsLeavesEveryCounterAlone) {
  TSmartPtr<CDropOdd> filter(new CDropOdd);
  Device().SetDrawFilter(filter.Get());
  Submit(1, 0, 0);
  Submit(3, RCF_TRANSPARENT, 0);
  Submit(5, RCF_LATE, 0);
  Device().CountTargetSwitch();
  Submit(7, RCF_ORDERED, RQ_SORTED);
  // The filter is told the resolved queue, not the 0 that was passed; a late record is reported as
  // RQ_IMMEDIATE.
  EXPECT_EQ(filter->m_aQueues, (std::vector<u32>{RQ_IMMEDIATE, RQ_SORTED, RQ_IMMEDIATE, RQ_SORTED}));
  Device().EndFrame();
  EXPECT_TRUE(Device().m_aDrawn.empty());
  EXPECT_EQ(m_Stats.m_ImmediateDraws.m_uiValue + m_Stats.m_QueuedDraws.m_uiValue, 0u);
  EXPECT_EQ(m_Stats.m_ImmediatePrimitives.m_uiValue + m_Stats.m_QueuedPrimitives.m_uiValue, 0u);
  EXPECT_EQ(m_Stats.m_TargetsDrawn.m_uiValue, 0u);
  EXPECT_EQ(m_Stats.m_bTargetPending, 1);

  Submit(2, 0, 0);
  EXPECT_EQ(Device().DrawnTags(), (Tags{2}));

  // The filter is held weakly: once it is gone, nothing is filtered.
  filter.Reset();
  Submit(9, 0, 0);
  EXPECT_EQ(Device().DrawnTags(), (Tags{2, 9}));
}

TEST_F(RenderDeviceTest, TheDrawWindowLetsOnlyItsImmediateDrawsThrough) {
  // The lower bound is excluded and the upper included, so immediate draws 5 and 6 pass. The
  // others are still counted, and queued records bypass the window.
  m_Stats.m_uDrawWindowMin = 4;
  m_Stats.m_uDrawWindowMax = 6;
  for (u32 i = 1; i <= 8; ++i) {
    Submit(i, 0, RQ_IMMEDIATE);
    Submit(100 + i, RCF_ORDERED, 0);
  }
  EXPECT_EQ(Device().DrawnTags(), (Tags{5, 6}));
  EXPECT_EQ(m_Stats.m_ImmediateDraws.m_uiValue, 8u);
  Device().FlushQueues(0);
  EXPECT_EQ(Device().m_aDrawn.size(), 2u + 8u);
}

TEST_F(RenderDeviceTest, WithoutABlockOrAVertexStreamNothingIsCountedAndTheWindowIsOpen) {
  // Draw number 1 would lie above this maximum, but a record without a vertex stream gets no
  // number and is drawn.
  m_Stats.m_uDrawWindowMax = 0;
  CRenderCall noStream;
  noStream.m_uShaderParam = 1;
  Device().Submit(noStream, 0, 3, 0, RQ_IMMEDIATE);
  Device().SetStats(nullptr);
  Submit(2, 0, 0);
  EXPECT_EQ(Device().DrawnTags(), (Tags{1, 2}));
  EXPECT_EQ(m_Stats.m_ImmediateDraws.m_uiValue, 0u);
}

TEST_F(RenderDeviceTest, TargetsDrawnCountsTheFirstDrawAfterABind) {
  Device().CountTargetSwitch();
  Submit(1, 0, 0);
  Submit(2, RCF_ORDERED, 0);
  Device().CountTargetSwitch();
  Device().CountClear();
  Submit(3, 0, 0);
  Device().CountTargetSwitch();
  // Queuing does not count as drawing into the target, so the third bind stays undrawn and the
  // total is 2.
  Submit(4, RCF_ORDERED, 0);
  Device().CountCopy();
  EXPECT_EQ(m_Stats.m_TargetSwitches.m_uiValue, 3u);
  EXPECT_EQ(m_Stats.m_Clears.m_uiValue, 1u);
  EXPECT_EQ(m_Stats.m_TargetsDrawn.m_uiValue, 2u);
  EXPECT_EQ(m_Stats.m_Copies.m_uiValue, 1u);
  EXPECT_EQ(Device().SetStats(nullptr), &m_Stats);
}

TEST_F(RenderDeviceTest, AQueuedCopyCarriesTheModelMatrixOfItsSubmission) {
  const Matrix43 first{{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {1, 2, 3}}}, later = kMatrix43Identity;
  const Matrix43 own = kMatrix43Identity;
  Device().SetWorld(&first);
  // The queued copy takes the address of the world matrix set now, not its contents, so the matrix
  // has to live until the flush.
  Submit(1, RCF_ORDERED, 0);
  CRenderCall withAux = Record(2, RCF_ORDERED);
  withAux.m_pAuxMatrix0 = &own;
  Device().Submit(withAux, 0, 3, 0, 0);
  Device().SetWorld(&later);
  Device().FlushQueues(0);
  ASSERT_EQ(Device().m_aDrawn.size(), 2u);
  EXPECT_EQ(Device().m_aDrawn[0].m_pAuxMatrix0, &first);
  EXPECT_EQ(Device().m_aDrawn[1].m_pAuxMatrix0, &own);
}

TEST_F(RenderDeviceTest, QueuedCopiesHoldTheirOwnWeakReferences) {
  TSmartPtr<CRefObject> projector(new CShader);
  {
    CRenderCall record = Record(1, RCF_ORDERED);
    record.m_wpProjector[0] = projector.Get();
    Device().Submit(record, 0, 3, 0, 0);
    EXPECT_EQ(projector->m_pProxy->GetCount(), 3u);  // the object, the record, the entry
  }
  // The record has given its reference back; the entry's own one remains.
  EXPECT_EQ(projector->m_pProxy->GetCount(), 2u);
  Device().FlushQueues(0);
  EXPECT_EQ(Device().DrawnTags(), (Tags{1}));
}

TEST_F(RenderDeviceTest, ScissorIsTurnedToTheBottomLeftOriginAndClamped) {
  struct Case {
    i32 x, y, w, h;
    std::vector<i32> scissor;
  };
  // y becomes 480 - y - h after clamping to 320 x 480. In the third row the right edge 350 is cut
  // to 320 and the bottom edge 520 to 480, leaving 20 x 10 at y 0. In the last row both far edges
  // land on 0, an empty box at y 480.
  const Case cases[] = {
      {-10, 0, 100, 50, {0, 430, 90, 50}},
      {10, 20, 30, 40, {10, 420, 30, 40}},
      {300, 470, 50, 50, {300, 0, 20, 10}},
      {0, 0, 320, 480, {0, 0, 320, 480}},
      {-2147483647, -2147483647, 2147483647, 2147483647, {0, 480, 0, 0}},
  };
  for (const Case& c : cases) {
    Device().SetScissorClamped(c.x, c.y, c.w, c.h, 1);
    EXPECT_EQ(Device().m_aScissor, c.scissor) << c.x << " " << c.y << " " << c.w << " " << c.h;
  }
  const i32 rect[4] = {-10, 0, 100, 50};
  Device().SetScissorRect(rect, 0);
  EXPECT_EQ(Device().m_aScissor, (std::vector<i32>{0, 430, 90, 50}));
}

TEST_F(RenderDeviceTest, ProjectionBuildersHandTheirMatrixToSetProjection) {
  Device().SetPerspective(1.5f, 2.0f, -1.01f, -0.2f, 0.1f, -0.3f);
  EXPECT_EQ(Device().m_Projection, Mat44::Perspective(1.5f, 2.0f, -1.01f, -0.2f, 0.1f, -0.3f));
  Device().SetOrtho(0.01f, 0.02f, -0.5f, 0.25f);
  EXPECT_EQ(Device().m_Projection, Mat44::Ortho(0.01f, 0.02f, -0.5f, 0.25f));
}

TEST_F(RenderDeviceTest, ShaderOverrideLastsUntilTheFrameBegins) {
  CShader depth;
  Device().SetShaderOverride(&depth);
  EXPECT_EQ(Device().GetShaderOverride(), &depth);
  // BeginFrame clears the override, so a pass that needs it has to set it afterwards.
  Device().BeginFrame();
  EXPECT_EQ(Device().GetShaderOverride(), nullptr);
}

TEST(BaseRenderDevice, WorksWithoutOutput) {
  auto device = std::make_unique<CRenderDevice>();
  CRenderDevice::Set(device.get());
  EXPECT_TRUE(device->IsDepthRangeZeroToOne());
  EXPECT_TRUE(device->IsTargetOriginBottomLeft());
  EXPECT_EQ(device->GetWorld(), &kMatrix43Identity);
  EXPECT_EQ(device->GetWidth(), 0u);
  EXPECT_FALSE(device->CreateRenderTarget(SRenderTargetDesc{}));
  EXPECT_EQ(device->SetRenderTarget(nullptr, true, true), nullptr);
  EXPECT_FALSE(device->CaptureToStream(nullptr, nullptr));
  EXPECT_TRUE(device->IsPassEnabled(0x8));

  // Buffers are plain memory to lock and write.
  CVertexStream vertices;
  ASSERT_TRUE(vertices.Create(0x2101, 4, kPrimitiveTriangleStrip, 0));
  auto* bytes = static_cast<u8*>(vertices.Lock(0, 4));
  ASSERT_NE(bytes, nullptr);
  std::memset(bytes, 0xAB, 4 * 24);
  vertices.Unlock();
  // 0x2101 takes 24 bytes per vertex, so vertex 3 starts at byte 72.
  EXPECT_EQ(static_cast<u8*>(vertices.Lock(3, 1)), bytes + 3 * 24);
  vertices.Unlock();

  CRenderCall record;
  record.m_pVertexStream = &vertices;
  record.m_uFlags = RCF_ORDERED;
  device->Submit(record, 0, 4, 0, 0);
  device->BeginFrame();
  device->EndFrame();
  // Destroying the device clears the global pointer, so nothing is left pointing at freed memory.
  device.reset();
  EXPECT_EQ(CRenderDevice::Get(), nullptr);
}
