/*
 * Pins the byte layout that CChunkWriter produces and CChunkReader accepts, and what both leave
 * behind on failure. Writer tests compare the stream's bytes with literals; reader tests feed
 * handmade bytes, or rewind a stream the writer filled and read it back in the same order. Values
 * carry no type marks, so reads must match the writes in kind and sequence. Reals travel as signed
 * 32-bit words scaled by 65536, low byte first, and strings as a 16-bit count that includes the
 * terminator.
 */
#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/Memory.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using namespace vost;

namespace {

using Bytes = std::vector<u8>;

// Copies the bytes out, so the result stays valid after the stream is gone.
Bytes Written(const CMemoryStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetLength()); }

template <typename F>
Bytes Write(F write) {
  CMemoryStream s;
  CChunkWriter w;
  // Attach writes no header, so the bytes returned are those of the value alone; Begin would put a
  // tag and a version in front.
  w.Attach(&s);
  EXPECT_TRUE(write(w));
  return Written(s);
}

String Repeat(char c, int n) { return String(std::string(n, c).c_str()); }

}  // namespace

TEST(ChunkWriter, StringBytes) {
  EXPECT_EQ(Write([](CChunkWriter& w) { return w.WriteString(String("")); }), (Bytes{0x01, 0x00, 0x00}));
  EXPECT_EQ(Write([](CChunkWriter& w) { return w.WriteString(String("abc")); }),
            (Bytes{0x04, 0x00, 0x61, 0x62, 0x63, 0x00}));
  EXPECT_EQ(Write([](CChunkWriter& w) { return w.WriteString(StringW(u"")); }), (Bytes{0x01, 0x00, 0x00, 0x00}));
  EXPECT_EQ(Write([](CChunkWriter& w) { return w.WriteString(StringW(u"a\u20ac")); }),
            (Bytes{0x03, 0x00, 0x61, 0x00, 0xAC, 0x20, 0x00, 0x00}));
}

TEST(ChunkWriter, RealBytes) {
  struct Case {
    float value;
    Bytes bytes;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // Worked example: 1.5 * 65536 = 98304 = 0x00018000, stored as 00 80 01 00, while -1.5 is
  // 0xFFFE8000. 0.00001 * 65536 is about 0.66, which truncates to 0. Values outside the signed
  // 32-bit range stop at its ends, and NaN becomes 0.
  const Case cases[] = {
      {1.5f, {0x00, 0x80, 0x01, 0x00}},      {-1.5f, {0x00, 0x80, 0xFE, 0xFF}},
      {0.00001f, {0x00, 0x00, 0x00, 0x00}},                                          // truncated
      {-0.00001f, {0x00, 0x00, 0x00, 0x00}},                                         // toward zero, not down
      {40000.0f, {0xFF, 0xFF, 0xFF, 0x7F}},                                          // clamped
      {-40000.0f, {0x00, 0x00, 0x00, 0x80}}, {-32768.0f, {0x00, 0x00, 0x00, 0x80}},  // exactly the lowest word
      {inf, {0xFF, 0xFF, 0xFF, 0x7F}},       {-inf, {0x00, 0x00, 0x00, 0x80}},
      {nan, {0x00, 0x00, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Write([&](CChunkWriter& w) { return w.WriteReal(c.value); }), c.bytes) << c.value;
  }
}

TEST(ChunkWriter, RecordsKeepTheirFieldOrder) {
  // 0.25 is 0x4000, 0.5 0x8000, 0.75 0xC000, 1 0x10000.
  const Bytes colour = Write([](CChunkWriter& w) { return w.WriteColor4(Color4{1, 0.25f, 0.5f, 0.75f}); });
  EXPECT_EQ(colour, (Bytes{0, 0, 1, 0, 0, 0x40, 0, 0, 0, 0x80, 0, 0, 0, 0xC0, 0, 0}));
  const Bytes rect = Write([](CChunkWriter& w) { return w.WriteRect(Rect{0.25f, 0.5f, 0.75f, 1}); });
  EXPECT_EQ(rect, (Bytes{0, 0x40, 0, 0, 0, 0x80, 0, 0, 0, 0xC0, 0, 0, 0, 0, 1, 0}));

  Matrix43 m;
  // Numbers the elements 0 to 11 in row order, so row 2 holds 6, 7, 8. Word i then carries i in
  // its third byte, the low byte of the integer half, and a swapped row or column would show.
  for (int r = 0; r < 4; ++r) m.rows[r] = Vec3{r * 3.0f, r * 3.0f + 1, r * 3.0f + 2};
  const Bytes matrix = Write([&](CChunkWriter& w) { return w.WriteMatrix43(m); });
  ASSERT_EQ(matrix.size(), 48u);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(matrix[i * 4 + 2], i) << "word " << i;  // the integer part

  // Fixed{1} holds the raw word 1, not the number 1.0, so it is written without scaling; -1 gives
  // four 0xFF bytes.
  const Bytes raw = Write([](CChunkWriter& w) { return w.WriteVec2x(Vec2x{Fixed{1}, Fixed{-1}}); });
  EXPECT_EQ(raw, (Bytes{1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(ChunkWriter, BeginWritesTheHeaderInFileOrder) {
  CMemoryStream s;
  CChunkWriter w;
  // The first letter sits in the lowest byte, because the low byte is written first and the file
  // then reads in text order.
  const u32 tag = 'S' | ('I' << 8) | ('3' << 16) | ('2' << 24);  // "SI32" as read from the file
  EXPECT_TRUE(w.Begin(&s, tag, 7));
  EXPECT_EQ(Written(s), (Bytes{'S', 'I', '3', '2', 7, 0, 0, 0}));
  EXPECT_EQ(w.GetVersion(), 7u);

  u8 small[4];
  // The header takes eight bytes, four of tag and four of version, so a four-byte stream cannot
  // hold it.
  CStream full(small, 4, true);
  EXPECT_FALSE(w.Begin(&full, tag, 7));
}

TEST(ChunkWriter, ReserveAndPatchASizeField) {
  CMemoryStream s;
  CChunkWriter w;
  w.Attach(&s);
  ASSERT_TRUE(w.WriteU32(0xAABBCCDD));
  u32 at = 0;
  ASSERT_TRUE(w.Reserve(4, &at));
  EXPECT_EQ(at, 4u);
  ASSERT_TRUE(w.WriteString(String("abc")));
  // The size leaves out its own four bytes: the field starts at 4, the text ends at 14, and 14 - 8
  // = 6, a two-byte count plus "abc" and its terminator.
  const u32 size = w.Tell() - (at + 4);
  EXPECT_TRUE(w.WriteAt(at, &size, 4));
  EXPECT_EQ(w.Tell(), 14u);  // back at the end
  EXPECT_EQ(Written(s), (Bytes{0xDD, 0xCC, 0xBB, 0xAA, 6, 0, 0, 0, 4, 0, 'a', 'b', 'c', 0}));
}

TEST(ChunkWriter, ReserveAndWriteAtFailures) {
  u8 bytes[6];
  CStream full(bytes, 6, true);
  CChunkWriter w;
  w.Attach(&full);
  ASSERT_TRUE(w.Write("abcd", 4));
  u32 at = 99;
  // Four of the six bytes are used, so four more do not fit. The position is still reported
  // through the pointer although the call fails.
  EXPECT_FALSE(w.Reserve(4, &at));
  EXPECT_EQ(at, 4u);  // the position before the call
  EXPECT_EQ(w.Tell(), 4u);

  EXPECT_FALSE(w.WriteAt(5, "x", 1));  // the seek target is past the length
  EXPECT_EQ(w.Tell(), 4u);
  // A write that does not fit fails, and the writer is still where it was.
  EXPECT_FALSE(w.WriteAt(2, "xyzuvw", 6));
  EXPECT_EQ(w.Tell(), 4u);
  EXPECT_TRUE(w.WriteAt(0, "Z", 1));
  EXPECT_EQ(bytes[0], 'Z');

  CChunkWriter detached;
  EXPECT_FALSE(detached.WriteU32(1));
  EXPECT_FALSE(detached.Reserve(4, &at));
}

TEST(ChunkReader, ReadsTheFixedWordAsFloat) {
  // Three words, low byte first: 0xFFFFFFFF is -1 raw, 0xFFFE8000 is -98304 raw, and 0x7FFFFFFF is
  // the largest positive word.
  const u8 bytes[] = {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x80, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F};
  CStream s(const_cast<u8*>(bytes), sizeof bytes, false);
  CChunkReader r;
  // With true, Begin reads no header, so the first read starts at the stream's current position.
  r.Begin(&s, true);
  float a = 0, b = 0, c = 0;
  ASSERT_TRUE(r.ReadReal(a));
  ASSERT_TRUE(r.ReadReal(b));
  ASSERT_TRUE(r.ReadReal(c));
  EXPECT_EQ(a, -1.0f / 65536.0f);
  EXPECT_EQ(b, -1.5f);
  EXPECT_EQ(c, 32768.0f);  // 0x7FFFFFFF / 65536 rounds to the float's 24 bits
}

TEST(ChunkReader, RoundTripsEveryValueKind) {
  CMemoryStream s;
  CChunkWriter w;
  w.Attach(&s);
  // The fractions here, such as 9.5 and 0.25, are exact in 1/65536 steps; that lets the
  // comparisons after the round trip ask for equality.
  Matrix33 m33{{{1, 2, 3}, {4, 5, 6}, {7, 8, 9.5f}}};
  Matrix43 m43{{{1, 0, 0}, {0, -1, 0}, {0, 0, 0.25f}, {10, -20, 30}}};
  Matrix43x m43x{{{Fixed{1}, Fixed{2}, Fixed{3}}, {}, {}, {Fixed{-4}, Fixed{5}, Fixed{6}}}};
  ASSERT_TRUE(w.WriteU32(0xDEADBEEF) && w.WriteReal(-2.75f) && w.WriteVec2(Vec2{1, -2}) &&
              w.WriteVec3(Vec3{0.5f, 1.5f, -3}) && w.WriteRect(Rect{1, 2, 3, 4}) &&
              w.WriteColor4(Color4{0.5f, 1, 0, 0.25f}) && w.WriteMatrix33(m33) && w.WriteMatrix43(m43) &&
              w.WriteFixed(Fixed{-7}) && w.WriteVec3x(Vec3x{Fixed{1}, Fixed{2}, Fixed{3}}) && w.WriteMatrix43x(m43x) &&
              w.WriteString(String("text")) && w.WriteString(StringW(u"wide")));
  // Reader and writer share the stream's position, which stands at the end after the writes.
  ASSERT_TRUE(s.Seek(0, IStream::kSeekStart));

  CChunkReader r;
  r.Begin(&s, true);
  u32 word = 0;
  float real = 0;
  Vec2 v2;
  Vec3 v3;
  Rect rect;
  Color4 colour;
  Matrix33 r33;
  Matrix43 r43;
  Fixed fixed;
  Vec3x v3x;
  Matrix43x r43x;
  String text;
  StringW wide;
  ASSERT_TRUE(r.ReadU32(word) && r.ReadReal(real) && r.ReadVec2(v2) && r.ReadVec3(v3) && r.ReadRect(rect) &&
              r.ReadColor4(colour) && r.ReadMatrix33(r33) && r.ReadMatrix43(r43) && r.ReadFixed(fixed) &&
              r.ReadVec3x(v3x) && r.ReadMatrix43x(r43x) && r.ReadString(text) && r.ReadString(wide));
  EXPECT_EQ(word, 0xDEADBEEF);
  EXPECT_EQ(real, -2.75f);
  EXPECT_EQ(v2, (Vec2{1, -2}));
  EXPECT_EQ(v3, (Vec3{0.5f, 1.5f, -3}));
  EXPECT_EQ(rect, (Rect{1, 2, 3, 4}));
  EXPECT_EQ(colour, (Color4{0.5f, 1, 0, 0.25f}));
  EXPECT_EQ(r33, m33);
  EXPECT_EQ(r43, m43);
  EXPECT_EQ(fixed, Fixed{-7});
  EXPECT_EQ(v3x, (Vec3x{Fixed{1}, Fixed{2}, Fixed{3}}));
  EXPECT_EQ(r43x, m43x);
  EXPECT_TRUE(text == "text");
  EXPECT_TRUE(wide == u"wide");
  // Being at the end shows that the reads took exactly as many bytes as the writes produced.
  EXPECT_TRUE(r.IsEnd());
  EXPECT_FALSE(r.HasFailed());
}

TEST(ChunkReader, StringCounts) {
  struct Case {
    Bytes bytes;
    bool ok;
    std::string text;
  };
  // The target starts as "keep". It survives only when the count itself cannot be read; once a
  // count is there, a refused or shortened string leaves the target empty. 0x9C40 is 40000 and
  // 0x7FFF is 32767, both above the largest count of 32766.
  const Case cases[] = {
      {{0x01, 0x00, 0x00}, true, ""},
      {{0x00, 0x00}, true, ""},                         // count 0
      {{0x04, 0x00, 'a', 'b', 'c', 'X'}, true, "abc"},  // the last unit is a terminator whatever it held
      {{0x04, 0x00, 'a', 'b'}, false, ""},              // characters cut short
      {{0x04}, false, "keep"},                          // the count itself cut short
      {{0xFF, 0x7F, 'a'}, false, ""},                   // 32767: past what a string holds
      {{0x40, 0x9C, 'a'}, false, ""},                   // 40000
  };
  for (const Case& c : cases) {
    CStream s(const_cast<u8*>(c.bytes.data()), static_cast<u32>(c.bytes.size()), false);
    CChunkReader r;
    r.Begin(&s, true);
    String text("keep");
    EXPECT_EQ(r.ReadString(text), c.ok) << c.text;
    EXPECT_EQ(std::string(text.GetCStr()), c.text);
    // A read that returns false does not set the failure flag, so callers have to look at the
    // return value.
    EXPECT_FALSE(r.HasFailed());
  }
}

TEST(ChunkReader, LongestStringsRoundTrip) {
  // Count 32766 is the largest accepted: 32765 characters, a full string.
  CMemoryStream s;
  CChunkWriter w;
  w.Attach(&s);
  const String longest = Repeat('z', String::kMaxLength);
  ASSERT_TRUE(w.WriteString(longest));
  ASSERT_TRUE(w.WriteString(String("short")));
  // Joins the two count bytes, low one first: 32765 characters plus the terminator make 32766.
  EXPECT_EQ(s.GetData()[0] | (s.GetData()[1] << 8), 32766);
  ASSERT_TRUE(s.Seek(0, IStream::kSeekStart));

  CChunkReader r;
  r.Begin(&s, true);
  // Same capacity as the incoming text, and shared: the read must write into
  // a private copy, not through the block the other string still uses.
  String text = Repeat('y', String::kMaxLength);
  String shared = text;
  ASSERT_TRUE(r.ReadString(text));
  EXPECT_TRUE(text == longest);
  EXPECT_TRUE(shared == Repeat('y', String::kMaxLength));
  // Reads five characters into the string that just held 32765, so nothing of the longer text may
  // remain.
  ASSERT_TRUE(r.ReadString(text));
  EXPECT_TRUE(text == "short");
}

TEST(ChunkReader, StringReadWithoutMemoryLeavesASharedBlockAlone) {
  CMemoryStream s;
  CChunkWriter w;
  w.Attach(&s);
  ASSERT_TRUE(w.WriteString(Repeat('n', 40)));
  ASSERT_TRUE(s.Seek(0, IStream::kSeekStart));

  // Both strings are built before the failure is armed; otherwise one of their own allocations
  // would be the one to fail.
  String text = Repeat('o', 40);  // capacity 41, the incoming count
  String shared = text;
  CChunkReader r;
  r.Begin(&s, true);
  FailNthAllocation(1);  // the private copy cannot be made
  // The result is kept in a variable so that the failure can be switched off before the test
  // macros run.
  const bool read = r.ReadString(text);
  FailNthAllocation(0);
  EXPECT_FALSE(read);
  // A read that runs out of memory empties its target instead of restoring the old text.
  EXPECT_TRUE(text.IsEmpty());
  EXPECT_TRUE(shared == Repeat('o', 40));
}

TEST(ChunkReader, WideStringLimitCountsUnits) {
  const Bytes bytes = {0x03, 0x00, 'h', 0x00, 0xAC, 0x20, 0x00, 0x00};
  CStream s(const_cast<u8*>(bytes.data()), static_cast<u32>(bytes.size()), false);
  CChunkReader r;
  r.Begin(&s, true);
  StringW text;
  ASSERT_TRUE(r.ReadString(text));
  EXPECT_TRUE(text == u"h\u20ac");

  // 0x7FFF is 32767, one more than the largest count. The refusal also clears the text left by the
  // read before it.
  const Bytes tooLong = {0xFF, 0x7F, 0x00, 0x00};
  CStream t(const_cast<u8*>(tooLong.data()), static_cast<u32>(tooLong.size()), false);
  r.Begin(&t, true);
  EXPECT_FALSE(r.ReadString(text));
  EXPECT_TRUE(text.IsEmpty());
}

TEST(ChunkReader, AtTheEndEveryReadFailsButAnEmptyOne) {
  u8 bytes[4] = {1, 2, 3, 4};
  CStream s(bytes, 4, false);
  // Seeking to the length itself is allowed; position 4 of 4 is the end, where no byte is left.
  ASSERT_TRUE(s.Seek(4, IStream::kSeekStart));
  CChunkReader r;
  r.Begin(&s, true);
  // The starting values are markers: the checks below find them unchanged after the failed reads.
  u32 word = 77;
  float real = 5;
  Vec3 v{1, 2, 3};
  String text("keep");
  EXPECT_FALSE(r.ReadU32(word));
  EXPECT_FALSE(r.ReadReal(real));
  EXPECT_FALSE(r.ReadVec3(v));
  EXPECT_FALSE(r.ReadString(text));
  EXPECT_FALSE(r.Skip(1));
  EXPECT_TRUE(r.Read(&word, 0));
  EXPECT_TRUE(r.Skip(0));
  EXPECT_EQ(word, 77u);
  EXPECT_EQ(real, 5.0f);
  EXPECT_EQ(v, (Vec3{1, 2, 3}));
  EXPECT_TRUE(text == "keep");
  EXPECT_FALSE(r.HasFailed());

  // A short value leaves its target alone too.
  ASSERT_TRUE(s.Seek(0, IStream::kSeekStart));
  // A Vec2 needs eight bytes and four are there. The first component could be read, yet it must
  // not reach the target.
  Vec2 v2{8, 9};
  EXPECT_FALSE(r.ReadVec2(v2));
  EXPECT_EQ(v2, (Vec2{8, 9}));

  CChunkReader detached;
  EXPECT_TRUE(detached.IsEnd());
  EXPECT_FALSE(detached.ReadU32(word));
  EXPECT_EQ(detached.Tell(), 0u);
  EXPECT_EQ(detached.GetLength(), 0u);
}

TEST(ChunkReader, ARawValueCutShortLeavesItsTargetAlone) {
  // One byte short of each value: the bytes that are there must not land.
  const Bytes ones(48, 0x11);
  // Runs one read on a stream of size - 1 bytes and passes its result on. The callbacks return
  // true when the read was refused and the target kept its value. The fill 0x11 differs from those
  // starting values, so a partial copy would be noticed.
  const auto shortOf = [&](u32 size, auto read) {
    Bytes bytes(ones.begin(), ones.begin() + (size - 1));
    CStream s(bytes.data(), static_cast<u32>(bytes.size()), false);
    CChunkReader r;
    r.Begin(&s, true);
    return read(r);
  };
  EXPECT_TRUE(shortOf(4, [](CChunkReader& r) {
    u32 word = 77;
    return !r.ReadU32(word) && word == 77;
  }));
  EXPECT_TRUE(shortOf(4, [](CChunkReader& r) {
    Fixed f{5};
    return !r.ReadFixed(f) && f == Fixed{5};
  }));
  EXPECT_TRUE(shortOf(8, [](CChunkReader& r) {
    Vec2x v{};
    return !r.ReadVec2x(v) && v == Vec2x{};
  }));
  EXPECT_TRUE(shortOf(12, [](CChunkReader& r) {
    Vec3x v{};
    return !r.ReadVec3x(v) && v == Vec3x{};
  }));
  // Nine words of four bytes make 36, and the twelve of a Matrix43x make 48, the full length of
  // the fill.
  EXPECT_TRUE(shortOf(36, [](CChunkReader& r) {
    Matrix33x m{};
    return !r.ReadMatrix33x(m) && m == Matrix33x{};
  }));
  EXPECT_TRUE(shortOf(48, [](CChunkReader& r) {
    Matrix43x m{};
    return !r.ReadMatrix43x(m) && m == Matrix43x{};
  }));
}

TEST(ChunkReader, BeginReadsWhatHeaderThereIs) {
  CChunkReader r;
  u8 none[1];
  CStream empty(none, 0, false);
  r.Begin(&empty, false);
  EXPECT_EQ(r.GetTag(), 0u);
  EXPECT_EQ(r.GetVersion(), 0u);

  u8 header[8] = {'S', 'I', '3', '2', 3, 0, 0, 0};
  CStream full(header, 8, false);
  r.Begin(&full, false);
  // The four tag bytes form one word, low byte first: 'S' is 0x53, 'I' 0x49, '3' 0x33 and '2'
  // 0x32.
  EXPECT_EQ(r.GetTag(), 0x32334953u);
  EXPECT_EQ(r.GetVersion(), 3u);

  // Only a tag: the version keeps the previous header's value.
  u8 tagOnly[4] = {'A', 'B', 'C', 'D'};
  CStream partial(tagOnly, 4, false);
  r.Begin(&partial, false);
  EXPECT_EQ(r.GetTag(), 0x44434241u);
  EXPECT_EQ(r.GetVersion(), 3u);

  // The earlier Begin consumed the eight header bytes, so the stream is rewound; position 0
  // afterwards then proves that nothing was read.
  ASSERT_TRUE(full.Seek(0, IStream::kSeekStart));
  r.Begin(&full, true);
  EXPECT_EQ(r.GetTag(), 0u);
  EXPECT_EQ(r.GetVersion(), 0u);
  EXPECT_EQ(full.Tell(), 0u);  // nothing read
}

TEST(ChunkReader, OnlySetFailedSetsTheFlagAndBeginClearsIt) {
  u8 bytes[2] = {};
  CStream s(bytes, 2, false);
  CChunkReader r;
  r.Begin(&s, true);
  u32 word;
  EXPECT_FALSE(r.ReadU32(word));
  EXPECT_FALSE(r.HasFailed());
  // Sets three kinds of state to see which of them Begin resets: the failure flag and the object
  // version are cleared, while the versioned mark stays.
  r.SetObjectVersion(4);
  r.SetVersioned();
  r.SetFailed("CDBNode::Read", "nChildren > MAX_CHILDREN");
  EXPECT_TRUE(r.HasFailed());
  r.Begin(&s, true);
  EXPECT_FALSE(r.HasFailed());
  EXPECT_EQ(r.GetObjectVersion(), 0u);
  EXPECT_TRUE(r.IsVersioned());
}
