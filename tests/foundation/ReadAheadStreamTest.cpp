// The read-ahead stream: what a reader gets from it, through its view and
// through its reads, is the source's bytes, positions and end.
#include "foundation/MemoryStream.h"
#include "foundation/ReadAheadStream.h"
#include "foundation/Stream.h"
#include "foundation/ZStream.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vost;

namespace {

std::vector<u8> Pattern(u32 n) {
  std::vector<u8> bytes(n);
  for (u32 i = 0; i < n; ++i) bytes[i] = static_cast<u8>(i * 7 + i / 251);
  return bytes;
}

/// A source that hands out at most `most` bytes a read, as a file or a
/// socket may.
class CTrickle : public CStream {
 public:
  CTrickle(std::vector<u8>& bytes, u32 most) : CStream(bytes.data(), u32(bytes.size()), false), m_uMost(most) {}
  i32 Read(void* buffer, u32 n) override { return CStream::Read(buffer, n < m_uMost ? n : m_uMost); }
  bool ReadAll(void* buffer, u32 n) override { return IStream::ReadAll(buffer, n); }
  CStream* GetMemoryView() override { return nullptr; }

 private:
  u32 m_uMost;
};

}  // namespace

// Reads of every size across window edges, through the view where it holds
// them and through Read where it does not, from sources that give whole
// windows or a few bytes at a time: the bytes, Tell and the end are the
// source's.
TEST(ReadAheadStream, ReadsTheSourcesBytesInAnyPieces) {
  const std::vector<u8> expected = Pattern(1000);
  struct Case {
    u32 window;
    u32 trickle;  // 0: whole reads
  };
  for (const Case c : {Case{7, 0}, Case{7, 3}, Case{64, 0}, Case{1, 0}, Case{4096, 5}, Case{0, 0}}) {
    SCOPED_TRACE(testing::Message() << "window " << c.window << " trickle " << c.trickle);
    std::vector<u8> bytes = expected;
    CTrickle source(bytes, c.trickle ? c.trickle : 0xFFFFFFFFu);
    CReadAheadStream s(&source, c.window);
    EXPECT_EQ(s.GetLength(), 1000u);
    std::vector<u8> got;
    u32 piece = 0;
    while (!s.IsEOF()) {
      piece = piece % 23 + 1;
      u8 buffer[32];
      CStream* view = s.GetMemoryView();
      const u8* direct = view ? view->TakeDirect(piece) : nullptr;
      if (direct) {
        got.insert(got.end(), direct, direct + piece);
        continue;
      }
      const u32 before = s.Tell();
      const i32 n = s.Read(buffer, piece);
      ASSERT_GT(n, 0);
      EXPECT_EQ(s.Tell(), before + u32(n));
      got.insert(got.end(), buffer, buffer + n);
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(s.Tell(), 1000u);
    u8 byte;
    EXPECT_FALSE(s.ReadAll(&byte, 1));
  }
}

// A compressed source cut short: the bytes before the damage come, then the
// stream ends where the source ran out.
TEST(ReadAheadStream, ADamagedSourceEndsWhereItRanOut) {
  const std::vector<u8> plain = Pattern(200000);
  CMemoryStream packed;
  {
    CZStream z(&packed, true, 0, 0);
    ASSERT_EQ(z.Write(plain.data(), u32(plain.size())), i32(plain.size()));
    ASSERT_TRUE(z.Close());
  }
  CStream cut(packed.GetData(), packed.GetLength() / 2, false);
  CZStream z(&cut, false, 0, 0);
  CReadAheadStream s(&z, 4096);
  std::vector<u8> got(plain.size());
  const i32 n = s.Read(got.data(), u32(got.size()));
  ASSERT_GT(n, 0);
  ASSERT_LT(n, i32(plain.size()));
  EXPECT_TRUE(std::equal(got.begin(), got.begin() + n, plain.begin()));
  EXPECT_TRUE(s.IsEOF());
  EXPECT_EQ(s.GetLength(), u32(n));
  EXPECT_EQ(s.Tell(), u32(n));
}

TEST(ReadAheadStream, SeeksInTheWindowAndThroughTheSource) {
  std::vector<u8> bytes = Pattern(300);
  CStream source(bytes.data(), 300, false);
  CReadAheadStream s(&source, 16);
  u8 b = 0;
  ASSERT_TRUE(s.ReadAll(&b, 1));
  // Within the window: back and forth.
  EXPECT_TRUE(s.Seek(10, IStream::kSeekCurrent));
  EXPECT_TRUE(s.ReadAll(&b, 1));
  EXPECT_EQ(b, bytes[11]);
  EXPECT_TRUE(s.Seek(-12, IStream::kSeekCurrent));
  EXPECT_TRUE(s.ReadAll(&b, 1));
  EXPECT_EQ(b, bytes[0]);
  // Past the window, forward and back, through the source.
  EXPECT_TRUE(s.Seek(200, IStream::kSeekStart));
  EXPECT_EQ(s.Tell(), 200u);
  EXPECT_TRUE(s.ReadAll(&b, 1));
  EXPECT_EQ(b, bytes[200]);
  EXPECT_TRUE(s.Seek(40, IStream::kSeekCurrent));
  EXPECT_TRUE(s.ReadAll(&b, 1));
  EXPECT_EQ(b, bytes[241]);
  EXPECT_TRUE(s.Seek(3, IStream::kSeekStart));
  EXPECT_TRUE(s.ReadAll(&b, 1));
  EXPECT_EQ(b, bytes[3]);
  // A seek the source refuses moves nothing.
  EXPECT_FALSE(s.Seek(1000, IStream::kSeekStart));
  EXPECT_EQ(s.Tell(), 4u);
  EXPECT_TRUE(s.ReadAll(&b, 1));
  EXPECT_EQ(b, bytes[4]);
  EXPECT_TRUE(s.Seek(0, IStream::kSeekEnd));
  EXPECT_TRUE(s.IsEOF());
  EXPECT_EQ(s.Tell(), 300u);
  EXPECT_EQ(s.Write(&b, 1), -1);
}
