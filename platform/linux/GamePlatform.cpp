/*
 * Brings the game up on the Linux platform, tears it down, and answers the engine's questions
 * about device, graphics and services. Init runs in a fixed order: the application supplies the
 * configuration, which sets the tick step and touch thresholds and decides on the game network;
 * then come the display, the GL capabilities, the render size and the engine context, and last the
 * application's own initialisation. m_Context holds the services and the facts gathered on the
 * way, which the later queries read back. A fixture or catalogue that fails to load is logged and
 * start-up goes on, whereas a missing application or display ends it.
 */
#include "platform/linux/GamePlatform.h"
#include "kinds/EngineDBKinds.h"

#include "app/EngineContext.h"
#include "app/EngineGameApp.h"
#include "gles/GLES.h"
#include "platform/StartupPhase.h"
#include "platform/linux/DeviceClass.h"
#include "platform/linux/FixtureText.h"
#include "platform/linux/LinuxGLContext.h"
#include "platform/linux/PlatformDisplay.h"
#include "platform/linux/PlatformServices.h"
#include "platform/linux/PlatformSystem.h"
#include "platform/linux/PlatformTextures.h"
#include "platform/linux/PlatformViews.h"

#include <EGL/egl.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace vost {

VOST_DEFINE_RTTI(CGamePlatform, "CGamePlatform", CLinuxPlatform);

// Not an owning pointer: Set neither deletes the old platform nor takes over the new one.
IPlatformCallback* IPlatformCallback::ms_pInstance = nullptr;

namespace {

/// Bytes the version text may take with its terminator.
constexpr i32 kVersionBuffer = 10;
/// Bytes the language text may take with its terminator.
constexpr i32 kLanguageBuffer = 16;
/// Bytes of a formatted message.
constexpr size_t kMessageBuffer = 1024;

// The buffer leaves 9 characters for the version, which Init parses into the configuration and
// GetAppVersion hands out.
String ReadBundleVersion() {
  char text[kVersionBuffer];
  Platform::GetBundleVersion(text, kVersionBuffer);
  return String(text);
}

// glGetString returns null on an error, such as a call without a current context; that becomes an
// empty text here.
String GLText(u32 name) {
  const u8* text = GLES::GetString(name);
  return String(text ? reinterpret_cast<const char*>(text) : "");
}

}  // namespace

// The base is told to leave audio closed, because Init opens the device itself within its own
// start-up phase.
CGamePlatform::CGamePlatform(const SLinuxSettings& settings, AppFactory factory, IClock* clock)
    : CLinuxPlatform(settings, EAudio::kLeaveClosed), m_Factory(std::move(factory)), m_pClock(clock) {
  Platform::InstallEngineServices();
}

// The order matters: the application goes before the engine context it was given in Init, and the
// display goes after both. m_Context is a member, so it outlives this whole body. The process-wide
// pointer is cleared only when it still names this platform, so another one's registration
// survives.
CGamePlatform::~CGamePlatform() {
  Platform::DestroyBusyIndicator();
  Platform::RemoveAllViews();
  m_Context.DeleteLocalLeaderboards();
  delete GetApp();
  SetApp(nullptr);
  delete m_pEngineContext;
  m_pEngineContext = nullptr;
  Platform::DestroyDisplay();
  if (IPlatformCallback::Get() == this) IPlatformCallback::Set(nullptr);
  Platform::RemoveEngineServices();
}

// --- Start-up -----------------------------------------------------------------------

bool CGamePlatform::Init() {
  Platform::StartAnalytics();
  // The device id must be known before the application is asked for its configuration, which
  // depends on it.
  const SDeviceClass device = ClassifyDevice(GetMachineName().GetCStr());
  m_uiDeviceId = device.m_uiDeviceId;
  m_Context.m_uiSizeClass = device.m_uiSizeClass;
  m_uiPlatformId = 1;
  {
    CStartupPhase phase("audio device");
    GetOpenALDevice().Init();
  }

  // An empty factory is tested first, since calling an empty std::function throws.
  CEngineGameApp* app = m_Factory ? m_Factory(this) : nullptr;
  if (!app) {
    Log("start-up: the application could not be made");
    return false;
  }
  SetApp(app);
  SDeviceInfo deviceInfo;
  CProjectInfo& config = GetProjectInfo();
  // `config` is a reference to the stored project info, so this replaces all of it. The bundle's
  // version has to be written afterwards or it would be lost.
  config = app->GetStartupConfig(m_uiPlatformId, m_uiDeviceId, &deviceInfo);
  config.m_Version.Parse(ReadBundleVersion());
  // Nothing in the game changes with the answer; the log says it once.
  Log(Platform::IsScreenReaderActive() ? "screen reader: running" : "screen reader: not running");

  // Swaps width and height of both the render and the screen size before the display is made from
  // them.
  if (config.m_uiSwapSize) {
    std::swap(config.m_iRenderWidth, config.m_iRenderHeight);
    std::swap(config.m_iScreenWidth, config.m_iScreenHeight);
  }
  GetTouches().SetThresholds(config.m_iDragThresholdX, config.m_iDragThresholdY, config.m_uiClearDeltaOnEnd);
  // Whole milliseconds lose the fraction: a tick rate of 60 gives 16 ms here, while m_dStep below
  // keeps 1/60 s. A rate of 0 gives 0 for both instead of dividing by zero.
  m_uiMsPerTick = config.m_uiTickRate ? 1000 / config.m_uiTickRate : 0;
  m_dStep = config.m_uiTickRate ? 1.0 / config.m_uiTickRate : 0.0;
  if (config.m_uiOnlineServices == 1) MakeGameNetwork();
  MakeStore();

  CStartupPhase display("display");
  if (!Platform::CreateDisplay(config)) {
    display.Drop();
    Log("start-up: the display could not be made");
    return false;
  }
  display.End();
  // The resource factory the application makes next takes the scene
  // graph's and the world's classes from the holder list; they go in with
  // the GL context current.
  RegisterEngineFactoryHolders();
  // Has to follow CreateDisplay, as the driver can be asked for its strings only with a GL context
  // current.
  ReadGraphicsCapabilities();
  FitRenderSize();
  m_Context.m_Random.Seed(config.m_uiRandomSeed);

  // Stored before the application's Init, which receives it as m_pEngineContext.
  SetEngineContext(new (std::nothrow) CContext(this));
  Platform::CreateBusyIndicator(IsPadDevice(m_uiDeviceId), config.m_uiBusyIndicatorStyle);
  app->Init(m_pEngineContext, config);
  return true;
}

// Leaves m_pLocalLeaderboards unset when no path is set or the file is refused, and the outcome is
// logged in one line. The fixture is a local, handed to CLeaderboardsLocal once it has loaded.
void CGamePlatform::MakeGameNetwork() {
  const String& path = GetSettings().m_sGameNetworkFixture;
  if (path.IsEmpty()) return;
  CGameNetworkFixture fixture;
  String error;
  String line;
  if (!fixture.Load(path.GetCStr(), error)) {
    line.Format("game network: %s; no game network", error.GetCStr());
  } else if (!(m_Context.m_pLocalLeaderboards = new (std::nothrow) CLeaderboardsLocal(fixture))) {
    line.Format("game network: %s: out of memory; no game network", QuotedPath(path.GetCStr()).c_str());
  } else {
    line.Format("game network: %s", QuotedPath(path.GetCStr()).c_str());
  }
  Log(line.GetCStr());
}

void CGamePlatform::MakeStore() {
  const String& path = GetSettings().m_sStoreCatalogue;
  if (path.IsEmpty()) return;
  CStoreCatalogue catalogue;
  String error;
  String line;
  // Reads the setting at each call, so a later change to m_bStorePayments reaches both devices. It
  // captures this platform, which must therefore outlive them.
  const auto permission = [this] { return GetSettings().m_bStorePayments; };
  if (!catalogue.Load(path.GetCStr(), error)) {
    line.Format("store: %s; the default store", error.GetCStr());
  } else if (!(m_Context.m_pLocalStore = new (std::nothrow) CStoreDeviceLocal(catalogue, permission, GetTimer())) ||
             !(m_Context.m_pLocalIAP = new (std::nothrow) CIAPDeviceLocal(catalogue, permission))) {
    // Both devices stand for the one platform store, so neither is made alone.
    m_Context.DeleteLocalStore();
    line.Format("store: %s: out of memory; the default store", QuotedPath(path.GetCStr()).c_str());
  } else {
    line.Format("store: %s, payments %s", QuotedPath(path.GetCStr()).c_str(),
                GetSettings().m_bStorePayments ? "on" : "off");
  }
  Log(line.GetCStr());
}

void CGamePlatform::ReadGraphicsCapabilities() {
  // With Metal chosen the GL strings are not read, so the renderer and vendor texts and the
  // program-binary flag keep their earlier values.
  if (GetProjectInfo().m_uiGraphicsType == kGraphicsMetal) {
    SetCapabilities(1);
    return;
  }
  // Without a current context (no display) there is nothing to ask.
  if (CLinuxGLContext::GetCurrent() == EGL_NO_CONTEXT) {
    SetCapabilities(0);
    return;
  }
  const String extensions = GLText(GL_EXTENSIONS);
  SetCapabilities(Platform::CapabilitiesFromExtensions(extensions.GetCStr()));
  // IsFeatureSupported answers feature 10 from this flag.
  m_Context.m_uiProgramBinary = std::strstr(extensions.GetCStr(), "GL_OES_get_program_binary") ? 1 : 0;
  m_Context.m_sGpuRenderer = GLText(GL_RENDERER);
  m_Context.m_sGpuVendor = GLText(GL_VENDOR);
}

void CGamePlatform::FitRenderSize() {
  CProjectInfo& config = GetProjectInfo();
  const i32 maxHeight = config.m_iMaxRenderHeight;
  // Applies only when the screen is lower than the maximum render height; otherwise the configured
  // render size stands. A 1280x720 screen with a maximum of 1080 gives a ratio of 1.5 and a render
  // size of 1920x1080. Adding 0.5 rounds the width to the nearest pixel.
  if (maxHeight >= 1 && config.m_iScreenHeight >= 1 && config.m_iScreenHeight < maxHeight) {
    const float ratio = static_cast<float>(maxHeight) / static_cast<float>(config.m_iScreenHeight);
    config.m_iRenderWidth = static_cast<i32>(ratio * static_cast<float>(config.m_iScreenWidth) + 0.5f);
    config.m_iRenderHeight = maxHeight;
  }
  // Clears the frame timing, so that no time gathered earlier counts towards the first steps.
  m_dAccumulator = 0.0;
  m_dLastTime = 0.0;
  m_uiNextDue = 0;
  // Turns the screen size to landscape. The scales below must come after this, as they divide the
  // screen's sides by the render size: 1280 over 1920 gives about 0.667.
  if (config.m_iScreenWidth < config.m_iScreenHeight) std::swap(config.m_iScreenWidth, config.m_iScreenHeight);
  m_fScaleX = m_fInputScaleX = static_cast<float>(config.m_iScreenWidth) / static_cast<float>(config.m_iRenderWidth);
  m_fScaleY = m_fInputScaleY = static_cast<float>(config.m_iScreenHeight) / static_cast<float>(config.m_iRenderHeight);
}

// --- Device information ---------------------------------------------------------------

bool CGamePlatform::GetLanguage(String& out) {
  char language[kLanguageBuffer];
  Platform::GetPreferredLanguage(language, kLanguageBuffer);
  // Cuts a tag such as "pt-BR" down to "pt".
  language[2] = '\0';
  out = language;
  return true;
}

String CGamePlatform::GetAppVersion() { return ReadBundleVersion(); }

bool CGamePlatform::IsKeyDown(u32 key) {
  // The input device answers "all of these bits"; no bits would read as held.
  CInputDevice* device = GetInputDevice();
  return key != 0 && device && device->IsButtonDown(0, key);
}

// Feature 1 implies feature 0, since signing in counts only while the leaderboards are available.
// Numbers without a case are reported as unsupported.
bool CGamePlatform::IsFeatureSupported(u32 feature) {
  switch (feature) {
    case 0:
      return GetLeaderboards()->IsAvailable();
    case 1:
      return GetLeaderboards()->IsAvailable() && GetLeaderboards()->IsAuthenticated();
    case 2:
      return m_Context.m_uiFeatureFlag != 0;
    case 10:
      return m_Context.m_uiProgramBinary != 0;
    default:
      return false;
  }
}

bool CGamePlatform::IsGfxApiSupported(u32 type) {
  // Metal needs a device as well as the base's consent; other types go straight to the base.
  if (type == kGraphicsMetal && !Platform::IsMetalAvailable()) return false;
  return CLinuxPlatform::IsGfxApiSupported(type);
}

bool CGamePlatform::IsOrientationAllowed(u32 bit) {
  // The unknown orientation is refused whatever the mask holds.
  return bit != kOrientationUnknown && (GetProjectInfo().m_uiAllowedOrientations & bit) != 0;
}

void CGamePlatform::SetPlatformFlag(u8 value) {
  if (value == m_Context.m_uiPlatformFlag) return;
  // Stored before the event fires, so a receiver that calls GetPlatformFlag sees the new value.
  // Setting the same value again fires nothing.
  m_Context.m_uiPlatformFlag = value;
  GetPlatformFlagEvent().Fire(Event_PlatformFlag{value}, nullptr);
}

void CGamePlatform::SetTouchLog(ILog* log) { GetTouches().SetLog(log); }

// The clock given to the constructor wins, which lets a caller run the game on a time of its own.
// The local store is handed the same clock.
IClock* CGamePlatform::GetTimer() { return m_pClock ? m_pClock : CLinuxPlatform::GetTimer(); }

// --- Services of the shell -----------------------------------------------------------

i32 CGamePlatform::ShowMessage(const char* title, const char* format, ...) {
  char text[kMessageBuffer];
  va_list args;
  va_start(args, format);
  // A message longer than 1023 bytes is cut, and the text is terminated either way. A null format
  // gives an empty message.
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  va_end(args);
  Platform::ShowAlert(title, text);
  return 0;
}

// The first argument is ignored. The formatting is repeated because a variadic function cannot
// pass its arguments on to another one.
i32 CGamePlatform::ShowMessage(u32, const char* title, const char* format, ...) {
  char text[kMessageBuffer];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format ? format : "", args);
  va_end(args);
  Platform::ShowAlert(title, text);
  return 0;
}

void CGamePlatform::ShowBusyIndicator() { Platform::ShowBusyIndicator(); }

void CGamePlatform::HideBusyIndicator() { Platform::HideBusyIndicator(); }

void CGamePlatform::RemoveViewWithTag(u32 tag, float duration) { Platform::RemoveViewWithTag(tag, duration); }

void CGamePlatform::SetEngineContext(CContext* context) {
  // Without this test, storing the current context again would delete it and keep a dangling
  // pointer. Passing null deletes the stored one.
  if (context == m_pEngineContext) return;
  delete m_pEngineContext;
  m_pEngineContext = context;
}

void CGamePlatform::Log(const char* text) { Platform::Log(text); }

bool CGamePlatform::OpenURL(const String& url, bool inApp) {
  return inApp ? Platform::OpenInAppBrowser(url.GetCStr(), true) : Platform::OpenExternalURL(url.GetCStr());
}

void CGamePlatform::LogAnalyticsEvent(const String& name, const TArray<CEventParam>& params) {
  Platform::SendAnalyticsEvent(name, params);
}

}  // namespace vost
