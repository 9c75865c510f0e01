#pragma once

// The world of the save tests: a Linux platform over a scratch folder whose
// save-file device can be made to fail, with a cloud folder beside it, a
// database with a "savegame" subtree, save objects keyed like the game's, and
// slot files and cloud copies written at a chosen client version and
// revision.

#include "../../files/FailingFileDevice.h"
#include "../../files/FileTestSupport.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "foundation/Base64.h"
#include "foundation/ChunkWriter.h"
#include "foundation/ZStream.h"
#include "platform/linux/DeviceIdentifier.h"
#include "platform/linux/LinuxPlatform.h"
#include "saves/AppSave.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace vost::test {

class CTestLinuxPlatform : public CLinuxPlatform {
 public:
  explicit CTestLinuxPlatform(const SLinuxSettings& settings)
      : CLinuxPlatform(settings), m_Device(settings.m_sUserFolder.GetCStr()) {}
  CFileSystem* GetSaveFileDevice() override { return &m_Device; }
  /// Kept, one line each, for the tests to read.
  void Log(const char* text) override { m_Log += std::string(text) + "\n"; }
  /// Kept as "title: message" lines.
  i32 ShowMessage(const char* title, const char* format, ...) override __attribute__((format(printf, 3, 4))) {
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    m_Alerts += std::string(title) + ": " + text + "\n";
    return 0;
  }

  CFailingFileDevice m_Device;
  std::string m_Log;
  std::string m_Alerts;
};

inline std::string Quote(const std::string& text) { return "'" + text + "'"; }

/// How many times `what` stands in `text`, overlaps counted.
inline size_t CountOf(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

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
    settings.m_sCloudFolder = CloudFolder().c_str();
    platform = std::make_unique<CTestLinuxPlatform>(settings);
  }

  std::filesystem::path CloudFolder() const { return dir.GetPath() / "cloud"; }
  std::filesystem::path CloudPath() const { return CloudFolder() / CAppSave::kCloudFileName; }
  CLinuxCloudStorage& Cloud() const { return *platform->GetLinuxCloudStorage(); }
  /// Sets the cloud storage up and answers its permission question.
  void SetUpCloud(bool allowed) const {
    ASSERT_TRUE(Cloud().Setup());
    Cloud().AnswerPermission(allowed);
  }
  /// What the main loop does until the cloud storage is idle.
  void PumpCloud(CAppSave& save) const {
    for (int frame = 0; frame < 100 && save.IsCloudBusy(); ++frame) platform->UpdateServices();
    EXPECT_FALSE(save.IsCloudBusy());
  }
  /// Start-up as the game runs it: listeners, the loads, frames until the
  /// cloud is idle, the resolution.
  void StartUp(CAppSave& save) const {
    save.Init();
    save.StartLoad();
    PumpCloud(save);
    save.Resolve();
  }

  /// A cloud copy as another device of model "otherbox" named "Pad" writes
  /// it: `tag` and `version`, then "/savegame" of MakeDatabase(marker, gems,
  /// volume) with `revision` and `clientVersion`; zeros follow the node up to
  /// `size` bytes when that is larger.
  void WriteCloudCopy(u64 revision, const char* marker, u32 clientVersion = 123, u32 size = 0, u32 tag = CAppSave::kTag,
                      u32 version = CAppSave::kVersion, i32 gems = 99, i32 volume = 80) const {
    TSmartPtr<CDBManager> db = MakeDatabase(marker, gems, volume);
    CDBNodePtr node = SaveNode(*db);
    node->SetUI64("revision", revision);
    node->SetUI32("client_version", clientVersion);
    node->SetString("device_model", "otherbox");
    const u8 name[] = {'P', 0, 'a', 0, 'd', 0};
    node->SetString("device_name", Base64::Encode(name, 6).GetCStr());
    CMemoryStream payload;
    CChunkWriter writer;
    ASSERT_TRUE(writer.Begin(&payload, tag, version));
    ASSERT_TRUE(db->WriteNode(&payload, node));
    writer.End();
    Bytes bytes(payload.GetData(), payload.GetData() + payload.GetLength());
    if (bytes.size() < size) bytes.resize(size, 0);
    std::filesystem::create_directories(CloudFolder());
    WriteFile(CloudFolder(), CAppSave::kCloudFileName, bytes);
  }

  std::filesystem::path UserFolder() const { return dir.GetPath() / "user"; }
  std::filesystem::path Path(const std::string& name) const { return UserFolder() / name; }
  bool Exists(const std::string& name) const { return std::filesystem::exists(Path(name)); }
  Bytes Read(const std::string& name) const { return ReadFile(Path(name)); }
  /// The payload of the slot file `name`, taken out as the loader does with
  /// `save`'s key, which must verify it.
  Bytes Payload(const std::string& name, const CAppSave& save) const {
    Bytes file = Read(name);
    CStream signedFile(file.data(), u32(file.size()), false);
    CMemoryStream compressed;
    bool valid = false;
    EXPECT_TRUE(CAppSave::ReadSignedFile(compressed, signedFile, save.GetIntegrityKey(), &valid));
    EXPECT_TRUE(valid);
    CZStream unzip(&compressed, false, 0, 0);
    CMemoryStream payload;
    EXPECT_TRUE(payload.ReadFrom(&unzip));
    return Bytes(payload.GetData(), payload.GetData() + payload.GetLength());
  }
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
    return RunTool(std::string("/usr/bin/python3 ") + Quote(std::string(VOST_TEST_DATA_DIR) + "/slot_tool.py") + " " +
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
