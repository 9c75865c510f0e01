#pragma once

// CChunkReader: takes typed values off a byte stream in the encoding that
// CChunkWriter describes.
//
// Every read first fails when there is no stream or the stream is at its end,
// then fails when the value's bytes are not all there; a failed typed read
// returns false and leaves its target unchanged, except strings, which become
// empty once their count was read. A failed raw Read may have filled the
// start of its buffer.
// A failed read never sets the failure flag: only SetFailed does, called by
// object readers that reject what they read (the whole read then fails). A
// read or skip that finds the stream ending before the bytes it wants marks
// the reader cut short (IsCutShort), whatever its caller makes of it.
// Strings are limited to a count of 32766 (32765 characters), the most an
// engine string holds.
//
// The reader owns nothing: the stream and the object registry belong to the
// caller and must outlive it. One thread at a time.

#include "foundation/Color.h"
#include "foundation/Fixed.h"
#include "foundation/IStream.h"
#include "foundation/Matrix.h"
#include "foundation/Rect.h"
#include "foundation/Stream.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

#include <bit>

namespace vost {

static_assert(std::endian::native == std::endian::little, "stored words are copied as the machine holds them");

class CObjectRegistry;
class CMetaNameTable;
class CRecordCache;

class CChunkReader {
 public:
  /// Strings with a count at or above this are rejected.
  static constexpr u32 kStringCountLimit = 32767;

  CChunkReader() = default;
  CChunkReader(const CChunkReader&) = delete;
  CChunkReader& operator=(const CChunkReader&) = delete;

  /// Attaches `stream`, clears the failure flag, the cut-short mark and the
  /// object version (the versioned flag stays). Unless `headerless`, reads the tag and then the
  /// version, each only while the stream is not at its end; a word that was
  /// not read keeps its previous value. Callers check GetTag and GetVersion.
  /// With `headerless` both become 0.
  void Begin(IStream* stream, bool headerless);
  void End() {
    m_pStream = nullptr;
    m_pView = nullptr;
  }
  IStream* GetStream() const { return m_pStream; }
  u32 GetTag() const { return m_uTag; }
  u32 GetVersion() const { return m_uVersion; }

  void SetRegistry(CObjectRegistry* registry) { m_pRegistry = registry; }
  CObjectRegistry* GetRegistry() const { return m_pRegistry; }
  /// Shares the names that the property bags of this read take (null: each
  /// name is made on its own). The table belongs to the caller.
  void SetNameTable(CMetaNameTable* names) { m_pNames = names; }
  CMetaNameTable* GetNameTable() const { return m_pNames; }
  /// Remembers the class records this read finds by tag (null: the registry
  /// is asked each time). The cache belongs to the caller.
  void SetRecordCache(CRecordCache* records) { m_pRecords = records; }
  CRecordCache* GetRecordCache() const { return m_pRecords; }

  bool IsVersioned() const { return m_bVersioned; }
  void SetVersioned() { m_bVersioned = true; }
  /// The version of the object being read; the object stream sets and
  /// restores it around each object.
  void SetObjectVersion(u32 version) { m_uObjectVersion = version; }
  u32 GetObjectVersion() const { return m_uObjectVersion; }

  bool HasFailed() const { return m_bFailed; }
  /// Marks the read as failed. `place` and `condition` name the rejecting
  /// reader and its test; they must be texts that live as long as the
  /// program (literals). The first failure's are kept.
  void SetFailed(const char* place, const char* condition);
  /// The condition of the first failure; null while none.
  const char* GetFailedCondition() const { return m_pFailedCondition; }
  /// Whether a read or skip since Begin found the stream ending before the
  /// bytes it wanted: what was read stops at a cut.
  bool IsCutShort() const { return m_bCutShort; }

  /// True without a stream, else the stream's IsEOF.
  bool IsEnd() const { return !m_pStream || m_pStream->IsEOF(); }
  /// The stream's; 0 without a stream.
  u32 Tell() const { return m_pStream ? m_pStream->Tell() : 0; }
  u32 GetLength() const { return m_pStream ? m_pStream->GetLength() : 0; }

  /// n raw bytes, the stream's ReadAll. True at once for n = 0. On failure
  /// the bytes that were there may be in the buffer.
  bool Read(void* buffer, u32 n) {
    // Object readers take a few bytes at a time, mostly from a memory view.
    // A view may hold only the part of the stream read ahead: when it has
    // too few bytes, the stream itself is read.
    if (m_pView) {
      if (const u8* bytes = m_pView->TakeDirect(n)) {
        detail::CopyBytes(static_cast<u8*>(buffer), bytes, n);
        return true;
      }
    }
    return ReadFromStream(buffer, n);
  }
  /// The next n bytes where a memory view holds them, moving past them;
  /// null, moving nothing, for any other stream or when the view holds fewer
  /// (Read then takes them).
  /// Valid while the view's memory is.
  const u8* TakeFromView(u32 n) { return m_pView ? m_pView->TakeDirect(n) : nullptr; }
  /// The bytes a memory view holds from the position (0 without one): all
  /// of them are still to be read from the stream.
  u32 GetViewLeft() const { return m_pView ? m_pView->GetDirectLeft() : 0; }
  /// The bytes a memory view holds from the position, in place and without
  /// moving; `left` gets their number (0, and null, without a view). A
  /// reader that takes several small fields at once checks their bounds
  /// once, then moves past them with SkipInView.
  const u8* PeekView(u32& left) const {
    if (!m_pView) {
      left = 0;
      return nullptr;
    }
    return m_pView->PeekDirect(left);
  }
  /// Moves past `n` of the bytes PeekView showed (at most its `left`).
  void SkipInView(u32 n) { m_pView->SkipDirect(n); }
  /// Moves n bytes on. True at once for n = 0.
  bool Skip(u32 n);

  bool ReadString(String& text);
  bool ReadString(StringW& text);

  bool ReadU32(u32& value) { return ReadWhole(value); }
  bool ReadReal(float& value) { return ReadReals(&value, 1); }
  bool ReadVec2(Vec2& v);
  bool ReadVec3(Vec3& v);
  bool ReadRect(Rect& r);
  bool ReadColor4(Color4& c);
  bool ReadMatrix33(Matrix33& m);
  bool ReadMatrix43(Matrix43& m);

  bool ReadFixed(Fixed& value) { return ReadWhole(value); }
  bool ReadVec2x(Vec2x& v) { return ReadWhole(v); }
  bool ReadVec3x(Vec3x& v) { return ReadWhole(v); }
  bool ReadMatrix33x(Matrix33x& m) { return ReadWhole(m); }
  bool ReadMatrix43x(Matrix43x& m) { return ReadWhole(m); }

 private:
  /// False without a stream or at its end.
  bool CanTake() const { return !IsEnd(); }
  /// A raw value, stored only when all of its bytes came: a short read hands
  /// over the bytes that were there, which must not reach the target.
  template <typename T>
  bool ReadWhole(T& value) {
    T read;
    if (!Read(&read, sizeof read)) return false;
    value = read;
    return true;
  }
  /// Read without a memory view.
  bool ReadFromStream(void* buffer, u32 n);
  /// Reads `count` 16.16 words (at most 12) and converts them; `values` is
  /// written only when all of them were there.
  bool ReadReals(float* values, u32 count) {
    i32 words[12];
    if (count > 12 || !Read(words, count * 4)) return false;
    for (u32 i = 0; i < count; ++i) values[i] = FixedToFloat(words[i]);
    return true;
  }
  template <typename S>
  bool ReadStringUnits(S& text);

  u32 m_uTag = 0;
  u32 m_uVersion = 0;
  u32 m_uObjectVersion = 0;
  bool m_bFailed = false;
  bool m_bCutShort = false;
  bool m_bVersioned = false;
  const char* m_pFailedCondition = nullptr;
  IStream* m_pStream = nullptr;
  /// The stream as a memory view, read without a call through the
  /// interface; null for any other stream.
  CStream* m_pView = nullptr;
  CObjectRegistry* m_pRegistry = nullptr;
  CMetaNameTable* m_pNames = nullptr;
  CRecordCache* m_pRecords = nullptr;
};

}  // namespace vost
