#pragma once

// CConsoleLineAssembler: turns the bytes a text console client types into
// lines. The bytes between two control bytes form a segment, appended to the
// pending line up to its first zero byte (the rest of the segment is
// dropped). A backspace (8) removes the pending line's last character; a line
// feed (10) ends the line, which keeps it; a carriage return (13) ends the
// line too, which keeps it and gets a line feed after it, and the client is to
// be echoed a line feed.
//
// A line that would grow past what a string holds (String::kMaxLength
// characters, its line end included) is dropped whole: what it held is let
// go at once, the rest of it up to its line end is passed over, and that line
// end completes nothing but reports the drop, so that the next line starts
// clean.
//
// The pending line is kept in a buffer that grows by doubling, not in an
// engine string (which grows to the exact length on every append): a client
// sending a long line a few bytes at a time would otherwise cost time
// growing with the square of the line. A plain value; one thread.

#include "foundation/String.h"
#include "foundation/Types.h"

#include <string>

namespace vost {

class CConsoleLineAssembler {
 public:
  enum class EStep {
    /// Every byte given was taken; no line end among them.
    kPending,
    /// A line end completed a line: TakeLine hands it out.
    kLine,
    /// A line end completed a line too long to keep; nothing to hand out.
    kDropped,
  };
  struct SStep {
    EStep m_eKind = EStep::kPending;
    /// Bytes taken, the line end included.
    i32 m_iTaken = 0;
    /// The line ended in a carriage return: the client is echoed "\n".
    bool m_bEchoLineFeed = false;
  };

  /// Takes bytes up to and including the first line end among the `count`
  /// at `bytes`, or all of them when there is none.
  SStep Take(const u8* bytes, i32 count);
  /// The completed line, moved out; the pending line is empty afterwards.
  String TakeLine();
  /// The input received since the last line end (empty while a line too long
  /// to keep is being passed over).
  String GetPending() const { return String(m_Pending.data(), static_cast<i32>(m_Pending.size())); }
  i32 GetPendingLength() const { return static_cast<i32>(m_Pending.size()); }
  /// Forgets the pending line, a too-long one included.
  void Clear();

 private:
  /// Appends `count` bytes, stopping early at a zero byte.
  void AppendSegment(const u8* bytes, i32 count);

  std::string m_Pending;
  bool m_bOverlong = false;
};

}  // namespace vost
