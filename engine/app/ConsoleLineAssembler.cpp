#include "app/ConsoleLineAssembler.h"

#include <utility>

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
      if (!m_sPending.IsEmpty()) m_sPending.Erase(m_sPending.GetLength() - 1, 1);
      start = i + 1;
    } else if (byte == kLineFeed || byte == kCarriageReturn) {
      AppendSegment(bytes + start, i + 1 - start);
      if (byte == kCarriageReturn) {
        const u8 lineFeed = kLineFeed;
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

String CConsoleLineAssembler::TakeLine() { return String(std::move(m_sPending)); }

void CConsoleLineAssembler::Clear() {
  m_sPending.Clear();
  m_bOverlong = false;
}

void CConsoleLineAssembler::AppendSegment(const u8* bytes, i32 count) {
  if (m_bOverlong) return;
  i32 length = 0;
  while (length < count && bytes[length] != 0) ++length;
  if (length > String::kMaxLength - m_sPending.GetLength() ||
      !m_sPending.Append(reinterpret_cast<const char*>(bytes), length)) {
    // Cut short, the line would run as another command than the one typed.
    m_bOverlong = true;
    m_sPending = String();
  }
}

}  // namespace vost
