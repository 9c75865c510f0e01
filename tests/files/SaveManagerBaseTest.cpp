/*
 * Drives a save made of a block of bytes through real files in a scratch directory, checking the
 * results, the bytes on disk and what survives a failure. Payload puts tag and version before a
 * body, and Framed puts a CRC-32 and a length before that, so tests can build files by hand,
 * intact or damaged, for Load to judge. A Fixture ties directory, platform and save together for
 * one case. Save is refused until the same object has run Load, so the tests load first even where
 * no file exists yet.
 */
#include "FailingFileDevice.h"
#include "FileTestSupport.h"
#include "files/SaveManagerBase.h"
#include "foundation/Checksum.h"
#include "foundation/FourCC.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

using namespace vost;
using vost::test::Bytes;
using vost::test::CSaveDevicePlatform;
using vost::test::ReadFile;
using vost::test::RunTool;
using vost::test::ScratchDir;
using vost::test::SFaults;

namespace {

constexpr u32 kTag = FourCC("TEST");
constexpr u32 kVersion = 3;

/// A save whose body is a block of bytes, written and read back whole.
class CBlockSave : public CSaveManagerBase {
 public:
  CBlockSave() : CSaveManagerBase("test.sav", kTag, kVersion) {}

  // The bytes go out before the preset result is returned, so a nonzero result here does not mean
  // that nothing was written. An empty body skips the write, since data() of an empty vector may
  // be null.
  u32 WriteBody(CChunkWriter& writer, u32) override {
    if (!m_Body.empty()) writer.Write(m_Body.data(), u32(m_Body.size()));
    return m_uWriteResult;
  }
  // Takes all that lies between the reader's position and its end as the body. The size of m_Read
  // therefore shows how much was handed over: 5 bytes when two stray bytes follow a 13-byte
  // payload, 0 when the file holds just a header.
  u32 ReadBody(CChunkReader& reader, u32, u32 version) override {
    m_Read.assign(reader.GetLength() - reader.Tell(), 0);
    reader.Read(m_Read.data(), u32(m_Read.size()));
    m_uReadVersion = version;
    ++m_uReads;
    return m_uReadResult;
  }

  Bytes m_Body;
  u32 m_uWriteResult = 0;
  u32 m_uReadResult = 0;
  Bytes m_Read;
  u32 m_uReadVersion = 0;
  u32 m_uReads = 0;
};

// Low byte first whatever the host's byte order: 0x01020304 becomes 04 03 02 01.
Bytes Le32(u32 v) { return {u8(v), u8(v >> 8), u8(v >> 16), u8(v >> 24)}; }

/// A payload: the chunk header, then `body`.
Bytes Payload(u32 tag, u32 version, const Bytes& body) {
  Bytes p = Le32(tag);
  const Bytes v = Le32(version);
  p.insert(p.end(), v.begin(), v.end());
  p.insert(p.end(), body.begin(), body.end());
  return p;
}

/// A framed file around `payload`.
Bytes Framed(const Bytes& payload) {
  // The checksum covers the payload, tag and version included, but not the length field that
  // follows it.
  Bytes file = Le32(Crc32(payload.data(), u32(payload.size())));
  const Bytes n = Le32(u32(payload.size()));
  file.insert(file.end(), n.begin(), n.end());
  file.insert(file.end(), payload.begin(), payload.end());
  return file;
}

struct Fixture {
  // Members are built from top to bottom and destroyed in reverse: the directory has to exist
  // before the platform takes its path, and has to outlive both the platform and the save.
  ScratchDir dir;
  CSaveDevicePlatform platform{dir.GetPath().string()};
  TSmartPtr<CBlockSave> save{new CBlockSave()};

  std::filesystem::path File() const { return dir.GetPath() / "test.sav"; }
  // Looks at the directory itself, not at folders below it, for a temporary file that a save left
  // behind.
  bool HasTemp() const {
    for (const auto& entry : std::filesystem::directory_iterator(dir.GetPath())) {
      if (entry.path().extension() == ".tmp") return true;
    }
    return false;
  }
};

}  // namespace

TEST(SaveManagerBase, SavesOnlyAfterALoad) {
  Fixture f;
  f.save->m_Body = {1, 2, 3};
  EXPECT_EQ(f.save->Save(0), CSaveManagerBase::kResultNotLoaded);
  EXPECT_FALSE(std::filesystem::exists(f.File()));

  // A load of a missing file still enables saving.
  EXPECT_EQ(f.save->Load(0), CSaveManagerBase::kResultNoFile);
  EXPECT_EQ(f.save->Save(0), 0u);
  EXPECT_TRUE(std::filesystem::exists(f.File()));
  EXPECT_FALSE(f.HasTemp());
}

TEST(SaveManagerBase, TheFrameCarriesZlibsCrc32) {
  Fixture f;
  f.save->Load(0);
  f.save->m_Body = vost::test::ToBytes("a body long enough to be worth a checksum");
  ASSERT_EQ(f.save->Save(0), 0u);

  // Checked with Python's own CRC-32, on the file as written.
  const std::string out = RunTool(
      "/usr/bin/python3 -c \"import sys, binascii, struct; b = open(sys.argv[1], 'rb').read(); "
      "c, n = struct.unpack('<II', b[:8]); p = b[8:]; "
      "print(n == len(p), c == binascii.crc32(p), p[:4].decode(), struct.unpack('<I', p[4:8])[0], "
      "p[8:].decode())\" " +
      f.File().string());
  // The two True values stand for the length and the checksum; a wrong byte order or a checksum
  // over another range would turn them False.
  EXPECT_EQ(out, "True True TEST 3 a body long enough to be worth a checksum\n");

  // A second object reads the file, so nothing the writer still holds in memory can make the
  // comparison pass.
  TSmartPtr<CBlockSave> reader(new CBlockSave());
  EXPECT_EQ(reader->Load(0), 0u);
  EXPECT_EQ(reader->m_Read, f.save->m_Body);
  EXPECT_EQ(reader->m_uReadVersion, kVersion);
}

TEST(SaveManagerBase, LoadChecksSizeFrameTagAndVersion) {
  const Bytes body = {10, 20, 30, 40, 50};
  Bytes flipped = Framed(Payload(kTag, kVersion, body));
  // Byte 12 is the low byte of the version, after 8 bytes of frame and 4 of tag. The flip turns
  // version 3 into 7, yet the expected result is bad data: the checksum is judged before the
  // version.
  flipped[12] ^= 0x04;
  Bytes overlong = Framed(Payload(kTag, kVersion, body));
  // Byte 4 is the low byte of the length: 8 + 5 = 13 becomes 14, one more than the file holds.
  overlong[4] += 1;
  Bytes trailing = Framed(Payload(kTag, kVersion, body));
  trailing.insert(trailing.end(), {0xEE, 0xEE});
  // A file of exactly the limit, and one byte over it.
  const Bytes atLimit = Framed(Payload(kTag, kVersion, Bytes(40960 - 16, 7)));
  const Bytes overLimit = Framed(Payload(kTag, kVersion, Bytes(40961 - 16, 7)));

  // A file over the limit counts as missing, not as damaged. The last row is a bare header with no
  // checksum or length in front: it loads, and ReadBody runs once with nothing to read.
  struct Case {
    const char* what;
    Bytes file;
    u32 result;
    size_t bodySize;  // what ReadBody saw, when it ran
  } cases[] = {
      {"valid", Framed(Payload(kTag, kVersion, body)), 0, body.size()},
      {"empty", {}, CSaveManagerBase::kResultNoFile, 0},
      {"exactly 40960 bytes", atLimit, 0, 40960 - 16},
      {"40961 bytes", overLimit, CSaveManagerBase::kResultNoFile, 0},
      {"length beyond the file", overlong, CSaveManagerBase::kResultBadData, 0},
      {"one payload bit flipped", flipped, CSaveManagerBase::kResultBadData, 0},
      {"bytes after the payload", trailing, 0, body.size()},
      {"another tag", Framed(Payload(FourCC("TESU"), kVersion, body)), CSaveManagerBase::kResultBadVersion, 0},
      {"older version", Framed(Payload(kTag, kVersion - 1, body)), CSaveManagerBase::kResultBadVersion, 0},
      {"newer version", Framed(Payload(kTag, kVersion + 1, body)), CSaveManagerBase::kResultBadVersion, 0},
      {"8 bytes, no frame", Payload(kTag, kVersion, {}), 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.dir.Write("test.sav", c.file);
    f.save->m_uReadResult = 0;
    EXPECT_EQ(f.save->Load(0), c.result);
    // A refused file must not reach ReadBody at all, so the body code sees no data that failed a
    // check.
    EXPECT_EQ(f.save->m_uReads, c.result == 0 ? 1u : 0u);
    if (c.result == 0) {
      EXPECT_EQ(f.save->m_Read.size(), c.bodySize);
    }
    // Holds for the refused files too: having tried to load is what counts, not having succeeded.
    EXPECT_TRUE(f.save->IsLoaded());
  }
}

TEST(SaveManagerBase, ResultsOfTheBodyComeThrough) {
  Fixture f;
  f.save->Load(0);
  f.save->m_Body = {1};
  f.save->m_uWriteResult = 9;
  // Written all the same; the body's answer is the save's.
  EXPECT_EQ(f.save->Save(0), 9u);
  EXPECT_TRUE(std::filesystem::exists(f.File()));
  // The save that answered 9 left a readable file, so this load gets as far as ReadBody and passes
  // on its 11.
  f.save->m_uReadResult = 11;
  EXPECT_EQ(f.save->Load(0), 11u);
}

TEST(SaveManagerBase, APayloadTheLoadWouldRefuseReplacesNothing) {
  Fixture f;
  f.save->Load(0);
  // Frame 8 + header 8 + body: exactly the limit saves and loads back.
  f.save->m_Body.assign(40960 - 16, 0x5A);
  ASSERT_EQ(f.save->Save(0), 0u);
  EXPECT_EQ(std::filesystem::file_size(f.File()), 40960u);
  EXPECT_EQ(f.save->Load(0), 0u);

  const Bytes before = ReadFile(f.File());
  // One byte more makes the file 40961 bytes, which Load would treat as no file; Save has to
  // refuse it while the old file is still in place.
  f.save->m_Body.push_back(0x5A);
  EXPECT_EQ(f.save->Save(0), CSaveManagerBase::kResultWriteFailed);
  EXPECT_EQ(ReadFile(f.File()), before);
  EXPECT_FALSE(f.HasTemp());
}

TEST(SaveManagerBase, AFailedWriteKeepsThePreviousFile) {
  struct Case {
    const char* what;
    SFaults faults;
  } cases[] = {
      {"open", {.open = true}},
      {"short write", {.write = true}},
      {"close", {.close = true}},
      {"rename", {.rename = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.save->Load(0);
    f.save->m_Body = {1, 2, 3, 4};
    ASSERT_EQ(f.save->Save(0), 0u);
    const Bytes before = ReadFile(f.File());

    // The fault is set only after a good save, so that there is a previous file to lose.
    f.platform.m_Device.m_Faults = c.faults;
    // Differs from the first body in length and content, so even a partly replaced file would fail
    // the comparison.
    f.save->m_Body = {9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(f.save->Save(0), CSaveManagerBase::kResultWriteFailed);
    EXPECT_EQ(ReadFile(f.File()), before);
    EXPECT_FALSE(f.HasTemp());
  }
}

TEST(SaveManagerBase, WithoutASaveDeviceNothingIsReadOrWritten) {
  TSmartPtr<CBlockSave> save(new CBlockSave());
  // This test builds no Fixture because it needs no platform installed; it stops here if one still
  // is.
  ASSERT_EQ(CPlatform::Get(), nullptr);
  EXPECT_EQ(save->Load(0), CSaveManagerBase::kResultNoFile);
  EXPECT_EQ(save->Save(0), CSaveManagerBase::kResultWriteFailed);
  EXPECT_EQ(save->Delete(), 0u);
}

TEST(SaveManagerBase, DeleteRemovesTheFile) {
  Fixture f;
  f.save->Load(0);
  // The body is empty, so the file is just frame and header, 16 bytes.
  ASSERT_EQ(f.save->Save(0), 0u);
  EXPECT_EQ(f.save->Delete(), 0u);
  EXPECT_FALSE(std::filesystem::exists(f.File()));
}
