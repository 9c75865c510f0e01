#pragma once

// CStream: a byte stream over memory that the caller owns. It never allocates
// or frees; the memory must outlive the view. A view built "empty" is a buffer
// to be written (length 0); otherwise all of it is there to be read.
//
// Invariant: position <= length <= capacity. Writes and advances stop at the
// capacity; reads stop at the length. Bounds are checked in 64-bit arithmetic,
// so no position + count can wrap. One thread at a time.

#include "foundation/IStream.h"

#include <cstring>
#include "foundation/Types.h"

namespace vost {

namespace detail {

/// memcpy for any size, without the call for the few bytes object readers
/// take at a time (a word, a count, a short name): those are copied as two
/// overlapping fixed-size moves, which compile to plain loads and stores.
template <typename Word>
inline void CopyHeadAndTail(u8* to, const u8* from, u32 count) {
  Word head;
  Word tail;
  std::memcpy(&head, from, sizeof head);
  std::memcpy(&tail, from + count - sizeof tail, sizeof tail);
  std::memcpy(to, &head, sizeof head);
  std::memcpy(to + count - sizeof tail, &tail, sizeof tail);
}

inline void CopyBytes(u8* to, const u8* from, u32 count) {
  if (count > 16) {
    std::memcpy(to, from, count);
  } else if (count >= 8) {
    CopyHeadAndTail<u64>(to, from, count);
  } else if (count >= 4) {
    CopyHeadAndTail<u32>(to, from, count);
  } else if (count == 2) {
    // One word: a string's count copied as two bytes and read back as one
    // word waits for both stores.
    std::memcpy(to, from, 2);
  } else {
    for (u32 i = 0; i < count; ++i) to[i] = from[i];
  }
}

}  // namespace detail

class CStream : public IStream {
 public:
  /// A view of nothing: every write fails and every read is empty.
  CStream() = default;
  /// A view of `capacity` bytes at `data`; length 0 when `empty`, else
  /// `capacity`. Position 0.
  CStream(void* data, u32 capacity, bool empty);

  /// -1, changing nothing, when the bytes do not fit below the capacity.
  i32 Write(const void* data, u32 n) override;
  /// min(n, length - position) bytes; never -1.
  i32 Read(void* buffer, u32 n) override;
  /// Read, called directly: object readers take a few bytes at a time.
  bool ReadAll(void* buffer, u32 n) override { return ReadAllDirect(buffer, n); }
  /// ReadAll without the call through the interface. All n bytes there (the
  /// object readers' case) are copied here without the partial read's steps,
  /// to the same effect.
  bool ReadAllDirect(void* buffer, u32 n) {
    const u32 end = ReadableEnd();
    if (n <= kMaxTransfer && m_nPosition <= end && end - m_nPosition >= n) {
      detail::CopyBytes(static_cast<u8*>(buffer), m_pData + m_nPosition, n);
      m_nPosition += n;
      return true;
    }
    return static_cast<u32>(CStream::Read(buffer, n)) == n;
  }
  /// The next n bytes in place, the position moved past them; null, moving
  /// nothing, when fewer than n are left to read. Readers that keep what they
  /// read (a name) copy it once from here instead of through a buffer.
  const u8* TakeDirect(u32 n) {
    const u32 end = ReadableEnd();
    if (n > kMaxTransfer || m_nPosition > end || end - m_nPosition < n) return nullptr;
    const u8* bytes = m_pData + m_nPosition;
    m_nPosition += n;
    return bytes;
  }
  CStream* GetMemoryView() override { return this; }
  /// The bytes TakeDirect can hand out from the position.
  u32 GetDirectLeft() const {
    const u32 end = ReadableEnd();
    return m_nPosition < end ? end - m_nPosition : 0;
  }
  /// The bytes from the position in place, without moving; `left` gets the
  /// number TakeDirect can hand out (the pointer is then valid for them).
  const u8* PeekDirect(u32& left) const {
    left = GetDirectLeft();
    return m_pData + m_nPosition;
  }
  /// Moves past `n` of the bytes PeekDirect showed; n must not exceed its
  /// `left`.
  void SkipDirect(u32 n) { m_nPosition += n; }
  u32 GetLength() const override { return m_nLength; }
  bool CanRead() const override { return true; }
  bool CanWrite() const override { return true; }
  /// Moves forward by n without writing; the skipped bytes join the stream
  /// (the length rises to the position). False when that passes the capacity.
  bool Advance(u32 n) override;
  /// Target: offset (kSeekStart), position + offset (kSeekCurrent), or
  /// length - offset (kSeekEnd: counted backwards); any other origin keeps the
  /// position. A target outside [0, length] fails.
  bool Seek(i32 offset, u32 origin) override;
  u32 Tell() const override { return m_nPosition; }
  /// Tell() >= GetLength(), without the two calls: object readers ask before
  /// every value.
  bool IsEOF() const override { return m_nPosition >= m_nLength; }

  /// Replaces the contents with the whole of `source`, read from its current
  /// position with ReadAll; position 0 afterwards. False for null, for a source
  /// longer than the capacity, for a short read (the view is then empty), and
  /// for a source that reports a failure (-1) once its bytes are taken (they
  /// stay).
  virtual bool ReadFrom(IStream* source);
  u8* GetData() { return m_pData; }
  const u8* GetData() const { return m_pData; }
  /// Makes this view an alias of `other` (pointer, capacity, length, position);
  /// no bytes move.
  virtual bool CopyFrom(const CStream& other);

  /// Length 0; the position is left alone.
  void Clear() { m_nLength = 0; }
  u32 GetCapacity() const { return m_nCapacity; }

 protected:
  /// What Read may hand out: the length, but never past the capacity.
  u32 ReadableEnd() const { return m_nLength < m_nCapacity ? m_nLength : m_nCapacity; }

  u8* m_pData = nullptr;
  u32 m_nCapacity = 0;
  u32 m_nLength = 0;
  u32 m_nPosition = 0;
};

}  // namespace vost
