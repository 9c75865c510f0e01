#pragma once

// The world of the save tests: a Linux platform over a scratch folder whose
// save-file device can be made to fail, a database with a "savegame" subtree,
// save objects keyed like the game's, and slot files written at a chosen
// client version and revision.

#include "../files/FailingFileDevice.h"
#include "../files/FileTestSupport.h"
#include "AppSave.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "platform/linux/DeviceIdentifier.h"
#include "platform/linux/LinuxPlatform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace vost::test {

class CTestLinuxPlatform : public CLinuxPlatform {
 public:
  explicit CTestLinuxPlatform(const SLinuxSettings& settings)
      : CLinuxPlatform(settings), m_Device(settings.m_sUserFolder.GetCStr()) {}
  CFileSystem* GetSaveFileDevice() override { return &m_Device; }

  CFailingFileDevice m_Device;
};

inline std::string Quote(const std::string& text) { return "'" + text + "'"; }

struct SaveWorld {
  static constexpr const char* kDeviceName = "K\xC3\xBC\x63he \xE2\x98\x83";  // "Küche ☃"

  ScratchDir dir;
  std::unique_ptr<CTestLinuxPlatform> platform;

  explicit SaveWorld(const char* version = "1.2.3") {
    SLinuxSettings settings = SLinuxSettings::FromEnvironment();
    settings.m_sDataFolder = (dir.GetPath() / "data").c_str();
    settings.m_sUserFolder = UserFolder().c_str();
    settings.m_sClientVersion = version;
    settings.m_sDeviceName = kDeviceName;
    platform = std::make_unique<CTestLinuxPlatform>(settings);
  }

  std::filesystem::path UserFolder() const { return dir.GetPath() / "user"; }
  std::filesystem::path Path(const std::string& name) const { return UserFolder() / name; }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
  Bytes Read(const std::string& name) const { return ReadFile(Path(name)); }
  bool HasTempFile() const {
    for (const auto& entry : std::filesystem::directory_iterator(UserFolder())) {
      if (entry.path().extension() == ".tmp") return true;
    }
    return false;
  }
  void SetVersion(const char* version) { platform->GetProjectInfo().m_Version = CVersion(String(version)); }

  /// A database whose "/savegame" carries `marker`, a "protected" child with
  /// "gems" and a "settings" child with "volume".
  static TSmartPtr<CDBManager> MakeDatabase(const char* marker, i32 gems = 5, i32 volume = 50) {
    TSmartPtr<CDBManager> db(new CDBManager());
    CDBNodePtr save(new CDBNode());
    save.GetNode()->SetName("savegame");
    db->GetRootNode()->AttachChild(save);
    save->SetString("marker", marker);
    CDBNodePtr guarded(new CDBNode());
    guarded.GetNode()->SetName("protected");
    guarded->SetI32("gems", gems);
    save.GetNode()->AttachChild(guarded);
    CDBNodePtr settings(new CDBNode());
    settings.GetNode()->SetName("settings");
    settings->SetI32("volume", volume);
    save.GetNode()->AttachChild(settings);
    return db;
  }

  static CDBNodePtr SaveNode(CDBManager& db) { return CDBNodePtr(db.GetRootNode()->FindChildByName("savegame")); }
  static CDBNodePtr Child(CDBManager& db, const char* name) {
    return CDBNodePtr(SaveNode(db).GetNode()->FindChildByName(name));
  }

  /// A save object keyed with `identifier`, or with this device's.
  TSmartPtr<CAppSave> NewSave(CDBManager& db, const char* identifier = nullptr) const {
    TSmartPtr<CAppSave> save(new CAppSave(&db));
    save->SetIntegrityKey(identifier ? String(identifier) : platform->GetDeviceUniqueId(),
                          platform->GetSaveKeyConstants());
    return save;
  }

  /// Writes the slot file `name` as a client of `version` would, at
  /// `revision`, from a database made by MakeDatabase(marker, gems).
  void WriteSlot(const std::string& name, const char* version, u64 revision, const char* marker, i32 gems = 5,
                 const char* identifier = nullptr) {
    const CVersion own = platform->GetVersion();
    const std::string written = CAppSave::MakeSlotFileName(CVersion(String(version)), 0).GetCStr();
    // The save below writes `written`; a file already there is kept aside.
    const bool aside = written != name && Exists(written);
    if (aside) std::filesystem::rename(Path(written), Path(written + ".aside"));
    SetVersion(version);
    TSmartPtr<CDBManager> db = MakeDatabase(marker, gems);
    TSmartPtr<CAppSave> save = NewSave(*db, identifier);
    // The revision comes from the last document applied.
    CSaveDocument previous("previous");
    previous.m_spNode = CDBNodePtr(new CDBNode());
    previous.m_spNode.GetNode()->SetName("savegame");
    previous.m_spNode->SetUI64("revision", revision - 1);
    ASSERT_TRUE(save->ApplyDocument(previous));
    save->Resolve();
    ASSERT_EQ(save->Save(0), 0u);
    if (written != name) std::filesystem::rename(Path(written), Path(name));
    if (aside) std::filesystem::rename(Path(written + ".aside"), Path(written));
    platform->GetProjectInfo().m_Version = own;
  }

  /// Runs the slot tool of the test data folder with `arguments`.
  static std::string SlotTool(const std::string& arguments) {
    return RunTool(std::string("python3 ") + Quote(std::string(VOST_TEST_DATA_DIR) + "/slot_tool.py") + " " +
                   arguments);
  }
  /// The key arguments of the slot tool for this device.
  std::string KeyArguments() const {
    const SSaveKeyConstants& constants = platform->GetSaveKeyConstants();
    return std::string(platform->GetDeviceUniqueId().GetCStr()) + " " + std::to_string(constants.m_uAddend) + " " +
           std::to_string(constants.m_uHashSeed);
  }
};

}  // namespace vost::test
