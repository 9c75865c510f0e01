#pragma once

// TArray: the engine's growable sequence.
//
// Owns one block from vost::Alloc (or from object slots, SSlotStorage), empty
// (null) until the first insert, grown by kGrow elements at a time with a
// reallocation. Elements are moved by copying their bytes, so T must be
// trivially relocatable: no pointers into itself (the engine's strings, smart
// pointers and node references qualify; standard-library types with
// self-pointers do not). Copies allocate exactly the source's count. Not
// locked: one thread at a time.

#include "foundation/Assert.h"
#include "foundation/Memory.h"
#include "foundation/Types.h"

#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace vost {

/// Where an array's block comes from: vost::Alloc, counted as a block.
struct SBlockStorage {
  static void* Allocate(size_t bytes) { return Alloc(bytes); }
  static void* Resize(void* block, size_t, size_t bytes) { return Realloc(block, bytes); }
  static void Release(void* block, size_t) { Free(block); }
};

/// Object slots (AllocObject) for the short lists that programs hold by the
/// hundred thousand, such as the entries of database nodes; long ones still
/// come from the C library.
struct SSlotStorage {
  static void* Allocate(size_t bytes) { return AllocObject(bytes); }
  static void* Resize(void* block, size_t oldBytes, size_t bytes) { return ReallocObject(block, oldBytes, bytes); }
  static void Release(void* block, size_t bytes) { FreeObject(block, bytes); }
};

template <typename T, u32 kInitial = 0, u32 kGrow = 8, typename Storage = SBlockStorage>
class TArray {
  static_assert(kGrow > 0, "an array must be able to grow");

 public:
  TArray() = default;
  TArray(const TArray& other) { CopyFrom(other); }
  TArray(TArray&& other) noexcept
      : m_nEntries(other.m_nEntries), m_nAllocated(other.m_nAllocated), m_pEntries(other.m_pEntries) {
    other.m_nEntries = other.m_nAllocated = 0;
    other.m_pEntries = nullptr;
  }
  ~TArray() { Clear(); }

  TArray& operator=(const TArray& other) {
    // Assigning to itself keeps the elements; the plain steps would copy from
    // memory they had just freed.
    if (&other == this) return *this;
    Clear();
    CopyFrom(other);
    return *this;
  }
  TArray& operator=(TArray&& other) noexcept {
    if (&other == this) return *this;
    Clear();
    std::swap(m_nEntries, other.m_nEntries);
    std::swap(m_nAllocated, other.m_nAllocated);
    std::swap(m_pEntries, other.m_pEntries);
    return *this;
  }

  u32 GetCount() const { return m_nEntries; }
  u32 GetAllocated() const { return m_nAllocated; }
  bool IsEmpty() const { return m_nEntries == 0; }

  T* GetData() { return m_pEntries; }
  const T* GetData() const { return m_pEntries; }

  T& operator[](u32 i) {
    VOST_ASSERT(i < m_nEntries);
    return m_pEntries[i];
  }
  const T& operator[](u32 i) const {
    VOST_ASSERT(i < m_nEntries);
    return m_pEntries[i];
  }

  T* begin() { return m_pEntries; }
  T* end() { return m_pEntries + m_nEntries; }
  const T* begin() const { return m_pEntries; }
  const T* end() const { return m_pEntries + m_nEntries; }

  /// Inserts a copy of `value` at `index` (an index past the end appends).
  /// Returns the new element, or null with the array unchanged when the block
  /// cannot grow. `value` may be an element of this array.
  T* InsertAt(u32 index, const T& value) {
    u32 sourceIndex = IndexOf(&value);
    if (m_nEntries + 1 > m_nAllocated) {
      if (m_nAllocated > 0xFFFFFFFFu - kGrow) return nullptr;
      if (!Grow(m_nAllocated + kGrow)) return nullptr;
    }
    if (!m_pEntries) return nullptr;  // unreachable after a successful growth; tells the optimiser so
    if (index > m_nEntries) index = m_nEntries;
    if (index < m_nEntries) {
      std::memmove(static_cast<void*>(m_pEntries + index + 1), static_cast<const void*>(m_pEntries + index),
                   sizeof(T) * (m_nEntries - index));
    }
    const T* source = &value;
    if (sourceIndex != kNotFound) source = m_pEntries + sourceIndex + (sourceIndex >= index ? 1 : 0);
    new (static_cast<void*>(m_pEntries + index)) T(*source);
    ++m_nEntries;
    return m_pEntries + index;
  }

  T* Append(const T& value) { return InsertAt(m_nEntries, value); }

  /// Appends a default-constructed element; null when the block cannot grow.
  T* AppendNew() {
    if (m_nEntries + 1 > m_nAllocated) {
      if (m_nAllocated > 0xFFFFFFFFu - kGrow) return nullptr;
      if (!Grow(m_nAllocated + kGrow)) return nullptr;
    }
    T* slot = new (static_cast<void*>(m_pEntries + m_nEntries)) T();
    ++m_nEntries;
    return slot;
  }

  /// Removes up to `count` elements from `index`; out-of-range parts are
  /// ignored. The capacity never shrinks.
  void RemoveAt(u32 index, u32 count = 1) {
    if (count == 0 || index >= m_nEntries) return;
    if (count > m_nEntries - index) count = m_nEntries - index;
    for (u32 i = 0; i < count; ++i) {
      m_pEntries[index + i].~T();
      --m_nEntries;
    }
    u32 above = m_nEntries - index;
    if (above > 0) {
      std::memmove(static_cast<void*>(m_pEntries + index), static_cast<const void*>(m_pEntries + index + count),
                   sizeof(T) * above);
    }
  }

  /// Raises the capacity to at least `capacity` elements in one step.
  /// Returns false (array unchanged) when the block cannot grow.
  bool Reserve(u32 capacity) {
    if (capacity <= m_nAllocated) return true;
    return Grow(capacity);
  }

  /// Makes the count `count`: new elements are value-initialised (zero for
  /// plain types), elements past it released. Growing takes exactly the block
  /// it needs, in one step. False (array unchanged) when the block cannot grow.
  bool SetCount(u32 count) {
    if (count > m_nAllocated && !Grow(count)) return false;
    if (count < m_nEntries) {
      RemoveAt(count, m_nEntries - count);
      return true;
    }
    if constexpr (std::is_trivially_default_constructible_v<T>) {
      if (count > m_nEntries) {
        std::memset(static_cast<void*>(m_pEntries + m_nEntries), 0, sizeof(T) * (count - m_nEntries));
      }
    } else {
      for (u32 i = m_nEntries; i < count; ++i) new (static_cast<void*>(m_pEntries + i)) T();
    }
    m_nEntries = count;
    return true;
  }

  /// SetCount for plain types without the zeroing: new elements hold whatever
  /// the block held, for a caller that writes every one before reading it
  /// (a decoder filling a pixel block). False (array unchanged) when the
  /// block cannot grow.
  bool SetCountForOverwrite(u32 count) {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>,
                  "only plain elements may be left unwritten");
    if (count > m_nAllocated && !Grow(count)) return false;
    m_nEntries = count;
    return true;
  }

  /// Lowers the capacity to the count (an empty array frees its block), for
  /// a list that is complete. Nothing changes when the block cannot shrink.
  void Trim() {
    if (m_nAllocated == m_nEntries) return;
    if (m_nEntries == 0) {
      Storage::Release(m_pEntries, BlockBytes());
      m_pEntries = nullptr;
      m_nAllocated = 0;
      return;
    }
    Grow(m_nEntries);
  }

  /// Releases every element and frees the block.
  void Clear() {
    for (u32 i = 0; i < m_nEntries; ++i) m_pEntries[i].~T();
    if (m_pEntries) Storage::Release(m_pEntries, BlockBytes());
    m_pEntries = nullptr;
    m_nEntries = 0;
    m_nAllocated = 0;
  }

  /// Index of the first element equal to `value`, or kNotFound.
  template <typename U>
  u32 Find(const U& value) const {
    for (u32 i = 0; i < m_nEntries; ++i) {
      if (m_pEntries[i] == value) return i;
    }
    return kNotFound;
  }

  static constexpr u32 kNotFound = 0xFFFFFFFFu;

  u32 m_nEntries = 0;
  u32 m_nAllocated = 0;
  union {
    T* m_pEntries = nullptr;
    u8* m_pData;
  };

 private:
  bool Grow(u32 capacity) {
    if (static_cast<u64>(capacity) * sizeof(T) > static_cast<u64>(SIZE_MAX)) return false;
    void* block = Storage::Resize(m_pEntries, BlockBytes(), sizeof(T) * static_cast<size_t>(capacity));
    if (!block) return false;
    m_pEntries = static_cast<T*>(block);
    m_nAllocated = capacity;
    return true;
  }

  void CopyFrom(const TArray& other) {
    if (other.m_nEntries == 0) return;
    m_pEntries = static_cast<T*>(Storage::Allocate(sizeof(T) * static_cast<size_t>(other.m_nEntries)));
    if (!m_pEntries) return;
    m_nAllocated = other.m_nEntries;
    for (u32 i = 0; i < other.m_nEntries; ++i) {
      new (static_cast<void*>(m_pEntries + i)) T(other.m_pEntries[i]);
      ++m_nEntries;
    }
  }

  size_t BlockBytes() const { return sizeof(T) * static_cast<size_t>(m_nAllocated); }

  u32 IndexOf(const T* p) const {
    // Compared as addresses: `p` usually points somewhere else entirely.
    const auto at = reinterpret_cast<uintptr_t>(p);
    const auto first = reinterpret_cast<uintptr_t>(m_pEntries);
    if (!m_pEntries || at < first || at >= first + sizeof(T) * m_nEntries) return kNotFound;
    return static_cast<u32>((at - first) / sizeof(T));
  }
};

}  // namespace vost
