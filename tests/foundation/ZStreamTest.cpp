/*
 * Tests the compressing stream against Python's zlib in both directions, so that an error shared
 * by its own reader and writer cannot hide. WriteDirect produces stored data, PythonZlib makes or
 * unpacks zlib bodies, and Header and Concat put a 12-byte header (magic, uncompressed size,
 * compressed size) in front of a body. The reading side accepts data with such a header or a bare
 * zlib body. The writing side puts placeholders into the target first and fills in the sizes at
 * Close, so output is complete after Close alone. The later tests use damaged data, false size
 * claims, failing targets and failing allocations.
 */
#include "ExternalTool.h"
#include "foundation/Memory.h"
#include "foundation/MemoryStream.h"
#include "foundation/Stream.h"
#include "foundation/ZStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace vost;
using vost::test::FromHex;
using vost::test::RunTool;
using vost::test::ScratchDir;

namespace {

using Bytes = std::vector<unsigned char>;

// Text-like bytes: compressible, but not trivially so.
Bytes Texty(size_t n, unsigned seed) {
  // The `% 8` below matches the eight words in this table; change both together.
  static const char* const kWords[] = {"node ", "value ", "template ", "{ ", "}; ", "x = 12;\r\n", "colour ", "\t"};
  const Bytes noise = vost::test::RandomBytes(n, seed);
  Bytes out;
  // The noise has n bytes and is reused from its start if the words need more picks. For n = 0 the
  // loop test fails at once, so `i % n` is not evaluated.
  for (size_t i = 0; out.size() < n; ++i) {
    const char* word = kWords[noise[i % n] % 8];
    out.insert(out.end(), word, word + std::strlen(word));
    // Values 251 to 255, about one pick in fifty, add a raw byte that breaks up the repeating
    // words.
    if (noise[i % n] > 250) out.push_back(noise[(i * 7) % n]);
  }
  // The last word may run past n bytes, so the excess is cut off.
  out.resize(n);
  return out;
}

// Runs a python3 zlib function over `data` and returns its result.
Bytes PythonZlib(const std::string& call, const Bytes& data) {
  // The directory object has to live until the tool has read the file from it, hence the local
  // variable.
  ScratchDir dir;
  const std::string path = dir.Write("in.bin", data);
  // `call` is a Python expression in which `d` is the input. The result travels as hex digits
  // because the tool's output is taken as text. The script stands in double quotes on the command
  // line, so `call` must not contain any.
  return FromHex(
      RunTool("/usr/bin/python3 -c \"import sys, zlib; d = open(sys.argv[1], 'rb').read(); sys.stdout.write(" + call +
              ".hex())\" " + path));
}

// Both sizes are stored low byte first. They are parameters, not taken from a body, so that tests
// can claim sizes that are untrue.
Bytes Header(const char* magic, u32 uncompressed, u32 compressed) {
  Bytes out(magic, magic + 4);
  for (u32 word : {uncompressed, compressed}) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(word >> (8 * i)));
  }
  return out;
}

Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The last byte is cast before the shift: as a plain int, a byte of 128 or more would be moved
// into the sign bit.
u32 WordAt(const u8* bytes) { return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<u32>(bytes[3]) << 24; }

// Takes the whole stream from its beginning, whatever its current position.
Bytes Contents(const CStream& s) { return Bytes(s.GetData(), s.GetData() + s.GetLength()); }

// Two zero buffer sizes select writing straight to the target. The contents are taken after Close,
// since the sizes in the header are filled in there. Empty data skips Write and still gives a
// complete stream.
Bytes WriteDirect(const Bytes& data) {
  CMemoryStream target;
  CZStream z(&target, true, 0, 0);
  if (!data.empty()) {
    EXPECT_EQ(z.Write(data.data(), static_cast<u32>(data.size())), static_cast<i32>(data.size()));
  }
  EXPECT_TRUE(z.Close());
  return Contents(target);
}

// Turns the forced failure off in its destructor, so a test that returns early does not leave it
// armed for the next one.
struct DisarmAllocationFailure {
  ~DisarmAllocationFailure() { FailNthAllocation(0); }
};

// A source with no memory view that hands out at most `piece` bytes a read,
// so that the data's last bytes come in reads of their own.
class CPieceStream : public IStream {
 public:
  // Keeps a reference to the bytes, so they must outlive the stream. `piece` must be above zero
  // for reading: with 0 every Read returns 0.
  CPieceStream(const Bytes& bytes, u32 piece) : m_Bytes(bytes), m_uPiece(piece) {}
  i32 Write(const void*, u32) override { return -1; }
  i32 Read(void* buffer, u32 n) override {
    // The request is limited first by the piece and then by what is left. m_uAt does not pass the
    // size, so the subtraction cannot wrap, and at the end the result is 0.
    u32 take = n < m_uPiece ? n : m_uPiece;
    if (take > m_Bytes.size() - m_uAt) take = static_cast<u32>(m_Bytes.size() - m_uAt);
    std::memcpy(buffer, m_Bytes.data() + m_uAt, take);
    m_uAt += take;
    return static_cast<i32>(take);
  }
  u32 GetLength() const override { return static_cast<u32>(m_Bytes.size()); }
  bool CanRead() const override { return true; }
  bool CanWrite() const override { return false; }
  bool Advance(u32) override { return false; }
  // Moves from the start are the one kind supported, up to and including the end. That is enough
  // for a reader to go back to where its data began.
  bool Seek(i32 offset, u32 origin) override {
    if (origin != kSeekStart || offset < 0 || static_cast<size_t>(offset) > m_Bytes.size()) return false;
    m_uAt = static_cast<u32>(offset);
    return true;
  }
  u32 Tell() const override { return m_uAt; }

 private:
  const Bytes& m_Bytes;
  u32 m_uPiece;
  u32 m_uAt = 0;
};

}  // namespace

TEST(ZStream, WrittenStreamHasTheHeaderAndAZlibBodyPythonReads) {
  // Four kinds of input: tiny, well compressible, random bytes that hardly shrink, and nothing at
  // all.
  for (const Bytes& data : {Bytes{'a', 'b', 'c'}, Texty(50000, 1), vost::test::RandomBytes(9000, 2), Bytes{}}) {
    CMemoryStream target;
    ASSERT_EQ(target.Write("pre", 3), 3);  // the header goes where the target stands
    CZStream z(&target, true, 0, 0);
    ASSERT_GE(target.GetLength(), 15u);
    EXPECT_EQ(std::memcmp(target.GetData() + 3, "QvZPQvZPQvZP", 12), 0);  // the placeholder
    EXPECT_EQ(z.GetLength(), IStream::kUnknownLength);
    if (!data.empty()) {
      ASSERT_EQ(z.Write(data.data(), static_cast<u32>(data.size())), static_cast<i32>(data.size()));
    }
    EXPECT_EQ(z.Tell(), data.size());
    ASSERT_TRUE(z.Close());

    EXPECT_EQ(target.Tell(), 15u);  // just after the header, not at the end
    const u8* header = target.GetData() + 3;
    EXPECT_EQ(std::memcmp(header, "QvZP", 4), 0);
    EXPECT_EQ(WordAt(header + 4), data.size());
    const u32 bodySize = WordAt(header + 8);
    ASSERT_EQ(target.GetLength(), 15u + bodySize);
    const Bytes body(header + 12, header + 12 + bodySize);
    // The top two bits of a zlib stream's second byte name the compression level class; 0 is the
    // fastest.
    EXPECT_EQ(body[1] >> 6, 0) << "level 1 is flagged as the fastest";
    EXPECT_EQ(PythonZlib("zlib.decompress(d)", body), data) << data.size() << " bytes";
  }
}

TEST(ZStream, ReadsDataPythonCompressed) {
  const Bytes data = Texty(30000, 3);
  const Bytes body = PythonZlib("zlib.compress(d, 9)", data);
  const u32 size = static_cast<u32>(data.size());
  struct Case {
    const char* name;
    Bytes stored;
    // With a header the length is known from its size field at once; a bare body has none and must
    // be read through first.
    u32 lengthBeforeReading;
  };
  const Case cases[] = {
      {"QvZP", Concat(Header("QvZP", size, static_cast<u32>(body.size())), body), size},
      {"QLZP", Concat(Header("QLZP", size, static_cast<u32>(body.size())), body), size},
      {"bare", body, IStream::kUnknownLength},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CStream source(const_cast<unsigned char*>(c.stored.data()), static_cast<u32>(c.stored.size()), false);
    CZStream z(&source, false, 0, 0);
    EXPECT_TRUE(z.CanRead());
    EXPECT_EQ(z.GetLength(), c.lengthBeforeReading);
    CMemoryStream loaded;
    ASSERT_TRUE(loaded.ReadFrom(&z));
    EXPECT_EQ(Contents(loaded), data);
    EXPECT_EQ(z.GetLength(), size);  // known once the end was read
    EXPECT_TRUE(z.IsEOF());
    EXPECT_TRUE(z.Close());
  }
}

TEST(ZStream, SmallStreamReadsToItsEnd) {
  const Bytes stored = WriteDirect({'a', 'b', 'c'});
  CStream source(const_cast<unsigned char*>(stored.data()), static_cast<u32>(stored.size()), false);
  CZStream z(&source, false, 0, 0);
  EXPECT_EQ(z.GetLength(), 3u);
  // Zero-filled, so the three bytes read are followed by a terminator for the comparison below.
  char buffer[10] = {};
  EXPECT_EQ(z.Read(buffer, 10), 3);
  EXPECT_EQ(std::string(buffer), "abc");
  EXPECT_TRUE(z.IsEOF());
  // A read after a proper end gives 0; -1 is kept for failures.
  EXPECT_EQ(z.Read(buffer, 10), 0);
}

TEST(ZStream, SeeksForwardAndBackInsideALargerSource) {
  const Bytes data = Texty(20000, 4);
  // The compressed data sits after other bytes and is followed by more.
  const Bytes stored = Concat(Concat(Bytes{'h', 'e', 'l', 'l', 'o'}, WriteDirect(data)), Bytes(100, 0xEE));
  for (bool bare : {false, true}) {
    SCOPED_TRACE(bare ? "bare" : "header");
    const Bytes input = bare ? Concat(Bytes{'h', 'e', 'l', 'l', 'o'}, PythonZlib("zlib.compress(d)", data)) : stored;
    CStream source(const_cast<unsigned char*>(input.data()), static_cast<u32>(input.size()), false);
    // The compressed data starts at offset 5, so a seek back must return the source to 5 and not
    // to its beginning.
    ASSERT_TRUE(source.Seek(5, IStream::kSeekStart));
    CZStream z(&source, false, 0, 0);
    struct Step {
      i32 offset;
      u32 origin;
      u32 position;
    };
    // The positions build on one another, because 64 bytes are read after each seek: from 100 the
    // stream stands at 164, and -50 leads to 114. From the end, 20000 - 7000 is 13000. The bare
    // body gives the same positions although its length is not known in advance.
    const Step steps[] = {
        {12345, IStream::kSeekStart, 12345}, {100, IStream::kSeekStart, 100},   {-50, IStream::kSeekCurrent, 114},
        {0, IStream::kSeekEnd, 20000},       {-7000, IStream::kSeekEnd, 13000}, {0, IStream::kSeekStart, 0},
        {50000, IStream::kSeekStart, 20000},  // past the end: reads to the end and succeeds
    };
    for (const Step& s : steps) {
      SCOPED_TRACE(s.offset);
      ASSERT_TRUE(z.Seek(s.offset, s.origin));
      EXPECT_EQ(z.Tell(), s.position);
      unsigned char buffer[64] = {};
      const i32 got = z.Read(buffer, 64);
      // A full 64 bytes, or what is left before the end; at position 20000 that is 0.
      const i32 expected = s.position + 64 <= data.size() ? 64 : static_cast<i32>(data.size() - s.position);
      ASSERT_EQ(got, expected);
      EXPECT_EQ(std::memcmp(buffer, data.data() + s.position, got), 0);
    }
    // Positions before the start, or beyond the end when counted from it, are refused, unlike the
    // 50000 from the start above.
    EXPECT_FALSE(z.Seek(-1, IStream::kSeekStart));
    EXPECT_FALSE(z.Seek(1, IStream::kSeekEnd));
  }
}

TEST(ZStream, RewindAfterTheEndReadsAgain) {
  const Bytes data = Texty(5000, 5);
  const Bytes stored = WriteDirect(data);
  CStream source(const_cast<unsigned char*>(stored.data()), static_cast<u32>(stored.size()), false);
  CZStream z(&source, false, 0, 0);
  Bytes buffer(6000);
  ASSERT_EQ(z.Read(buffer.data(), 6000), 5000);
  ASSERT_TRUE(z.IsEOF());
  // Peek at the end has no byte to give and fails, without clearing the end state.
  EXPECT_FALSE(z.Peek(buffer.data(), 1));
  EXPECT_TRUE(z.IsEOF());  // a seek that goes nowhere keeps the end
  // This seek does move, so the end state is cleared and the data is unpacked again from the
  // start.
  ASSERT_TRUE(z.Seek(0, IStream::kSeekStart));
  EXPECT_FALSE(z.IsEOF());
  ASSERT_EQ(z.Read(buffer.data(), 6000), 5000);
  EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 5000), data);
}

TEST(ZStream, BufferedWriteGrowsItsBufferAndMatchesADirectWrite) {
  const Bytes data = Texty(10000, 6);
  CMemoryStream target;
  CZStream z(&target, true, 4096, 4096);
  EXPECT_TRUE(z.IsBuffered());
  ASSERT_EQ(z.Write(data.data(), 10000), 10000);
  // 10000 + 4096 = 14096, against 2 * 4096 = 8192 for doubling.
  EXPECT_EQ(z.GetBuffer().GetCapacity(), 14096u);  // size + step beats twice the capacity
  EXPECT_EQ(z.GetLength(), 10000u);
  EXPECT_EQ(target.GetLength(), 0u);  // nothing reaches the target before Close
  // While it is buffered, a stream opened for writing can also seek and be read, because its data
  // is still uncompressed in memory.
  ASSERT_TRUE(z.Seek(0, IStream::kSeekStart));
  unsigned char first[4];
  ASSERT_EQ(z.Read(first, 4), 4);
  EXPECT_EQ(std::memcmp(first, data.data(), 4), 0);
  ASSERT_TRUE(z.Close());
  // Buffering changes when the target is written, not what is written: the bytes match a direct
  // write exactly.
  EXPECT_EQ(Contents(target), WriteDirect(data));
  EXPECT_EQ(target.Tell(), 12u);
}

TEST(ZStream, DamagedBodyGivesWhatCameBeforeThenFails) {
  const Bytes data = Texty(40000, 7);
  const Bytes good = WriteDirect(data);
  Bytes smashed = good;
  // Overwrites 64 bytes from the middle on, so a good first part remains to be delivered.
  for (size_t i = smashed.size() / 2; i < smashed.size() / 2 + 64; ++i) smashed[i] = 0xFF;
  const Bytes truncated(good.begin(), good.begin() + good.size() / 2);
  // The cast gives both pointers the same type, without which the braced list could not be
  // deduced: `smashed` is not const and `truncated` is.
  for (const Bytes* damaged : {static_cast<const Bytes*>(&smashed), &truncated}) {
    CStream source(const_cast<unsigned char*>(damaged->data()), static_cast<u32>(damaged->size()), false);
    CZStream z(&source, false, 0, 0);
    Bytes buffer(data.size());
    // The good bytes come back first as a short count. The failure shows on the following read, so
    // a caller that stops at a short count has to ask further to tell damage from the end.
    const i32 got = z.Read(buffer.data(), static_cast<u32>(buffer.size()));
    EXPECT_GT(got, 0);
    EXPECT_LT(got, static_cast<i32>(data.size()));
    EXPECT_EQ(z.Read(buffer.data(), 1), -1);
    EXPECT_TRUE(z.IsEOF());
    EXPECT_LT(z.GetResult(), 0);
    EXPECT_FALSE(z.Seek(0, IStream::kSeekStart));  // a failed stream stays failed
  }

  // Loading keeps the bytes that were good and reports the failure.
  CStream source(const_cast<unsigned char*>(truncated.data()), static_cast<u32>(truncated.size()), false);
  CZStream z(&source, false, 0, 0);
  CMemoryStream loaded;
  EXPECT_FALSE(loaded.ReadFrom(&z));
  ASSERT_GT(loaded.GetLength(), 0u);
  EXPECT_LT(loaded.GetLength(), data.size());
  EXPECT_EQ(std::memcmp(loaded.GetData(), data.data(), loaded.GetLength()), 0);
}

TEST(ZStream, TheDataIsCheckedAgainstItsTrailer) {
  // The trailer is the Adler-32 of the data: python's zlib writes it, zlib
  // checks it, and a change to any byte of it or of the data fails the read
  // at the data's end, whether the source lies in memory or comes a few bytes
  // at a time.
  const Bytes data = Texty(100000, 3);
  const Bytes good = PythonZlib("zlib.compress(d, 1)", data);
  Bytes wrongCheck = good;
  // The check's four bytes are stored high byte first. The last byte belongs to its low half, and
  // the byte three places before it to its high half; the data's first byte decides which is
  // changed. The XOR flips a single bit.
  wrongCheck[wrongCheck.size() - 1 - 3 * (data[0] & 1)] ^= 0x10;  // the low or the high half of the check
  Bytes wrongByte = good;
  wrongByte[good.size() / 2] ^= 0x01;
  struct Case {
    const char* name;
    const Bytes* stored;
    bool loads;
  };
  const Case cases[] = {
      {"good", &good, true}, {"check changed", &wrongCheck, false}, {"data changed", &wrongByte, false}};
  for (const Case& c : cases) {
    // A piece of 0 selects the memory source; the other sizes go through CPieceStream. With 1 and
    // 3 the four bytes of the trailer arrive over several reads.
    for (u32 piece : {0u, 1u, 3u, 4096u}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      CStream memory(const_cast<unsigned char*>(c.stored->data()), static_cast<u32>(c.stored->size()), false);
      CPieceStream pieces(*c.stored, piece);
      // The cast gives both branches of the ?: a common pointer type.
      CZStream z(piece == 0 ? static_cast<IStream*>(&memory) : &pieces, false, 0, 0);
      CMemoryStream loaded;
      EXPECT_EQ(loaded.ReadFrom(&z), c.loads);
      if (c.loads) {
        EXPECT_EQ(Contents(loaded), data);
        // Read again from the start, the check starts again.
        ASSERT_TRUE(z.Seek(0, IStream::kSeekStart));
        // A check value carried over from the first pass would make this second load fail.
        CMemoryStream again;
        EXPECT_TRUE(again.ReadFrom(&z));
        EXPECT_EQ(again.GetLength(), data.size());
      } else {
        EXPECT_LT(z.GetResult(), 0);
      }
    }
  }
}

TEST(ZStream, SizeClaimsAreChecked) {
  // The two bodies stand for opposite cases: one is larger than its data, the other shrinks 1000
  // zeros to a few bytes.
  const Bytes body = PythonZlib("zlib.compress(d)", {'a', 'b', 'c'});  // 11 bytes
  const Bytes zeros = PythonZlib("zlib.compress(d)", Bytes(1000, 0));
  struct Case {
    const char* name;
    Bytes stored;
    u32 limit;
    bool opens;
    i32 firstRead;  // Read of 2000 bytes
    i32 nextRead;   // -1 once the data was found wrong
    bool loads;     // CMemoryStream::ReadFrom
  };
  // Deflate cannot expand by more than about 1032 to 1, so 11 bytes can claim at most 11352, and
  // one more is refused at Open. A claim of 5000 is possible and gets through, but fails once the
  // data ends after 3 bytes. 0xFFFFFFFF means that no size is claimed. Without a claim the limit
  // works on the output: 100 bytes are delivered, then comes the failure.
  const Case cases[] = {
      {"huge claim", Concat(Header("QvZP", 0xFFFFFF00u, 11), body), CZStream::kDefaultSizeLimit, false, -1, -1, false},
      {"claim past ratio", Concat(Header("QvZP", 11 * 1032 + 1, 11), body), CZStream::kDefaultSizeLimit, false, -1, -1,
       false},
      {"claim over limit", Concat(Header("QvZP", 200, 11), body), 100, false, -1, -1, false},
      {"claim too big", Concat(Header("QvZP", 5000, 11), body), CZStream::kDefaultSizeLimit, true, 3, -1, false},
      {"claim too small", Concat(Header("QvZP", 2, 11), body), CZStream::kDefaultSizeLimit, true, 2, -1, false},
      {"no claim", Concat(Header("QvZP", 0xFFFFFFFFu, 11), body), CZStream::kDefaultSizeLimit, true, 3, 0, true},
      {"bare over limit", zeros, 100, true, 100, -1, false},
      {"bare at limit", zeros, 1000, true, 1000, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CStream source(const_cast<unsigned char*>(c.stored.data()), static_cast<u32>(c.stored.size()), false);
    // Opened empty first, because the size limit has to be set before Open checks the header.
    CZStream z(nullptr, false, 0, 0);
    z.SetSizeLimit(c.limit);
    EXPECT_EQ(z.Open(&source, false, 0, 0), c.opens);
    unsigned char buffer[2000];
    EXPECT_EQ(z.Read(buffer, 2000), c.firstRead);
    EXPECT_EQ(z.Read(buffer, 2000), c.nextRead);

    // The same object is opened again from the start of the source. The limit is not set anew and
    // still applies.
    ASSERT_TRUE(source.Seek(0, IStream::kSeekStart));
    ASSERT_EQ(z.Open(&source, false, 0, 0), c.opens);
    CMemoryStream loaded;
    EXPECT_EQ(loaded.ReadFrom(&z), c.loads);
    // Loading must not reserve memory on the word of a claim: 5000 is the largest one that opens,
    // and a refused stream causes no allocation at all.
    EXPECT_LE(loaded.GetCapacity(), 5000u);
    if (!c.opens) {
      EXPECT_EQ(loaded.GetCapacity(), 0u);
    }
  }
}

TEST(ZStream, AViewLoadingDataLongerThanItsClaimFails) {
  Bytes stored = WriteDirect({'a', 'b', 'c'});
  // Byte 4 is the low byte of the uncompressed size, just behind the magic.
  stored[4] = 2;  // the header claims 2 of the 3 bytes
  CStream source(stored.data(), static_cast<u32>(stored.size()), false);
  CZStream z(&source, false, 0, 0);
  u8 room[16];
  // The view has room for 16 bytes, so the failure comes from the claim and not from a lack of
  // space.
  CStream view(room, sizeof room, true);
  EXPECT_FALSE(view.ReadFrom(&z));
  EXPECT_EQ(view.GetLength(), 2u);  // the bytes it took are the data's
  EXPECT_EQ(std::memcmp(room, "ab", 2), 0);
}

TEST(ZStream, EmptyDataAndEmptySource) {
  const Bytes stored = WriteDirect({});
  ASSERT_EQ(stored.size(), 20u);  // header + the 8-byte zlib stream of nothing
  CStream source(const_cast<unsigned char*>(stored.data()), 20, false);
  CZStream z(&source, false, 0, 0);
  // A known length of 0 is different from an unknown length; the load succeeds with nothing in it.
  EXPECT_EQ(z.GetLength(), 0u);
  CMemoryStream loaded;
  EXPECT_TRUE(loaded.ReadFrom(&z));
  EXPECT_EQ(loaded.GetLength(), 0u);
  EXPECT_TRUE(z.IsEOF());

  CStream nothing;
  CZStream fromNothing(nullptr, false, 0, 0);
  // A source without a single byte is not an empty compressed stream: Open fails, and the stream
  // reports its end.
  EXPECT_FALSE(fromNothing.Open(&nothing, false, 0, 0));
  EXPECT_TRUE(fromNothing.IsEOF());
  EXPECT_EQ(fromNothing.GetResult(), CZStream::kResultEnded);
  EXPECT_FALSE(loaded.ReadFrom(&fromNothing));
}

namespace {

// A memory target that refuses one chosen operation.
class FailingTarget : public CMemoryStream {
 public:
  u32 failWrite = 0;  // the n-th Write (from 1) fails; 0: none
  bool failSeek = false;

  i32 Write(const void* data, u32 n) override {
    // Counts before comparing, so the first call is number 1 and a failWrite of 0 matches none.
    // The refused call writes nothing.
    if (++m_uWrites == failWrite) return -1;
    return CMemoryStream::Write(data, n);
  }
  // With the flag set, every seek is refused without moving.
  bool Seek(i32 offset, u32 origin) override { return !failSeek && CMemoryStream::Seek(offset, origin); }

 private:
  u32 m_uWrites = 0;
};

}  // namespace

TEST(ZStream, CloseReportsATargetThatFailed) {
  // Writes on the target: 3 placeholder words, the body (one write for this
  // little data, at the finish), then the two size words.
  struct Case {
    const char* name;
    u32 failWrite;
    bool failSeek;
    bool opens;
  };
  const Case cases[] = {
      {"placeholder", 2, false, false},      {"body", 4, false, true},
      {"size word", 5, false, true},         {"compressed size", 6, false, true},
      {"seek to the header", 0, true, true},
  };
  const Bytes data = Texty(1000, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FailingTarget target;
    target.failWrite = c.failWrite;
    target.failSeek = c.failSeek;
    // Opened in a separate step so that the result of Open can be checked; the placeholder row
    // already fails there.
    CZStream z(nullptr, true, 0, 0);
    ASSERT_EQ(z.Open(&target, true, 0, 0), c.opens);
    if (!c.opens) {
      // After a failed Open the stream takes no data.
      EXPECT_EQ(z.Write(data.data(), 1000), -1);
      EXPECT_TRUE(z.Close());  // nothing was open
      continue;
    }
    // Succeeds in the remaining rows, because this little data is still held by the compressor.
    // The target's failure shows at Close, so a writer must look at that result too.
    EXPECT_EQ(z.Write(data.data(), 1000), 1000);
    EXPECT_FALSE(z.Close());
  }
}

TEST(ZStream, OutOfMemoryFailsCleanly) {
  DisarmAllocationFailure disarm;
  const Bytes stored = WriteDirect({'a', 'b', 'c'});
  // Taken after `stored` is made, so that blocks belonging to the setup are not mistaken for a
  // leak.
  const i64 blocks = GetLiveBlockCount();
  for (u32 n = 1; n <= 4; ++n) {
    CStream source(const_cast<unsigned char*>(stored.data()), static_cast<u32>(stored.size()), false);
    CMemoryStream target;
    // Armed separately before each constructor, so that the reader and the writer both meet a
    // failure at their n-th allocation.
    FailNthAllocation(n);
    CZStream reader(&source, false, 0, 0);
    FailNthAllocation(n);
    CZStream writer(&target, true, 0, 0);
    // Disarmed before the streams are used: the test is about failures during opening.
    FailNthAllocation(0);
    // Whichever allocation failed, a stream either works or refuses cleanly.
    char buffer[4] = {};
    const i32 got = reader.Read(buffer, 4);
    // All three bytes or a plain failure; a partial result would mean a stream that was only half
    // set up.
    EXPECT_TRUE(got == 3 || got == -1) << n;
    if (writer.CanWrite()) {
      EXPECT_EQ(writer.Write("abc", 3), 3);
    } else {
      EXPECT_EQ(writer.Write("abc", 3), -1);
    }
  }
  // The streams of each pass are gone by now, so an equal count shows that the failed openings
  // released what they had already taken.
  EXPECT_EQ(GetLiveBlockCount(), blocks);
}

TEST(ZStream, ReadToEndTellsWhetherTheDataWasWhole) {
  // A reader that stops where its own format ends, here after 100 bytes,
  // learns whether the rest of zlib's stream was there and met the claim.
  const Bytes data = Texty(20000, 5);
  const Bytes body = PythonZlib("zlib.compress(d, 6)", data);
  const u32 size = static_cast<u32>(data.size());
  const u32 n = static_cast<u32>(body.size());
  // Drops the last four bytes, which are the checksum, and leaves the compressed data complete.
  const Bytes cut(body.begin(), body.end() - 4);
  struct Case {
    const char* name;
    Bytes stored;
    bool whole;
  };
  const Case cases[] = {
      {"whole", Concat(Header("QvZP", size, n), body), true},
      {"bare and whole", body, true},
      {"its checksum cut off", Concat(Header("QvZP", size, n - 4), cut), false},
      {"bare, its checksum cut off", cut, false},
      {"a claim above its size", Concat(Header("QvZP", size + 1, n), body), false},
      {"a claim below its size", Concat(Header("QvZP", size - 1, n), body), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CStream source(const_cast<unsigned char*>(c.stored.data()), static_cast<u32>(c.stored.size()), false);
    CZStream z(&source, false, 0, 0);
    unsigned char head[100];
    // The first 100 bytes are right in every row, so reading them says nothing about the rest;
    // ReadToEnd has to find the difference.
    ASSERT_TRUE(z.ReadAll(head, sizeof head));
    EXPECT_EQ(std::memcmp(head, data.data(), sizeof head), 0);
    // True needs the body to reach its end, the checksum to be there, and the size to equal the
    // claim if there is one. A claim off by one in either direction is enough to fail.
    EXPECT_EQ(z.ReadToEnd(), c.whole);
    EXPECT_EQ(z.ReadToEnd(), c.whole);  // asked again, the answer stands
  }
  CMemoryStream target;
  CZStream writing(&target, true, 0, 0);
  // A stream opened for writing has nothing to read to the end, so the answer is false.
  EXPECT_FALSE(writing.ReadToEnd());
}
