#pragma once

// CTextReader: reads line-oriented text (database text sources, string
// tables) from a stream one line at a time, narrow or in 16-bit units. A
// UTF-8 byte-order mark at the start is skipped. Lines end at a line feed;
// carriage returns are dropped wherever they stand. A line longer than an
// engine string holds is cut there and the rest of it skipped.
//
// Reads byte by byte (unit by unit) through the stream; allocates only the
// line's own storage. The stream belongs to the caller and must outlive the
// reader. One thread at a time.

#include "foundation/IStream.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CTextReader {
 public:
  /// Bits of ReadLine's result: 1 alone means nothing was left to read;
  /// 2 a line ended by a line feed; 3 a last line ended by the stream's end.
  static constexpr u32 kStreamEnded = 1;
  static constexpr u32 kLineRead = 2;

  /// Unless `noByteOrderMark` is set or the stream holds fewer than 4 bytes,
  /// skips EF BB BF at the stream's position.
  CTextReader(IStream* stream, bool noByteOrderMark);

  /// The next line, without its line end; see the result bits. A read that
  /// fails counts as the end of the stream.
  u32 ReadLine(String& line);
  /// The same over little-endian 16-bit units.
  u32 ReadLine(StringW& line);

 private:
  template <typename S>
  u32 ReadUnits(S& line);

  IStream* m_pStream;
};

}  // namespace vost
