#pragma once

// CLinuxPlatform: the platform on a Linux desktop, standing in for the phone's
// platform services that the game needs: the game's data folder and the
// player's own folder as the two file devices, the content registry over the
// player's folder, the device identifier, model and name, and the client
// version, all taken from its settings (SLinuxSettings); the preferences
// file (the phone's user defaults); and, when the settings name a cloud
// folder, the cloud storage over it (CLinuxCloudStorage, with the player's
// folder as its local one), whose events the frame delivers with
// UpdateServices.
//
// Sound plays through OpenAL (COpenALDevice) reading the data folder and its
// archives, on the system's default device opened within a second
// (CLinuxAudioOutput), with the audio-session stand-in (CLinuxAudioSession)
// and the music player (CMusicPlayer) over it; the clock is the system's
// monotonic one (CTimer). When the settings allow it, the platform connects to the
// desktop's session bus (CDesktopBus), through which the screen reader is
// asked and the user's media players (CMediaPlayers) are followed: the
// audio session's other audio and the music player's user music are theirs.
// Becoming active is the audio session's hint to ask again, as on the phone,
// and so is a player that starts or stops.
//
// Constructing it makes it the process's platform (CPlatform::Get); the
// player's folder is created when missing, the device identifier is read
// from it or made and stored there, the preferences are read from it, and
// the bus is connected and its players asked (one log line when there is
// no bus), and the audio device opens the default output (silent when there
// is none, or the sound server does not answer in time) unless it is asked
// to leave it to the platform's start-up.
// The export folder is created when an export first asks for it.
// Owns its file devices, the content registry, the preferences, the cloud
// storage, the clock and the audio services; allocates them, the settings'
// texts and the identifier at construction. It also hands the resource
// factory its texture hooks (Platform::InstallFactoryHooks). Main thread
// only.

#include "audio/OpenALDevice.h"
#include "files/ContentManager.h"
#include "files/FileDevice.h"
#include "files/SaveKey.h"
#include "foundation/PlatformClock.h"
#include "foundation/String.h"
#include "platform/Platform.h"
#include "platform/linux/DesktopBus.h"
#include "platform/linux/LinuxAudioOutput.h"
#include "platform/linux/LinuxAudioSession.h"
#include "platform/linux/LinuxCloudStorage.h"
#include "platform/linux/LinuxPreferences.h"
#include "platform/linux/LinuxSettings.h"
#include "platform/linux/MediaPlayers.h"
#include "platform/linux/MusicPlayer.h"
#include "render/RenderTarget.h"

#include <memory>

namespace vost {

class CLinuxPlatform : public CPlatform {
  VOST_DECLARE_RTTI()

 public:
  /// Whether construction opens the audio device's output; a platform
  /// whose start-up opens it in its own order leaves it closed.
  enum class EAudio { kOpen, kLeaveClosed };

  explicit CLinuxPlatform(const SLinuxSettings& settings, EAudio audio = EAudio::kOpen);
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
  /// The export folder of the settings, writable; made when first asked
  /// for, so a run that exports nothing leaves none behind.
  CFileSystem* GetExportFileDevice() override;
  /// The texture-compression bits of the GL extension string, read once a
  /// GL context is current on the calling thread; 0 before that. A word set
  /// with SetCapabilities answers instead.
  u32 GetCapabilities() override;
  /// Makes the platform answer `bits`, as another device would.
  void SetCapabilities(u32 bits);
  IClock* GetTimer() override { return &m_Clock; }
  /// The OpenAL device.
  CAudioDevice* GetAudioDevice() override { return &m_AudioDevice; }
  IMusicDevice* GetMusicPlayer() override { return &m_MusicPlayer; }
  /// The folder-backed storage when the settings name a cloud folder, else
  /// the base's do-nothing one.
  CCloudStorage* GetCloudStorage() override;

  /// The view's render target (CLinuxGLSurface registers it); counted, so a
  /// target given here outlives its maker while registered.
  IRenderTarget* GetDefaultRenderTarget() override { return m_spDefaultTarget.Get(); }
  void SetDefaultRenderTarget(IRenderTarget* target) override;
  /// The display is ready: Present presents from now on.
  void EnablePresent() override { m_bDisplayReady = true; }
  /// Once the display is ready: makes the shared context current, binds the
  /// view's framebuffer, lets GL discard its depth and stencil and shows the
  /// frame (Platform::PresentDisplay: in the window, when there is one).
  /// Headless, nothing is shown; the colour stays for reading back. A Metal
  /// display is sent DrawView instead.
  void Present() override;
  bool IsDisplayReady() const { return m_bDisplayReady; }

  /// Called by the frame once per frame, on the main thread: fires the
  /// events of the cloud operations completed since the last call, and
  /// reads, without waiting, what the session bus has sent since.
  void UpdateServices();
  /// Null without a cloud folder.
  CLinuxCloudStorage* GetLinuxCloudStorage() { return m_spCloudStorage.get(); }
  CLinuxPreferences& GetPreferences() { return m_Preferences; }
  CLinuxAudioSession& GetAudioSession() { return m_AudioSession; }
  /// Not connected without a session bus or when the settings leave it.
  CDesktopBus& GetDesktopBus() { return m_DesktopBus; }
  CMediaPlayers& GetMediaPlayers() { return m_MediaPlayers; }
  COpenALDevice& GetOpenALDevice() { return m_AudioDevice; }
  const CLinuxAudioOutput& GetAudioOutput() const { return m_AudioOutput; }

  const SLinuxSettings& GetSettings() const { return m_Settings; }
  /// The constants of the save files' digest key.
  const SSaveKeyConstants& GetSaveKeyConstants() const { return m_Settings.m_SaveKey; }
  /// Whether the player's folder exists (it could not be created otherwise).
  bool HasUserFolder() const { return m_bUserFolder; }

 private:
  /// Becoming active: the audio session asks about other audio again.
  void OnActive(const Event_Active& event, CContext*);

  SLinuxSettings m_Settings;
  bool m_bUserFolder = false;
  bool m_bCapabilitiesKnown = false;
  bool m_bDisplayReady = false;
  TSmartPtr<IRenderTarget> m_spDefaultTarget;
  u32 m_uCapabilities = 0;
  CFileDevice m_ResourceDevice;
  CFileDevice m_DocumentsDevice;
  String m_sExportRoot;
  CFileDevice m_ExportDevice;
  CContentManager m_ContentManager;
  String m_sDeviceId;
  StringW m_sDeviceName;
  CLinuxPreferences m_Preferences;
  std::unique_ptr<CLinuxCloudStorage> m_spCloudStorage;
  CTimer m_Clock;
  /// Before the players, which leave it when they go.
  CDesktopBus m_DesktopBus;
  CMediaPlayers m_MediaPlayers;
  CLinuxAudioSession m_AudioSession;
  CLinuxAudioOutput m_AudioOutput;
  COpenALDevice m_AudioDevice;
  CMusicPlayer m_MusicPlayer;
  TEventListener<Event_Active> m_ActiveListener;
};

}  // namespace vost
