/*
 * Checks CFileDevice against a real file system: how paths resolve, which calls may write, how
 * folders are listed and how compressed database files are handled. Most tests build a Devices, a
 * resource device and a documents device over two scratch folders. They seed files directly on
 * disk, call a device and compare the outcome with bytes read straight from the disk, so the
 * device is not its own witness. Python's zlib plays that part for the compressed format. Where
 * messages matter, a CRecordLog is attached with SetLog before the calls.
 */
#include "FileTestSupport.h"
#include "files/FileDevice.h"
#include "files/StdFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

using namespace vost;
using vost::test::Bytes;
using vost::test::CRecordLog;
using vost::test::ReadAll;
using vost::test::ReadFile;
using vost::test::RunTool;
using vost::test::ScratchDir;
using vost::test::ToBytes;
using vost::test::WriteFile;

namespace fs = std::filesystem;

namespace {

// Gives the checks a std::string, which compares by content and prints readably when one fails.
std::string Str(const String& s) { return s.GetCStr(); }

// A resource device and a documents device over two scratch folders.
struct Devices {
  // The folders are declared ahead of the devices because members are built in that order and the
  // devices take their paths. They also go last, after the devices.
  ScratchDir resourceDir;
  ScratchDir documentsDir;
  CFileDevice resource;
  CFileDevice documents;

  Devices()
      : resource(resourceDir.GetPath().c_str(), documentsDir.GetPath().c_str()),
        documents(resourceDir.GetPath().c_str(), documentsDir.GetPath().c_str()) {
    // Both devices are given the same two folders; the root kind alone decides which one a device
    // works in. Without this call it is the resource folder.
    documents.SetRootKind(CFileDevice::kRootDocuments);
  }
};

}  // namespace

TEST(FileDevice, RootsAndPathsResolveWithSlashes) {
  struct Case {
    const char* root;
    const char* path;
    const char* expected;
  } cases[] = {
      {"/games/data", "textures\\a.png", "/games/data/textures/a.png"},
      {"/games/data/", "textures/a.png", "/games/data/textures/a.png"},  // no second slash
      {"C:\\games\\data\\", "db\\x.qvb", "C:/games/data/db/x.qvb"},
      {"", "a.txt", "/a.txt"},
      {"/r", "/abs", "/r//abs"},  // nothing but the separators is examined
      {"/r", "", "/r/"},
  };
  // Backslashes turn into slashes in root and path alike, and one slash is put between them unless
  // the root already ends in a separator. So "/r" with "/abs" gives "/r//abs", and an empty root
  // gives "/a.txt".
  for (const Case& c : cases) {
    // Each case runs twice, with its root in the resource place and then in the documents place.
    // The other place holds a decoy, so a device that picks the wrong root shows it in the result.
    CFileDevice resource(c.root, "/docs");
    EXPECT_EQ(Str(resource.ResolvePath(c.path)), c.expected) << c.root << " + " << c.path;
    CFileDevice documents("/res", c.root);
    documents.SetRootKind(CFileDevice::kRootDocuments);
    EXPECT_EQ(Str(documents.ResolvePath(c.path)), c.expected) << c.root << " + " << c.path;
  }
}

TEST(FileDevice, ResourceDeviceReadsUnderItsRootAndNeverWrites) {
  Devices d;
  const Bytes png = vost::test::RandomBytes(3000, 7);
  WriteFile(d.resourceDir.GetPath(), "textures/a.png", png);
  fs::create_directories(d.resourceDir.GetPath() / "folder");

  TSmartPtr<IFile> file = d.resource.Open("textures\\a.png", false);
  ASSERT_TRUE(file);
  EXPECT_EQ(file->GetSize(), 3000u);
  EXPECT_EQ(ReadAll(file.Get()), png);
  EXPECT_TRUE(d.resource.DeviceExists("textures/a.png"));
  EXPECT_EQ(d.resource.GetFileSize("textures/a.png"), 3000u);
  EXPECT_FALSE(d.resource.Open("textures/b.png", false));
  // A missing file has size 0, so the size alone does not tell it from an empty file.
  EXPECT_EQ(d.resource.GetFileSize("textures/b.png"), 0u);
  // The C library would open a folder for reading; it is no file.
  EXPECT_FALSE(d.resource.DeviceExists("folder"));
  // An empty path resolves to the root folder itself, which is no regular file.
  EXPECT_FALSE(d.resource.Open("", false));
  // The documents device looks in its own folder only.
  EXPECT_FALSE(d.documents.Open("textures/a.png", false));

  // From here on, every call that would create, change, move or delete something is refused on the
  // resource device.
  EXPECT_FALSE(d.resource.DeviceOpen("new.bin"));
  EXPECT_FALSE(d.resource.DeviceOpenWrite("textures/a.png"));
  EXPECT_FALSE(d.resource.DeviceOpenDBWrite("db/x.qvc"));
  EXPECT_FALSE(d.resource.OpenDBWrite("db/x.qvb"));
  EXPECT_FALSE(d.resource.Remove("textures/a.png"));
  EXPECT_FALSE(d.resource.Rename("textures/a.png", "textures/c.png"));
  // The refusals must also leave no trace on disk, so the folder is examined as well as the return
  // values.
  EXPECT_FALSE(fs::exists(d.resourceDir.GetPath() / "new.bin"));
  // Opening for writing would empty an existing file at once. Comparing the bytes shows that the
  // refusal came before the file was touched.
  EXPECT_EQ(ReadFile(d.resourceDir.GetPath() / "textures/a.png"), png);  // not truncated
}

TEST(FileDevice, DocumentsDeviceWritesRemovesAndRenames) {
  Devices d;
  TSmartPtr<IFile> file = d.documents.DeviceOpen("save\\slot.bin");
  EXPECT_FALSE(file);  // the folder is not made on the way
  fs::create_directories(d.documentsDir.GetPath() / "save");
  // The same call succeeds once the folder exists, and it creates the file.
  file = d.documents.DeviceOpen("save\\slot.bin");
  ASSERT_TRUE(file);
  IStream* stream = file->GetStream();
  // Asked for before the write on purpose: a length remembered from here would still be 0
  // afterwards.
  EXPECT_EQ(stream->GetLength(), 0u);
  EXPECT_EQ(stream->Write("hello world", 11), 11);
  // Measured before the write, the length still follows it.
  EXPECT_EQ(stream->GetLength(), 11u);
  EXPECT_EQ(file->GetSize(), 11u);
  // "hello " takes 6 bytes, so reading from offset 6 gives "world".
  ASSERT_TRUE(stream->Seek(6, IStream::kSeekStart));
  EXPECT_EQ(ReadAll(stream), ToBytes("world"));
  // Lets go of the file so that it is closed and complete on disk before it is renamed and read
  // back.
  file.Reset();

  EXPECT_TRUE(d.documents.Rename("save/slot.bin", "save/old.bin"));
  EXPECT_EQ(ReadFile(d.documentsDir.GetPath() / "save/old.bin"), ToBytes("hello world"));
  // The first rename moved the file away, so there is nothing left under the old name.
  EXPECT_FALSE(d.documents.Rename("save/slot.bin", "save/other.bin"));

  EXPECT_TRUE(d.documents.Remove("save/old.bin"));
  EXPECT_FALSE(fs::exists(d.documentsDir.GetPath() / "save/old.bin"));
  EXPECT_FALSE(d.documents.Remove("save/old.bin"));
  WriteFile(d.documentsDir.GetPath(), "save/deep/x.bin", ToBytes("x"));
  EXPECT_TRUE(d.documents.Remove("save"));  // a folder goes with its contents
  EXPECT_FALSE(fs::exists(d.documentsDir.GetPath() / "save"));
}

TEST(FileDevice, StreamsAnswerForTheirOpenMode) {
  Devices d;
  // Only the file opened for reading has to exist beforehand; the other two opens create theirs.
  WriteFile(d.documentsDir.GetPath(), "r.bin", ToBytes("abc"));
  struct Case {
    TSmartPtr<IFile> file;
    bool canRead;
    bool canWrite;
  } cases[] = {
      {d.documents.Open("r.bin", false), true, false},
      {d.documents.DeviceOpenWrite("w.bin"), false, true},
      {d.documents.DeviceOpen("rw.bin"), true, true},
  };
  for (const Case& c : cases) {
    // Fatal on failure, because the checks below go through the pointer.
    ASSERT_TRUE(c.file);
    EXPECT_EQ(c.file->GetStream()->CanRead(), c.canRead);
    EXPECT_EQ(c.file->GetStream()->CanWrite(), c.canWrite);
  }
}

TEST(FileDevice, AdvanceWritesZerosAndSeekRefusesUnknownOrigins) {
  Devices d;
  {
    // The file lives in a block of its own, so it is closed and fully written before the bytes on
    // disk are compared.
    TSmartPtr<IFile> file = d.documents.DeviceOpenWrite("zeros.bin");
    ASSERT_TRUE(file);
    IStream* stream = file->GetStream();
    EXPECT_EQ(stream->Write("A", 1), 1);
    // Advancing by nothing reports failure and leaves the position alone.
    EXPECT_FALSE(stream->Advance(0));
    EXPECT_EQ(stream->Tell(), 1u);
    // On a stream open for writing, advancing fills the gap with zero bytes: 1 + 600 puts the
    // position at 601.
    EXPECT_TRUE(stream->Advance(600));
    EXPECT_EQ(stream->Tell(), 601u);
    // 3 is none of the known origins. The seek is refused without moving.
    EXPECT_FALSE(stream->Seek(0, 3));
    EXPECT_EQ(stream->Tell(), 601u);
    // Counted back from the end: 601 - 600 = 1.
    EXPECT_TRUE(stream->Seek(-600, IStream::kSeekEnd));
    EXPECT_EQ(stream->Tell(), 1u);
    // A position before the start is refused too, and the position from the last good seek stays.
    EXPECT_FALSE(stream->Seek(-5, IStream::kSeekStart));
    EXPECT_EQ(stream->Tell(), 1u);
  }
  Bytes expected(601, 0);
  // One 'A' and 600 zeros. The seeks wrote nothing, so the length is still 601.
  expected[0] = 'A';
  EXPECT_EQ(ReadFile(d.documentsDir.GetPath() / "zeros.bin"), expected);
}

TEST(FileDevice, DatabasePathsWithQvcReadAndWriteCompressed) {
  Devices d;
  const Bytes original = vost::test::RandomBytes(5000, 3);
  Bytes text(20000);
  // The phrase has 22 characters, so i % 22 runs through it without reaching the terminating null.
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<unsigned char>("node value { x = 1; }\n"[i % 22]);
  const std::string plain = WriteFile(d.resourceDir.GetPath(), "db/plain.bin", text);
  // Made by python's zlib: one file with the "QvZP" header, one bare.
  RunTool(
      "/usr/bin/python3 -c \"import sys, zlib, struct; d = open(sys.argv[1], 'rb').read(); c = zlib.compress(d); "
      "open(sys.argv[2], 'wb').write(b'QvZP' + struct.pack('<II', len(d), len(c)) + c); "
      "open(sys.argv[3], 'wb').write(zlib.compress(d, 9))\" " +
      plain + " " + (d.resourceDir.GetPath() / "db/game.qvc").string() + " " +
      (d.resourceDir.GetPath() / "db/game.qvc.bak").string());
  // Random bytes under a name without ".qvc", so inflating them by mistake would not go unnoticed.
  WriteFile(d.resourceDir.GetPath(), "db/game.qvb", original);

  // The second name shows that ".qvc" counts even when it is not the ending, and that a bare zlib
  // stream without the "QvZP" header is inflated as well.
  for (const char* name : {"db/game.qvc", "db\\game.qvc.bak"}) {
    TSmartPtr<IFile> file = d.resource.OpenDB(name);
    ASSERT_TRUE(file) << name;
    EXPECT_EQ(ReadAll(file.Get()), text) << name;
  }
  TSmartPtr<IFile> qvc = d.resource.OpenDB("db/game.qvc");
  EXPECT_EQ(qvc->GetSize(), 20000u);  // the header's claim
  // Without ".qvc" in the name, OpenDB hands the bytes over unchanged.
  EXPECT_EQ(ReadAll(d.resource.OpenDB("db/game.qvb").Get()), original);
  // A plain open leaves the compressed bytes as they are; with the flag it inflates.
  EXPECT_EQ(ReadAll(d.resource.Open("db/game.qvc", false).Get()), ReadFile(d.resourceDir.GetPath() / "db/game.qvc"));
  EXPECT_EQ(ReadAll(d.resource.Open("db/game.qvc", true).Get()), text);

  // Written compressed, the file reaches the disk when the object goes; python
  // reads it back.
  {
    TSmartPtr<IFile> out = d.documents.OpenDBWrite("out.qvc");
    ASSERT_TRUE(out);
    // Two writes of 7000 and 13000 bytes must end up as one compressed stream of 20000.
    EXPECT_EQ(out->GetStream()->Write(text.data(), 7000), 7000);
    EXPECT_EQ(out->GetStream()->Write(text.data() + 7000, 13000), 13000);
    // The size counts the bytes written by the caller, not their compressed form.
    EXPECT_EQ(out->GetSize(), 20000u);
    // The file has been created but is still empty, because the compressed data is held back until
    // the object goes at the end of this block.
    EXPECT_EQ(fs::file_size(d.documentsDir.GetPath() / "out.qvc"), 0u);
  }
  // Takes the file apart by hand: 4 bytes of tag, the plain and the compressed size as
  // little-endian 32-bit numbers, then the zlib data from byte 12. Each size is checked against
  // the data itself.
  const std::string check = RunTool(
      "/usr/bin/python3 -c \"import sys, zlib, struct; b = open(sys.argv[1], 'rb').read(); u, c = struct.unpack('<II', "
      "b[4:12]); "
      "d = zlib.decompress(b[12:]); print(b[:4] == b'QvZP', u == len(d), c == len(b) - 12, d == open(sys.argv[2], "
      "'rb').read())\" " +
      (d.documentsDir.GetPath() / "out.qvc").string() + " " + plain);
  EXPECT_EQ(check, "True True True True\n");
  // Without ".qvc" the same call writes plainly.
  {
    TSmartPtr<IFile> out = d.documents.OpenDBWrite("out.qvb");
    ASSERT_TRUE(out);
    EXPECT_EQ(out->GetStream()->Write("plain", 5), 5);
  }
  EXPECT_EQ(ReadFile(d.documentsDir.GetPath() / "out.qvb"), ToBytes("plain"));
}

TEST(FileDevice, ScanDirectoryListsEverythingBelowAndReportsAFailure) {
  Devices d;
  const fs::path root = d.resourceDir.GetPath();
  WriteFile(root, "levels/a/b/c.txt", ToBytes("c"));
  WriteFile(root, "levels/a/d.txt", ToBytes("d"));
  WriteFile(root, "levels/e.txt", ToBytes("e"));
  CRecordLog log;
  d.resource.SetLog(&log);

  TArray<String> list;
  // Scanning replaces the list instead of adding to it, so this entry must be gone after the first
  // round and the second round must not double the names.
  list.Append(String("stale"));
  for (int round = 0; round < 2; ++round) {
    // Folders count as well as files: a, a/b and three files make 5. Names are relative to the
    // scanned folder, and a folder comes before its contents.
    EXPECT_EQ(d.resource.ScanDirectory("levels", list), 5u);
    std::vector<std::string> names;
    for (const String& s : list) names.push_back(Str(s));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "a/b", "a/b/c.txt", "a/d.txt", "e.txt"}));
  }
  EXPECT_TRUE(log.m_Text.empty());

  // A failed scan also empties the list, so the names of the last good one cannot be taken for its
  // result.
  EXPECT_EQ(d.resource.ScanDirectory("missing", list), 0u);
  EXPECT_TRUE(list.IsEmpty());
  // rfind with position 0 tests how the text begins. The path after it depends on the scratch
  // folder, so it is not compared.
  EXPECT_EQ(log.m_Text.rfind("ScanDirectory failed: '", 0), 0u) << log.m_Text;
}

TEST(FileDevice, OnlyRegularFilesOpenAndAFIFOIsNamedInsteadOfWaitedFor) {
  // Opened as before, a FIFO's read waited for a writer for ever: a save
  // slot that was one stopped the start-up.
  Devices d;
  const fs::path fifo = d.documentsDir.GetPath() / "slot.bin";
  // Nothing has the FIFO open at the other end, so a plain blocking open would hang the test here.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(d.documentsDir.GetPath() / "folder");
  CRecordLog log;
  d.documents.SetLog(&log);
  EXPECT_FALSE(d.documents.DeviceExists("slot.bin"));
  EXPECT_EQ(d.documents.DeviceOpenRead("slot.bin", false), nullptr);
  EXPECT_EQ(d.documents.DeviceOpenWrite("slot.bin"), nullptr);
  // Each read names it; the write finds no reader and fails at once.
  const std::string named = "'" + fifo.string() + "' is not a regular file; it is not opened\n";
  // Two lines for three calls: DeviceExists and DeviceOpenRead each name the FIFO, while
  // DeviceOpenWrite adds nothing.
  EXPECT_EQ(log.m_Text, named + named);
  EXPECT_EQ(d.documents.DeviceOpenRead("folder", false), nullptr);
  EXPECT_EQ(log.m_Text.find("folder"), std::string::npos) << "a folder is passed over quietly";
}

TEST(FileDevice, ListDirectoriesAppendsFoldersOnly) {
  Devices d;
  const fs::path root = d.resourceDir.GetPath();
  WriteFile(root, "paths/one/x.txt", ToBytes("x"));
  WriteFile(root, "paths/two/three/y.txt", ToBytes("y"));
  WriteFile(root, "paths/file.txt", ToBytes("f"));
  // A link that leads to a folder is not listed as one, which is why "link" is missing below.
  fs::create_directory_symlink(root / "paths/one", root / "paths/link");

  TArray<String> list;
  list.Append(String("kept"));
  // Returns the length of the whole list, not the number added: "kept" plus "one" and "two" is 3.
  // The folder "three" lies a level deeper and is left out.
  EXPECT_EQ(d.resource.ListDirectories("paths", list), 3u);
  ASSERT_EQ(list.GetCount(), 3u);
  EXPECT_EQ(Str(list[0]), "kept");
  EXPECT_EQ(Str(list[1]), "one");
  EXPECT_EQ(Str(list[2]), "two");
  // A folder that does not exist adds nothing and leaves the list as it was, so the result is
  // still 3.
  EXPECT_EQ(d.resource.ListDirectories("nowhere", list), 3u);
}

TEST(FileDevice, FindFilesListsTheMatchingFilesOfThePatternsFolder) {
  Devices d;
  const fs::path root = d.resourceDir.GetPath();
  for (const char* name :
       {"db/b.hxx", "db/a.hxx", "db/fx1.hxx", "db/c.HXX", "db/.hidden.hxx", "db/a.qvb", "db/deeper/d.hxx", "top.hxx"}) {
    WriteFile(root, name, ToBytes("x"));
  }
  fs::create_directories(root / "db/folder.hxx");

  struct Case {
    const char* pattern;
    std::vector<std::string> names;
  };
  // The names come back without their folder. "?" stands for exactly one character, so "db/?.*"
  // finds a.hxx but not fx1.hxx, and a pattern without wildcards finds the file of that name. A
  // pattern with no name part, or with a missing folder, finds nothing.
  const Case cases[] = {
      // Files only, one level, sorted, letter case and a leading dot count.
      {"db/*.hxx", {"a.hxx", "b.hxx", "fx1.hxx"}},
      {"db\\fx*.hxx", {"fx1.hxx"}},
      {"db/?.*", {"a.hxx", "a.qvb", "b.hxx", "c.HXX"}},
      {"db/.*.hxx", {".hidden.hxx"}},
      {"*.hxx", {"top.hxx"}},
      {"db/a.hxx", {"a.hxx"}},
      {"db/", {}},
      {"missing/*.hxx", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    TArray<String> list;
    list.Append(String("kept"));
    // The result is the length of the list, the "kept" entry included, hence the 1 added to the
    // expected names.
    EXPECT_EQ(d.resource.FindFiles(c.pattern, list), c.names.size() + 1);
    ASSERT_EQ(list.GetCount(), c.names.size() + 1);
    EXPECT_EQ(Str(list[0]), "kept");
    for (size_t i = 0; i < c.names.size(); ++i) EXPECT_EQ(Str(list[u32(i + 1)]), c.names[i]);
  }
  TArray<String> list;
  // A null pattern is accepted and finds nothing.
  EXPECT_EQ(d.resource.FindFiles(nullptr, list), 0u);
}

TEST(FileDevice, CloseFinishesAFileWhileReferencesRemain) {
  Devices d;
  const std::string text(5000, 'z');
  TSmartPtr<IFile> plain = d.documents.DeviceOpen("plain.bin");
  TSmartPtr<IFile> packed = d.documents.OpenDBWrite("packed.qvc");
  ASSERT_TRUE(plain && packed);
  EXPECT_TRUE(plain->GetStream()->WriteAll(text.data(), u32(text.size())));
  EXPECT_TRUE(packed->GetStream()->WriteAll(text.data(), u32(text.size())));
  // Both pointers are still held, so it is Close that must finish the files, not the release of
  // the last reference.
  EXPECT_TRUE(plain->Close());
  EXPECT_TRUE(packed->Close());

  // Complete on disk already; the streams move nothing any more.
  EXPECT_EQ(ReadFile(d.documentsDir.GetPath() / "plain.bin"), ToBytes(text));
  // Opening the packed file again shows that Close has already written the compressed data, which
  // otherwise waits until the object goes.
  TSmartPtr<IFile> back = d.documents.OpenDB("packed.qvc");
  ASSERT_TRUE(back);
  EXPECT_EQ(vost::test::ReadAll(back.Get()), ToBytes(text));
  // After Close the stream is still there to be called, but it takes no bytes.
  EXPECT_EQ(plain->GetStream()->Write("x", 1), 0);
  // Closing a second time does no harm and reports success again.
  EXPECT_TRUE(plain->Close());
}

namespace {

/// What a process that may not read `file` (another user's, mode 0600)
/// learns of the documents device's names: "" when it all holds, else what
/// did not. As root, which reads every file, that process is a child that
/// drops to the unprivileged user "nobody" first.
std::string UnreadableAsAnotherUser(Devices& d, const fs::path& file) {
  // Collects its findings as text instead of using test macros, because it may run in the child,
  // where a recorded failure would not reach the parent.
  const auto check = [&d]() {
    std::string failed;
    if (!d.documents.DeviceHasEntry("slot.bin")) failed += "no entry; ";
    if (d.documents.DeviceExists("slot.bin") || d.documents.DeviceOpenRead("slot.bin", false)) failed += "it opens; ";
    if (Str(d.documents.DeviceWhyUnreadable("slot.bin")) != "Permission denied") failed += "another reason; ";
    return failed;
  };
  // An ordinary user is stopped by the mode alone, even on a file of their own, so no other user
  // is needed.
  if (geteuid() != 0) {
    fs::permissions(file, fs::perms::none);
    return check();
  }
  // The folders on the way let the child through; the file is the owner's.
  fs::permissions(d.documentsDir.GetPath(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write);
  // Giving up root cannot be undone, so a child does it and the test process keeps its rights.
  const pid_t child = fork();
  if (child == 0) {
    const uid_t nobody = 65534;
    // The group changes first: once the user is no longer root, setgid would be refused. geteuid
    // then confirms that the change took hold.
    const bool dropped = setgid(nobody) == 0 && setuid(nobody) == 0 && geteuid() == nobody;
    const std::string failed = dropped ? check() : "the child could not become another user";
    if (!failed.empty()) std::fprintf(stderr, "%s\n", failed.c_str());
    // Ends the child on the spot. If it returned, it would go on through the remaining tests as a
    // second process and clean up the parent's scratch folders.
    _exit(failed.empty() ? 0 : 1);
  }
  int status = 0;
  // A failed fork gives a negative number and is caught before waitpid, which would take it to
  // mean something other than one child.
  if (child < 0 || waitpid(child, &status, 0) != child) return "no child";
  // The exit status means something only when the child exited by itself; one ended by a signal
  // counts as failed.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "the child's checks failed (see its stderr)";
}

}  // namespace

TEST(FileDevice, ANameThatDoesNotOpenStillHasAnEntryAndSaysWhy) {
  // A save slot the game may not read counted as missing: the next save
  // replaced it.
  Devices d;
  const fs::path root = d.documentsDir.GetPath();
  WriteFile(root, "folder/inside.txt", ToBytes("x"));
  WriteFile(root, "file.txt", ToBytes("x"));
  // The link is an entry although its target does not exist, so the lookup must examine the link
  // itself. Opening follows it, hence "No such file or directory" as the reason.
  fs::create_symlink(root / "nowhere", root / "dangling");
  ASSERT_EQ(mkfifo((root / "fifo").c_str(), 0600), 0);
  CRecordLog log;
  d.documents.SetLog(&log);
  struct Case {
    const char* name;
    bool entry;
    const char* why;
  } cases[] = {
      {"file.txt", true, ""},
      {"missing.txt", false, ""},
      {"missing/deeper.txt", false, ""},
      {"file.txt/below", false, ""},
      {"folder", true, "it is a folder"},
      {"fifo", true, "it is not a regular file"},
      {"dangling", true, "No such file or directory"},
  };
  // An empty reason stands for both a readable file and a missing name, so it has to be read
  // together with DeviceHasEntry.
  for (const Case& c : cases) {
    EXPECT_EQ(d.documents.DeviceHasEntry(c.name), c.entry) << c.name;
    EXPECT_EQ(Str(d.documents.DeviceWhyUnreadable(c.name)), c.why) << c.name;
  }

  WriteFile(root, "slot.bin", ToBytes("credits 4242"));
  EXPECT_EQ(UnreadableAsAnotherUser(d, root / "slot.bin"), "");
}

TEST(FileDevice, RenameNewWritesOverNothingAndFindEntriesListsEveryKind) {
  Devices d;
  const fs::path root = d.documentsDir.GetPath();
  WriteFile(root, "from.txt", ToBytes("from"));
  WriteFile(root, "file.txt", ToBytes("file"));
  fs::create_directory(root / "folder.txt");
  fs::create_symlink(root / "nowhere", root / "dangling.txt");
  // A folder and a dangling link take a name just as a file does. A check that followed the link
  // would find no target and wrongly call that name free.
  for (const char* taken : {"file.txt", "folder.txt", "dangling.txt"}) {
    EXPECT_FALSE(d.documents.DeviceRenameNew("from.txt", taken)) << taken;
  }
  EXPECT_EQ(ReadFile(root / "file.txt"), ToBytes("file"));
  // Looks at the link itself; fs::exists would follow it and report nothing there.
  EXPECT_TRUE(fs::is_symlink(root / "dangling.txt"));
  // Also shows that the three refusals left from.txt where it was.
  EXPECT_TRUE(d.documents.DeviceRenameNew("from.txt", "to.txt"));
  EXPECT_EQ(ReadFile(root / "to.txt"), ToBytes("from"));
  EXPECT_FALSE(fs::exists(root / "from.txt"));
  EXPECT_FALSE(d.resource.DeviceRenameNew("to.txt", "again.txt")) << "the data folder is never written";

  TArray<String> files;
  TArray<String> entries;
  // The same pattern goes to both calls: FindFiles passes over the folder and the dangling link
  // and gives 2 names, FindEntries gives all 4. Both lists come sorted.
  d.documents.FindFiles("*.txt", files);
  d.documents.FindEntries("*.txt", entries);
  ASSERT_EQ(files.GetCount(), 2u);
  EXPECT_EQ(Str(files[0]), "file.txt");
  EXPECT_EQ(Str(files[1]), "to.txt");
  ASSERT_EQ(entries.GetCount(), 4u);
  EXPECT_EQ(Str(entries[0]), "dangling.txt");
  EXPECT_EQ(Str(entries[1]), "file.txt");
  EXPECT_EQ(Str(entries[2]), "folder.txt");
  EXPECT_EQ(Str(entries[3]), "to.txt");
}
