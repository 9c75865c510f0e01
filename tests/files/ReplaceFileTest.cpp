// Replacing a file: the order of the device calls, and what a failure at each
// step leaves behind.

#include "FailingFileDevice.h"
#include "FileTestSupport.h"
#include "files/ReplaceFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

const std::vector<std::string> kAllSteps = {
    "open saves/slot.sav.tmp", "write", "close", "rename saves/slot.sav.tmp saves/slot.sav", "sync saves",
};

}  // namespace

TEST(ReplaceFileTest, WritesSyncsRenamesThenSyncsTheFolderAndAFailedStepKeepsTheOldFile) {
  struct Case {
    const char* step;
    SFaults faults;
    EReplaceResult result;
    size_t stepsTaken;  // of kAllSteps, before any clean-up
    bool replaced;
  };
  const Case cases[] = {
      {"none", {}, EReplaceResult::kReplaced, 5, true},
      {"open", {.open = true}, EReplaceResult::kOpenFailed, 1, false},
      {"write", {.write = true}, EReplaceResult::kWriteFailed, 3, false},
      {"close", {.close = true}, EReplaceResult::kWriteFailed, 3, false},
      {"rename", {.rename = true}, EReplaceResult::kWriteFailed, 4, false},
      // The new name is in place once the rename is done; only its survival
      // of a power cut is in doubt, and that is what the result says.
      {"sync", {.sync = true}, EReplaceResult::kSyncFailed, 5, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    ScratchDir dir;
    WriteFile(dir.GetPath(), "saves/slot.sav", ToBytes("old contents"));
    CFailingFileDevice device(dir.GetPath().string());
    device.m_Faults = c.faults;

    const std::string fresh = "the new contents";
    EXPECT_EQ(
        ReplaceFile(device, String("saves/slot.sav"), reinterpret_cast<const u8*>(fresh.data()), u32(fresh.size())),
        c.result);

    std::vector<std::string> expected(kAllSteps.begin(), kAllSteps.begin() + c.stepsTaken);
    // A temporary file that was made and not renamed is removed.
    if (!c.replaced && c.stepsTaken > 1) expected.push_back("remove saves/slot.sav.tmp");
    EXPECT_EQ(device.m_Calls, expected);
    EXPECT_EQ(ReadFile(dir.GetPath() / "saves/slot.sav"), ToBytes(c.replaced ? fresh : "old contents"));
    EXPECT_FALSE(std::filesystem::exists(dir.GetPath() / "saves/slot.sav.tmp"));
  }
}

TEST(ReplaceFileTest, AFileAtTheRootSyncsTheRoot) {
  ScratchDir dir;
  CFailingFileDevice device(dir.GetPath().string());
  EXPECT_EQ(ReplaceFile(device, String("prefs.txt"), reinterpret_cast<const u8*>("x"), 1), EReplaceResult::kReplaced);
  EXPECT_EQ(device.m_Calls.back(), "sync ");
  EXPECT_EQ(ReadFile(dir.GetPath() / "prefs.txt"), ToBytes("x"));
}

TEST(ReplaceFileTest, TheDataFolderCannotBeSynced) {
  // The read-only root is never written, so there is nothing to sync there.
  ScratchDir dir;
  CFileDevice device(dir.GetPath().c_str(), dir.GetPath().c_str());
  EXPECT_FALSE(device.DeviceSyncFolder(""));
  device.SetRootKind(CFileDevice::kRootDocuments);
  EXPECT_TRUE(device.DeviceSyncFolder(""));
  EXPECT_FALSE(device.DeviceSyncFolder("missing"));
}
