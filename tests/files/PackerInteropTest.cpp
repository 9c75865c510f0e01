/*
 * Packs small folders into archives and checks that the engine's reader, the project's packing
 * tool and Python agree on the bytes. MakeContent writes the content, one of two packers turns it
 * into an archive, and ExpectEntriesMatch mounts that archive through CFileDevice and compares its
 * entries with digests Python took from the loose files. Other tests run the tool through Barpack,
 * which gathers exit status and text, and look for refusals, escaped names and the field found
 * wrong in a damaged archive. The last test reads a system call trace to check the order of
 * flushes and rename.
 */
#include "FileTestSupport.h"
#include "files/FileDevice.h"
#include "foundation/Sha256.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

using namespace vost;
using vost::test::Bytes;
using vost::test::ProgramRun;
using vost::test::ReadAll;
using vost::test::RunProgram;
using vost::test::RunTool;
using vost::test::ScratchDir;
using vost::test::ToBytes;
using vost::test::WriteFile;

namespace fs = std::filesystem;

namespace {

const std::string kPythonPacker = std::string(VOST_TEST_DATA_DIR) + "/bar_pack.py";

// Hashes with the project's CSha256 while the expected digests come from hashlib, so a mismatch
// can mean wrong bytes or a wrong hash. ToHex must give lower-case digits, as hexdigest() does,
// for the strings to compare equal.
std::string Sha256Hex(const Bytes& bytes) {
  CSha256 sha;
  sha.Update(bytes.data(), bytes.size());
  u8 digest[CSha256::kDigestSize];
  sha.Final(digest);
  return vost::test::ToHex(digest, sizeof(digest));
}

// name -> SHA-256 of the file's bytes, from python's hashlib.
std::map<std::string, std::string> PythonDigests(const fs::path& folder) {
  // Python prints one "relative/path digest" pair per line. The script sits in double quotes for
  // the shell, so its own strings use single quotes; the folder is appended unquoted and must hold
  // no spaces.
  const std::string out = RunTool(
      "/usr/bin/python3 -c \"import sys, os, hashlib; r = sys.argv[1]; "
      "[print(os.path.relpath(os.path.join(d, f), r), hashlib.sha256(open(os.path.join(d, f), "
      "'rb').read()).hexdigest()) "
      "for d, _, fs in os.walk(r) for f in fs]\" " +
      folder.string());
  // Pairs are split at white space, so a file name with a space would shift every pair after it.
  // Content names must avoid spaces.
  std::map<std::string, std::string> digests;
  std::istringstream lines(out);
  std::string name, digest;
  while (lines >> name >> digest) digests[name] = digest;
  return digests;
}

// A content folder like the game's: text, binary, an empty file, nested
// folders, mixed-case names and a database file compressed already.
void MakeContent(const fs::path& root) {
  // The seven files made here are counted by hand elsewhere: ExpectEntriesMatch and the project
  // packer's test both expect 7, so adding or removing a file means changing those numbers too.
  std::string text;
  // Long and repetitive, so that it compresses well; i = 100, for example, gives "node item_3 {
  // value = 100; }", as 100 % 97 is 3.
  for (int i = 0; i < 3000; ++i)
    text += "node item_" + std::to_string(i % 97) + " { value = " + std::to_string(i) + "; }\n";
  WriteFile(root, "data/db/templates.txt", ToBytes(text));
  WriteFile(root, "data/Readme.TXT", ToBytes("short\n"));
  WriteFile(root, "data/empty.txt", {});
  WriteFile(root, "models/hero.bin", vost::test::RandomBytes(70000, 11));
  WriteFile(root, "models/deep/er/crate.bin", vost::test::RandomBytes(513, 12));
  WriteFile(root, "sounds/shot.wav", vost::test::RandomBytes(4096, 13));
  // Compressed by python's zlib in the engine's header form.
  RunTool(
      "/usr/bin/python3 -c \"import sys, zlib, struct; d = b'compiled database ' * 500; c = zlib.compress(d); "
      "open(sys.argv[1], 'wb').write(b'QvZP' + struct.pack('<II', len(d), len(c)) + c)\" " +
      (root / "data/db/game.qvc").string());
}

// Mounts `archive` and checks every file of `content` against python's digest.
void ExpectEntriesMatch(const fs::path& bundleRoot, const char* archive, const fs::path& content) {
  // The bundle folder holds nothing but the archive, so whatever opens below must have come out of
  // it and not from a loose copy.
  CFileDevice device(bundleRoot.c_str(), "/nowhere");
  // A failed ASSERT_ returns from this helper only; the test that called it carries on.
  ASSERT_TRUE(device.MountArchive(archive, false));
  const std::map<std::string, std::string> digests = PythonDigests(content);
  // Without this count, a Python run that printed nothing would leave the loop below with nothing
  // to check, and it would pass.
  ASSERT_EQ(digests.size(), 7u);
  EXPECT_EQ(device.GetArchive(0)->GetEntryCount(), 7u);
  for (const auto& [name, digest] : digests) {
    // A plain Open must give each file as it lay on disk before packing. For game.qvc that is the
    // compressed form with its header, not the inflated database.
    TSmartPtr<IFile> file = device.Open(name.c_str(), false);
    ASSERT_TRUE(file) << name;
    const Bytes bytes = ReadAll(file.Get());
    // For an entry the packer compressed, the size reported must be the unpacked length, or
    // callers that allocate by GetSize would get it wrong.
    EXPECT_EQ(file->GetSize(), bytes.size()) << name;
    EXPECT_EQ(Sha256Hex(bytes), digest) << name;
  }
  // The database reads its compiled file inflated.
  EXPECT_EQ(ReadAll(device.OpenDB("Data\\DB\\game.qvc").Get()), ToBytes([] {
              // The 9000 bytes, 18 characters 500 times, that MakeContent compressed. The path
              // above uses capitals and backslashes for an entry packed as data/db/game.qvc, so
              // the lookup must ignore both differences.
              std::string s;
              for (int i = 0; i < 500; ++i) s += "compiled database ";
              return s;
            }()));
}

}  // namespace

TEST(PackerInterop, ArchiveFromAnIndependentPackerReadsBackExactly) {
  ScratchDir dir;
  MakeContent(dir.GetPath() / "content");
  fs::create_directories(dir.GetPath() / "bundle");
  // The single quotes keep the shell from expanding the patterns before the packer sees them.
  RunTool("/usr/bin/python3 " + kPythonPacker + " " + (dir.GetPath() / "content").string() + " " +
          (dir.GetPath() / "bundle/py.bar").string() + " --qvzp '*.txt' --zlib 'models/*'");
  ExpectEntriesMatch(dir.GetPath() / "bundle", "py.bar", dir.GetPath() / "content");
}

TEST(PackerInterop, ArchiveFromTheProjectPackerReadsBackExactly) {
  ScratchDir dir;
  MakeContent(dir.GetPath() / "content");
  fs::create_directories(dir.GetPath() / "bundle");
  const std::string archive = (dir.GetPath() / "bundle/tool.bar").string();
  // "*.qvc" asks for the database file too, which stays as it is.
  const std::string summary = RunTool(std::string(VOST_BARPACK) + " pack " + (dir.GetPath() / "content").string() +
                                      " " + archive + " --compress '*.txt' --compress '*.TXT' --compress '*.qvc'");
  // The three compressed files are templates.txt, Readme.TXT and empty.txt, so an empty file
  // counts as well. Both spellings of the extension are passed, which keeps the count the same
  // whether or not patterns heed case.
  EXPECT_EQ(summary, archive + ": 7 files (3 compressed), " + std::to_string(fs::file_size(archive)) + " bytes\n");
  EXPECT_FALSE(fs::exists(archive + ".tmp"));
  ExpectEntriesMatch(dir.GetPath() / "bundle", "tool.bar", dir.GetPath() / "content");

  // The listing is the engine's own reading of the index.
  const std::string listing = RunTool(std::string(VOST_BARPACK) + " list " + archive);
  // The space after each name makes the match end where the name ends.
  for (const char* line : {"File: data/db/templates.txt ", "File: data/Readme.TXT ", "File: data/empty.txt "}) {
    const size_t at = listing.find(line);
    ASSERT_NE(at, std::string::npos) << line;
    // The search is cut to the entry's own line; otherwise a "Compressed: YES" from a later entry
    // would satisfy it.
    EXPECT_NE(listing.substr(at, listing.find('\n', at) - at).find("Compressed: YES"), std::string::npos) << line;
  }
  const size_t qvc = listing.find("File: data/db/game.qvc ");
  ASSERT_NE(qvc, std::string::npos);
  EXPECT_NE(listing.substr(qvc, listing.find('\n', qvc) - qvc).find("Compressed: NO"), std::string::npos);
  EXPECT_NE(listing.find(archive + ": 7 entries\n"), std::string::npos);

  // Python reads the tool's archive by the format alone.
  const std::string python = RunTool(
      "/usr/bin/python3 -c \"import sys, struct; b = open(sys.argv[1], 'rb').read(); "
      "print(b[:8].hex(), b[-4:].hex(), struct.unpack('<I', b[struct.unpack('<I', b[-8:-4])[0]:][:4])[0])\" " +
      archive);
  // The numbers are little-endian, so the tag "BARC" lies in the file as 43 52 41 42, followed by
  // version 1, and the closing mark "EOAC" as 43 41 4f 45. The four bytes before that mark give
  // the index offset, and the index starts with the entry count, 7.
  EXPECT_EQ(python, "4352414201000000 43414f45 7\n");
}

TEST(PackerInterop, ProjectPackerRefusesNamesTheReaderWouldConfuse) {
  // Names that differ only in case, and a folder with nothing to pack (the
  // reader refuses an archive without entries).
  const std::vector<std::vector<const char*>> cases = {{"Data/a.txt", "data/A.txt"}, {}};
  for (const std::vector<const char*>& names : cases) {
    ScratchDir dir;
    // Makes the content folder exist even when no names are given; a folder alone is not an entry,
    // so the second case has nothing to pack.
    fs::create_directories(dir.GetPath() / "content" / "empty");
    // The first case needs a file system that heeds case, since elsewhere the two names would be
    // one file.
    for (const char* name : names) WriteFile(dir.GetPath() / "content", name, ToBytes(name));
    const std::string archive = (dir.GetPath() / "out.bar").string();
    const ProgramRun pack =
        RunProgram(std::string(VOST_BARPACK) + " pack " + (dir.GetPath() / "content").string() + " " + archive);
    EXPECT_EQ(pack.status, 1) << names.size() << pack;
    EXPECT_FALSE(fs::exists(archive));
    EXPECT_FALSE(fs::exists(archive + ".tmp"));
    const ProgramRun list = RunProgram(std::string(VOST_BARPACK) + " list " + archive);
    EXPECT_EQ(list.status, 1) << list;
  }
}

namespace {

struct SToolRun {
  // Stays -1 when the tool could not be started or did not exit by itself, which no test here
  // expects.
  int status = -1;
  std::string output;  // stdout and stderr together
};

// The arguments go through a shell, so callers must quote paths. Error output is merged in because
// refusals are looked for in the same text as listings.
SToolRun Barpack(const std::string& args) {
  SToolRun run;
  FILE* pipe = popen((std::string(VOST_BARPACK) + " " + args + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) run.output.append(buffer, got);
  // The pipe has been read to its end by now; closing it earlier could stop a tool that was still
  // writing. pclose returns a wait status, which has to be unpacked before it can be compared with
  // an exit code.
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// Good for paths with spaces, but a single quote inside the path would end the quoting early.
std::string Quoted(const fs::path& path) { return "'" + path.string() + "'"; }

}  // namespace

TEST(PackerInterop, ListingEscapesControlCharactersInNames) {
  // A name with a line feed and a terminal escape printed raw could forge a
  // listing line or drive the terminal.
  ScratchDir dir;
  vost::test::SRawArchive raw;
  raw.data = ToBytes("ab");
  // The header takes 8 bytes, so the data "ab" starts at offset 8 and each record covers one byte
  // of it: 'a' at 8 and 'b' at 9.
  raw.records = {{8, 1, 0, "a\nFile: forged"}, {9, 1, 0, "\x1b[31mred\\x"}};
  raw.Write(dir.GetPath() / "odd.bar");
  const SToolRun run = Barpack("list " + Quoted(dir.GetPath() / "odd.bar"));
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("File: a\\x0AFile: forged "), std::string::npos) << run.output;
  // The name's own backslash is doubled, so its literal "\x" cannot be taken for an escape added
  // by the listing.
  EXPECT_NE(run.output.find("File: \\x1B[31mred\\\\x "), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
  // One line for each of the two entries and one for the total; a line feed printed raw would make
  // a fourth.
  EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 3);
}

TEST(PackerInterop, PackingRefusesControlCharactersAndFollowsLinksOnlyWhenAsked) {
  ScratchDir dir;
  const fs::path content = dir.GetPath() / "content";
  const fs::path archive = dir.GetPath() / "out.bar";
  WriteFile(content, "plain.txt", ToBytes("plain"));
  WriteFile(dir.GetPath(), "elsewhere/secret.txt", ToBytes("outside"));
  fs::create_symlink(dir.GetPath() / "elsewhere/secret.txt", content / "linked.txt");

  // A link is refused, naming it and the option.
  SToolRun run = Barpack("pack " + Quoted(content) + " " + Quoted(archive));
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("'linked.txt' is a symbolic link (to '" +
                            (dir.GetPath() / "elsewhere/secret.txt").string() + "'); pack with --follow-links"),
            std::string::npos)
      << run.output;
  // One refused link stops the whole pack, although plain.txt alone could have been packed.
  EXPECT_FALSE(fs::exists(archive));

  // Asked to, it packs the target under the link's name and says so.
  run = Barpack("pack " + Quoted(content) + " " + Quoted(archive) + " --follow-links");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("barpack: following 'linked.txt' -> '"), std::string::npos) << run.output;
  EXPECT_NE(Barpack("list " + Quoted(archive)).output.find("File: linked.txt "), std::string::npos);

  // A folder link back to a folder that holds it would never end.
  fs::create_directory_symlink(content, content / "loop");
  run = Barpack("pack " + Quoted(content) + " " + Quoted(dir.GetPath() / "loop.bar") + " --follow-links");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("'loop' links to a folder that holds it"), std::string::npos) << run.output;
  // Removes the link, not the folder it points to. Left in place, it would make the next run stop
  // at the loop instead of the bad name.
  fs::remove(content / "loop");

  WriteFile(content, "bad\nname.txt", ToBytes("x"));
  // linked.txt is still in the folder, so the option is needed here to get past it to the name
  // being tested.
  run = Barpack("pack " + Quoted(content) + " " + Quoted(dir.GetPath() / "bad.bar") + " --follow-links");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("the name 'bad\\x0Aname.txt' holds a control character"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(dir.GetPath() / "bad.bar"));
}

TEST(PackerInterop, ARefusedArchiveIsListedWithTheFieldThatIsWrong) {
  using vost::test::SRawArchive;
  struct Case {
    const char* what;
    SRawArchive raw;
    const char* reason;
  };
  // Starts from an archive with one sound record, the two bytes at offset 8, and lets the case
  // spoil a single thing, so the reason reported belongs to that change.
  const auto with = [](auto change) {
    SRawArchive raw;
    raw.data = ToBytes("ab");
    raw.records = {{8, 2, 0, "a.txt"}};
    change(raw);
    return raw;
  };
  const Case cases[] = {
      {"tag", with([](SRawArchive& r) { r.tag = 0x12345678; }), "the header's tag is not \"BARC\""},
      {"version", with([](SRawArchive& r) { r.version = 2; }), "the header's version is 2, not 1"},
      {"trailer", with([](SRawArchive& r) { r.trailer = 0; }), "the trailer's mark is not \"EOAC\""},
      {"index offset", with([](SRawArchive& r) { r.indexOffset = 1000; }),
       "the trailer's index offset 1000 lies outside"},
      // Read from there, the header's version counts one record.
      {"index offset in the header", with([](SRawArchive& r) { r.indexOffset = 4; }),
       "the index is cut short in record 1 of 1"},
      {"count", with([](SRawArchive& r) {
         // One over the limit of 8192, the smallest count that must be refused.
         r.records.assign(8193, {8, 2, 0, "a"});
       }),
       "the index lists 8193 entries; an archive holds at most 8192"},
      {"cut index", with([](SRawArchive& r) { r.truncateIndexBy = 15; }), "the index is cut short"},
      {"no usable record", with([](SRawArchive& r) {
         // Asks for 100 bytes from offset 8, while the data holds two.
         r.records = {{8, 100, 0, "far.txt"}};
       }),
       "none of its 1 records is usable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    c.raw.Write(dir.GetPath() / "bad.bar");
    const SToolRun run = Barpack("list " + Quoted(dir.GetPath() / "bad.bar"));
    EXPECT_EQ(run.status, 1);
    // The reason must follow the fixed phrase directly, but may be only the start of the tool's
    // text, so the cases can leave out trailing details.
    EXPECT_NE(run.output.find(std::string("is not an archive the engine mounts: ") + c.reason), std::string::npos)
        << run.output;
  }
  ScratchDir dir;
  // Four bytes cannot hold both header and trailer, and the length must be reported rather than a
  // wrong tag.
  WriteFile(dir.GetPath(), "short.bar", ToBytes("BARC"));
  EXPECT_NE(Barpack("list " + Quoted(dir.GetPath() / "short.bar")).output.find("the file is 4 bytes, too short"),
            std::string::npos);
}

TEST(PackerInterop, TheArchiveReachesTheDiskBeforeItsNameAndItsNameWithTheFolder) {
  // The system calls as strace sees them: the temporary file flushed to the
  // device, then renamed, then the folder that holds the new name synced.
  if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed (dev.sh)";
  ScratchDir dir;
  WriteFile(dir.GetPath() / "content", "a.txt", ToBytes("some text"));
  fs::create_directories(dir.GetPath() / "out");
  const fs::path trace = dir.GetPath() / "trace.log";
  // The leak check does not run under ptrace.
  const std::string command =
      "ASAN_OPTIONS=detect_leaks=0 strace -f -e trace=openat,fsync,fdatasync,rename,renameat,renameat2 -o " +
      Quoted(trace) + " " + std::string(VOST_BARPACK) + " pack " + Quoted(dir.GetPath() / "content") + " " +
      Quoted(dir.GetPath() / "out/a.bar") + " >/dev/null";
  const ProgramRun run = RunProgram(command);
  // strace passes on the exit status of the program it traces, so this also shows that the packing
  // succeeded.
  ASSERT_EQ(run.status, 0) << run;
  std::ifstream file(trace);
  const std::string log((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::istringstream lines(log);
  std::string line, tempFd, folderFd;
  std::vector<std::string> steps;
  while (std::getline(lines, line)) {
    // The return value follows the last "= ": a line ending in ") = 3" gives "3", the descriptor
    // later looked for in "fsync(3)". A line without one gives an empty value, which the checks
    // for empty descriptors below keep from matching.
    const size_t result = line.rfind("= ");
    const std::string value = result == std::string::npos ? "" : line.substr(result + 2);
    if (line.find("openat(") != std::string::npos && line.find("/out/a.bar.tmp\"") != std::string::npos) {
      tempFd = value;
      steps.push_back("open temporary");
    } else if (line.find("openat(") != std::string::npos && line.find("/out/.\"") != std::string::npos &&
               line.find("O_DIRECTORY") != std::string::npos) {
      folderFd = value;
      steps.push_back("open folder");
    } else if (line.find("fsync(" + tempFd + ")") != std::string::npos && !tempFd.empty()) {
      steps.push_back("sync temporary");
      // Descriptor numbers are reused: once the temporary file is closed, the folder may be opened
      // as the same 3. Forgetting the number here lets the later fsync(3) count as the folder's.
      tempFd.clear();
    } else if (line.find("fsync(" + folderFd + ")") != std::string::npos && !folderFd.empty()) {
      steps.push_back("sync folder");
      folderFd.clear();
    } else if (line.find("rename") != std::string::npos && line.find("/out/a.bar.tmp\"") != std::string::npos &&
               line.find("/out/a.bar\"") != std::string::npos) {
      // Both names are matched with their closing quote, so "a.bar.tmp" cannot stand in for
      // "a.bar".
      steps.push_back("rename");
    }
  }
  // The whole list is compared, so an extra or repeated step fails as surely as a wrong order.
  // Renaming before the flush could leave the final name on incomplete data after a power cut.
  EXPECT_EQ(steps,
            (std::vector<std::string>{"open temporary", "sync temporary", "rename", "open folder", "sync folder"}))
      << log;
  EXPECT_FALSE(fs::exists(dir.GetPath() / "out/a.bar.tmp"));
}
