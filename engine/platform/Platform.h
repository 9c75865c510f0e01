#pragma once

// CPlatform: the engine's view of the device it runs on. One platform object
// exists per process: the shell's platform class derives from this one and
// every other part of the engine reaches it through CPlatform::Get.
//
// The base holds what every platform has: the event sources through which the
// frame, touches, keys, activity and shutdown reach the application; the
// start-up configuration; the touch list; the device-model table; and a
// do-nothing instance of every service it hands out. Its virtual operations
// give each question a neutral answer, so a platform without a given service
// still works, and a derived platform overrides what it has. The service
// getters never answer null, except those of the file layer (the two file
// devices and the content registry), which lives above this library: the base
// has none of them, and their callers test for null.
//
// Not counted: its owner deletes it. Allocation: the device table and the
// services' own storage at construction, the touch list as fingers arrive.
// Main thread only (a platform's deactivation may run elsewhere; see the
// shell); nothing locked. The application pointer is not owned here.

#include "audio/AudioDevice.h"
#include "foundation/Array.h"
#include "foundation/Clock.h"
#include "foundation/Event.h"
#include "foundation/EventReceiver.h"
#include "foundation/FourCC.h"
#include "foundation/MusicDevice.h"
#include "foundation/Object.h"
#include "foundation/PlatformListener.h"
#include "foundation/Random.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/Version.h"
#include "net/NetDevice.h"
#include "online/CloudStorage.h"
#include "online/IAPDevice.h"
#include "online/Leaderboards.h"
#include "online/SocialSharing.h"
#include "online/StoreDevice.h"
#include "platform/DeviceTable.h"
#include "platform/EventParam.h"
#include "platform/InputDevice.h"
#include "platform/PlatformEvents.h"
#include "platform/PlatformTouches.h"
#include "platform/ProjectInfo.h"

namespace vost {

class CContentManager;
class CEngineGameApp;
class CFileSystem;
class IRenderTarget;

/// A mouse-like pointer: position and three buttons. Nothing here sets one.
struct SPointerState {
  float m_fX = 0.0f;
  float m_fY = 0.0f;
  u8 m_auiButtons[3] = {};
  u8 m_uiFiller = 0;
};

class CPlatform : public IObject {
  VOST_DECLARE_RTTI()
 public:
  static constexpr u32 kPlatformId = 7;
  static constexpr u32 kUnknownDeviceId = 28;
  static constexpr u32 kBaseFrameRate = 30;

  CPlatform();
  CPlatform(const CPlatform&) = delete;
  CPlatform& operator=(const CPlatform&) = delete;
  /// Shuts the weak-reference proxy pool down, then releases the members in
  /// reverse order. Get answers null afterwards if this was the platform.
  ~CPlatform() override;

  /// The process's platform; null until a platform has made itself current.
  static CPlatform* Get() { return ms_pInstance; }
  static CPlatform* GetInstance() { return ms_pInstance; }

  bool HasCapability(u32 mask) { return (GetCapabilities() & mask) != 0; }
  /// Screen width / height; 1 when the height is below 1.
  float GetScreenAspect();

  // Device classes of a device id.
  static bool IsPhoneDevice(u32 id) { return id < 11; }
  static bool IsPadDevice(u32 id) { return id >= 11 && id < 18; }
  static bool IsPodDevice(u32 id) { return id >= 18 && id < 24; }

  virtual u32 GetPlatformId() { return kPlatformId; }
  virtual u32 GetDeviceId() { return kUnknownDeviceId; }
  /// 0 small phone, 1 medium, 2 tablet, 3 unknown.
  virtual u32 GetScreenSizeClass() { return SDeviceInfo::kSizeClassUnset; }
  virtual bool UseHighResAssets() { return false; }
  virtual float GetAxisValue(u32 axis);
  virtual bool IsKeyDown(u32 key);
  virtual const SPointerState& GetPointerState();

  // Touches. OnTouch takes the view's touch code and position; the other
  // operations read and adjust the touch list.
  virtual void OnTouch(u32 code, float x, float y);
  virtual u32 GetTouchCount() { return m_Touches.Count(); }
  virtual bool HasTouches() { return GetTouchCount() > 0; }
  virtual void ResetTouches() {}
  virtual void RemoveTouch(u32 id) { m_Touches.Remove(id); }
  virtual void SetTouchUserData(u32 id, u64 value) { m_Touches.SetUserData(id, value); }
  /// The first touch inside `rect`: its kind and position go to the outputs
  /// that are given.
  virtual bool FindTouchInRect(const STouchRect& rect, u32* kind, Vec2* pos);
  virtual bool GetTouchAt(u32 index, Vec2* pos, Vec2* start, u32* id);
  virtual bool GetTouchAt(u32 index, Vec2* pos, Vec2* start, Vec2* delta, u32* id);
  virtual void SetTouchStart(u32 index, const Vec2& pos) { m_Touches.SetStart(index, pos); }
  virtual void SetTouchLog(ILog* log);
  virtual bool CopyTouches(TArray<STouchSummary>& out) { return m_Touches.CopyTo(out); }

  // Orientation: EOrientation bits.
  virtual void SetOrientation(u32 bit);
  virtual u32 GetOrientation() { return kOrientationLandscapeLeft; }
  virtual bool IsOrientation(u32 mask) { return mask == kOrientationLandscapeLeft; }
  virtual bool IsOrientationAllowed(u32 bit);
  virtual void SetAllowedOrientations(u32 mask);

  /// The application's start-up state allows presenting from here on.
  virtual void EnablePresent() {}
  virtual void Present() {}
  /// Two-letter code of the user's language; false when the system gave none
  /// (then "en").
  virtual bool GetLanguage(String& out);

  virtual void SetScreenWidth(i32 width) { m_ProjectInfo.m_iScreenWidth = width; }
  virtual void SetScreenHeight(i32 height) { m_ProjectInfo.m_iScreenHeight = height; }
  virtual i32 GetScreenWidth() { return m_ProjectInfo.m_iScreenWidth; }
  virtual i32 GetScreenHeight() { return m_ProjectInfo.m_iScreenHeight; }
  virtual i32 GetRenderWidth() { return m_ProjectInfo.m_iRenderWidth; }
  virtual i32 GetRenderHeight() { return m_ProjectInfo.m_iRenderHeight; }
  /// The view's render target, bound when drawing goes to the back buffer.
  virtual IRenderTarget* GetDefaultRenderTarget() { return nullptr; }
  virtual void SetDefaultRenderTarget(IRenderTarget* target);

  /// Texture-format bits: 1 PVRTC, 2 ETC1, 4 ATC, 8 S3TC, 16 BGRA.
  virtual u32 GetCapabilities() { return 1; }
  virtual String GetGpuVendor() { return String(); }
  virtual String GetGpuRenderer() { return String(); }
  /// Screen size / render size.
  virtual float GetScaleX() { return 1.0f; }
  virtual float GetScaleY() { return 1.0f; }
  virtual bool IsFeatureSupported(u32 feature);
  virtual u8 GetPlatformFlag() { return 0; }
  virtual void SetPlatformFlag(u8 value);

  /// Shows a printf-style message; answers 0 once shown.
  virtual i32 ShowMessage(const char* title, const char* format, ...) __attribute__((format(printf, 3, 4)));
  /// The same; `extra` is not used.
  virtual i32 ShowMessage(u32 extra, const char* title, const char* format, ...) __attribute__((format(printf, 4, 5)));
  /// Whether the configuration chose this EGraphicsType.
  virtual bool IsGfxApiSupported(u32 type) { return m_ProjectInfo.m_uiGraphicsType == type; }
  /// A catch-up step driven by the clock while the frame is not running.
  virtual void StepTimed(float value);
  virtual void ShowBusyIndicator() {}
  virtual void HideBusyIndicator() {}
  /// The tag of the launch picture, the view the shell lays over the game
  /// from the display's creation until the application removes it. In the
  /// multi-character-constant order (most significant character first,
  /// FourCCMsbFirst): 'SPLA' is 0x53504C41.
  static constexpr u32 kSplashViewTag = FourCCMsbFirst("SPLA");
  /// Fades the shell's view with `tag` out over `duration` seconds, then
  /// removes it (at once for 0 or less); nothing without such a view. The
  /// base has no views.
  virtual void RemoveViewWithTag(u32 tag, float duration) {
    (void)tag;
    (void)duration;
  }
  virtual String GetAppVersion() { return GetVersion().ToString(); }
  virtual CVersion GetVersion() { return m_ProjectInfo.m_Version; }
  virtual String GetRegion() { return String("USA"); }
  virtual String GetDeviceUniqueId() { return String(); }
  virtual bool HasDeviceUniqueId() { return false; }
  /// Frames stop once `seconds` of fixed steps have passed (at once for 0 or
  /// less), until Resume.
  virtual void StopAfter(float seconds);
  virtual void Resume() {}
  /// Asks the shell to end the process with `code` once the current frame
  /// is done; the base (and the phone) ignore it.
  virtual void RequestExit(i32 code) { (void)code; }

  // Services. Each getter hands out the platform's device, or this base's
  // do-nothing one.
  virtual IMusicDevice* GetMusicPlayer() { return &m_MusicPlayer; }
  virtual IClock* GetTimer() { return &m_Clock; }
  virtual CLeaderboards* GetLeaderboards() { return &m_Leaderboards; }
  virtual CEventReceiver* GetConsoleDevice() { return &m_ConsoleDevice; }
  virtual CAudioDevice* GetAudioDevice() { return &m_AudioDevice; }
  /// The game controllers; the base has none.
  virtual CInputDevice* GetInputDevice() { return &m_InputDevice; }
  virtual IRandom* GetRandom() { return &m_Random; }
  virtual CIAPDevice* GetIAPDevice() { return &m_IAPDevice; }
  virtual IPlatformListener* GetListener() { return &m_Listener; }
  virtual CStoreDevice* GetStoreDevice() { return &m_DefaultStoreDevice; }
  virtual CCloudStorage* GetCloudStorage() { return &m_CloudStorage; }
  virtual CNetDevice* GetNetDevice() { return &m_NetDevice; }
  /// The general poster, without a network of its own.
  virtual CSocialSharing* GetSocialSharing() { return &m_SocialSharing; }
  /// The poster of short messages to the platform's message network.
  virtual CSocialSharing* GetTweetSharing() { return &m_TweetSharing; }
  /// A second network device, for platforms that have two; none here.
  virtual CNetDevice* GetNetDevice2() { return nullptr; }
  /// The game's read-only data, with the archives mounted on it; null here.
  virtual CFileSystem* GetFileDevice() { return nullptr; }
  /// The player's own data folder: saves and the content registry; null here.
  virtual CFileSystem* GetSaveFileDevice() { return nullptr; }
  /// The content registry over the save-file device; null here.
  virtual CContentManager* GetContentManager() { return nullptr; }
  /// Where the developer exports ("dbdef", "charmap") are written, never the
  /// read-only data tree; null here: nothing is written.
  virtual CFileSystem* GetExportFileDevice() { return nullptr; }

  /// The context passed with the platform's events.
  virtual void SetEngineContext(CContext* context);
  virtual CContext* GetEngineContext() { return nullptr; }
  /// Fires the touch event; the touch list calls it for every touch it sends.
  virtual void BroadcastTouch(const STouchEvent& event);
  /// The hardware model text, e.g. "iPad3,4".
  virtual String GetMachineName() { return String(); }
  /// Whether the device-model table lists the machine's model with the tall
  /// (16:9) telephone screen.
  virtual bool IsTallScreen();
  /// The device's user-visible name.
  virtual StringW GetDeviceName() { return StringW(); }
  /// Writes `text` to the system log.
  virtual void Log(const char* text);
  /// Opens `url` in the system's browser, or in the game's own when `inApp`.
  /// False when nothing was opened.
  virtual bool OpenURL(const String& url, bool inApp);
  /// The rate the game's timings are written for.
  virtual u32 GetBaseFrameRate() { return kBaseFrameRate; }
  /// Reports a named usage event.
  virtual void LogAnalyticsEvent(const String& name, const TArray<CEventParam>& params);
  /// (render width, render height).
  virtual Vec2 GetRenderSize();
  /// The top-left corner of a box of `size` centred in the render size.
  virtual Vec2 GetCenteredOrigin(const Vec2& size);

  CProjectInfo& GetProjectInfo() { return m_ProjectInfo; }
  CPlatformTouches& GetTouches() { return m_Touches; }
  CDeviceTable& GetDeviceTable() { return m_DeviceTable; }
  /// The application object; the shell's platform makes and deletes it.
  CEngineGameApp* GetApp() const { return m_pApp; }
  void SetApp(CEngineGameApp* app) { m_pApp = app; }

  // The event sources. The application connects its handlers here; the
  // shell's platform fires them.
  TEventHandler<Event_Tick>& GetTickEvent() { return m_TickEvent; }
  TEventHandler<Event_PreUpdate>& GetPreUpdateEvent() { return m_PreUpdateEvent; }
  TEventHandler<Event_Render>& GetRenderEvent() { return m_RenderEvent; }
  TEventHandler<Event_Touch>& GetTouchEvent() { return m_TouchEvent; }
  TEventHandler<Event_Orientation>& GetOrientationEvent() { return m_OrientationEvent; }
  TEventHandler<Event_Active>& GetActiveEvent() { return m_ActiveEvent; }
  TEventHandler<Event_Shutdown>& GetShutdownEvent() { return m_ShutdownEvent; }
  TEventHandler<Event_Draw>& GetDrawEvent() { return m_DrawEvent; }
  TEventHandler<Event_TimedStep>& GetTimedStepEvent() { return m_TimedStepEvent; }
  TEventHandler<Event_PlatformFlag>& GetPlatformFlagEvent() { return m_PlatformFlagEvent; }
  TEventHandler<Event_Key>& GetKeyEvent() { return m_KeyEvent; }
  /// The general event and the four further ones; the platform's shell
  /// fires those its device has (the wheel's, B).
  TEventHandler<Event_Platform>& GetPlatformEvent() { return m_PlatformEvent; }
  TEventHandler<Event_PlatformA>& GetPlatformEventA() { return m_PlatformEventA; }
  TEventHandler<Event_PlatformB>& GetPlatformEventB() { return m_PlatformEventB; }
  TEventHandler<Event_PlatformC>& GetPlatformEventC() { return m_PlatformEventC; }
  TEventHandler<Event_PlatformD>& GetPlatformEventD() { return m_PlatformEventD; }

 protected:
  /// Makes `platform` the one Get answers (the shell's platform does so as
  /// it is constructed), and the one the online services reach.
  static void SetInstance(CPlatform* platform);

 private:
  static CPlatform* ms_pInstance;

  TEventHandler<Event_Tick> m_TickEvent;
  TEventHandler<Event_PreUpdate> m_PreUpdateEvent;
  TEventHandler<Event_Render> m_RenderEvent;
  TEventHandler<Event_Touch> m_TouchEvent;
  TEventHandler<Event_Orientation> m_OrientationEvent;
  TEventHandler<Event_Active> m_ActiveEvent;
  TEventHandler<Event_Shutdown> m_ShutdownEvent;
  TEventHandler<Event_Draw> m_DrawEvent;
  TEventHandler<Event_TimedStep> m_TimedStepEvent;
  TEventHandler<Event_PlatformFlag> m_PlatformFlagEvent;
  TEventHandler<Event_Key> m_KeyEvent;
  TEventHandler<Event_Platform> m_PlatformEvent;
  TEventHandler<Event_PlatformA> m_PlatformEventA;
  TEventHandler<Event_PlatformB> m_PlatformEventB;
  TEventHandler<Event_PlatformC> m_PlatformEventC;
  TEventHandler<Event_PlatformD> m_PlatformEventD;
  CProjectInfo m_ProjectInfo;
  CEngineGameApp* m_pApp = nullptr;
  CPlatformTouches m_Touches;
  CDeviceTable m_DeviceTable;
  CStoreDevice m_DefaultStoreDevice;

  // The do-nothing services the getters hand out.
  IMusicDevice m_MusicPlayer;
  IClock m_Clock;
  CLeaderboards m_Leaderboards;
  CEventReceiver m_ConsoleDevice;
  CAudioDevice m_AudioDevice;
  CInputDevice m_InputDevice;
  CRandomDrand48 m_Random;
  CIAPDevice m_IAPDevice;
  IPlatformListener m_Listener;
  CCloudStorage m_CloudStorage;
  CNetDevice m_NetDevice{nullptr};
  CSocialSharing m_SocialSharing;
  CSocialSharing m_TweetSharing;
};

}  // namespace vost
