/*
 * Turns formatted text, indented lines and brace blocks into single bytes for a chunk writer. All
 * output ends in Put; formatted calls go through Render first, and the text it returns lasts only
 * until the next formatting call. WriteLine alone applies the indentation, so the block methods
 * change the level after the opening brace and before the closing one.
 */
#include "foundation/TextWriter.h"

#include "foundation/Assert.h"
#include "foundation/Runtime.h"

namespace vost {

namespace {
char g_aFormatBuffer[CTextWriter::kMaxFormatted + 1];
}  // namespace

CTextWriter::CTextWriter(CChunkWriter* writer, bool byteOrderMark) : m_pWriter(writer) {
  VOST_ASSERT(writer);
  if (byteOrderMark) PutText("\xEF\xBB\xBF");
}

const char* CTextWriter::Render(const char* format, va_list args) {
  // Leaves an empty text to write should the formatter store nothing.
  g_aFormatBuffer[0] = 0;
  VSNPrintf(g_aFormatBuffer, sizeof g_aFormatBuffer, format, args);
  return g_aFormatBuffer;
}

void CTextWriter::Put(char c) {
  VOST_ASSERT(m_pWriter && m_pWriter->GetStream());
  if (m_pWriter) m_pWriter->Write(&c, 1);
}

void CTextWriter::PutText(const char* text) {
  if (!text) return;
  for (; *text; ++text) Put(*text);
}

void CTextWriter::Write(const char* format, va_list args) { PutText(Render(format, args)); }

void CTextWriter::WriteLine(const char* text) {
  for (i32 i = 0; i < m_iIndentation; ++i) Put('\t');
  PutText(text);
  Put('\r');
  Put('\n');
}

void CTextWriter::Printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const char* text = Render(format, args);
  va_end(args);
  WriteLine(text);
}

void CTextWriter::OpenBlock() {
  WriteLine("{");
  Indent();
}

void CTextWriter::CloseBlock(bool semicolon) {
  Unindent();
  WriteLine(semicolon ? "};" : "}");
}

void CTextWriter::WriteNewlines(i32 n) {
  for (i32 i = 0; i < n; ++i) Put('\n');
}

}  // namespace vost
