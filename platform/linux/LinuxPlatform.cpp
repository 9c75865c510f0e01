/*
 * Wires file, audio, cloud and session-bus services into one platform object and presents finished
 * frames. The constructor's order matters: the user folder and file devices come first, then the
 * identifier and preferences read through them, then registration as the current platform, then
 * the bus with its players, and the audio device last. After that the frame drives it through
 * UpdateServices and Present, while activation events and player changes both lead to the audio
 * session's HandleSecondaryAudioHint. The capability word waits for a GL context and is then
 * cached.
 */
#include "platform/linux/LinuxPlatform.h"

#include "foundation/Version.h"
#include "gles/GLES.h"
#include "gles/GLES20_RenderTarget.h"
#include "gles/GLState.h"
#include "platform/linux/AudioLibraryLog.h"
#include "platform/linux/DeviceIdentifier.h"
#include "platform/linux/LinuxGLContext.h"
#include "platform/linux/PlatformDisplay.h"
#include "platform/linux/PlatformSystem.h"
#include "platform/linux/PlatformTextures.h"

#include <EGL/egl.h>

#include <filesystem>
#include <system_error>

namespace vost {

VOST_DEFINE_RTTI(CLinuxPlatform, "CLinuxPlatform", CPlatform);

namespace {

// The result of create_directories is ignored, because is_directory settles the matter: a folder
// that already existed counts as success, and a failed creation shows up as false. The error_code
// overloads keep both calls from throwing.
bool MakeFolder(const String& path) {
  std::error_code error;
  std::filesystem::create_directories(path.GetCStr(), error);
  return std::filesystem::is_directory(path.GetCStr(), error);
}

}  // namespace

// Members initialise in the order the class declares them, not the order listed here. The user
// folder must be made before the devices over it, m_sExportRoot must precede m_ExportDevice, and
// the clock, session and output must precede the audio device that takes their addresses.
CLinuxPlatform::CLinuxPlatform(const SLinuxSettings& settings, EAudio audio)
    : m_Settings(settings),
      m_bUserFolder(MakeFolder(settings.m_sUserFolder)),
      m_ResourceDevice(settings.m_sDataFolder.GetCStr(), settings.m_sUserFolder.GetCStr()),
      m_DocumentsDevice(settings.m_sDataFolder.GetCStr(), settings.m_sUserFolder.GetCStr()),
      m_sExportRoot(settings.GetExportFolder()),
      m_ExportDevice(settings.m_sDataFolder.GetCStr(), m_sExportRoot.GetCStr()),
      m_ContentManager(&m_DocumentsDevice),
      m_Preferences(&m_DocumentsDevice),
      m_AudioDevice(&m_ResourceDevice, &m_Clock, &m_AudioSession, &m_AudioOutput),
      m_MusicPlayer(&m_AudioDevice) {
  m_DocumentsDevice.SetRootKind(CFileDevice::kRootDocuments);
  m_ExportDevice.SetRootKind(CFileDevice::kRootDocuments);
  m_sDeviceName.AssignWideFromUtf8(settings.m_sDeviceName.GetCStr());
  GetProjectInfo().m_Version = CVersion(settings.m_sClientVersion);
  String identifierReport;
  m_sDeviceId = LoadOrMakeDeviceIdentifier(m_DocumentsDevice, &identifierReport);
  // Before the platform is the current one: straight to the process's log.
  if (!identifierReport.IsEmpty()) Platform::Log((String("game: ") + identifierReport).GetCStr());
  m_Preferences.Load();
  // Built after Load, so the storage is handed preferences that already hold the file's contents.
  if (!settings.m_sCloudFolder.IsEmpty()) {
    m_spCloudStorage =
        std::make_unique<CLinuxCloudStorage>(settings.m_sCloudFolder, settings.m_sUserFolder, m_Preferences);
  }
  Platform::InstallFactoryHooks();
  SetInstance(this);
  // A failed connection is logged and construction goes on; the players below are given the bus
  // either way.
  if (settings.m_bDesktopBus) {
    String error;
    if (!m_DesktopBus.Connect(error)) {
      String line;
      line.Format("desktop bus: %s; no screen reader or media players", error.GetCStr());
      Platform::Log(line.GetCStr());
    }
  }
  m_MediaPlayers.Start(&m_DesktopBus);
  m_MusicPlayer.FollowPlayers(&m_MediaPlayers);
  m_AudioSession.SetOtherAudioQuery([this] { return m_MediaPlayers.IsPlaying(); });
  // A player that starts or stops is the desktop's secondary-audio hint:
  // the session's answer changes in the frame that hears of it.
  m_MediaPlayers.SetChangeHandler(&m_AudioSession, [this](bool) { m_AudioSession.HandleSecondaryAudioHint(); });
  m_ActiveListener.Bind(this, &CLinuxPlatform::OnActive);
  GetActiveEvent().Connect(m_ActiveListener);
  m_AudioSession.SetAudioDevice(&m_AudioDevice);
  Platform::QuietAudioLibraries();
  if (audio == EAudio::kOpen) m_AudioDevice.Init();
}

// Members are destroyed in reverse order of declaration, so the music player goes before the audio
// device, and that before the output, session and clock it was given.
CLinuxPlatform::~CLinuxPlatform() = default;

CCloudStorage* CLinuxPlatform::GetCloudStorage() {
  return m_spCloudStorage ? m_spCloudStorage.get() : CPlatform::GetCloudStorage();
}

// Runs MakeFolder on each call, so an export folder removed during the run is made again at the
// next request.
CFileSystem* CLinuxPlatform::GetExportFileDevice() {
  MakeFolder(m_sExportRoot);
  return &m_ExportDevice;
}

u32 CLinuxPlatform::GetCapabilities() {
  // GL can answer only with a current context. Without one the known flag stays false, so a later
  // call tries again instead of keeping the 0.
  if (!m_bCapabilitiesKnown && CLinuxGLContext::GetCurrent() != EGL_NO_CONTEXT) {
    const u8* extensions = GLES::GetString(GL_EXTENSIONS);
    m_uCapabilities = Platform::CapabilitiesFromExtensions(reinterpret_cast<const char*>(extensions));
    m_bCapabilitiesKnown = true;
  }
  return m_uCapabilities;
}

void CLinuxPlatform::SetCapabilities(u32 bits) {
  m_uCapabilities = bits;
  // Marks the word as known even when bits is 0, which stops GetCapabilities from replacing it
  // with the GL answer.
  m_bCapabilitiesKnown = true;
}

void CLinuxPlatform::SetDefaultRenderTarget(IRenderTarget* target) { m_spDefaultTarget = target; }

void CLinuxPlatform::Present() {
  if (!m_bDisplayReady) return;
  // The Metal view commits and presents its own frame.
  if (Platform::GetMetalView()) {
    Platform::PresentDisplay();
    return;
  }
  // The cast gives null for a missing target or one of another kind, and the frame is then
  // skipped.
  auto* view = KindCast<GLES20_RenderTarget>(m_spDefaultTarget.Get());
  if (!view || !view->IsValid()) return;
  if (CLinuxGLContext::GetShared().SetCurrentContext() == EGL_NO_CONTEXT) return;
  const u32 framebuffer = view->GetDrawFramebuffer();
  GLState::BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  // The next frame clears depth and stencil before it reads them (a
  // window's framebuffer names its buffers, an object its attachments).
  static const u32 kAttachments[2] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
  static const u32 kWindowBuffers[2] = {GL_DEPTH, GL_STENCIL};
  // Depth stands first in both lists, so a count of 1 discards depth alone. For example,
  // framebuffer 0 with a stencil passes GL_DEPTH and GL_STENCIL, while a framebuffer object
  // without one passes just GL_DEPTH_ATTACHMENT.
  GLES::InvalidateFramebuffer(GL_FRAMEBUFFER, view->HasStencil() ? 2 : 1,
                              framebuffer == 0 ? kWindowBuffers : kAttachments);
  Platform::PresentDisplay();
}

void CLinuxPlatform::UpdateServices() {
  if (m_spCloudStorage) m_spCloudStorage->Update();
  m_DesktopBus.Poll();
}

void CLinuxPlatform::OnActive(const Event_Active& event, CContext*) {
  // Zero here means the application is active; events with another value leave the session alone.
  if (event.m_uiInactive == 0) m_AudioSession.HandleSecondaryAudioHint();
}

}  // namespace vost
