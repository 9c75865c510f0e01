/*
 * Checks the Linux platform against real folders: each test builds a CLinuxPlatform, or calls the
 * device identifier's loader directly, over a scratch directory and then looks at the files left
 * there. Settings start from the environment, and their data and user folders are then pointed
 * into that directory, so two platforms given the same directory stand for two runs of the game by
 * one user. Failures to write are brought about by a file device with chosen faults. The remaining
 * tests cover the current-platform pointer, the offline services, and the facts and defaults the
 * settings supply.
 */
#include "../files/FailingFileDevice.h"
#include "../foundation/ExternalTool.h"
#include "files/ContentManager.h"
#include "files/FileSystem.h"
#include "platform/linux/DeviceIdentifier.h"
#include "platform/linux/LinuxPlatform.h"

#include "ScopedEnv.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace vost;
using vost::test::CFailingFileDevice;
using vost::test::ScopedEnv;
using vost::test::ScratchDir;
using vost::test::SFaults;

namespace {

// Nothing here creates the folders. The user folder lies two levels down, so a test that puts
// files in it beforehand has to make the directories itself.
SLinuxSettings SettingsIn(const ScratchDir& dir) {
  SLinuxSettings settings = SLinuxSettings::FromEnvironment();
  settings.m_sDataFolder = (dir.GetPath() / "data").c_str();
  settings.m_sUserFolder = (dir.GetPath() / "user" / "vost").c_str();
  return settings;
}

// A file that cannot be opened reads as an empty string, so comparing with the expected text also
// catches a missing file.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(LinuxPlatform, TheDeviceIdentifierIsMadeOnceAndKept) {
  ScratchDir dir;
  String first;
  {
    // The block ends this platform before the next one is made over the same folder, so the second
    // can know the identifier only from the file.
    CLinuxPlatform platform(SettingsIn(dir));
    EXPECT_TRUE(platform.HasUserFolder());
    first = platform.GetDeviceUniqueId();
    EXPECT_TRUE(platform.HasDeviceUniqueId());
    ASSERT_TRUE(IsDeviceIdentifier(first)) << first.GetCStr();
    // A random (version 4) UUID of the standard variant.
    EXPECT_EQ(first[14], '4');
    // In the 8-4-4-4-12 layout the dashes are at 8, 13, 18 and 23, so index 14 opens the third
    // group and index 19 the fourth. The standard variant's top bits are 10, which leaves 8, 9, A
    // or B for that digit.
    EXPECT_NE(std::string("89AB").find(first[19]), std::string::npos);
  }
  const std::filesystem::path kept = dir.GetPath() / "user" / "vost" / kDeviceIdFileName;
  EXPECT_EQ(ReadText(kept), std::string(first.GetCStr()) + "\n");
  // No temporary file may stay beside the kept one.
  EXPECT_FALSE(std::filesystem::exists(kept.string() + ".tmp"));

  CLinuxPlatform again(SettingsIn(dir));
  EXPECT_EQ(again.GetDeviceUniqueId(), first);

  // A different user folder gives a different identifier, so it does not derive from the machine.
  ScratchDir other;
  CLinuxPlatform elsewhere(SettingsIn(other));
  EXPECT_NE(elsewhere.GetDeviceUniqueId(), first);
}

TEST(LinuxPlatform, ADamagedIdentifierIsReplacedAndAFolderMovedAsideEachNamedInTheLog) {
  // Both were replaced without a line, and a folder could not be replaced
  // at all: every run had a new identifier, so no save verified again.
  const std::string damaged =
      "game: the device identifier in 'device_id' is damaged: a new one replaces it; saves signed with the old one no "
      "longer verify\n";
  const std::string folder =
      "game: 'device_id' was a folder, not the device identifier: it is moved to 'device_id.folder', and a new "
      "identifier is kept in its place; saves signed with an earlier one no longer verify\n";
  // The damaged texts fail in different ways: the one without dashes has the right length, 36
  // characters, so length alone must not pass it, and the last is a valid identifier with a 37th
  // character.
  struct Case {
    const char* what;
    const char* text;  // null: a folder holding a file
    std::string said;
  } cases[] = {
      {"empty", "", damaged},
      {"not a uuid", "not a uuid", damaged},
      {"no dashes", "0123456789ABCDEF0123456789ABCDEF0123", damaged},
      {"one character more", "01234567-89AB-CDEF-0123-456789ABCDEF-", damaged},
      {"a folder", nullptr, folder},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    const std::filesystem::path user = dir.GetPath() / "user" / "vost";
    std::filesystem::create_directories(user);
    if (c.text) {
      std::ofstream(user / kDeviceIdFileName) << c.text;
    } else {
      std::filesystem::create_directories(user / kDeviceIdFileName);
      std::ofstream(user / kDeviceIdFileName / "theirs.txt") << "kept";
    }
    String made;
    // The first run repairs and the second must find the repair; a single run could not tell a
    // kept identifier from one made anew every time.
    for (int run = 0; run < 2; ++run) {
      testing::internal::CaptureStderr();
      String identifier;
      {
        CLinuxPlatform platform(SettingsIn(dir));
        identifier = platform.GetDeviceUniqueId();
      }
      // Read after the inner block, so the log also holds what the platform writes while it is
      // destroyed.
      const std::string log = testing::internal::GetCapturedStderr();
      EXPECT_TRUE(IsDeviceIdentifier(identifier));
      EXPECT_EQ(ReadText(user / kDeviceIdFileName), std::string(identifier.GetCStr()) + "\n");
      if (run == 0) {
        made = identifier;
        EXPECT_NE(log.find(c.said), std::string::npos) << log;
      } else {
        // Kept: the next run has the same and says nothing of it.
        EXPECT_EQ(identifier, made);
        EXPECT_EQ(log.find("device_id"), std::string::npos) << log;
      }
    }
    if (!c.text) {
      // Moving the folder aside must not lose what it held.
      EXPECT_EQ(ReadText(user / kDeviceIdAsideName / "theirs.txt"), "kept");
    }
  }
}

TEST(LinuxPlatform, AnIdentifierThatCannotBeKeptIsSaid) {
  struct Case {
    const char* what;
    bool folder;
    // The faults make the chosen device operations fail: with open failing nothing can be written,
    // and with rename failing the folder cannot be moved out of the way.
    SFaults faults;
    const char* said;
  } cases[] = {
      {"nothing can be written", false, {.open = true}, "the device identifier cannot be kept in 'device_id'"},
      {"a folder that stays",
       true,
       {.rename = true},
       "the device identifier cannot be kept in 'device_id', a folder that cannot be moved aside"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    // The folder takes the identifier's own name, which is what makes the loader try the rename
    // that fails.
    if (c.folder) std::filesystem::create_directories(dir.GetPath() / kDeviceIdFileName);
    CFailingFileDevice device(dir.GetPath().string());
    device.m_Faults = c.faults;
    String report;
    // Even when nothing can be kept the caller gets a valid identifier for this run; the failure
    // shows only in the report.
    EXPECT_TRUE(IsDeviceIdentifier(LoadOrMakeDeviceIdentifier(device, &report)));
    EXPECT_EQ(std::string(report.GetCStr()),
              std::string(c.said) + ": this run's is new, and what it saves will not verify on the next run");
  }
}

TEST(LinuxPlatform, IsTheCurrentPlatformWhileItLives) {
  ScratchDir dir;
  {
    CLinuxPlatform platform(SettingsIn(dir));
    EXPECT_EQ(CPlatform::Get(), &platform);
  }
  // Destroying the platform must clear the pointer, or later callers would reach a dead object.
  EXPECT_EQ(CPlatform::Get(), nullptr);
}

TEST(LinuxPlatform, HandsOutEveryOnlineServiceOffline) {
  ScratchDir dir;
  CLinuxPlatform platform(SettingsIn(dir));
  CLeaderboards* leaderboards = platform.GetLeaderboards();
  ASSERT_NE(leaderboards, nullptr);
  // Logged in and online are separate answers: the offline service says yes to the first and no to
  // the second.
  EXPECT_TRUE(leaderboards->IsLoggedIn());
  EXPECT_FALSE(leaderboards->IsOnline());
  ASSERT_NE(platform.GetIAPDevice(), nullptr);
  ASSERT_NE(platform.GetStoreDevice(), nullptr);
  EXPECT_FALSE(platform.GetStoreDevice()->CanMakePayments());
  ASSERT_NE(platform.GetSocialSharing(), nullptr);
  ASSERT_NE(platform.GetTweetSharing(), nullptr);
  EXPECT_FALSE(platform.GetTweetSharing()->CanPost());
}

TEST(LinuxPlatform, FileDevicesReadTheDataFolderAndWriteTheUserFolder) {
  ScratchDir dir;
  std::filesystem::create_directories(dir.GetPath() / "data");
  std::ofstream(dir.GetPath() / "data" / "game.txt") << "data";
  CLinuxPlatform platform(SettingsIn(dir));

  CFileSystem* data = platform.GetFileDevice();
  CFileSystem* saves = platform.GetSaveFileDevice();
  ASSERT_NE(data, nullptr);
  ASSERT_NE(saves, nullptr);
  EXPECT_TRUE(data->Exists("game.txt", false));
  // The same name is looked up on both devices, which shows that saves do not fall back to the
  // data folder.
  EXPECT_FALSE(saves->Exists("game.txt", false));
  // The game's data is never written.
  EXPECT_EQ(data->DeviceOpen("new.txt"), nullptr);

  TSmartPtr<IFile> file = saves->DeviceOpen("save.bin");
  ASSERT_NE(file, nullptr);
  EXPECT_TRUE(file->GetStream()->WriteAll("abc", 3));
  // The file is closed before it is read back through another stream, so no bytes can still wait
  // in a buffer.
  EXPECT_TRUE(file->Close());
  EXPECT_EQ(ReadText(dir.GetPath() / "user" / "vost" / "save.bin"), "abc");

  ASSERT_NE(platform.GetContentManager(), nullptr);
  platform.GetContentManager()->AddItem(String("item"), 1, 2, 3, 0);
  platform.GetContentManager()->SetChanged(true);
  EXPECT_TRUE(platform.GetContentManager()->Save());
  EXPECT_TRUE(std::filesystem::exists(dir.GetPath() / "user" / "vost" / "content.sav"));

  // Exports go to "exports" in the user folder unless the settings say where.
  CFileSystem* exports = platform.GetExportFileDevice();
  ASSERT_NE(exports, nullptr);
  EXPECT_TRUE(exports->DeviceReplace("DBNODE_ui.txt", "x", 1));
  EXPECT_EQ(ReadText(dir.GetPath() / "user" / "vost" / "exports" / "DBNODE_ui.txt"), "x");
  // The same folders with an export folder set: the file has to land in "out" and not below the
  // user folder.
  SLinuxSettings elsewhere = SettingsIn(dir);
  elsewhere.m_sExportFolder = (dir.GetPath() / "out").c_str();
  CLinuxPlatform second(elsewhere);
  EXPECT_TRUE(second.GetExportFileDevice()->DeviceReplace("charmap.txt", "y", 1));
  EXPECT_EQ(ReadText(dir.GetPath() / "out" / "charmap.txt"), "y");
}

TEST(LinuxPlatform, DeviceFactsComeFromTheSettings) {
  ScratchDir dir;
  SLinuxSettings settings = SettingsIn(dir);
  settings.m_sClientVersion = "1.2.3";
  settings.m_sDeviceModel = "testbox";
  // The c is written as \x63 because a hex escape takes every hex digit that follows: a plain c
  // after \xBC would be read as part of that escape. The h is no hex digit and can stand as it is.
  settings.m_sDeviceName = "K\xC3\xBC\x63he \xE2\x98\x83";  // "Küche ☃" in UTF-8
  CLinuxPlatform platform(settings);

  EXPECT_EQ(platform.GetVersion().ToString(), "1.2.3");
  // The three parts become the digits of one number: 1.2.3 gives 123.
  EXPECT_EQ(platform.GetVersion().ToInt(), 123u);
  EXPECT_EQ(platform.GetAppVersion(), "1.2.3");
  EXPECT_EQ(platform.GetMachineName(), "testbox");
  // Seven 16-bit units: K, ü, c, h, e, the space and the snowman. The name is UTF-8 in the
  // settings and wide in the platform's answer.
  const char16_t expected[] = u"K\u00FCche \u2603";
  EXPECT_EQ(platform.GetDeviceName(), StringW(expected, 7));
}

TEST(LinuxPlatform, DefaultsFollowTheEnvironment) {
  {
    ScopedEnv xdg("XDG_DATA_HOME", "/somewhere/data");
    EXPECT_EQ(SLinuxSettings::DefaultUserFolder(), "/somewhere/data/vost");
  }
  {
    // A relative XDG_DATA_HOME is not to be used.
    ScopedEnv xdg("XDG_DATA_HOME", "relative");
    ScopedEnv home("HOME", "/home/player");
    EXPECT_EQ(SLinuxSettings::DefaultUserFolder(), "/home/player/.local/share/vost");
  }
  const SLinuxSettings settings = SLinuxSettings::FromEnvironment();
  EXPECT_EQ(settings.m_sDataFolder, "gamedata");
  utsname names{};
  ASSERT_EQ(uname(&names), 0);
  EXPECT_EQ(settings.m_sDeviceModel, names.machine) << "the machine's hardware name";
  EXPECT_EQ(settings.m_sClientVersion, "1.0.0");
  EXPECT_EQ(settings.m_sVideoDriver, "x11");
  // Both paths are compared with the settings' own user folder, so the check holds whatever the
  // environment makes of it.
  EXPECT_EQ(settings.GetExportFolder(), settings.m_sUserFolder + "/exports");
  EXPECT_EQ(settings.GetBindingsFile(), settings.m_sUserFolder + "/bindings.txt");
  char host[256] = {};
  // The array is zeroed and its last byte is kept out of the call, so even a name cut short ends
  // in a null.
  ASSERT_EQ(gethostname(host, sizeof(host) - 1), 0);
  EXPECT_EQ(settings.m_sDeviceName, host);
}
