// CRenderDevice's submission, queues and flushes.

#include "render/IndexStream.h"
#include "render/RenderDevice.h"
#include "render/RenderTypes.h"
#include "render/VertexStream.h"

namespace vost {

namespace {

// The transparent flag is tested first, so a record that carries both flags goes to the sorted
// queue.
u32 QueueFromFlags(u32 flags) {
  if (flags & RCF_TRANSPARENT) return RQ_SORTED;
  if (flags & RCF_ORDERED) return RQ_ORDERED;
  return RQ_IMMEDIATE;
}

// The kind a draw is counted as: the argument, else the index stream's, else
// the vertex stream's.
u32 DrawnPrimitive(const CRenderCall& record, u32 primitive) {
  if (primitive != 0) return primitive;
  if (record.m_pIndexStream) return record.m_pIndexStream->m_uPrimitive;
  return record.m_pVertexStream ? record.m_pVertexStream->m_uPrimitive : 0;
}

}  // namespace

bool CRenderDevice::CountDraw(const CRenderCall& record, u32 count, u32 primitive, bool queued) {
  // Without a vertex stream or a block nothing is counted, and the window
  // does not apply.
  if (!record.m_pVertexStream || !m_pStats) return true;
  // Only the first counted draw after a bind finds this set, so a target that receives fifty draws
  // adds one to m_TargetsDrawn.
  if (m_pStats->m_bTargetPending) {
    m_pStats->m_TargetsDrawn.Increment();
    m_pStats->m_bTargetPending = 0;
  }
  const u32 primitives = GetPrimitiveCount(DrawnPrimitive(record, primitive), count);
  // Queued draws return before the window test, so the window can hold back immediate draws only.
  if (queued) {
    m_pStats->m_QueuedDraws.Increment();
    m_pStats->m_QueuedPrimitives.Add(primitives);
    return true;
  }
  m_pStats->m_ImmediateDraws.Increment();
  m_pStats->m_ImmediatePrimitives.Add(primitives);
  // The count already includes this draw. With a minimum of 4 and a maximum of 5, only the fifth
  // immediate draw passes; the others are counted but not drawn.
  const u32 n = m_pStats->m_ImmediateDraws.m_uiValue;
  return n > m_pStats->m_uDrawWindowMin && n <= m_pStats->m_uDrawWindowMax;
}

void CRenderDevice::Enqueue(SRenderQueue& queue, const CRenderCall& record, u32 first, u32 count, u32 primitive,
                            u32 mark) {
  // There is no bounds check here, so the caller must have seen that the queue is not full.
  SRenderQueueEntry& entry = queue.m_aEntries[queue.m_uCount++];
  entry.m_Call = record;
  // The draw happens at a later flush, so a record without this matrix takes the device's world at
  // submission; one that brings its own keeps it.
  if (!entry.m_Call.m_pAuxMatrix0) entry.m_Call.m_pAuxMatrix0 = GetWorld();
  // The mark goes on the queued copy, and the caller's record stays as it was.
  entry.m_Call.m_uFlags |= mark;
  entry.m_uPrimitive = primitive;
  entry.m_uFirst = first;
  entry.m_uCount = count;
}

void CRenderDevice::Submit(const CRenderCall& record, u32 first, u32 count, u32 primitive, u32 queue) {
  if (queue == RQ_FROM_FLAGS) queue = QueueFromFlags(record.m_uFlags);
  // The filter runs before any counting, so a draw it rejects with 0 leaves no trace in the
  // statistics.
  if (IDrawFilter* filter = m_pDrawFilter.Get()) {
    if (filter->Filter(record, first, count, primitive, queue) == 0) return;
  }

  // A full late queue lets the record fall through to the other queues.
  if ((record.m_uFlags & RCF_LATE) && !m_LateQueue.IsFull()) {
    // The late flag wins over the queue chosen above, even for a transparent record. The result
    // can be ignored because queued draws always pass.
    CountDraw(record, count, primitive, true);
    Enqueue(m_LateQueue, record, first, count, primitive, 0);
    return;
  }

  if (queue == RQ_SORTED || queue == RQ_ORDERED) {
    SRenderQueue& target = queue == RQ_SORTED ? m_SortedQueue : m_OrderedQueue;
    CountDraw(record, count, primitive, true);
    // With the queue full, the record is drawn at once, ahead of the entries already waiting and
    // without the queue mark, though it has been counted as queued.
    if (target.IsFull()) {
      DrawEntry(record, first, count, primitive);
    } else {
      Enqueue(target, record, first, count, primitive, queue == RQ_SORTED ? RCF_IN_SORTED_QUEUE : RCF_IN_ORDERED_QUEUE);
    }
    return;
  }

  if (CountDraw(record, count, primitive, false)) DrawEntry(record, first, count, primitive);
}

// --- Flushing ----------------------------------------------------------------------

void CRenderDevice::DrawQueueInOrder(SRenderQueue& queue) {
  for (u32 i = 0; i < queue.m_uCount; ++i) {
    const SRenderQueueEntry& entry = queue.m_aEntries[i];
    DrawEntry(entry.m_Call, entry.m_uFirst, entry.m_uCount, entry.m_uPrimitive);
  }
}

// Builds a list of indices by insertion, smallest key first, and leaves the entries themselves in
// place. Keys 3, 1, 3, 2 give the draw order 1, 3, 0, 2: the two entries with key 3 stay in the
// order they came.
void CRenderDevice::DrawSortedQueue() {
  IRenderSorter* sorter = m_spSorter.Get();
  if (!sorter) {
    DrawQueueInOrder(m_SortedQueue);
    return;
  }
  struct SKeyed {
    float m_fKey;
    u32 m_uIndex;
  };
  // At most one pair per entry, so the list lives on the stack.
  SKeyed order[SRenderQueue::kCapacity];
  u32 n = 0;
  for (u32 i = 0; i < m_SortedQueue.m_uCount; ++i) {
    const float key = sorter->GetSortKey(m_SortedQueue.m_aEntries[i].m_Call);
    // Before the first greater key: equal keys keep submission order.
    u32 at = 0;
    while (at < n && !(order[at].m_fKey > key)) ++at;
    // Shifts from the back so that no pair is overwritten before it has been moved.
    for (u32 j = n; j > at; --j) order[j] = order[j - 1];
    order[at] = SKeyed{key, i};
    ++n;
  }
  for (u32 i = 0; i < n; ++i) {
    const SRenderQueueEntry& entry = m_SortedQueue.m_aEntries[order[i].m_uIndex];
    DrawEntry(entry.m_Call, entry.m_uFirst, entry.m_uCount, entry.m_uPrimitive);
  }
}

// Ordered entries are drawn before sorted ones. A nonzero discard empties both queues without
// drawing, and the late queue is untouched either way.
void CRenderDevice::FlushQueues(u32 discard) {
  if (discard == 0) {
    DrawQueueInOrder(m_OrderedQueue);
    DrawSortedQueue();
  }
  m_OrderedQueue.m_uCount = 0;
  m_SortedQueue.m_uCount = 0;
}

// Bit 0 of the flags drops the entries undrawn; the other bits have no effect.
void CRenderDevice::FlushQueue2(u32 flags) {
  if (!(flags & 1)) DrawQueueInOrder(m_LateQueue);
  m_LateQueue.m_uCount = 0;
}

void CRenderDevice::FlushAll() {
  FlushQueues(0);
  FlushQueue2(0);
}

}  // namespace vost
