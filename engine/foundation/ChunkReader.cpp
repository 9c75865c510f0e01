#include "foundation/ChunkReader.h"

#include "foundation/Assert.h"

#include <cstring>

namespace vost {

void CChunkReader::Begin(IStream* stream, bool headerless) {
  m_pStream = stream;
  m_pView = stream ? stream->GetMemoryView() : nullptr;
  m_bFailed = false;
  m_bCutShort = false;
  m_pFailedCondition = nullptr;
  m_uObjectVersion = 0;
  if (headerless) {
    m_uTag = 0;
    m_uVersion = 0;
    return;
  }
  if (!stream) return;
  u32 word;
  if (!stream->IsEOF() && stream->ReadAll(&word, 4)) m_uTag = word;
  if (!stream->IsEOF() && stream->ReadAll(&word, 4)) m_uVersion = word;
}

void CChunkReader::SetFailed(const char* place, const char* condition) {
  (void)place;
  if (!m_bFailed) m_pFailedCondition = condition;
  m_bFailed = true;
}

bool CChunkReader::ReadFromStream(void* buffer, u32 n) {
  if (n == 0) return true;
  // A stream at its end hands out nothing, so the short read fails there
  // without asking IsEOF first.
  if (m_pStream && m_pStream->ReadAll(buffer, n)) return true;
  m_bCutShort = true;
  return false;
}

bool CChunkReader::Skip(u32 n) {
  if (n == 0) return true;
  // Compressed data cannot tell where it ends before it gets there, and its
  // seek stops at the end: only the position says whether all n were there.
  const u32 from = Tell();
  if (CanTake() && n <= IStream::kMaxTransfer && m_pStream->Seek(static_cast<i32>(n), IStream::kSeekCurrent) &&
      m_pStream->Tell() - from == n) {
    return true;
  }
  m_bCutShort = true;
  return false;
}

template <typename S>
bool CChunkReader::ReadStringUnits(S& text) {
  using Unit = typename S::Unit;
  u16 count;
  if constexpr (sizeof(Unit) == 1) {
    // A short narrow text whose count and units the view holds (a node's
    // name, most string values): one bounds check, and one copy from the
    // view into the string instead of two through a buffer.
    u32 left;
    const u8* at = PeekView(left);
    if (left >= 2) {
      std::memcpy(&count, at, 2);
      if (count > 0 && count <= S::kInlineUnits && left - 2 >= count && text.GetAllocated() == S::kInlineUnits &&
          !text.IsSlimFit()) {
        text.Clear();
        text.Append(reinterpret_cast<const Unit*>(at + 2), count - 1);
        SkipInView(2 + count);
        return true;
      }
    }
  }
  if (!Read(&count, 2)) return false;
  if (count == 0) {
    text.Clear();
    return true;
  }
  if (count >= kStringCountLimit) {
    text.Clear();
    return false;
  }
  if (count <= S::kInlineUnits && text.GetAllocated() == S::kInlineUnits && !text.IsSlimFit()) {
    // A short text into a string that holds it inline: no storage changes
    // hands, and the steps below come to this.
    Unit units[S::kInlineUnits];
    text.Clear();
    if (!Read(units, count * static_cast<u32>(sizeof(Unit)))) return false;
    text.Append(units, count - 1);
    return true;
  }
  // Read straight into the string's own storage, sized to the count.
  text.Resize(count, false);
  Unit* units = text.GetBuffer();
  // Out of memory leaves the storage too small or still shared with a copy.
  if (text.GetAllocated() < count || text.GetShareCount() > 1) {
    text.Clear();
    return false;
  }
  if (!Read(units, count * static_cast<u32>(sizeof(Unit)))) {
    text.Clear();
    return false;
  }
  // Whatever the file held in the last unit, the text ends there. The source
  // of Assign is the string's own storage, already large enough, so nothing
  // moves under it.
  units[count - 1] = 0;
  text.Assign(units, count - 1);
  return true;
}

bool CChunkReader::ReadString(String& text) { return ReadStringUnits(text); }
bool CChunkReader::ReadString(StringW& text) { return ReadStringUnits(text); }

bool CChunkReader::ReadVec2(Vec2& v) {
  float f[2];
  if (!ReadReals(f, 2)) return false;
  v = Vec2{f[0], f[1]};
  return true;
}

bool CChunkReader::ReadVec3(Vec3& v) {
  float f[3];
  if (!ReadReals(f, 3)) return false;
  v = Vec3{f[0], f[1], f[2]};
  return true;
}

bool CChunkReader::ReadRect(Rect& r) {
  float f[4];
  if (!ReadReals(f, 4)) return false;
  r = Rect{f[0], f[1], f[2], f[3]};
  return true;
}

bool CChunkReader::ReadColor4(Color4& c) {
  float f[4];
  if (!ReadReals(f, 4)) return false;
  c = Color4{f[0], f[1], f[2], f[3]};
  return true;
}

bool CChunkReader::ReadMatrix33(Matrix33& m) {
  float f[9];
  if (!ReadReals(f, 9)) return false;
  for (int r = 0; r < 3; ++r) m.rows[r] = Vec3{f[r * 3], f[r * 3 + 1], f[r * 3 + 2]};
  return true;
}

bool CChunkReader::ReadMatrix43(Matrix43& m) {
  float f[12];
  if (!ReadReals(f, 12)) return false;
  for (int r = 0; r < 4; ++r) m.rows[r] = Vec3{f[r * 3], f[r * 3 + 1], f[r * 3 + 2]};
  return true;
}

}  // namespace vost
