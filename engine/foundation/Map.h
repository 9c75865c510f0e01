#pragma once

// TMap: the engine's hash map.
//
// A fixed table of bucket heads (the Hash policy decides how many) whose chains
// link entries by index inside one entry store. The store is a single block from
// vost::Realloc, grown by the Alloc policy (256 entries when first needed, then
// 64 more at a time); there is no other allocation per entry and no rehashing,
// so chains simply lengthen as the map fills. Removed entries go on a free list
// and are reused last-in first-out before the store grows. The store moves
// entries by their bytes, so K and V must be trivially relocatable (engine
// strings, smart pointers, plain values). A new entry goes to the front of its
// chain, so of several equal keys the newest is found first.
//
// The map owns copies of its keys and values and releases them on Remove, Clear
// and destruction. Not locked: one thread at a time.

#include "foundation/Assert.h"
#include "foundation/MapPolicies.h"
#include "foundation/Memory.h"
#include "foundation/Types.h"

#include <cstdint>
#include <new>
#include <utility>

namespace vost {

/// No entry: ends a chain, marks an empty bucket or an empty free list.
inline constexpr u32 kMapNoEntry = 0x7FFFFFFFu;
/// Set in the next word of an entry on the free list.
inline constexpr u32 kMapFreeBit = 0x80000000u;

/// One entry of a map's store. For a live entry m_uiNext is the next entry of
/// the same chain; for a free entry it is kMapFreeBit | the next free entry, and
/// its key and value are not constructed.
template <typename K, typename V>
struct TLink {
  K m_key;
  V m_value;
  u32 m_uiNext;

  bool IsFree() const { return (m_uiNext & kMapFreeBit) != 0; }
};

/// Walks the live entries of a store in store order, skipping free ones.
template <typename LinkT>
class TMapIterator {
 public:
  TMapIterator(LinkT* at, LinkT* end) : m_pAt(at), m_pEnd(end) { SkipFree(); }
  LinkT& operator*() const { return *m_pAt; }
  LinkT* operator->() const { return m_pAt; }
  TMapIterator& operator++() {
    ++m_pAt;
    SkipFree();
    return *this;
  }
  bool operator==(const TMapIterator& other) const { return m_pAt == other.m_pAt; }

 private:
  void SkipFree() {
    while (m_pAt != m_pEnd && m_pAt->IsFree()) ++m_pAt;
  }
  LinkT* m_pAt;
  LinkT* m_pEnd;
};

template <typename K, typename V, typename Hash = TStdHash<8, K>, typename Alloc = TStdAllocator<256, 64>,
          typename KeyCompare = TValueCompare<K>, typename ValueCompare = TValueCompare<V>>
class TMap {
 public:
  using Link = TLink<K, V>;
  using iterator = TMapIterator<Link>;
  using const_iterator = TMapIterator<const Link>;
  static constexpr u32 kBucketCount = Hash::kBucketCount;

  TMap() { EmptyBuckets(); }
  /// A copy keeps the source's entry indices and free list.
  TMap(const TMap& other) : TMap() { CopyFrom(other); }
  ~TMap() { Clear(); }

  TMap& operator=(const TMap& other) {
    if (&other == this) return *this;
    Clear();
    CopyFrom(other);
    return *this;
  }

  /// Adds the entry unless an equal key is present. False when the key is
  /// present or the store cannot grow; the map is then unchanged.
  bool Insert(const K& key, const V& value) {
    if (FindLink(key)) return false;
    return AddLink(key, value);
  }

  /// Adds the entry even when an equal key is present; the newest is found
  /// first. False (map unchanged) only when the store cannot grow.
  bool Add(const K& key, const V& value) { return AddLink(key, value); }

  /// Copies the value of the newest entry with an equal key into `out`; false,
  /// with `out` untouched, when there is none.
  bool Find(const K& key, V& out) const {
    const Link* link = FindLink(key);
    if (!link) return false;
    out = link->m_value;
    return true;
  }

  /// The value of the newest entry with an equal key, or `fallback`.
  V Find(const K& key, const V& fallback) const {
    const Link* link = FindLink(key);
    return link ? link->m_value : fallback;
  }

  /// The value of the newest entry with an equal key, in place, or null. Valid
  /// until the store next grows.
  V* FindValue(const K& key) {
    const Link* link = FindLink(key);
    return link ? &const_cast<Link*>(link)->m_value : nullptr;
  }

  /// Removes the newest entry whose key and value both match; false when there
  /// is none. The entry's key and value are released once the map is
  /// consistent again, so their destructors may use the map.
  bool Remove(const K& key, const V& value);

  /// Releases every entry and frees the store.
  void Clear();

  /// Gives the store room for `capacity` entries in one step; later growth
  /// follows the Alloc policy from there. False (store unchanged) when the
  /// block cannot grow.
  bool Reserve(u32 capacity) { return capacity <= m_nAllocated || Grow(capacity); }

  u32 GetCount() const { return m_nCount; }
  bool IsEmpty() const { return m_nCount == 0; }
  /// Entries taken from the store so far, live or free.
  u32 GetUsed() const { return m_nUsed; }
  u32 GetAllocated() const { return m_nAllocated; }
  u32 GetFreeHead() const { return m_uiFreeHead; }
  u32 GetBucketHead(u32 bucket) const {
    VOST_ASSERT(bucket < kBucketCount);
    return m_auiBuckets[bucket];
  }
  /// The store, entries 0 to GetUsed() - 1; skip those that IsFree().
  const Link* GetEntries() const { return m_pEntries; }

  static u32 GetBucket(const K& key) { return Hash::template GetBucket<KeyCompare>(key); }

  // Live entries in store order. Values may be changed in place; keys must
  // not be, or they would sit in the wrong chain.
  iterator begin() { return iterator(m_pEntries, m_pEntries + m_nUsed); }
  iterator end() { return iterator(m_pEntries + m_nUsed, m_pEntries + m_nUsed); }
  const_iterator begin() const { return const_iterator(m_pEntries, m_pEntries + m_nUsed); }
  const_iterator end() const { return const_iterator(m_pEntries + m_nUsed, m_pEntries + m_nUsed); }

 private:
  void EmptyBuckets() {
    for (u32& head : m_auiBuckets) head = kMapNoEntry;
  }

  const Link* FindLink(const K& key) const {
    for (u32 i = m_auiBuckets[GetBucket(key)]; i != kMapNoEntry; i = m_pEntries[i].m_uiNext) {
      if (KeyCompare::Equal(m_pEntries[i].m_key, key)) return &m_pEntries[i];
    }
    return nullptr;
  }

  bool AddLink(const K& key, const V& value);
  u32 TakeEntry();
  bool Grow(u32 capacity);
  void CopyFrom(const TMap& other);

  bool IsInStore(const void* p) const {
    // Compared as addresses: `p` usually points somewhere else entirely.
    const auto at = reinterpret_cast<uintptr_t>(p);
    const auto first = reinterpret_cast<uintptr_t>(m_pEntries);
    return m_pEntries && at >= first && at < first + sizeof(Link) * m_nAllocated;
  }

  u32 m_nCount = 0;
  u32 m_uiFreeHead = kMapNoEntry;
  u32 m_auiBuckets[kBucketCount];
  u32 m_nUsed = 0;
  u32 m_nAllocated = 0;
  Link* m_pEntries = nullptr;
};

template <typename K, typename V, typename H, typename A, typename KC, typename VC>
bool TMap<K, V, H, A, KC, VC>::AddLink(const K& key, const V& value) {
  const bool mayMove = m_uiFreeHead == kMapNoEntry && m_nUsed == m_nAllocated;
  if (mayMove && (IsInStore(&key) || IsInStore(&value))) {
    // The arguments live in an entry that the growth is about to move.
    const K keyCopy(key);
    const V valueCopy(value);
    return AddLink(keyCopy, valueCopy);
  }
  const u32 bucket = GetBucket(key);
  const u32 index = TakeEntry();
  if (index == kMapNoEntry) return false;
  Link& link = m_pEntries[index];
  new (static_cast<void*>(&link.m_key)) K(key);
  new (static_cast<void*>(&link.m_value)) V(value);
  link.m_uiNext = m_auiBuckets[bucket];
  m_auiBuckets[bucket] = index;
  ++m_nCount;
  return true;
}

template <typename K, typename V, typename H, typename A, typename KC, typename VC>
u32 TMap<K, V, H, A, KC, VC>::TakeEntry() {
  if (m_uiFreeHead != kMapNoEntry) {
    const u32 index = m_uiFreeHead;
    m_uiFreeHead = m_pEntries[index].m_uiNext & ~kMapFreeBit;
    return index;
  }
  if (m_nUsed == m_nAllocated) {
    const u32 capacity = A::GetNextCapacity(m_nAllocated);
    if (capacity <= m_nAllocated || !Grow(capacity)) return kMapNoEntry;
  }
  return m_nUsed++;
}

template <typename K, typename V, typename H, typename A, typename KC, typename VC>
bool TMap<K, V, H, A, KC, VC>::Grow(u32 capacity) {
  // Every index must stay below kMapNoEntry, which means "none".
  if (capacity > kMapNoEntry) return false;
  if (static_cast<u64>(capacity) * sizeof(Link) > static_cast<u64>(SIZE_MAX)) return false;
  void* block = Realloc(m_pEntries, sizeof(Link) * static_cast<size_t>(capacity));
  if (!block) return false;
  m_pEntries = static_cast<Link*>(block);
  m_nAllocated = capacity;
  return true;
}

template <typename K, typename V, typename H, typename A, typename KC, typename VC>
bool TMap<K, V, H, A, KC, VC>::Remove(const K& key, const V& value) {
  u32* from = &m_auiBuckets[GetBucket(key)];
  while (*from != kMapNoEntry) {
    const u32 index = *from;
    Link& link = m_pEntries[index];
    if (KC::Equal(link.m_key, key) && VC::Equal(link.m_value, value)) {
      // Moved out first: `key` or `value` may be this very entry, and the
      // released objects' destructors may reach back into the map.
      [[maybe_unused]] K doomedKey(std::move(link.m_key));
      [[maybe_unused]] V doomedValue(std::move(link.m_value));
      link.m_key.~K();
      link.m_value.~V();
      *from = link.m_uiNext;
      link.m_uiNext = kMapFreeBit | m_uiFreeHead;
      m_uiFreeHead = index;
      --m_nCount;
      return true;
    }
    from = &link.m_uiNext;
  }
  return false;
}

template <typename K, typename V, typename H, typename A, typename KC, typename VC>
void TMap<K, V, H, A, KC, VC>::Clear() {
  // The store is detached first, so destructors that reach back into the map
  // find it empty.
  Link* entries = m_pEntries;
  const u32 used = m_nUsed;
  m_pEntries = nullptr;
  m_nCount = 0;
  m_uiFreeHead = kMapNoEntry;
  m_nUsed = 0;
  m_nAllocated = 0;
  EmptyBuckets();
  for (u32 i = 0; i < used; ++i) {
    if (entries[i].IsFree()) continue;
    entries[i].m_key.~K();
    entries[i].m_value.~V();
  }
  Free(entries);
}

template <typename K, typename V, typename H, typename A, typename KC, typename VC>
void TMap<K, V, H, A, KC, VC>::CopyFrom(const TMap& other) {
  // The copy gets one growth step of room beyond the source's store.
  if (!Grow(A::GetNextCapacity(other.m_nAllocated))) return;
  for (u32 i = 0; i < other.m_nUsed; ++i) {
    const Link& source = other.m_pEntries[i];
    Link& link = m_pEntries[i];
    if (!source.IsFree()) {
      new (static_cast<void*>(&link.m_key)) K(source.m_key);
      new (static_cast<void*>(&link.m_value)) V(source.m_value);
    }
    link.m_uiNext = source.m_uiNext;
  }
  for (u32 b = 0; b < kBucketCount; ++b) m_auiBuckets[b] = other.m_auiBuckets[b];
  m_nCount = other.m_nCount;
  m_uiFreeHead = other.m_uiFreeHead;
  m_nUsed = other.m_nUsed;
}

}  // namespace vost
