/*
 * Turns typed values into packed bytes on an attached stream. The float writers gather their
 * components into a local array for WriteReals, which converts them and sends them through Write
 * in one call; strings go to Write as a count and then their units. Reserve and WriteAt work as a
 * pair: the position stored by the first is the offset the second patches later.
 */
#include "foundation/ChunkWriter.h"

namespace vost {

bool CChunkWriter::Begin(IStream* stream, u32 tag, u32 version) {
  // Attached first because Write goes through m_pStream; the stream stays attached even when the
  // header write fails.
  m_pStream = stream;
  m_uTag = tag;
  m_uVersion = version;
  const u32 header[2] = {tag, version};
  return Write(header, sizeof header);
}

u32 CChunkWriter::Tell() const { return m_pStream ? m_pStream->Tell() : 0; }

bool CChunkWriter::Write(const void* data, u32 n) { return m_pStream && m_pStream->WriteAll(data, n); }

bool CChunkWriter::Seek(i32 offset, u32 origin) { return m_pStream && m_pStream->Seek(offset, origin); }

bool CChunkWriter::Reserve(u32 n, u32* position) {
  if (!m_pStream) return false;
  *position = m_pStream->Tell();
  return m_pStream->Advance(n);
}

bool CChunkWriter::WriteAt(u32 offset, const void* data, u32 n) {
  // The bound is checked before the cast because Seek takes a signed offset.
  if (!m_pStream || offset > IStream::kMaxTransfer) return false;
  const u32 back = m_pStream->Tell();
  if (!m_pStream->Seek(static_cast<i32>(offset), IStream::kSeekStart)) return false;
  const bool written = m_pStream->WriteAll(data, n);
  // Return even after a failed write, so that later writes do not land in the
  // middle of the data.
  const bool returned = back <= IStream::kMaxTransfer && m_pStream->Seek(static_cast<i32>(back), IStream::kSeekStart);
  return written && returned;
}

bool CChunkWriter::WriteString(const String& text) {
  // A string holds at most 32765 characters, so the count always fits.
  const u16 count = static_cast<u16>(text.GetLength() + 1);
  return Write(&count, 2) && Write(text.GetCStr(), count);
}

bool CChunkWriter::WriteString(const StringW& text) {
  const u16 count = static_cast<u16>(text.GetLength() + 1);
  // The count is in units of two bytes, so "abc" gives count 4 and 8 bytes of text.
  return Write(&count, 2) && Write(text.GetCStr(), count * 2u);
}

bool CChunkWriter::WriteReals(const float* values, u32 count) {
  // Sized for the largest caller, WriteMatrix43, so count must not exceed 12.
  i32 words[12];
  // For example, 1.5 becomes the word 98304 (1.5 * 65536).
  for (u32 i = 0; i < count; ++i) words[i] = FloatToFixed(values[i]);
  return Write(words, count * 4);
}

bool CChunkWriter::WriteReal(float value) { return WriteReals(&value, 1); }

bool CChunkWriter::WriteVec2(const Vec2& v) {
  const float values[2] = {v.x, v.y};
  return WriteReals(values, 2);
}

bool CChunkWriter::WriteVec3(const Vec3& v) {
  const float values[3] = {v.x, v.y, v.z};
  return WriteReals(values, 3);
}

bool CChunkWriter::WriteRect(const Rect& r) {
  const float values[4] = {r.x, r.y, r.width, r.height};
  return WriteReals(values, 4);
}

bool CChunkWriter::WriteColor4(const Color4& c) {
  const float values[4] = {c.a, c.r, c.g, c.b};
  return WriteReals(values, 4);
}

bool CChunkWriter::WriteMatrix33(const Matrix33& m) {
  float values[9];
  for (int r = 0; r < 3; ++r) {
    values[r * 3 + 0] = m.rows[r].x;
    values[r * 3 + 1] = m.rows[r].y;
    values[r * 3 + 2] = m.rows[r].z;
  }
  return WriteReals(values, 9);
}

bool CChunkWriter::WriteMatrix43(const Matrix43& m) {
  float values[12];
  for (int r = 0; r < 4; ++r) {
    values[r * 3 + 0] = m.rows[r].x;
    values[r * 3 + 1] = m.rows[r].y;
    values[r * 3 + 2] = m.rows[r].z;
  }
  return WriteReals(values, 12);
}

}  // namespace vost
