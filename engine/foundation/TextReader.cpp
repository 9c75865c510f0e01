/*
 * Cuts a stream into lines, dropping line feeds and carriage returns on the way. Construction
 * steps over a byte-order mark, and ReadLine then takes one of two routes: ReadAhead, which
 * searches a buffered block for line ends, or ReadUnits, which asks the stream for one unit at a
 * time. The block and its two offsets carry over between calls, and the destructor hands the
 * unused rest back to the stream.
 */
#include "foundation/TextReader.h"

#include "foundation/Assert.h"

#include <bit>
#include <cstring>

namespace vost {

CTextReader::CTextReader(IStream* stream, bool noByteOrderMark, bool readAhead)
    : m_pStream(stream), m_bReadAhead(readAhead) {
  VOST_ASSERT(stream);
  if (noByteOrderMark || !stream || stream->GetLength() < 4) return;
  const u32 start = stream->Tell();
  u8 mark[3];
  // A match returns with the position just past the mark; otherwise the bytes belong to the first
  // line.
  if (stream->ReadAll(mark, 3) && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) return;
  if (start <= IStream::kMaxTransfer) stream->Seek(static_cast<i32>(start), IStream::kSeekStart);
}

CTextReader::~CTextReader() {
  const u32 unused = m_uEnd - m_uNext;
  if (m_pStream && unused > 0) m_pStream->Seek(-static_cast<i32>(unused), IStream::kSeekCurrent);
}

u32 CTextReader::ReadAhead(String& line) {
  line.Clear();
  if (!m_pStream) return kStreamEnded;
  // Set once this call has a byte to use, so a final "ab" without a feed gives 3 and the next call
  // gives 1.
  bool any = false;
  for (;;) {
    if (m_uNext == m_uEnd) {
      const i32 got = m_pStream->Read(m_aBlock, kReadAhead);
      if (got <= 0) return any ? kStreamEnded | kLineRead : kStreamEnded;  // a failed read ends the stream
      m_uNext = 0;
      m_uEnd = static_cast<u32>(got);
    }
    any = true;
    const char* from = m_aBlock + m_uNext;
    const u32 left = m_uEnd - m_uNext;
    const char* feed = static_cast<const char*>(std::memchr(from, '\n', left));
    const u32 count = feed ? static_cast<u32>(feed - from) : left;
    // Carriage returns are dropped wherever they stand.
    for (u32 i = 0; i < count;) {
      const char* mark = static_cast<const char*>(std::memchr(from + i, '\r', count - i));
      // For "ab\rc\n" count is 4: the first pass appends "ab" and moves i to 3, the second appends
      // "c" and ends the loop.
      const u32 run = mark ? static_cast<u32>(mark - from) : count;
      line.Append(from + i, static_cast<i32>(run - i));
      i = run + (mark ? 1 : 0);
    }
    m_uNext += count;
    if (feed) {
      ++m_uNext;
      return kLineRead;
    }
  }
}

template <typename S>
u32 CTextReader::ReadUnits(S& line) {
  using Unit = typename S::Unit;
  line.Clear();
  if (!m_pStream) return kStreamEnded;
  // Units gather here and join the line in pieces, so a long line does not
  // grow the string one unit at a time.
  constexpr i32 kPiece = 128;
  Unit piece[kPiece];
  i32 count = 0;
  bool any = false;
  u32 result = kStreamEnded;
  for (;;) {
    Unit unit;
    if (!m_pStream->ReadAll(&unit, sizeof unit)) {
      if (any) result = kStreamEnded | kLineRead;
      break;
    }
    // Set before the carriage return test, so a lone one at the end still counts as an empty last
    // line.
    any = true;
    if (unit == Unit('\n')) {
      result = kLineRead;
      break;
    }
    if (unit == Unit('\r')) continue;
    piece[count++] = unit;
    if (count == kPiece) {
      line.Append(piece, count);
      count = 0;
    }
  }
  line.Append(piece, count);
  return result;
}

u32 CTextReader::ReadLine(String& line) { return m_bReadAhead ? ReadAhead(line) : ReadUnits(line); }

u32 CTextReader::ReadLine(StringW& line) {
  static_assert(std::endian::native == std::endian::little, "16-bit units are read as the machine holds them");
  return ReadUnits(line);
}

}  // namespace vost
