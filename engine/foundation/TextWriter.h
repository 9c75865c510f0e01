#pragma once

// CTextWriter: writes human-readable text (database exports, console export
// files) onto a chunk writer's stream. Lines written with WriteLine begin with
// one tab per indentation level and end with "\r\n"; blocks are braces with
// their contents indented one level more. It is also a log sink: text logged
// to it is written exactly as formatted, with no indentation or line end.
//
// Formatting renders into one static 511-byte buffer shared by every text
// writer, so a formatted text holds at most 510 characters (the rest is cut)
// and only one thread may format through text writers at a time. It allocates
// nothing. The chunk writer and its stream belong to the caller; every byte is
// written with its own one-byte WriteAll and the results are not checked.

#include "foundation/ChunkWriter.h"
#include "foundation/Log.h"
#include "foundation/Types.h"

#include <cstdarg>

namespace vost {

class CTextWriter : public ILog {
 public:
  /// Most characters of one formatted text.
  static constexpr u32 kMaxFormatted = 510;

  /// Writes the UTF-8 byte-order mark EF BB BF at once when `byteOrderMark`
  /// is set, so the writer's stream must then be attached already.
  CTextWriter(CChunkWriter* writer, bool byteOrderMark);

  /// The log write: the formatted text alone.
  void Write(const char* format, va_list args) override;

  /// Tabs for the indentation, the text (null writes none), "\r\n".
  void WriteLine(const char* text);
  /// WriteLine of the formatted text.
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  /// "{" on its own line, then one level deeper.
  void OpenBlock();
  /// One level back (never below 0), then "}" or "};" on its own line, at
  /// the indentation of its opening brace.
  void CloseBlock(bool semicolon);
  void Indent() { ++m_iIndentation; }
  void Unindent() {
    if (m_iIndentation > 0) --m_iIndentation;
  }
  i32 GetIndentation() const { return m_iIndentation; }

  /// `n` bare line feeds: no carriage return, no indentation.
  void WriteNewlines(i32 n);

 private:
  void Put(char c);
  void PutText(const char* text);
  /// Renders into the shared buffer and returns it.
  static const char* Render(const char* format, va_list args);

  CChunkWriter* m_pWriter;
  i32 m_iIndentation = 0;
};

}  // namespace vost
