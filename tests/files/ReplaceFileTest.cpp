// Replacing a file: the order of the device calls, what a failure at each
// step leaves behind, and the temporary names, which are the writer's own.

#include "FailingFileDevice.h"
#include "FileTestSupport.h"
#include "files/ReplaceFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

/// The steps of a replacement of "saves/slot.sav" through `temp`.
std::vector<std::string> AllSteps(const std::string& temp) {
  return {"open " + temp, "write", "close", "rename " + temp + " saves/slot.sav", "sync saves"};
}

/// The temporary file of the first creation the device saw.
std::string FirstTemp(const CallLog& calls) {
  return calls.empty() || calls[0].rfind("open ", 0) != 0 ? std::string() : calls[0].substr(5);
}

/// "<name>.<process>.<serial>.tmp".
bool IsTempNameOf(const std::string& temp, const std::string& name, pid_t process) {
  return std::regex_match(temp, std::regex(std::regex_replace(name, std::regex("[.]"), "[.]") + "[.]" +
                                           std::to_string(process) + "[.][0-9]+[.]tmp"));
}

/// "<name>.<this process>.<serial>.tmp".
bool IsOwnTempName(const std::string& temp, const std::string& name) { return IsTempNameOf(temp, name, getpid()); }

/// A device on whose first creation something is already at the name asked
/// for: a file, a folder or a FIFO, as a crash or another writer leaves it.
class CTakenNameDevice : public CFailingFileDevice {
 public:
  CTakenNameDevice(const std::string& root, const char* kind) : CFailingFileDevice(root), m_pKind(kind) {}
  TSmartPtr<IFile> DeviceCreateNew(const char* path) override {
    if (m_Taken.empty()) {
      m_Taken = path;
      const std::string at = ResolvePath(path).GetCStr();
      const std::string kind = m_pKind;
      if (kind == "file") std::ofstream(at) << "theirs";
      if (kind == "folder") std::filesystem::create_directory(at);
      if (kind == "fifo") {
        EXPECT_EQ(mkfifo(at.c_str(), 0600), 0);
      }
    }
    return CFailingFileDevice::DeviceCreateNew(path);
  }

  const char* m_pKind;
  std::string m_Taken;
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

    const std::string temp = FirstTemp(device.m_Calls);
    EXPECT_TRUE(IsOwnTempName(temp, "saves/slot.sav")) << temp;
    if (c.stepsTaken == 1) {
      // No temporary file can be made: a bounded number of names is tried.
      EXPECT_EQ(device.m_Calls.size(), kReplaceTempAttempts);
      for (const std::string& call : device.m_Calls) {
        EXPECT_TRUE(call.rfind("open ", 0) == 0 && IsOwnTempName(call.substr(5), "saves/slot.sav")) << call;
      }
    } else {
      const std::vector<std::string> steps = AllSteps(temp);
      std::vector<std::string> expected(steps.begin(), steps.begin() + c.stepsTaken);
      // A temporary file that was made and not renamed is removed.
      if (!c.replaced) expected.push_back("remove " + temp);
      EXPECT_EQ(device.m_Calls, expected);
    }
    EXPECT_EQ(ReadFile(dir.GetPath() / "saves/slot.sav"), ToBytes(c.replaced ? fresh : "old contents"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.GetPath() / "saves"),
                            std::filesystem::directory_iterator()),
              1)
        << "no temporary file stays";
  }
}

TEST(ReplaceFileTest, EachWriteHasATemporaryNameOfItsOwnAndPassesOverWhatHoldsOne) {
  // Two games on one folder both wrote "<name>.tmp": each renamed the other's
  // half-written file into place. A folder or a FIFO left at that name made
  // every write of the name fail for good.
  for (const char* kind : {"nothing", "file", "folder", "fifo"}) {
    SCOPED_TRACE(kind);
    ScratchDir dir;
    WriteFile(dir.GetPath(), "saves/slot.sav", ToBytes("old contents"));
    CTakenNameDevice device(dir.GetPath().string(), kind);
    std::vector<std::string> temps;
    for (const char* fresh : {"first", "second"}) {
      device.m_Calls.clear();
      ASSERT_EQ(
          ReplaceFile(device, String("saves/slot.sav"), reinterpret_cast<const u8*>(fresh), u32(std::strlen(fresh))),
          EReplaceResult::kReplaced);
      EXPECT_EQ(ReadFile(dir.GetPath() / "saves/slot.sav"), ToBytes(fresh));
      for (const std::string& call : device.m_Calls) {
        if (call.rfind("open ", 0) == 0) temps.push_back(call.substr(5));
      }
    }
    // A name taken costs one more try; no name is used twice.
    ASSERT_EQ(temps.size(), std::string(kind) == "nothing" ? 2u : 3u);
    for (size_t i = 0; i < temps.size(); ++i) {
      EXPECT_TRUE(IsOwnTempName(temps[i], "saves/slot.sav")) << temps[i];
      for (size_t j = 0; j < i; ++j) EXPECT_NE(temps[i], temps[j]);
    }
    // What held the name is not ours: it stays as it was.
    const std::filesystem::path taken = dir.GetPath() / device.m_Taken;
    const std::string held = std::string(kind) == "nothing"         ? "nothing"
                             : std::filesystem::is_fifo(taken)      ? "fifo"
                             : std::filesystem::is_directory(taken) ? "folder"
                             : ReadFile(taken) == ToBytes("theirs") ? "file"
                                                                    : "something else";
    EXPECT_EQ(held, kind);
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

TEST(ReplaceFileTest, TheTemporaryFilesOfEndedProcessesAloneAreRemoved) {
  // A process killed in the middle of a replacement leaves its temporary
  // file; before, nothing ever took those away.
  ScratchDir dir;
  WriteFile(dir.GetPath(), "saves/slot.sav", ToBytes("old contents"));
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    CFailingFileDevice device(dir.GetPath().string());
    device.m_Faults.killed = true;
    ReplaceFile(device, String("saves/slot.sav"), reinterpret_cast<const u8*>("new"), 3);
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string dead = std::to_string(child);
  const std::string own = std::to_string(getpid());
  // The killed write left its file.
  u32 killed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.GetPath() / "saves")) {
    killed += IsTempNameOf(entry.path().filename().string(), "slot.sav", child) ? 1 : 0;
  }
  ASSERT_EQ(killed, 1u);
  WriteFile(dir.GetPath(), "saves/slot.sav." + dead + ".77.tmp", ToBytes("stale"));
  const char* kept[] = {
      "slot.sav.tmp",              // not a temporary name of ours
      "slot.sav.1.4.tmp",          // a running process's
      "other.dat.99999999.4.tmp",  // another name's
      "slot.sav.099999999.4.tmp",  // no process id is written so
      "slot.sav.99999999.x.tmp",
  };
  WriteFile(dir.GetPath(), "saves/slot.sav." + own + ".3.tmp", ToBytes("this process's"));
  for (const char* name : kept) WriteFile(dir.GetPath(), std::string("saves/") + name, ToBytes("kept"));
  std::filesystem::create_directories(dir.GetPath() / "saves" / ("slot.sav." + dead + ".5.tmp"));

  CFailingFileDevice device(dir.GetPath().string());
  EXPECT_EQ(RemoveStaleTempFiles(device, "saves/*.sav"), 2u);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(dir.GetPath() / "saves")) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected(std::begin(kept), std::end(kept));
  expected.insert(expected.end(), {"slot.sav", "slot.sav." + own + ".3.tmp", "slot.sav." + dead + ".5.tmp"});
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
  EXPECT_EQ(ReadFile(dir.GetPath() / "saves/slot.sav"), ToBytes("old contents"));
}
