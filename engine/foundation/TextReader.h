#pragma once

// CTextReader: reads line-oriented text (database text sources, string
// tables) from a stream one line at a time, narrow or in 16-bit units. A
// UTF-8 byte-order mark at the start is skipped. Lines end at a line feed;
// carriage returns are dropped wherever they stand. A line longer than an
// engine string holds is cut there and the rest of it skipped.
//
// Reads byte by byte (unit by unit) through the stream, or, for a reader made
// to read ahead, narrow lines a block at a time: such a reader takes up to
// kReadAhead bytes past the line from the stream, keeps them for the next
// lines, and gives back what it did not use when it goes (it seeks the stream
// back over them, where the stream can seek). Allocates only the line's own
// storage. The stream belongs to the caller and must outlive the reader. One
// thread at a time.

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

  /// Bytes a reader that reads ahead takes from the stream at a time.
  static constexpr u32 kReadAhead = 4096;

  /// Unless `noByteOrderMark` is set or the stream holds fewer than 4 bytes,
  /// skips EF BB BF at the stream's position. With `readAhead` narrow lines
  /// are read a block at a time (the lines are the same).
  CTextReader(IStream* stream, bool noByteOrderMark, bool readAhead = false);
  /// A reader that read ahead gives back the bytes it did not use.
  ~CTextReader();
  CTextReader(const CTextReader&) = delete;
  CTextReader& operator=(const CTextReader&) = delete;

  /// The next line, without its line end; see the result bits. A read that
  /// fails counts as the end of the stream.
  u32 ReadLine(String& line);
  /// The same over little-endian 16-bit units.
  u32 ReadLine(StringW& line);

 private:
  template <typename S>
  u32 ReadUnits(S& line);
  /// ReadLine of a reader that reads ahead.
  u32 ReadAhead(String& line);

  IStream* m_pStream;
  bool m_bReadAhead;
  u32 m_uNext = 0;  // the first unused byte of m_aBlock
  u32 m_uEnd = 0;   // the end of what m_aBlock holds
  char m_aBlock[kReadAhead];
};

}  // namespace vost
