/*
 * Gathers text in m_aBuffer and passes it to the log when a line ends or more text meets a full
 * buffer. PutChar and PutBytes do the storing; both flush a full buffer before they write, so
 * m_uUsed stays within kPiece. PutParameters and PutEscaped build their output from these two, and
 * Flush empties the buffer.
 */
#include "database/DBTextOut.h"

#include "database/MetaData.h"

#include <cstring>

namespace vost {

void CDBTextOut::PutChar(char c) {
  // A stored zero would end the "%s" text early in Flush and lose what follows it.
  if (c == 0) return;
  if (m_uUsed == kPiece) Flush();
  m_aBuffer[m_uUsed++] = c;
}

void CDBTextOut::Put(const char* text) {
  if (!text) return;
  PutBytes(text, std::strlen(text));
}

void CDBTextOut::PutBytes(const char* bytes, size_t length) {
  while (length > 0) {
    if (m_uUsed == kPiece) Flush();
    // At least one byte is free here, so each round advances: with 10 free and 25 to write, 10 go
    // now and 15 after the flush.
    const size_t n = length < kPiece - m_uUsed ? length : kPiece - m_uUsed;
    std::memcpy(m_aBuffer + m_uUsed, bytes, n);
    m_uUsed += static_cast<u32>(n);
    bytes += n;
    length -= n;
  }
}

void CDBTextOut::PutIndent(u32 count) {
  // A deep tree indents by hundreds of bytes a line: a run at a time.
  static const char kSpaces[] = "                                                ";
  constexpr size_t kRun = sizeof kSpaces - 1;
  // Widened before the multiplication, since count * 3 can exceed 32 bits.
  for (u64 left = static_cast<u64>(count) * 3; left > 0;) {
    const size_t n = left < kRun ? static_cast<size_t>(left) : kRun;
    PutBytes(kSpaces, n);
    left -= n;
  }
}

void CDBTextOut::PutParameters(const CMetaData& bag, u32 indent, const char* lead, const char* end) {
  for (u32 i = 0; i < bag.Count(); ++i) {
    const CVariant* value = bag.GetValueAt(i);
    if (!value) continue;
    PutIndent(indent);
    Put(lead);
    const CClassRecord* record = value->GetClassRecord();
    if (record && record->m_pszKindName) {
      Put(record->m_pszKindName);
      PutChar(' ');
    }
    Put(bag.GetNameAt(i));
    Put(" = ");
    if (value->IsString()) {
      PutChar('"');
      PutEscaped(value->ToString().GetCStr());
      PutChar('"');
    } else {
      Put(value->ToString());
    }
    Put(end);
    EndLine();
  }
}

const char* CDBTextOut::GetEscape(char c) {
  switch (c) {
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    case '"':
      return "\\\"";
    default:
      return nullptr;
  }
}

size_t CDBTextOut::GetQuotableLength(const char* text, size_t length) {
  while (length > 0 && text[length - 1] == '\\') --length;
  return length;
}

void CDBTextOut::PutEscaped(const char* text) {
  if (!text) return;
  // Text made of backslashes only leaves nothing to write.
  const size_t length = GetQuotableLength(text, std::strlen(text));
  for (size_t i = 0; i < length; ++i) {
    const char* escape = GetEscape(text[i]);
    if (escape) {
      Put(escape);
    } else {
      PutChar(text[i]);
    }
  }
}

void CDBTextOut::EndLine() {
  Put("\r\n");
  Flush();
}

void CDBTextOut::Flush() {
  if (m_uUsed == 0) return;
  // The buffer has kPiece + 1 bytes, so the terminator fits even after a full piece.
  m_aBuffer[m_uUsed] = 0;
  m_Log.Log("%s", m_aBuffer);
  m_uUsed = 0;
}

}  // namespace vost
