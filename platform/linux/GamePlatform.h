#pragma once

// CGamePlatform: the game's platform on Linux. On top of the Linux platform's
// files, preferences, cloud folder, clock and sound it owns the platform
// context (CPlatformContext), the application, which it makes through the
// factory it is given, and the engine context; it runs the start-up (Init),
// the fixed-step frame (Frame) and the activity changes and shutdown that the
// shell drives through its callback interface (GamePlatformFrame.cpp).
//
// Start-up classifies the device from its model text, makes the application
// and takes over its configuration, makes the local game network when the
// configuration asks for online services and the settings name a fixture
// that reads, makes the display and reads the GL
// driver's capabilities, fixes the screen and render sizes and their scales,
// and runs the application's initialisation. The frame gathers the clock's
// time into whole steps (at most five per frame; time beyond is dropped),
// fires the tick once per step with the input polled before it, and then
// renders, draws and presents as the drawing and display flags allow.
//
// IPlatformCallback: the face the shell drives the platform through; one
// process-wide pointer (Get) holds the one platform's.
//
// Owns the context, the application, the engine context and the display.
// Allocates them at start-up; the frame's records live on the stack, so
// nothing is allocated per frame. Main thread only, the deactivation
// (SetActive(false)) included.

#include "foundation/Clock.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/LinuxSettings.h"
#include "platform/linux/PlatformContext.h"

#include <functional>

namespace vost {

class CContext;
class CEngineGameApp;

class IPlatformCallback {
 public:
  virtual ~IPlatformCallback() = default;

  /// Start-up; false when the display cannot be made (no frame may run).
  virtual bool Init() = 0;
  /// The clock resumes and frames run again.
  virtual void Resume() = 0;
  /// Frames stop until Resume.
  virtual void Pause() = 0;
  virtual void SetActive(bool active) = 0;
  /// A touch of the view: `code` is the phase (0 ended, 1 began, 2 moved)
  /// OR the touch id << 16; x and y in view pixels.
  virtual void OnTouch(u32 code, float x, float y) = 0;
  /// The mouse wheel turned `delta` steps (positive away from the user).
  virtual void OnWheel(i32 delta) = 0;
  virtual void PresentIfReady() = 0;
  virtual void Shutdown() = 0;
  /// One display refresh.
  virtual void Frame() = 0;
  /// Whether frames run.
  virtual bool IsRunning() const = 0;

  /// The process's platform face; null until the shell has started a game.
  static IPlatformCallback* Get() { return ms_pInstance; }
  static void Set(IPlatformCallback* callback) { ms_pInstance = callback; }

 private:
  static IPlatformCallback* ms_pInstance;
};

class CGamePlatform : public CLinuxPlatform, public IPlatformCallback {
  VOST_DECLARE_RTTI()

 public:
  /// Makes the application, given this platform; null when it cannot.
  using AppFactory = std::function<CEngineGameApp*(CPlatform* platform)>;

  static constexpr u32 kMaxStepsPerFrame = 5;

  /// Makes the context and the engine's service creators known. `clock` (not
  /// owned) replaces the Linux platform's own clock when given.
  CGamePlatform(const SLinuxSettings& settings, AppFactory factory, IClock* clock = nullptr);
  /// Removes the busy indicator, deletes the local game network, the
  /// application, the engine context and the display, then the context.
  ~CGamePlatform() override;

  // --- IPlatformCallback ---------------------------------------------------------
  bool Init() override;
  void Resume() override;
  void Pause() override { m_uiRunning = 0; }
  void SetActive(bool active) override;
  void OnTouch(u32 code, float x, float y) override;
  void OnWheel(i32 delta) override;
  void PresentIfReady() override;
  void Shutdown() override;
  void Frame() override;
  bool IsRunning() const override { return m_uiRunning != 0; }

  // --- CPlatform -------------------------------------------------------------------
  u32 GetPlatformId() override { return m_uiPlatformId; }
  u32 GetDeviceId() override { return m_uiDeviceId; }
  u32 GetScreenSizeClass() override { return m_Context.m_uiSizeClass; }
  bool UseHighResAssets() override { return (GetProjectInfo().m_uiHighResAssets & 0xFF) != 0; }
  void SetTouchLog(ILog* log) override;
  bool CopyTouches(TArray<STouchSummary>&) override { return false; }
  void SetOrientation(u32 bit) override;
  u32 GetOrientation() override { return m_uiOrientation; }
  bool IsOrientation(u32 mask) override { return (m_uiOrientation & mask) != 0; }
  bool IsOrientationAllowed(u32 bit) override;
  void SetAllowedOrientations(u32 mask) override { GetProjectInfo().m_uiAllowedOrientations = mask; }
  /// Presents as PresentIfReady does (the Linux platform's Present, while
  /// drawing is enabled).
  void Present() override { PresentIfReady(); }
  /// The first two letters of the user's language; always true.
  bool GetLanguage(String& out) override;
  String GetGpuVendor() override { return m_Context.m_sGpuVendor; }
  String GetGpuRenderer() override { return m_Context.m_sGpuRenderer; }
  float GetScaleX() override { return m_fScaleX; }
  float GetScaleY() override { return m_fScaleY; }
  /// 0: the game network is there; 1: and signed in; 2: never; 10: the GL
  /// driver hands out program binaries.
  bool IsFeatureSupported(u32 feature) override;
  u8 GetPlatformFlag() override { return m_Context.m_uiPlatformFlag; }
  void SetPlatformFlag(u8 value) override;
  i32 ShowMessage(const char* title, const char* format, ...) override __attribute__((format(printf, 3, 4)));
  i32 ShowMessage(u32 extra, const char* title, const char* format, ...) override __attribute__((format(printf, 4, 5)));
  /// Metal only where there is a Metal device (Platform::IsMetalAvailable):
  /// here only one installed as the system's.
  bool IsGfxApiSupported(u32 type) override;
  void StepTimed(float value) override;
  void ShowBusyIndicator() override;
  void HideBusyIndicator() override;
  /// Platform::RemoveViewWithTag: the fade moves on with each frame.
  void RemoveViewWithTag(u32 tag, float duration) override;
  /// The installed version text, at most 9 characters (else empty).
  String GetAppVersion() override;
  void StopAfter(float seconds) override;
  /// Marks the exit asked for; the shell ends its loop after the frame.
  void RequestExit(i32 code) override;

  IClock* GetTimer() override;
  /// The local game network when one was made, else the base service.
  CLeaderboards* GetLeaderboards() override { return m_Context.GetLeaderboards(); }
  CEventReceiver* GetConsoleDevice() override { return &m_Context.m_ConsoleDevice; }
  CInputDevice* GetInputDevice() override { return m_Context.GetInputDevice(); }
  /// Whether a bound key or button of player 0 holds `key` (a key code; 0
  /// is held by nothing). The axes keep the base's answer, 0: the
  /// controllers' sticks and triggers are read through the input device.
  bool IsKeyDown(u32 key) override;
  IRandom* GetRandom() override { return &m_Context.m_Random; }
  /// The local purchase device when the store's catalogue made one, else
  /// the idle base.
  CIAPDevice* GetIAPDevice() override { return m_Context.GetIAPDevice(); }
  IPlatformListener* GetListener() override { return &m_Context.m_Listener; }
  CStoreDevice* GetStoreDevice() override { return m_Context.GetStoreDevice(); }
  CNetDevice* GetNetDevice() override { return &m_Context.m_NetDevice; }
  CSocialSharing* GetSocialSharing() override { return &m_Context.m_SocialSharing; }
  CSocialSharing* GetTweetSharing() override { return &m_Context.m_TweetSharing; }

  /// Deletes the stored context when `context` is another one, and keeps it.
  void SetEngineContext(CContext* context) override;
  CContext* GetEngineContext() override { return m_pEngineContext; }
  void BroadcastTouch(const STouchEvent& event) override;
  void Log(const char* text) override;
  bool OpenURL(const String& url, bool inApp) override;
  void LogAnalyticsEvent(const String& name, const TArray<CEventParam>& params) override;

  // --- The game platform's own -----------------------------------------------------
  /// Fires key events for the game controller's buttons, and feeds the
  /// direction pad and the stick into the key-repeat records.
  void PollGamepad(float step);

  CPlatformContext& GetContext() { return m_Context; }
  /// The fixed step in seconds (0 before Init, or with a tick rate of 0).
  double GetStep() const { return m_dStep; }
  u32 GetMsPerTick() const { return m_uiMsPerTick; }
  float GetInputScaleX() const { return m_fInputScaleX; }
  float GetInputScaleY() const { return m_fInputScaleY; }
  float GetShutdownCountdown() const { return m_fShutdownCountdown; }
  bool IsExitRequested() const { return m_bExitRequested; }
  i32 GetExitCode() const { return m_iExitCode; }

 private:
  /// The local game network over the settings' fixture, when it names one
  /// that reads.
  void MakeGameNetwork();
  /// The local store and purchase device when the settings name a
  /// catalogue that reads.
  void MakeStore();
  void ReadGraphicsCapabilities();
  void FitRenderSize();
  /// Fires the draw event and presents, as the flags allow.
  void DrawAndPresent();
  void UpdateKeyRepeat(u32 code, bool stick, bool down);
  /// Frame's per-frame service work: the cloud's completions, the second
  /// poster's results, and the answer to the cloud's permission question.
  void UpdateFrameServices();

  CPlatformContext m_Context;
  AppFactory m_Factory;
  IClock* m_pClock;
  CContext* m_pEngineContext = nullptr;
  u8 m_uiRunning = 1;
  double m_dAccumulator = 0.0;
  double m_dLastTime = 0.0;
  double m_dStep = 0.0;
  u32 m_uiNextDue = 0;
  u32 m_uiMsPerTick = 0;
  u32 m_uiLastTickClock = 0;
  u32 m_uiLastRenderClock = 0;
  u32 m_uiPlatformId = kPlatformId;
  u32 m_uiDeviceId = kUnknownDeviceId;
  float m_fScaleX = 1.0f;
  float m_fScaleY = 1.0f;
  float m_fInputScaleX = 1.0f;
  float m_fInputScaleY = 1.0f;
  u32 m_uiOrientation = kOrientationUnknown;
  float m_fShutdownCountdown = 0.0f;
  bool m_bExitRequested = false;
  i32 m_iExitCode = 0;
};

}  // namespace vost
