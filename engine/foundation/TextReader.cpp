#include "foundation/TextReader.h"

#include "foundation/Assert.h"

#include <bit>

namespace vost {

CTextReader::CTextReader(IStream* stream, bool noByteOrderMark) : m_pStream(stream) {
  VOST_ASSERT(stream);
  if (noByteOrderMark || !stream || stream->GetLength() < 4) return;
  const u32 start = stream->Tell();
  u8 mark[3];
  if (stream->ReadAll(mark, 3) && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) return;
  if (start <= IStream::kMaxTransfer) stream->Seek(static_cast<i32>(start), IStream::kSeekStart);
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

u32 CTextReader::ReadLine(String& line) { return ReadUnits(line); }

u32 CTextReader::ReadLine(StringW& line) {
  static_assert(std::endian::native == std::endian::little, "16-bit units are read as the machine holds them");
  return ReadUnits(line);
}

}  // namespace vost
