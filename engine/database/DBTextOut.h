#pragma once

// CDBTextOut: puts the lines of the database's text exports (node text, the
// node templates file) onto a log. A line is gathered in a fixed buffer and
// handed to the log as one text when it ends, so that a log that treats each
// text as a line sees whole lines. A line longer than the buffer goes out in
// several texts instead: logs format into bounded buffers (a text writer
// keeps 510 characters of each text), and a long string value must not be
// cut on its way to a file.
//
// Texts are handed on verbatim (logged through "%s"); a zero byte ends a
// piece of text, as it would end a "%s" argument. Allocates nothing; the log
// is the caller's and must outlive the object. One thread at a time.
//
// Internal to the database library: the node text and template exports write
// through it.

#include "foundation/Log.h"
#include "foundation/String.h"
#include "foundation/TextWriter.h"
#include "foundation/Types.h"

#include <cstddef>

namespace vost {

class CMetaData;

class CDBTextOut {
 public:
  /// The most bytes handed to the log in one text.
  static constexpr u32 kPiece = CTextWriter::kMaxFormatted;

  explicit CDBTextOut(ILog& log) : m_Log(log) {}
  /// Hands on what is gathered.
  ~CDBTextOut() { Flush(); }
  CDBTextOut(const CDBTextOut&) = delete;
  CDBTextOut& operator=(const CDBTextOut&) = delete;

  void Put(const char* text);
  void Put(const String& text) { Put(text.GetCStr()); }
  void PutChar(char c);
  /// `count` times the three-space indent unit.
  void PutIndent(u32 count);
  /// `text` with tab, line feed, carriage return and double quote escaped
  /// (CDBNode::EscapeString), without the backslashes it ends with.
  void PutEscaped(const char* text);
  /// The part of the first `length` bytes of `text` that can stand between
  /// double quotes: without its trailing backslashes. The grammar reads a
  /// backslash before the closing quote as an escaped quote, so the string
  /// would run on and take the lines after it (every parameter and node that
  /// follows) for its text.
  static size_t GetQuotableLength(const char* text, size_t length);
  /// The escape written for `c` (backslash and one character), or null for a
  /// byte copied as it is. A backslash is copied: the text grammar keeps a
  /// backslash that is not followed by r, n, t or a quote, so doubling it
  /// would change the string on its way back in.
  static const char* GetEscape(char c);
  /// Every parameter of `bag` that has a value, one line each in stored
  /// order: `indent` indent units and `lead`, the value's kind name and a
  /// space when its class has one, the name, " = ", the value, `end`. String
  /// values are quoted and escaped (PutEscaped), so the text reads back as
  /// written; every other value, wide strings too, goes out unquoted as its
  /// text.
  void PutParameters(const CMetaData& bag, u32 indent, const char* lead, const char* end);
  /// "\r\n", and the line goes to the log.
  void EndLine();
  /// Hands the gathered bytes to the log now.
  void Flush();

 private:
  /// `length` bytes, none of them zero.
  void PutBytes(const char* bytes, size_t length);

  ILog& m_Log;
  char m_aBuffer[kPiece + 1];
  u32 m_uUsed = 0;
};

}  // namespace vost
