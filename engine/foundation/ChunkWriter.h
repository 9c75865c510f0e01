#pragma once

// CChunkWriter: puts typed values on a byte stream in the engine's one value
// encoding. A chunk starts with a header {u32 tag, u32 version}; the values
// follow in whatever order the chunk's writer chooses:
//   - raw words: their 4 bytes, little-endian;
//   - reals and the vectors, four-float records (Rect, Color4) and matrices
//     made of them: one signed 16.16 word per float, truncated toward zero and
//     clamped (see Fixed.h);
//   - values already in fixed point: their words unchanged;
//   - strings: a u16 count (length + 1), then the units and a zero unit.
// Values are packed with no padding.
//
// The writer owns nothing: the stream and the object registry belong to the
// caller and must outlive it; End forgets the stream without closing it. It
// keeps no failure flag: each write returns the stream's result. One thread
// at a time.

#include "foundation/Color.h"
#include "foundation/Fixed.h"
#include "foundation/IStream.h"
#include "foundation/Matrix.h"
#include "foundation/Rect.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

#include <bit>

namespace vost {

static_assert(std::endian::native == std::endian::little, "stored words are copied as the machine holds them");

class CObjectRegistry;

class CChunkWriter {
 public:
  CChunkWriter() = default;
  CChunkWriter(const CChunkWriter&) = delete;
  CChunkWriter& operator=(const CChunkWriter&) = delete;

  /// Attaches `stream` and writes the header (tag, then version). Returns
  /// whether all 8 bytes were taken.
  bool Begin(IStream* stream, u32 tag, u32 version);
  /// Attaches a stream without writing a header.
  void Attach(IStream* stream) { m_pStream = stream; }
  /// Forgets the stream; it is not closed.
  void End() { m_pStream = nullptr; }
  IStream* GetStream() const { return m_pStream; }
  u32 GetVersion() const { return m_uVersion; }

  void SetRegistry(CObjectRegistry* registry) { m_pRegistry = registry; }
  CObjectRegistry* GetRegistry() const { return m_pRegistry; }

  /// Set by the object stream once it has written its per-object-version
  /// marker on this writer; never cleared.
  bool IsVersioned() const { return m_bVersioned; }
  void SetVersioned() { m_bVersioned = true; }

  /// The stream's position; 0 without a stream.
  u32 Tell() const;
  /// The stream's WriteAll; false without a stream.
  bool Write(const void* data, u32 n);
  bool Seek(i32 offset, u32 origin);

  /// Leaves an n-byte hole to be patched with WriteAt: stores the current
  /// position in *position, then advances the stream by n (which extends a
  /// memory stream's length).
  bool Reserve(u32 n, u32* position);
  /// Writes n bytes at the absolute `offset` and returns to where it was. The
  /// stream must seek backwards (memory and file streams do). On failure the
  /// position is restored as far as the stream allows.
  bool WriteAt(u32 offset, const void* data, u32 n);

  bool WriteString(const String& text);
  bool WriteString(const StringW& text);

  bool WriteU32(u32 value) { return Write(&value, 4); }
  bool WriteReal(float value);
  bool WriteVec2(const Vec2& v);
  bool WriteVec3(const Vec3& v);
  bool WriteRect(const Rect& r);
  bool WriteColor4(const Color4& c);
  bool WriteMatrix33(const Matrix33& m);
  bool WriteMatrix43(const Matrix43& m);

  bool WriteFixed(Fixed value) { return Write(&value, sizeof value); }
  bool WriteVec2x(const Vec2x& v) { return Write(&v, sizeof v); }
  bool WriteVec3x(const Vec3x& v) { return Write(&v, sizeof v); }
  bool WriteMatrix33x(const Matrix33x& m) { return Write(&m, sizeof m); }
  bool WriteMatrix43x(const Matrix43x& m) { return Write(&m, sizeof m); }

 private:
  /// Converts `count` floats to 16.16 words and writes them in one piece.
  bool WriteReals(const float* values, u32 count);

  u32 m_uTag = 0;
  u32 m_uVersion = 0;
  bool m_bVersioned = false;
  IStream* m_pStream = nullptr;
  CObjectRegistry* m_pRegistry = nullptr;
};

}  // namespace vost
