#include "database/DBChildIndex.h"

#include "database/DBNode.h"
#include "foundation/Memory.h"

#include <cstring>

namespace vost {

namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c; }

/// Equal up to and including the first zero, "A" to "Z" folded.
bool FoldedEquals(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const char x = Fold(*a);
    if (x != Fold(*b)) return false;
    if (x == 0) return true;
  }
}

// The name FindChildByName compares, read without a virtual call.
const char* NameOf(const CDBNode* node) { return node->CDBNode::GetName().GetCStr(); }

}  // namespace

CDBChildIndex::~CDBChildIndex() { Free(m_pSlots); }

u32 CDBChildIndex::Hash(const char* name) {
  // FNV-1a over the folded bytes.
  u32 hash = 2166136261u;
  for (; *name; ++name) hash = (hash ^ static_cast<u8>(Fold(*name))) * 16777619u;
  return hash;
}

CDBChildIndex::SSlot* CDBChildIndex::Locate(const char* name, u32 hash) const {
  for (u32 i = hash & m_uMask;; i = (i + 1) & m_uMask) {
    SSlot* slot = m_pSlots + i;
    if (!slot->m_pFirst) return slot;
    if (slot->m_uHash == hash && FoldedEquals(NameOf(slot->m_pFirst), name)) return slot;
  }
}

bool CDBChildIndex::Grow(u32 capacity) {
  SSlot* slots = static_cast<SSlot*>(Alloc(sizeof(SSlot) * static_cast<size_t>(capacity)));
  if (!slots) return false;
  std::memset(static_cast<void*>(slots), 0, sizeof(SSlot) * static_cast<size_t>(capacity));
  SSlot* old = m_pSlots;
  const u32 oldCapacity = m_pSlots ? m_uMask + 1 : 0;
  m_pSlots = slots;
  m_uMask = capacity - 1;
  for (u32 i = 0; i < oldCapacity; ++i) {
    if (!old[i].m_pFirst) continue;
    u32 at = old[i].m_uHash & m_uMask;
    while (m_pSlots[at].m_pFirst) at = (at + 1) & m_uMask;
    m_pSlots[at] = old[i];
  }
  Free(old);
  return true;
}

bool CDBChildIndex::Build(const Child* children, u32 count) {
  u32 capacity = 16;
  while (capacity < count * 2 && capacity < 0x80000000u) capacity *= 2;
  if (!Grow(capacity)) return false;
  for (u32 i = 0; i < count; ++i) {
    if (!Add(children[i].Get(), children, i + 1, true)) return false;
  }
  return true;
}

CDBNode* CDBChildIndex::Find(const char* name) const {
  if (!m_pSlots) return nullptr;
  return Locate(name, Hash(name))->m_pFirst;
}

bool CDBChildIndex::Add(CDBNode* child, const Child* children, u32 count, bool last) {
  // Kept at most half full, so that a probe run ends soon and always ends.
  if (!m_pSlots || (m_uUsed + 1) * 2 > m_uMask + 1) {
    if (!Grow(m_pSlots ? (m_uMask + 1) * 2 : 16)) return false;
  }
  const char* name = NameOf(child);
  const u32 hash = Hash(name);
  SSlot* slot = Locate(name, hash);
  if (!slot->m_pFirst) {
    *slot = SSlot{child, hash, 1};
    ++m_uUsed;
    return true;
  }
  ++slot->m_uCount;
  if (last) return true;
  // Whichever of the two comes first in the list is the first bearer.
  for (u32 i = 0; i < count; ++i) {
    const CDBNode* at = children[i].Get();
    if (at == slot->m_pFirst) break;
    if (at == child) {
      slot->m_pFirst = child;
      break;
    }
  }
  return true;
}

void CDBChildIndex::Remove(const CDBNode* child, const char* name, const Child* children, u32 count, u32 from) {
  if (!m_pSlots) return;
  SSlot* slot = Locate(name, Hash(name));
  if (!slot->m_pFirst) return;
  if (--slot->m_uCount == 0) {
    Erase(slot);
    return;
  }
  if (slot->m_pFirst != child) return;
  // The next bearer stands behind the one that left.
  for (u32 i = from; i < count; ++i) {
    CDBNode* at = children[i].Get();
    if (at != child && FoldedEquals(NameOf(at), name)) {
      slot->m_pFirst = at;
      return;
    }
  }
  // Not found (a count that went wrong would leave a dangling pointer): the
  // name is dropped instead.
  Erase(slot);
}

void CDBChildIndex::Erase(SSlot* slot) {
  --m_uUsed;
  u32 hole = static_cast<u32>(slot - m_pSlots);
  // Backward shift: an entry further down the run moves into the hole unless
  // its home lies cyclically within (hole, at].
  for (u32 at = (hole + 1) & m_uMask; m_pSlots[at].m_pFirst; at = (at + 1) & m_uMask) {
    const u32 home = m_pSlots[at].m_uHash & m_uMask;
    const bool between = hole <= at ? (home > hole && home <= at) : (home > hole || home <= at);
    if (between) continue;
    m_pSlots[hole] = m_pSlots[at];
    hole = at;
  }
  m_pSlots[hole] = SSlot{nullptr, 0, 0};
}

}  // namespace vost
