#pragma once

// CMemoryStream: a byte stream over a buffer that the stream owns (taken from
// vost::Alloc, grown with vost::Realloc, freed by the stream).
//
// A write or advance that does not fit grows the buffer geometrically: to
// twice its capacity, or to what it needs plus the grow step (64 by default)
// when that is more, so a stream filled by small writes copies its bytes a
// logarithmic number of times, not once per step. When the doubled buffer
// cannot be had, the growth settles for what it needs plus the step. The
// buffer never shrinks. A stream that is not growable behaves like a view of
// its capacity. When growth cannot allocate, the old buffer and its bytes stay
// and the operation fails. One thread at a time; not copyable (CopyFrom makes
// a deep copy).

#include "foundation/Stream.h"
#include "foundation/Types.h"

namespace vost {

class CMemoryStream : public CStream {
 public:
  static constexpr u32 kDefaultGrowStep = 64;

  /// No buffer; growable, grow step 64.
  CMemoryStream() = default;
  /// A buffer of `size` bytes (none for 0), length and position 0. When the
  /// allocation fails the stream starts without a buffer (capacity 0).
  explicit CMemoryStream(u32 size, bool growable = true, u32 growStep = kDefaultGrowStep);
  ~CMemoryStream() override;

  /// Frees the buffer, takes the new settings and starts over as the
  /// constructor does.
  void Reset(u32 size, bool growable, u32 growStep);

  /// Grows the buffer to exactly `size` bytes, keeping its contents. True with
  /// nothing changed when the capacity is already at least `size`; false when
  /// the stream is not growable or the allocation fails (buffer kept).
  virtual bool Resize(u32 size);

  /// Grows first when the bytes do not fit (see the banner).
  i32 Write(const void* data, u32 n) override;
  /// Grows first when the advance does not fit (see the banner).
  bool Advance(u32 n) override;

  /// Replaces the contents with the whole of `source` (from its current
  /// position), growing to its length when needed; position 0 afterwards. An
  /// empty source empties this stream. A source of kUnknownLength is read in
  /// pieces until it ends, the buffer growing as the bytes come. False for
  /// null, when the buffer cannot grow, for a short read and for a source that
  /// reports a failure (-1) once its bytes are taken; the bytes really read
  /// stay, and the length says how many they are.
  bool ReadFrom(IStream* source) override;

  /// Deep copies: a new buffer of the other's capacity holding all of its
  /// bytes (past its length too), its length and position. This stream keeps
  /// its own grow step. False, with nothing changed, when the allocation fails.
  /// The CStream form keeps this stream's growable flag; the CMemoryStream form
  /// copies the other's.
  bool CopyFrom(const CStream& other) override;
  virtual bool CopyFrom(const CMemoryStream& other);

  bool IsGrowable() const { return m_bGrowable; }
  u32 GetGrowStep() const { return m_nGrowStep; }

 private:
  /// Makes room for `need` bytes by a Resize to `request` (capped at 4 GiB).
  bool EnsureCapacity(u64 need, u64 request);
  /// Makes room for `need` bytes by the geometric rule of the banner.
  bool Grow(u64 need);
  /// Reads into [m_nLength, end) until that is full or the source stops;
  /// false when a read fails (-1).
  bool ReadInto(IStream* source, u32 end);
  bool ReadUnknownLength(IStream* source);
  void FreeBuffer();

  bool m_bGrowable = true;
  u32 m_nGrowStep = kDefaultGrowStep;
};

}  // namespace vost
