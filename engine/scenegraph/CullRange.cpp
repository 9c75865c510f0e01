/*
 * Builds the per-frame draw lists by walking from the head to the first place where an incoming
 * range can merge or belongs. A merge changes only the merged fields of the range already listed,
 * and the incoming one stays out of the list; otherwise it is linked in itself. The stored part is
 * never altered, so each frame starts again from it.
 */
#include "scenegraph/CullRange.h"

namespace vost::CullRanges {

namespace {

u32 KeyOf(const SCullRange& range, bool keyed) { return keyed ? range.GetKey() : 0; }

void MergeBounds(SCullRange& into, const SCullRange& from) {
  if (from.m_uMergedLow < into.m_uMergedLow) into.m_uMergedLow = from.m_uMergedLow;
  if (from.m_uMergedHigh > into.m_uMergedHigh) into.m_uMergedHigh = from.m_uMergedHigh;
}

void InsertAt(SCullRange*& link, SCullRange& range) {
  range.m_uMergedFirst = range.m_Part.m_uFirstIndex;
  range.m_uMergedCount = range.m_Part.m_uIndexCount;
  range.m_uMergedLow = range.m_Part.m_uRangeLow;
  range.m_uMergedHigh = range.m_Part.m_uRangeHigh;
  range.m_pNext = link;
  range.m_bListed = 1;
  link = &range;
}

}  // namespace

void Add(SCullRange*& head, SCullRange& range, bool keyed) {
  const u32 count = range.m_Part.m_uIndexCount;
  // Linking a listed range again would overwrite its m_pNext and break the chain.
  if (count == 0 || range.m_bListed) return;
  const u32 k = KeyOf(range, keyed);
  // 64-bit ends: first + count + 1 must not wrap.
  const u64 f = range.m_Part.m_uFirstIndex;
  const u64 e = f + count;
  // Bounds of the incoming range, in the merged fields' form.
  SCullRange incoming;
  incoming.m_uMergedLow = range.m_Part.m_uRangeLow;
  incoming.m_uMergedHigh = range.m_Part.m_uRangeHigh;

  SCullRange** link = &head;
  for (SCullRange* n = *link; n; link = &n->m_pNext, n = *link) {
    const u32 key = KeyOf(*n, keyed);
    if (k < key) break;
    if (k > key) continue;
    const u64 F = n->m_uMergedFirst;
    const u64 end = F + n->m_uMergedCount;
    if (F < f && f <= end + 1 && e + 1 <= end) return;  // inside n
    if (F <= e + 1 && e + 1 <= end) {
      // Reaches into n from below: n starts at f.
      n->m_uMergedFirst = static_cast<u32>(f);
      n->m_uMergedCount = static_cast<u32>(end - f);
      MergeBounds(*n, incoming);
      return;
    }
    // With n at [0, 10) and 5 indices from 11, f = 11 = end + 1, so n becomes [0, 16) and also
    // draws index 10.
    if (F < f && f <= end + 1) {
      // Extends n upwards, perhaps far enough to meet the range after it.
      n->m_uMergedCount = static_cast<u32>(e - F);
      MergeBounds(*n, incoming);
      SCullRange* next = n->m_pNext;
      if (next && KeyOf(*next, keyed) == key) {
        const u64 G = next->m_uMergedFirst;
        const u64 nextEnd = G + next->m_uMergedCount;
        // With n grown to [0, 20) and the next at [21, 30), n takes both and ends as [0, 30).
        if (G <= e + 1 && e + 1 <= nextEnd) {
          n->m_uMergedCount = static_cast<u32>(nextEnd - F);
          MergeBounds(*n, *next);
          n->m_pNext = next->m_pNext;
          next->m_pNext = nullptr;
          next->m_bListed = 0;
        }
      }
      return;
    }
    if (e < F) break;
  }
  InsertAt(*link, range);
}

}  // namespace vost::CullRanges
