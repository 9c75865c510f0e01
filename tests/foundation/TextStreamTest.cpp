/*
 * Compares the exact bytes the text writer produces and the lines and results the reader returns,
 * using in-memory streams. Writer cases run a callback through a chunk writer into a memory stream
 * and compare the whole output. Reader cases turn a byte string into pairs of line and result, and
 * reading ahead must give the same pairs as reading without it. In a result, the value 1 marks the
 * end of the stream and 2 a line read, so 3 is a last line without a line feed.
 */
#include "foundation/ChunkWriter.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "foundation/TextReader.h"
#include "foundation/TextWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

using namespace vost;

namespace {

// Returns everything that has reached the memory stream once `write` is done. The stream is read
// while both writers still exist, so the bytes must arrive without a flush or a destructor.
std::string Written(const std::function<void(CTextWriter&)>& write, bool byteOrderMark) {
  CMemoryStream stream;
  CChunkWriter chunks;
  chunks.Attach(&stream);
  CTextWriter writer(&chunks, byteOrderMark);
  write(writer);
  return std::string(reinterpret_cast<const char*>(stream.GetData()), stream.GetLength());
}

using Lines = std::vector<std::pair<std::string, u32>>;

Lines ReadAllLines(const std::string& bytes, bool noByteOrderMark, bool readAhead = false) {
  CStream stream(const_cast<char*>(bytes.data()), static_cast<u32>(bytes.size()), false);
  CTextReader reader(&stream, noByteOrderMark, readAhead);
  Lines lines;
  for (;;) {
    // Filled beforehand so that a ReadLine that leaves its argument untouched shows up as "stale"
    // in the final entry, where the cases expect an empty string.
    String line("stale");
    const u32 result = reader.ReadLine(line);
    lines.emplace_back(std::string(line.GetCStr(), line.GetLength()), result);
    if (!(result & CTextReader::kLineRead)) break;
  }
  return lines;
}

}  // namespace

TEST(TextWriter, BytesOfTheBasicForms) {
  struct Case {
    const char* name;
    bool byteOrderMark;
    std::function<void(CTextWriter&)> write;
    std::string bytes;
  };
  // The mark stands in its own literal because the 'a' after it is a hex digit and would be taken
  // into the \xBF escape.
  const Case cases[] = {
      {"mark and Printf", true, [](CTextWriter& w) { w.Printf("a=%d", 5); },
       "\xEF\xBB\xBF"
       "a=5\r\n"},
      {"block", false,
       [](CTextWriter& w) {
         w.OpenBlock();
         w.WriteLine("x");
         w.CloseBlock(true);
       },
       "{\r\n\tx\r\n};\r\n"},
      {"nested blocks", false,
       [](CTextWriter& w) {
         w.OpenBlock();
         w.OpenBlock();
         w.WriteLine("y");
         w.CloseBlock(false);
         w.CloseBlock(false);
       },
       "{\r\n\t{\r\n\t\ty\r\n\t}\r\n}\r\n"},
      {"close at 0", false,
       [](CTextWriter& w) {
         // Neither call may take the indentation below zero, so "z" starts without a tab.
         w.CloseBlock(false);
         w.Unindent();
         w.WriteLine("z");
       },
       "}\r\nz\r\n"},
      {"newlines", false,
       [](CTextWriter& w) {
         // Indented first to show that these newlines carry no tab; they are bare "\n", and counts
         // of 0 and -3 write nothing.
         w.Indent();
         w.WriteNewlines(2);
         w.WriteNewlines(0);
         w.WriteNewlines(-3);
       },
       "\n\n"},
      {"log write", false,
       [](CTextWriter& w) {
         w.Indent();
         w.Log("%s-%d", "n", 7);
       },
       "n-7"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Written(c.write, c.byteOrderMark), c.bytes) << c.name;
  }
}

TEST(TextWriter, FormattedTextIsCutAt510Characters) {
  const std::string long600(600, 'q');
  EXPECT_EQ(Written([&](CTextWriter& w) { w.Printf("%s", long600.c_str()); }, false), std::string(510, 'q') + "\r\n");
  EXPECT_EQ(Written([&](CTextWriter& w) { w.Log("%s", long600.c_str()); }, false), std::string(510, 'q'));
  // WriteLine does not format, so nothing cuts its text.
  EXPECT_EQ(Written([&](CTextWriter& w) { w.WriteLine(long600.c_str()); }, false), long600 + "\r\n");
}

TEST(TextReader, LinesAndResults) {
  struct Case {
    const char* name;
    std::string bytes;
    bool noByteOrderMark;
    Lines lines;
  };
  // A carriage return is dropped from the text but still counts as input: "\r" alone gives an
  // empty line with 3, while an empty stream gives 1.
  const Case cases[] = {
      {"last line unterminated", "a\r\nb", false, {{"a", 2}, {"b", 3}, {"", 1}}},
      {"last line terminated", "a\nb\n", false, {{"a", 2}, {"b", 2}, {"", 1}}},
      {"empty stream", "", false, {{"", 1}}},
      {"mark skipped",
       "\xEF\xBB\xBF"
       "A\n",
       false,
       {{"A", 2}, {"", 1}}},
      {"mark kept when asked",
       "\xEF\xBB\xBF"
       "A\n",
       true,
       {{"\xEF\xBB\xBF"
         "A",
         2},
        {"", 1}}},
      {"mark alone is too short to skip", "\xEF\xBB\xBF", false, {{"\xEF\xBB\xBF", 3}, {"", 1}}},
      {"no mark", "abcd\n", false, {{"abcd", 2}, {"", 1}}},
      {"returns anywhere", "x\ry\r\r\n\r\n", false, {{"xy", 2}, {"", 2}, {"", 1}}},
      {"lone return", "\r", false, {{"", 3}, {"", 1}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadAllLines(c.bytes, c.noByteOrderMark), c.lines) << c.name;
    EXPECT_EQ(ReadAllLines(c.bytes, c.noByteOrderMark, true), c.lines) << c.name << ", reading ahead";
  }
}

TEST(TextReader, LongLinesAreCutAndTheNextLineStillReads) {
  const std::string longLine(40000, 'k');
  const Lines lines = ReadAllLines(longLine + "\nnext\n", false);
  // Three entries mean the rest of the cut line was skipped up to its line feed, not returned as
  // further lines.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].first, std::string(String::kMaxLength, 'k'));
  EXPECT_EQ(lines[1], (std::pair<std::string, u32>("next", 2)));

  const std::string medium(1000, 'm');  // spans many of the reader's pieces
  EXPECT_EQ(ReadAllLines(medium, false)[0].first, medium);
  EXPECT_EQ(ReadAllLines(longLine + "\nnext\n", false, true), lines);
}

TEST(TextReader, ReadingAheadGivesTheSameLinesAcrossBlocksAndGivesBackWhatItDidNotUse) {
  // Line ends and carriage returns on both sides of the reader's block edge.
  std::string text;
  for (u32 i = 0; text.size() < 3 * CTextReader::kReadAhead; ++i) {
    text += std::string(i % 97, static_cast<char>('a' + i % 26));
    text += i % 3 ? "\r\n" : "\n";
    if (i % 5 == 0) text += "\r";
  }
  EXPECT_EQ(ReadAllLines(text, true, true), ReadAllLines(text, true, false));
  // With kReadAhead - 1 letters in front, "\r" is the last byte of the first block and "\n" the
  // first byte of the second.
  const std::string edge = std::string(CTextReader::kReadAhead - 1, 'e') + "\r\nafter\n";
  EXPECT_EQ(ReadAllLines(edge, true, true), ReadAllLines(edge, true, false));

  // Two lines read, then the reader goes: the stream stands after them.
  CStream stream(const_cast<char*>(text.data()), static_cast<u32>(text.size()), false);
  // Offset just past the last line read. The text begins "\n\rb\r\n", so it becomes 1 after the
  // first line and 5 after the second.
  u32 expected = 0;
  {
    CTextReader reader(&stream, true, true);
    String line;
    for (int i = 0; i < 2; ++i) {
      reader.ReadLine(line);
      expected = static_cast<u32>(text.find('\n', expected)) + 1;
    }
    // While the reader lives, the stream is further on because a block was taken ahead; leaving
    // the scope destroys the reader, which moves the stream back.
    EXPECT_GT(stream.Tell(), expected);
  }
  EXPECT_EQ(stream.Tell(), expected);
}

TEST(TextReader, WideLines) {
  // "ab\r\n", U+20AC, "\n" and a last unit without a line feed, little-endian.
  const std::string bytes("a\0b\0\r\0\n\0\xAC\x20\n\0z\0", 14);
  CStream stream(const_cast<char*>(bytes.data()), static_cast<u32>(bytes.size()), false);
  CTextReader reader(&stream, false);
  StringW line;
  EXPECT_EQ(reader.ReadLine(line), 2u);
  EXPECT_EQ(line, u"ab");
  EXPECT_EQ(reader.ReadLine(line), 2u);
  EXPECT_EQ(line, u"\u20AC");
  EXPECT_EQ(reader.ReadLine(line), 3u);
  EXPECT_EQ(line, u"z");
  EXPECT_EQ(reader.ReadLine(line), 1u);
  EXPECT_TRUE(line.IsEmpty());
}
