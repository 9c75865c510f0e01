// Keeping a file aside before it is written over: the copy is whole, takes a
// number of its own above the names there are, writes over nothing, is never
// larger than the caller allows (a larger file is moved instead), carries its
// name only once it is whole, and a failure on the way leaves no copy behind.

#include "FailingFileDevice.h"
#include "FileTestSupport.h"
#include "files/KeepAside.h"
#include "files/ReplaceFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

/// More than two blocks of the copy, and not a whole number of them.
Bytes LargeFile() {
  Bytes bytes(2 * kKeepAsideBlock + 1234);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 251);
  return bytes;
}

/// The names in `folder` that start with "slot.sav.".
std::vector<std::string> CopiesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("slot.sav.", 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

ino_t InodeOf(const std::filesystem::path& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

/// The most a copy may hold in these tests: what a save slot can be.
constexpr u64 kSlotSize = 40959;

}  // namespace

TEST(KeepAsideTest, TheCopyIsWholeAboveTheHighestNameAndWritesOverNothing) {
  ScratchDir dir;
  const Bytes original = LargeFile();
  WriteFile(dir.GetPath(), "saves/slot.sav", original);
  WriteFile(dir.GetPath(), "saves/slot.sav.refused-1", ToBytes("first"));
  WriteFile(dir.GetPath(), "saves/slot.sav.refused-7", ToBytes("seventh"));
  // Not copies: no number, or not only a number, or one too large to count on.
  WriteFile(dir.GetPath(), "saves/slot.sav.refused-x", ToBytes("x"));
  WriteFile(dir.GetPath(), "saves/slot.sav.refused-30.tmp", ToBytes("tmp"));
  WriteFile(dir.GetPath(), "saves/slot.sav.refused-99999999999", ToBytes("large"));
  // Something else holds the next name: it is counted, and not written.
  std::filesystem::create_directory(dir.GetPath() / "saves/slot.sav.refused-8");
  CFailingFileDevice device(dir.GetPath().string());

  String kept;
  ASSERT_EQ(KeepFileAside(device, String("saves/slot.sav"), "refused", original.size(), kept), EKeepAside::kKept);
  EXPECT_STREQ(kept.GetCStr(), "saves/slot.sav.refused-9");
  // Written under a name of its own, closed, and only then named a copy.
  ASSERT_EQ(device.m_Calls.size(), 5u);
  const std::string temp = device.m_Calls[0].substr(5);
  EXPECT_TRUE(temp.starts_with("saves/slot.sav.refused.") && temp.ends_with(".tmp")) << temp;
  EXPECT_EQ(device.m_Calls,
            (CallLog{"open " + temp, "write", "close", "rename " + temp + " saves/slot.sav.refused-9", "sync saves"}));
  EXPECT_EQ(ReadFile(dir.GetPath() / "saves/slot.sav.refused-9"), original);
  EXPECT_EQ(ReadFile(dir.GetPath() / "saves/slot.sav"), original);
  EXPECT_EQ(ReadFile(dir.GetPath() / "saves/slot.sav.refused-1"), ToBytes("first"));
  EXPECT_EQ(ReadFile(dir.GetPath() / "saves/slot.sav.refused-7"), ToBytes("seventh"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.GetPath() / "saves/slot.sav.refused-8"));
  EXPECT_FALSE(std::filesystem::exists(dir.GetPath() / temp));

  ASSERT_EQ(KeepFileAside(device, String("saves/slot.sav"), "refused", original.size(), kept), EKeepAside::kKept);
  EXPECT_STREQ(kept.GetCStr(), "saves/slot.sav.refused-10");
  EXPECT_EQ(ReadFile(dir.GetPath() / "saves/slot.sav.refused-9"), original);
}

TEST(KeepAsideTest, NoNameInTheFolderStopsTheCopies) {
  // A name at the highest number counted on sent every copy above it, where
  // none was counted: after 16 of them every copy failed, for good. Sixteen
  // folders in the first names stopped them as surely.
  struct Case {
    const char* what;
    std::vector<std::string> folders;
    std::string planted;
    std::vector<std::string> first;
  } cases[] = {
      {"a name at the top", {}, "slot.sav.refused-999999999", {"slot.sav.refused-1", "slot.sav.refused-2"}},
      {"folders in the first sixteen names",
       {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"},
       "",
       {"slot.sav.refused-17", "slot.sav.refused-18"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    WriteFile(dir.GetPath(), "slot.sav", ToBytes("what the player had"));
    if (!c.planted.empty()) WriteFile(dir.GetPath(), c.planted, ToBytes("planted"));
    for (const std::string& n : c.folders) std::filesystem::create_directory(dir.GetPath() / ("slot.sav.refused-" + n));
    CFailingFileDevice device(dir.GetPath().string());
    std::vector<std::string> kept;
    for (int i = 0; i < 20; ++i) {
      String name;
      ASSERT_EQ(KeepFileAside(device, String("slot.sav"), "refused", kSlotSize, name), EKeepAside::kKept) << i;
      EXPECT_EQ(ReadFile(dir.GetPath() / name.GetCStr()), ToBytes("what the player had"));
      kept.push_back(name.GetCStr());
    }
    EXPECT_EQ(std::vector<std::string>(kept.begin(), kept.begin() + 2), c.first);
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(std::unique(kept.begin(), kept.end()), kept.end()) << "each copy has a name of its own";
    if (!c.planted.empty()) {
      EXPECT_EQ(ReadFile(dir.GetPath() / c.planted), ToBytes("planted"));
    }
  }
}

TEST(KeepAsideTest, WhatCannotOrMayNotBeCopiedIsMovedAsideWhole) {
  // A file larger than a copy may be was copied in full, at every try, until
  // the disk was full; each number of it is what a save slot could hold.
  struct Case {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    SFaults faults;
  } cases[] = {
      {"one byte more than a copy may hold",
       [](const std::filesystem::path& path) { WriteFile(path.parent_path(), "slot.sav", Bytes(kSlotSize + 1, 7)); },
       {}},
      {"4 GiB and 100 bytes, sparse",
       [](const std::filesystem::path& path) {
         WriteFile(path.parent_path(), "slot.sav", ToBytes("x"));
         std::filesystem::resize_file(path, (u64{1} << 32) + 100);
       },
       {}},
      {"a folder", [](const std::filesystem::path& path) { WriteFile(path, "inside", ToBytes("x")); }, {}},
      {"a file that does not open",
       [](const std::filesystem::path& path) { WriteFile(path.parent_path(), "slot.sav", ToBytes("x")); },
       {.unreadable = "slot.sav"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const std::filesystem::path slot = dir.GetPath() / "saves/slot.sav";
    std::filesystem::create_directories(slot.parent_path());
    c.make(slot);
    const ino_t inode = InodeOf(slot);
    CFailingFileDevice device(dir.GetPath().string());
    device.m_Faults = c.faults;
    String kept;
    ASSERT_EQ(KeepFileAside(device, String("saves/slot.sav"), "refused", kSlotSize, kept), EKeepAside::kKept);
    EXPECT_STREQ(kept.GetCStr(), "saves/slot.sav.refused-1");
    // Nothing was made: the name itself moved.
    EXPECT_EQ(device.m_Calls, (CallLog{"rename saves/slot.sav saves/slot.sav.refused-1", "sync saves"}));
    EXPECT_EQ(InodeOf(dir.GetPath() / "saves/slot.sav.refused-1"), inode);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(slot)));
  }
}

TEST(KeepAsideTest, AFailedCopyLeavesNoneAndAFileWithoutBytesNeedsNone) {
  struct Case {
    const char* what;
    SFaults faults;
    EKeepAside result;
  } cases[] = {
      {"no copy can be made", {.open = true}, EKeepAside::kFailed},
      {"its writes come up short", {.write = true}, EKeepAside::kFailed},
      {"its close fails", {.close = true}, EKeepAside::kFailed},
      {"it cannot be named", {.rename = true}, EKeepAside::kFailed},
      {"its folder cannot be synced", {.sync = true}, EKeepAside::kFailed},
      {"every name tried is taken", {.taken = true}, EKeepAside::kNamesTaken},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    WriteFile(dir.GetPath(), "slot.sav", ToBytes("what the player had"));
    CFailingFileDevice device(dir.GetPath().string());
    device.m_Faults = c.faults;
    String kept("before");
    EXPECT_EQ(KeepFileAside(device, String("slot.sav"), "refused", kSlotSize, kept), c.result);
    EXPECT_TRUE(kept.IsEmpty());
    EXPECT_EQ(CopiesIn(dir.GetPath()), std::vector<std::string>{}) << "no copy, whole or partial, stays";
    EXPECT_EQ(ReadFile(dir.GetPath() / "slot.sav"), ToBytes("what the player had"));
  }
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "an empty file" : "no file");
    ScratchDir dir;
    if (empty) WriteFile(dir.GetPath(), "slot.sav", Bytes{});
    std::filesystem::create_directories(dir.GetPath());
    CFailingFileDevice device(dir.GetPath().string());
    String kept("before");
    EXPECT_EQ(KeepFileAside(device, String("slot.sav"), "refused", kSlotSize, kept), EKeepAside::kNothing);
    EXPECT_TRUE(kept.IsEmpty());
    EXPECT_EQ(device.m_Calls, CallLog{});
  }
}

TEST(KeepAsideTest, ACopyCutShortByAKillNeverHasACopysName) {
  // A copy killed part-way stayed under the copy's own name, looking whole,
  // and nothing ever took it away.
  ScratchDir dir;
  WriteFile(dir.GetPath(), "slot.sav", LargeFile());
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CFailingFileDevice device(dir.GetPath().string());
    device.m_Faults.killed = true;
    String kept;
    KeepFileAside(device, String("slot.sav"), "refused", 1u << 20, kept);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::vector<std::string> left = CopiesIn(dir.GetPath());
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(left[0].starts_with("slot.sav.refused." + std::to_string(child) + ".") && left[0].ends_with(".tmp"))
      << left[0];
  // The next start-up takes it away.
  CFailingFileDevice device(dir.GetPath().string());
  EXPECT_EQ(RemoveStaleTempFiles(device, "slot.sav.refused"), 1u);
  EXPECT_EQ(CopiesIn(dir.GetPath()), std::vector<std::string>{});
  EXPECT_EQ(ReadFile(dir.GetPath() / "slot.sav"), LargeFile());
}
