/*
 * Hands out and grows face lists inside one array of slots, where the slot counts in the headers
 * are the only links between blocks. Walks step by those counts, so a split, merge or move must
 * leave them adding up to kSlots. Take starts an empty list at or next to m_uHead, and Append
 * fills a list face by face, merging or moving blocks once it is full.
 */
#include "gameworld/GridFaces.h"

#include "foundation/Memory.h"

#include <new>

namespace vost {

CGridFaceRing::CGridFaceRing() {
  void* block = Alloc(kBytes);
  if (!block) return;
  m_pSlots = static_cast<UGridFaceSlot*>(block);
  for (u32 i = 0; i < kSlots; ++i) new (&m_pSlots[i]) UGridFaceSlot();
  SetBlock(0, kSlots, nullptr);
}

CGridFaceRing::~CGridFaceRing() { Free(m_pSlots); }

void CGridFaceRing::SetBlock(u32 index, u32 slots, SGridFaceList** owner) {
  SGridFaceList& header = Header(index);
  header.m_uSlots = slots;
  header.m_uCount = 0;
  header.SetOwner(owner);
}

u32 CGridFaceRing::NextBlock(u32 index) {
  const u32 next = index + Header(index).m_uSlots;
  return next >= kSlots ? 0 : next;
}

// The slot count stays as it was, so Clear and MoveToStart can still step past the block.
void CGridFaceRing::Evict(u32 index) {
  SGridFaceList& header = Header(index);
  if (SGridFaceList** owner = header.GetOwner()) {
    *owner = nullptr;
    header.SetOwner(nullptr);
    ++m_uEvictions;
  }
}

void CGridFaceRing::Absorb(u32 index, u32 next) {
  Evict(next);
  Header(index).m_uSlots += Header(next).m_uSlots;
  // The absorbed header becomes room for faces, so the head must not stay on it.
  if (m_uHead == next) m_uHead = index;
}

bool CGridFaceRing::Take(SGridFaceList** owner) {
  Release(owner);
  if (!m_pSlots) return false;
  const u32 head = m_uHead;
  SGridFaceList& current = Header(head);
  u32 index = head;
  if (current.GetOwner()) {
    // With 3 faces in a 10-slot block at 0, used is 4 and the new list gets the 6 slots from 4.
    const u32 used = 1 + current.m_uCount;
    if (current.m_uSlots > used) {
      // The head keeps what it uses; the new list starts in its spare room.
      index = head + used;
      SetBlock(index, current.m_uSlots - used, nullptr);
      current.m_uSlots = used;
    } else {
      // A list filling the whole ring is its own next block, so it is evicted and its block
      // reused.
      index = NextBlock(head);
      Evict(index);
    }
  }
  SGridFaceList& taken = Header(index);
  taken.m_uCount = 0;
  taken.SetOwner(owner);
  *owner = &taken;
  m_uHead = index;
  return true;
}

void CGridFaceRing::Release(SGridFaceList** owner) {
  if (!*owner) return;
  (*owner)->SetOwner(nullptr);
  *owner = nullptr;
}

void CGridFaceRing::Append(SGridFaceList** owner, const SGridFace& face) {
  if (!*owner) return;
  u32 index = IndexOf(*owner);
  while (Header(index).m_uSlots <= 1 + Header(index).m_uCount) {
    const u32 end = index + Header(index).m_uSlots;
    if (end < kSlots) {
      Absorb(index, end);
    } else if (index == 0) {
      m_pSlots[1].m_Face = face;
      return;
    } else {
      index = MoveToStart(index);
    }
  }
  SGridFaceList& header = Header(index);
  m_pSlots[index + 1 + header.m_uCount].m_Face = face;
  ++header.m_uCount;
}

u32 CGridFaceRing::MoveToStart(u32 index) {
  const u32 used = 1 + Header(index).m_uCount;
  bool headMoves = m_uHead == index;
  // Room for the list and one more face, taken from the blocks at the start;
  // reaching the list itself means it takes the whole ring.
  u32 room = 0;
  while (room < used + 1 && room < index) {
    const u32 slots = Header(room).m_uSlots;
    if (m_uHead == room) headMoves = true;
    Evict(room);
    room += slots;
  }
  if (room < used + 1) room = kSlots;
  // Read before the move, which can overwrite this header when the two ranges overlap.
  SGridFaceList** owner = Header(index).GetOwner();
  std::memmove(static_cast<void*>(m_pSlots), static_cast<const void*>(m_pSlots + index), used * sizeof(UGridFaceSlot));
  Header(0).m_uSlots = room;
  // The vacated tail becomes a free block; any blocks between room and index keep their lists.
  if (room < kSlots) SetBlock(index, kSlots - index, nullptr);
  *owner = &Header(0);
  if (headMoves) m_uHead = 0;
  return 0;
}

void CGridFaceRing::Clear() {
  if (!m_pSlots) return;
  for (u32 index = 0; index < kSlots; index += Header(index).m_uSlots) Evict(index);
  SetBlock(0, kSlots, nullptr);
  m_uHead = 0;
}

}  // namespace vost
