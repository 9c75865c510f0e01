/*
 * Checks archive mounting, name lookup and entry streams against archives built byte by byte in a
 * scratch folder. Pack lays out data and matching records, a test may then bend single fields, and
 * Write puts the result where the Bundle's device can mount it. From there most checks go through
 * the device, which picks between loose files and mounted archives; the last two tests read an
 * index into a CArchive directly. Streams opened from one archive share its file, so several tests
 * interleave reads or let the archive go first.
 */
#include "FileTestSupport.h"
#include "files/Archive.h"
#include "files/ArchiveFile.h"
#include "files/FileDevice.h"
#include "files/StdFile.h"
#include "foundation/MemoryStream.h"
#include "foundation/ZStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace vost;
using vost::test::Bytes;
using vost::test::CRecordLog;
using vost::test::ReadAll;
using vost::test::ScratchDir;
using vost::test::SRawArchive;
using vost::test::SRawRecord;
using vost::test::ToBytes;
using vost::test::WriteFile;

namespace fs = std::filesystem;

namespace {

// Data area offsets count from the file's start: the data begins at 8.
constexpr u32 kData = 8;

// The stream is closed before its output is copied, because compressed data may still be pending
// until then.
Bytes Compressed(const Bytes& data) {
  CMemoryStream out;
  CZStream z(&out, true, 0, 0);
  EXPECT_EQ(z.Write(data.data(), static_cast<u32>(data.size())), static_cast<i32>(data.size()));
  EXPECT_TRUE(z.Close());
  return Bytes(out.GetData(), out.GetData() + out.GetLength());
}

// A resource device over a scratch folder.
struct Bundle {
  // Declared before the device, since the device's constructor takes this folder's path; the
  // folder also outlives the device on destruction.
  ScratchDir dir;
  CFileDevice device;
  Bundle() : device(dir.GetPath().c_str(), "/nowhere") {}
  const fs::path& Root() const { return dir.GetPath(); }
};

// Entries given as name and bytes, stored one after another.
SRawArchive Pack(const std::vector<std::pair<std::string, Bytes>>& entries) {
  // Each offset is taken before the entry's bytes are appended: entries of 3 and 3 bytes start at
  // 8 and 11. Repeated names are kept, and the compressed flag stays 0 until a test sets it.
  SRawArchive a;
  for (const auto& [name, bytes] : entries) {
    a.records.push_back({static_cast<u32>(kData + a.data.size()), static_cast<u32>(bytes.size()), 0, name});
    a.data.insert(a.data.end(), bytes.begin(), bytes.end());
  }
  return a;
}

}  // namespace

TEST(Archive, IndexLimitsDecideWhatLoads) {
  // One archive, whether it should mount, and the names that must or must not be found afterwards.
  struct Case {
    const char* what;
    SRawArchive archive;
    bool mounts;
    std::vector<std::string> present;
    std::vector<std::string> absent;
  };
  std::vector<Case> cases;

  // All records name the same single data byte, so only their number can decide the outcome.
  auto many = [](u32 count) {
    SRawArchive a;
    a.data = ToBytes("x");
    for (u32 i = 0; i < count; ++i) a.records.push_back({kData, 1, 0, std::string("e").append(std::to_string(i))});
    return a;
  };
  // The record limit is inclusive: 8192 load, and one more rejects the whole archive instead of
  // dropping the surplus.
  cases.push_back({"8192 records", many(8192), true, {"e0", "e8191"}, {}});
  cases.push_back({"8193 records", many(8193), false, {}, {}});

  // A data area of 256 MiB + 1 byte, kept as a hole in the file.
  SRawArchive big;
  // The index sits far enough out for even the larger record to end exactly at it, so "too_large"
  // is refused for its size alone and not for overrunning the data.
  big.indexAt = kData + 0x10000001ull;
  big.records = {{kData, 0x10000000, 0, "largest"}, {kData, 0x10000001, 0, "too_large"}, {kData, 4, 0, "small"}};
  cases.push_back({"stored size limit", big, true, {"largest", "small"}, {"too_large"}});

  // Ten bytes of data run from 8 to 18, where the index starts. A record at 12 with 6 bytes ends
  // at 18 and fits; with 7 it ends at 19. The "wraps" record would end at 0x10 in 32-bit
  // arithmetic, which looks in range, so the sum must not wrap. "bit31" is usable only if the top
  // bit is left out of its size, making it 4.
  SRawArchive ends = Pack({{"a", ToBytes("0123456789")}});
  ends.records = {{kData + 4, 6, 0, "to_the_index"},
                  {kData + 4, 7, 0, "one_past"},
                  {0xFFFFFFF0u, 0x20, 0, "wraps"},
                  {kData, 0x80000004u, 0, "bit31"}};
  cases.push_back({"record ends", ends, true, {"to_the_index", "bit31"}, {"one_past", "wraps"}});

  SRawArchive skipped = Pack({{"a", ToBytes("abc")}});
  // Four bytes from offset 8 end at 12, past the index at 11. The only record is skipped, and an
  // archive with no usable record does not mount.
  skipped.records[0].size = 4;
  cases.push_back({"only skipped records", skipped, false, {}, {}});

  SRawArchive names = Pack({{"a", ToBytes("abc")}});
  // The stored name count includes the terminating zero, so 32765 characters give the largest
  // accepted count, 32766.
  names.records.push_back({kData, 3, 0, std::string(32765, 'n')});
  cases.push_back({"longest name", names, true, {"a", std::string(32765, 'n')}, {}});
  // Unlike a record with a bad range, a name that is too long fails the whole archive, although
  // two good records come before it.
  names.records.push_back({kData, 3, 0, std::string(32766, 'm')});
  cases.push_back({"name count above 32766", names, false, {}, {}});

  SRawArchive good = Pack({{"a", ToBytes("abc")}});
  // Each call changes a fresh copy of a valid archive, so a refused mount comes down to that one
  // change.
  auto broken = [&](const char* what, auto change) {
    SRawArchive a = good;
    change(a);
    cases.push_back({what, a, false, {}, {}});
  };
  broken("tag", [](SRawArchive& a) { a.tag = 0x43524142; });
  broken("version", [](SRawArchive& a) { a.version = 2; });
  broken("trailer", [](SRawArchive& a) { a.trailer = 0x43414F45; });
  broken("index past the file", [](SRawArchive& a) { a.indexOffset = 1000; });
  broken("index inside the header", [](SRawArchive& a) { a.indexOffset = 4; });
  // An index offset of 4 reads the version as a count of one record, from
  // the data area; that record names the first four bytes, which end at the
  // index offset: a usable record like any other.
  SRawArchive header = Pack({{"", {0, 0, 0, 0, 4, 0, 0, 0, 0, 2, 0, 'h', 0, 0, 0, 0, 0}}});
  // Only the record list is emptied. The 17 data bytes remain and read as a record: offset 0, size
  // 4, flag 0, name count 2, "h" with its zero, and four closing bytes.
  header.records.clear();
  header.indexOffset = 4;
  cases.push_back({"a record read from an index inside the header", header, true, {"h"}, {}});
  // The count promises three records of 17 bytes; the reads of the second run
  // through the trailer and off the end of the file.
  broken("short index", [](SRawArchive& a) {
    const SRawRecord record = a.records[0];
    // Cutting 34 bytes leaves the first record whole, which shows that a good record does not
    // rescue an index that ends early.
    a.records = {record, record, record};
    a.truncateIndexBy = 2 * 17;
  });
  // The index starts exactly at 1 GiB, so its own bytes take the file over the limit.
  broken("file above 1 GiB", [](SRawArchive& a) { a.indexAt = 0x40000000; });

  int n = 0;
  for (const Case& c : cases) {
    // A new device for each case keeps the archive count at 0 or 1 and stops entries of earlier
    // cases from being found.
    Bundle bundle;
    const std::string name = "case" + std::to_string(n++) + ".bar";
    c.archive.Write(bundle.Root() / name);
    EXPECT_EQ(bundle.device.MountArchive(name.c_str(), false), c.mounts) << c.what;
    EXPECT_EQ(bundle.device.GetArchiveCount(), c.mounts ? 1u : 0u) << c.what;
    for (const std::string& entry : c.present) EXPECT_TRUE(bundle.device.Exists(entry.c_str(), false)) << c.what;
    for (const std::string& entry : c.absent) EXPECT_FALSE(bundle.device.Exists(entry.c_str(), false)) << c.what;
  }
}

TEST(Archive, LookupFoldsCaseAndSeparatorsAndTheFirstRecordWins) {
  Bundle bundle;
  SRawArchive a = Pack({{"data/db/game.qvb", ToBytes("first")},
                        {"DATA\\DB\\Game.qvb", ToBytes("second")},
                        {"Textures/Hero.PNG", ToBytes("hero")}});
  a.Write(bundle.Root() / "data.bar");
  ASSERT_TRUE(bundle.device.MountArchive("data.bar", false));
  CArchive* archive = bundle.device.FindArchive("DATA.BAR");
  ASSERT_TRUE(archive);
  // Three records give two entries: the first two names are equal once case and separators are
  // folded, and the later one is dropped.
  EXPECT_EQ(archive->GetEntryCount(), 2u);

  EXPECT_EQ(ReadAll(bundle.device.Open("Data\\DB\\Game.QVB", false).Get()), ToBytes("first"));
  EXPECT_EQ(ReadAll(bundle.device.Open("textures/hero.png", false).Get()), ToBytes("hero"));
  // A shortened name does not match as a prefix, and a doubled separator is not collapsed into
  // one.
  EXPECT_FALSE(bundle.device.Open("textures/hero.pn", false));
  EXPECT_FALSE(bundle.device.Open("textures//hero.png", false));
}

TEST(Archive, LooseFilesBeatArchivesAndEarlierArchivesBeatLaterOnes) {
  Bundle bundle;
  Pack({{"shared.txt", ToBytes("from first")}, {"loose.txt", ToBytes("archived")}}).Write(bundle.Root() / "first.bar");
  Pack({{"SHARED.TXT", ToBytes("from second")}, {"only_second.txt", ToBytes("second only")}})
      .Write(bundle.Root() / "sub/second.bar");
  WriteFile(bundle.Root(), "loose.txt", ToBytes("loose"));

  EXPECT_TRUE(bundle.device.MountArchive("first.bar", false));
  EXPECT_TRUE(bundle.device.MountArchive("sub\\second.bar", false));
  // The same archive again, however it is spelled, adds nothing.
  EXPECT_FALSE(bundle.device.MountArchive("FIRST.bar", false));
  // Matches the archive mounted just above with a backslash, because mounting folds separators as
  // well as case before comparing.
  EXPECT_FALSE(bundle.device.MountArchive("SUB/Second.bar", false));
  EXPECT_FALSE(bundle.device.MountArchive("missing.bar", false));
  EXPECT_EQ(bundle.device.GetArchiveCount(), 2u);
  // Letter case is folded to find an archive, separators are not.
  EXPECT_EQ(bundle.device.FindArchive("SUB/Second.BAR"), bundle.device.GetArchive(1));
  EXPECT_EQ(bundle.device.FindArchive("sub\\second.bar"), nullptr);

  EXPECT_EQ(ReadAll(bundle.device.Open("shared.txt", false).Get()), ToBytes("from first"));
  EXPECT_EQ(ReadAll(bundle.device.Open("loose.txt", false).Get()), ToBytes("loose"));
  // OpenDB follows the same order, so the loose file wins there too.
  EXPECT_EQ(ReadAll(bundle.device.OpenDB("loose.txt").Get()), ToBytes("loose"));
  EXPECT_EQ(ReadAll(bundle.device.Open("only_second.txt", false).Get()), ToBytes("second only"));
  EXPECT_TRUE(bundle.device.Exists("only_second.txt", false));
  EXPECT_FALSE(bundle.device.Open("nowhere.txt", false));
}

TEST(Archive, EntryStreamsShareTheArchiveFileWithoutMixingBytes) {
  Bundle bundle;
  const Bytes one = vost::test::RandomBytes(3001, 1);
  const Bytes two = vost::test::RandomBytes(2003, 2);
  Bytes text(40000);
  // The seven-character pattern shifts by one every 5000 bytes, so the text compresses well but
  // data from the wrong block still shows up as a mismatch.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<unsigned char>("abcabd\n"[i % 7] + i / 5000);
  SRawArchive a = Pack({{"one", one}, {"two", two}, {"text.z", Compressed(text)}});
  // Stored bytes are already compressed; the flag tells the archive to inflate them on reading.
  a.records[2].compressed = 1;
  a.Write(bundle.Root() / "a.bar");
  ASSERT_TRUE(bundle.device.MountArchive("a.bar", false));

  TSmartPtr<IFile> files[3] = {bundle.device.Open("one", false), bundle.device.Open("two", false),
                               bundle.device.Open("text.z", false)};
  const Bytes* expected[3] = {&one, &two, &text};
  EXPECT_EQ(files[2]->GetSize(), 40000u);  // the compressed entry's uncompressed size
  Bytes got[3];
  // Every small read moves the position of the shared file, so each stream has to return to its
  // own place before reading. The loop ends after a round in which none delivers a byte, and
  // streams that finish early must go on returning nothing.
  for (bool more = true; more;) {
    more = false;
    for (int i = 0; i < 3; ++i) {
      unsigned char piece[13];
      const i32 n = files[i]->GetStream()->Read(piece, sizeof(piece));
      if (n > 0) got[i].insert(got[i].end(), piece, piece + n);
      more = more || n > 0;
    }
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(got[i], *expected[i]) << i;

  // The compressed stream seeks back by reading its entry again.
  IStream* z = files[2]->GetStream();
  ASSERT_TRUE(z->Seek(100, IStream::kSeekStart));
  unsigned char piece[5];
  // Reading another entry between the seek and the read moves the shared file away, so the
  // compressed stream cannot rely on where its seek left it.
  ASSERT_EQ(files[0]->GetStream()->Seek(0, IStream::kSeekStart), true);
  ASSERT_EQ(files[0]->GetStream()->Read(piece, 5), 5);
  ASSERT_EQ(z->Read(piece, 5), 5);
  EXPECT_EQ(Bytes(piece, piece + 5), Bytes(text.begin() + 100, text.begin() + 105));
}

TEST(Archive, EntryStreamReadAndSeekRules) {
  Bundle bundle;
  const Bytes bytes = vost::test::RandomBytes(50, 4);
  // The padding entry makes "e" start at 15, so positions counted from the file's start would fail
  // the checks.
  Pack({{"pad", ToBytes("padding")}, {"e", bytes}}).Write(bundle.Root() / "a.bar");
  ASSERT_TRUE(bundle.device.MountArchive("a.bar", false));
  TSmartPtr<IFile> file = bundle.device.Open("e", false);
  ASSERT_TRUE(file);
  IStream* s = file->GetStream();
  EXPECT_EQ(file->GetSize(), 50u);
  EXPECT_FALSE(s->CanWrite());
  EXPECT_EQ(s->Write("x", 1), 0);
  EXPECT_FALSE(s->Advance(1));

  // The steps build on each other, each starting where the last one ended. Offsets from the end
  // count backwards: 3 gives 50 - 3 = 47, and -1 is refused as past the end. A refused seek leaves
  // the position alone, and origin 3 reports success without moving.
  struct Step {
    i32 offset;
    u32 origin;
    bool ok;
    u32 position;
  } steps[] = {
      {40, IStream::kSeekStart, true, 40},     {0, IStream::kSeekEnd, true, 50},
      {3, IStream::kSeekEnd, true, 47},        {51, IStream::kSeekStart, false, 47},
      {50, IStream::kSeekStart, true, 50},     {-8, IStream::kSeekCurrent, true, 42},
      {9, IStream::kSeekCurrent, false, 42},   {-1, IStream::kSeekEnd, false, 42},
      {-43, IStream::kSeekCurrent, false, 42}, {7, 3, true, 42},
  };
  for (const Step& step : steps) {
    EXPECT_EQ(s->Seek(step.offset, step.origin), step.ok) << step.offset << "/" << step.origin;
    EXPECT_EQ(s->Tell(), step.position) << step.offset << "/" << step.origin;
  }

  ASSERT_TRUE(s->Seek(10, IStream::kSeekEnd));
  unsigned char buffer[100];
  // A read is cut to the 10 bytes left in the entry and does not run on into the index behind it.
  EXPECT_EQ(s->Read(buffer, 100), 10);
  EXPECT_EQ(Bytes(buffer, buffer + 10), Bytes(bytes.end() - 10, bytes.end()));
  EXPECT_EQ(s->Read(buffer, 100), 0);
  EXPECT_TRUE(s->IsEOF());
}

TEST(Archive, OpenDBInflatesQvcEntriesStoredPlain) {
  Bundle bundle;
  const Bytes db = ToBytes(std::string(3000, 'q') + "end");
  const Bytes stored = Compressed(db);
  Pack({{"data/db/game.qvc", stored}, {"data/db/game.qvb", db}}).Write(bundle.Root() / "data.bar");
  ASSERT_TRUE(bundle.device.MountArchive("data.bar", false));
  EXPECT_EQ(ReadAll(bundle.device.OpenDB("data/db/game.qvc").Get()), db);
  EXPECT_EQ(ReadAll(bundle.device.Open("data/db/game.qvc", false).Get()), stored);
  EXPECT_EQ(ReadAll(bundle.device.OpenDB("data/db/game.qvb").Get()), db);
}

TEST(Archive, EntryFilesOutlivingTheirArchiveReadNothing) {
  TSmartPtr<IFile> plain;
  TSmartPtr<IFile> compressed;
  {
    Bundle bundle;
    // More compressed bytes than the compressed stream takes in at opening.
    SRawArchive a = Pack({{"p", ToBytes("plain bytes")}, {"z", Compressed(vost::test::RandomBytes(20000, 5))}});
    a.records[1].compressed = 1;
    a.Write(bundle.Root() / "a.bar");
    ASSERT_TRUE(bundle.device.MountArchive("a.bar", false));
    plain = bundle.device.Open("p", false);
    compressed = bundle.device.Open("z", false);
    // Shows that the stream works while the archive is mounted, so the zero after the bundle is
    // gone comes from the loss of the archive.
    unsigned char one;
    ASSERT_EQ(plain->GetStream()->Read(&one, 1), 1);
  }
  unsigned char buffer[16];
  EXPECT_EQ(plain->GetStream()->Read(buffer, sizeof(buffer)), 0);
  // Bytes taken in at opening may still be inflated, so the result is short but need not be empty.
  EXPECT_LT(ReadAll(compressed->GetStream()).size(), 20000u);
}

TEST(Archive, ListingDescribesEachRecordAdded) {
  Bundle bundle;
  SRawArchive a = Pack({{"data/a.txt", ToBytes("abc")}, {"DATA/A.TXT", ToBytes("dup")}, {"b.png", ToBytes("png!")}});
  a.records[2].compressed = 1;
  a.Write(bundle.Root() / "a.bar");
  TSmartPtr<IFile> file = bundle.device.Open("a.bar", false);
  TSmartPtr<CArchive> archive(new CArchive("a.bar"));
  CRecordLog log;
  ASSERT_TRUE(archive->ReadIndex(file.Get(), &log));
  // The name column is 64 wide: 10 characters plus 54 spaces, or 5 plus 59. The duplicate is not
  // listed, yet its 3 bytes still count in the data, which puts b.png at 8 + 3 + 3 = 14.
  EXPECT_EQ(log.m_Text, "File: data/a.txt" + std::string(54, ' ') + "Offset: 8, Size: 3, Compressed: NO\n" +
                            "File: b.png" + std::string(59, ' ') + "Offset: 14, Size: 4, Compressed: YES\n");
}

TEST(Archive, ReadingAnotherFilesIndexForgetsTheEntriesOfTheFirst) {
  // Kept, the first file's entries read the second file at their offsets,
  // and a second file without one usable record was taken for an archive.
  Bundle bundle;
  Pack({{"a", ToBytes("first")}}).Write(bundle.Root() / "first.bar");
  Pack({{"pad", ToBytes("12345")}, {"b", ToBytes("second")}}).Write(bundle.Root() / "second.bar");
  SRawArchive unusable = Pack({{"c", ToBytes("abc")}});
  // One byte more than the data holds, so this file has no usable record.
  unusable.records[0].size = 4;
  unusable.Write(bundle.Root() / "unusable.bar");

  TSmartPtr<CArchive> archive(new CArchive("x.bar"));
  ASSERT_TRUE(archive->ReadIndex(bundle.device.Open("first.bar", false).Get(), nullptr));
  ASSERT_TRUE(archive->ReadIndex(bundle.device.Open("second.bar", false).Get(), nullptr));
  EXPECT_FALSE(archive->HasEntry("a"));
  EXPECT_EQ(ReadAll(archive->OpenEntry("b", false).Get()), ToBytes("second"));
  // A failed read also clears the old entries, so the archive ends up empty and does not fall back
  // on the second file's index.
  EXPECT_FALSE(archive->ReadIndex(bundle.device.Open("unusable.bar", false).Get(), nullptr));
  EXPECT_EQ(archive->GetEntryCount(), 0u);
  EXPECT_FALSE(archive->OpenEntry("b", false));
}
