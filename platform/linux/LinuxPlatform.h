#pragma once

// CLinuxPlatform: the platform on a Linux desktop, standing in for the phone's
// platform services that the game needs: the game's data folder and the
// player's own folder as the two file devices, the content registry over the
// player's folder, the device identifier, model and name, and the client
// version, all taken from its settings (SLinuxSettings); the preferences
// file (the phone's user defaults); and, when the settings name a cloud
// folder, the cloud storage over it (CLinuxCloudStorage), whose events the
// frame delivers with UpdateServices.
//
// Constructing it makes it the process's platform (CPlatform::Get); the
// player's folder is created when missing, the device identifier is read
// from it or made and stored there, and the preferences are read from it.
// Owns its file devices, the content registry, the preferences and the cloud
// storage; allocates them, the settings' texts and the identifier at
// construction. It also hands the resource factory its texture hooks
// (Platform::InstallFactoryHooks). Main thread only.

#include "files/ContentManager.h"
#include "files/FileDevice.h"
#include "files/SaveKey.h"
#include "foundation/String.h"
#include "platform/Platform.h"
#include "platform/linux/LinuxCloudStorage.h"
#include "platform/linux/LinuxPreferences.h"
#include "platform/linux/LinuxSettings.h"

#include <memory>

namespace vost {

class CLinuxPlatform : public CPlatform {
  VOST_DECLARE_RTTI()

 public:
  explicit CLinuxPlatform(const SLinuxSettings& settings);
  ~CLinuxPlatform() override;

  String GetDeviceUniqueId() override { return m_sDeviceId; }
  bool HasDeviceUniqueId() override { return !m_sDeviceId.IsEmpty(); }
  String GetMachineName() override { return m_Settings.m_sDeviceModel; }
  StringW GetDeviceName() override { return m_sDeviceName; }
  /// The data folder, read-only.
  CFileSystem* GetFileDevice() override { return &m_ResourceDevice; }
  /// The player's folder.
  CFileSystem* GetSaveFileDevice() override { return &m_DocumentsDevice; }
  CContentManager* GetContentManager() override { return &m_ContentManager; }
  /// The texture-compression bits of the GL extension string, read once a
  /// GL context is current on the calling thread; 0 before that. A word set
  /// with SetCapabilities answers instead.
  u32 GetCapabilities() override;
  /// Makes the platform answer `bits`, as another device would.
  void SetCapabilities(u32 bits);
  /// The folder-backed storage when the settings name a cloud folder, else
  /// the base's do-nothing one.
  CCloudStorage* GetCloudStorage() override;

  /// Called by the frame once per frame, on the main thread: fires the
  /// events of the cloud operations completed since the last call.
  void UpdateServices();
  /// Null without a cloud folder.
  CLinuxCloudStorage* GetLinuxCloudStorage() { return m_spCloudStorage.get(); }
  CLinuxPreferences& GetPreferences() { return m_Preferences; }

  const SLinuxSettings& GetSettings() const { return m_Settings; }
  /// The constants of the save files' digest key.
  const SSaveKeyConstants& GetSaveKeyConstants() const { return m_Settings.m_SaveKey; }
  /// Whether the player's folder exists (it could not be created otherwise).
  bool HasUserFolder() const { return m_bUserFolder; }

 private:
  SLinuxSettings m_Settings;
  bool m_bUserFolder = false;
  bool m_bCapabilitiesKnown = false;
  u32 m_uCapabilities = 0;
  CFileDevice m_ResourceDevice;
  CFileDevice m_DocumentsDevice;
  CContentManager m_ContentManager;
  String m_sDeviceId;
  StringW m_sDeviceName;
  CLinuxPreferences m_Preferences;
  std::unique_ptr<CLinuxCloudStorage> m_spCloudStorage;
};

}  // namespace vost
