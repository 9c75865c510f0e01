/*
 * Builds console lines from chunks of bytes, keeping an unfinished line in m_Pending between
 * calls. Take stops after the first line end, so the caller passes the bytes beyond m_iTaken in
 * again; on kLine it has to call TakeLine first, or the next line is appended to this one.
 */
#include "app/ConsoleLineAssembler.h"

namespace vost {

namespace {

constexpr u8 kBackspace = 8;
constexpr u8 kLineFeed = 10;
constexpr u8 kCarriageReturn = 13;

}  // namespace

CConsoleLineAssembler::SStep CConsoleLineAssembler::Take(const u8* bytes, i32 count) {
  SStep step;
  i32 start = 0;
  for (i32 i = 0; i < count; ++i) {
    const u8 byte = bytes[i];
    if (byte == kBackspace) {
      AppendSegment(bytes + start, i - start);
      if (!m_Pending.empty()) m_Pending.pop_back();
      start = i + 1;
    } else if (byte == kLineFeed || byte == kCarriageReturn) {
      AppendSegment(bytes + start, i + 1 - start);
      if (byte == kCarriageReturn) {
        const u8 lineFeed = kLineFeed;
        // Typing "ab" and a carriage return yields "ab\r\n"; when this extra byte no longer fits,
        // the whole line counts as too long.
        AppendSegment(&lineFeed, 1);
        step.m_bEchoLineFeed = true;
      }
      step.m_eKind = m_bOverlong ? EStep::kDropped : EStep::kLine;
      step.m_iTaken = i + 1;
      m_bOverlong = false;
      return step;
    }
  }
  AppendSegment(bytes + start, count - start);
  step.m_iTaken = count;
  return step;
}

String CConsoleLineAssembler::TakeLine() {
  const String line = GetPending();
  m_Pending.clear();
  return line;
}

void CConsoleLineAssembler::Clear() {
  std::string().swap(m_Pending);
  m_bOverlong = false;
}

void CConsoleLineAssembler::AppendSegment(const u8* bytes, i32 count) {
  if (m_bOverlong) return;
  i32 length = 0;
  while (length < count && bytes[length] != 0) ++length;
  // The pending length never exceeds kMaxLength, so the unsigned subtraction cannot wrap.
  if (static_cast<size_t>(length) > static_cast<size_t>(String::kMaxLength) - m_Pending.size()) {
    // Cut short, the line would run as another command than the one typed.
    m_bOverlong = true;
    std::string().swap(m_Pending);
    return;
  }
  m_Pending.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
}

}  // namespace vost
