// Keeping a file aside before it is written over: the copy is whole, takes a
// number of its own above the copies there are, writes over nothing, and a
// failure on the way leaves no copy behind.

#include "FailingFileDevice.h"
#include "FileTestSupport.h"
#include "files/KeepAside.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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

}  // namespace

TEST(KeepAsideTest, TheCopyIsWholeAboveTheHighestCopyAndWritesOverNothing) {
  ScratchDir dir;
  const Bytes original = LargeFile();
  WriteFile(dir.GetPath(), "saves/slot.sav", original);
  WriteFile(dir.GetPath(), "saves/slot.sav.refused-1", ToBytes("first"));
  WriteFile(dir.GetPath(), "saves/slot.sav.refused-7", ToBytes("seventh"));
  // Not copies: no number, or not only a number, or one too large to count on.
  WriteFile(dir.GetPath(), "saves/slot.sav.refused-x", ToBytes("x"));
  WriteFile(dir.GetPath(), "saves/slot.sav.refused-30.tmp", ToBytes("tmp"));
  WriteFile(dir.GetPath(), "saves/slot.sav.refused-99999999999", ToBytes("large"));
  // Something else holds the next name: it is passed over, not written.
  std::filesystem::create_directory(dir.GetPath() / "saves/slot.sav.refused-8");
  CFailingFileDevice device(dir.GetPath().string());

  String kept;
  ASSERT_TRUE(KeepFileAside(device, String("saves/slot.sav"), "refused", kept));
  EXPECT_STREQ(kept.GetCStr(), "saves/slot.sav.refused-9");
  EXPECT_EQ(device.m_Calls, (CallLog{"open saves/slot.sav.refused-8", "open saves/slot.sav.refused-9", "write", "close",
                                     "sync saves"}));
  EXPECT_EQ(ReadFile(dir.GetPath() / "saves/slot.sav.refused-9"), original);
  EXPECT_EQ(ReadFile(dir.GetPath() / "saves/slot.sav"), original);
  EXPECT_EQ(ReadFile(dir.GetPath() / "saves/slot.sav.refused-1"), ToBytes("first"));
  EXPECT_EQ(ReadFile(dir.GetPath() / "saves/slot.sav.refused-7"), ToBytes("seventh"));
  EXPECT_TRUE(std::filesystem::is_directory(dir.GetPath() / "saves/slot.sav.refused-8"));

  ASSERT_TRUE(KeepFileAside(device, String("saves/slot.sav"), "refused", kept));
  EXPECT_STREQ(kept.GetCStr(), "saves/slot.sav.refused-10");
  EXPECT_EQ(ReadFile(dir.GetPath() / "saves/slot.sav.refused-9"), original);
}

TEST(KeepAsideTest, AFailedCopyLeavesNoneAndAFileWithoutBytesNeedsNone) {
  struct Case {
    const char* what;
    SFaults faults;
  } cases[] = {
      {"no copy can be made", {.open = true}},
      {"its writes come up short", {.write = true}},
      {"its close fails", {.close = true}},
      {"its folder cannot be synced", {.sync = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    WriteFile(dir.GetPath(), "slot.sav", ToBytes("what the player had"));
    CFailingFileDevice device(dir.GetPath().string());
    device.m_Faults = c.faults;
    String kept("before");
    EXPECT_FALSE(KeepFileAside(device, String("slot.sav"), "refused", kept));
    EXPECT_TRUE(kept.IsEmpty());
    EXPECT_EQ(CopiesIn(dir.GetPath()), std::vector<std::string>{}) << "no partial copy stays";
    EXPECT_EQ(ReadFile(dir.GetPath() / "slot.sav"), ToBytes("what the player had"));
  }
  for (const bool empty : {false, true}) {
    SCOPED_TRACE(empty ? "an empty file" : "no file");
    ScratchDir dir;
    if (empty) WriteFile(dir.GetPath(), "slot.sav", Bytes{});
    std::filesystem::create_directories(dir.GetPath());
    CFailingFileDevice device(dir.GetPath().string());
    String kept("before");
    EXPECT_TRUE(KeepFileAside(device, String("slot.sav"), "refused", kept));
    EXPECT_TRUE(kept.IsEmpty());
    EXPECT_EQ(device.m_Calls, CallLog{});
  }
}
