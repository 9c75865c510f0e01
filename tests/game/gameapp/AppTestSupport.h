#pragma once

// The world of the application tests: a Linux platform over a scratch data
// folder (a copy of data/ beside this header: the tests' database sources and
// string tables) and a scratch player folder, whose clock, language, input
// device, store, analytics, log and frame control the tests drive or record;
// recording app states made through the state factories; and one journal in
// which every recording fake notes what happened, in order.

#include "../../files/FileTestSupport.h"
#include "../../sound/SoundTestSupport.h"
#include "app/EngineServices.h"
#include "database/DBKindRegistry.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBParser.h"
#include "files/FactoryHolders.h"
#include "files/TextureManagerBase.h"
#include "gameapp/App.h"
#include "platform/linux/LinuxPlatform.h"
#include "sound/SoundManager.h"
#include "sound/SoundSource.h"
#include "states/AppStateFactories.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vost::test {

/// What the fakes noted, in order.
inline std::vector<std::string>& Journal() {
  static std::vector<std::string> journal;
  return journal;
}
inline void Note(const std::string& line) { Journal().push_back(line); }

inline std::string NameOf(const CNamedState* state) { return state ? state->GetName().GetCStr() : "null"; }

/// An app state that notes every call it gets ("INIT enter null").
class CRecordingState : public CAppState {
 public:
  CRecordingState(const char* name, CApp* app) : CAppState(name, app) {}
  ~CRecordingState() override { Note(Name() + " deleted"); }

  void OnEnter(CAppState* previous, CContext*) override { Note(Name() + " enter " + NameOf(previous)); }
  void OnLeave(CAppState* next, CContext* context) override {
    Note(Name() + " leave " + NameOf(next) + (context ? "" : " without context"));
  }
  void OnAppReady() override { Note(Name() + " ready"); }
  void OnTick(const Event_Tick&, CContext*) override {
    Note(Name() + " tick");
    if (m_OnTick) m_OnTick();
  }
  void OnDraw(const Event_Draw&, CContext*) override { Note(Name() + " draw"); }
  void OnTouch(const STouchEvent&, CContext*) override { Note(Name() + " touch"); }
  void OnKey(const Event_Key&, CContext*) override { Note(Name() + " key"); }
  void OnActiveChanged(const Event_Active& event, CContext*) override {
    Note(Name() + " active " + std::to_string(event.m_uiInactive) + (m_OnActive ? m_OnActive() : ""));
  }
  void OnSuspend(const Event_Active& event, CContext*) override {
    Note(Name() + " suspend " + std::to_string(event.m_uiInactive) + (m_OnActive ? m_OnActive() : ""));
  }
  void OnPlatformEvent(const Event_Platform& event, CContext*) override {
    Note(Name() + " platform event " + std::to_string(event.m_uiKind));
  }
  void OnEventA(const Event_PlatformA&, CContext* context) override { Note(Name() + " A" + With(context)); }
  void OnEventB(const Event_PlatformB&, CContext* context) override { Note(Name() + " B" + With(context)); }
  void OnEventC(const Event_PlatformC&, CContext* context) override { Note(Name() + " C" + With(context)); }
  void OnEventD(const Event_PlatformD&, CContext* context) override { Note(Name() + " D" + With(context)); }
  bool HandleBack() override {
    Note(Name() + " back");
    return m_bTakesBack;
  }
  void ShowPopup(const CDBNodePtr& popup, i32 argument) override {
    Note(Name() + " popup " + popup.GetName().GetCStr() + " " + std::to_string(argument));
  }
  void QueuePopup(const CDBNodePtr& popup, i32 argument) override {
    Note(Name() + " queued popup " + popup.GetName().GetCStr() + " " + std::to_string(argument));
  }

  std::string Name() const { return GetName().GetCStr(); }
  static std::string With(CContext* context) { return context ? " with context" : " without context"; }

  bool m_bTakesBack = true;
  /// Run inside OnTick.
  std::function<void()> m_OnTick;
  /// Appended to the activity notes.
  std::function<std::string()> m_OnActive;
};

inline CAppState* MakeRecordingState(const char* name, CApp* app) { return new CRecordingState(name, app); }

/// Every state name's factory makes a recording state.
inline void UseRecordingStates() {
  for (const char* name : CAppStateFactories::kNames) CAppStateFactories::Set(name, &MakeRecordingState);
}

/// A clock the test moves.
class CManualClock : public IClock {
 public:
  double GetSeconds() override { return m_uiMs * 0.001; }
  u32 GetElapsedMs() override { return m_uiMs; }
  u32 m_uiMs = 1000;
};

/// Controller buttons held as the test says (player 0 only).
class CHeldButtons : public CInputDevice {
 public:
  bool IsButtonDown(u32 player, u32 keys) override { return player == 0 && (m_uiDown & keys) != 0; }
  u32 m_uiDown = 0;
};

/// Notes the products it is asked for.
class CRecordingStore : public CStoreDevice {
 public:
  void RequestOffers(const TArray<String>& products) override {
    std::string line = "offers";
    for (const String& product : products) line += std::string(" ") + product.GetCStr();
    Note(line);
  }
};

/// The sound tests' recording device, noting the calls of the sound manager
/// that the tests look for: suspend, resume and the update (which first asks
/// whether other audio plays).
class CLoggingAudioDevice : public CRecordingAudioDevice {
 public:
  void Suspend() override { Note("audio suspend"); }
  void Resume() override { Note("audio resume"); }
  bool IsOtherAudioPlaying() override {
    Note("sound update");
    return false;
  }
};

/// The texture manager's per-tick step, noted.
class CRecordingTextures : public CTextureManagerBase {
 public:
  CRecordingTextures() : CTextureManagerBase(0) {}
  void ProcessPending() override { Note("textures"); }
};

class CAppTestPlatform : public CLinuxPlatform {
 public:
  explicit CAppTestPlatform(const SLinuxSettings& settings) : CLinuxPlatform(settings) {}
  ~CAppTestPlatform() override { delete m_pContext; }

  IClock* GetTimer() override { return &m_Clock; }
  CAudioDevice* GetAudioDevice() override { return &m_Audio; }
  CInputDevice* GetInputDevice() override { return &m_Input; }
  CStoreDevice* GetStoreDevice() override { return &m_Store; }
  CLeaderboards* GetLeaderboards() override {
    return m_pLeaderboards ? m_pLeaderboards : CLinuxPlatform::GetLeaderboards();
  }
  bool GetLanguage(String& out) override {
    out = m_sLanguage.c_str();
    return !m_sLanguage.empty();
  }
  void StopAfter(float seconds) override { Note("StopAfter " + std::to_string(seconds)); }
  void Resume() override { Note("Resume"); }
  void RequestExit(i32 code) override { Note("RequestExit " + std::to_string(code)); }
  void RemoveViewWithTag(u32 tag, float duration) override { m_RemovedViews.emplace_back(tag, duration); }
  void Log(const char* text) override { m_Log.push_back(text); }
  bool OpenURL(const String& url, bool inApp) override {
    Note(std::string("OpenURL ") + url.GetCStr() + (inApp ? " in app" : ""));
    return false;
  }
  void LogAnalyticsEvent(const String& name, const TArray<CEventParam>& params) override {
    std::string line = std::string("analytics ") + name.GetCStr();
    for (const CEventParam& param : params)
      line += std::string(" ") + param.m_sKey.GetCStr() + "=" + param.m_sValue.GetCStr();
    Note(line);
  }
  void SetEngineContext(CContext* context) override {
    if (context == m_pContext) return;
    delete m_pContext;
    m_pContext = context;
  }
  CContext* GetEngineContext() override { return m_pContext; }

  CManualClock m_Clock;
  CLoggingAudioDevice m_Audio;
  CHeldButtons m_Input;
  CRecordingStore m_Store;
  /// The device language; empty: the platform tells none.
  std::string m_sLanguage = "en";
  std::vector<std::string> m_Log;
  /// Each view the application removed: its tag and fade in seconds.
  std::vector<std::pair<u32, float>> m_RemovedViews;
  CContext* m_pContext = nullptr;
  /// The game-network service a test puts in; the platform's own when null.
  CLeaderboards* m_pLeaderboards = nullptr;
};

/// The application tests' data folder.
inline constexpr const char* kAppTestData = VOST_SOURCE_DIR "/tests/game/gameapp/data";

/// The platform and the application over a scratch copy of the tests' data
/// (`data`: the application tests' unless given). Every engine service slot,
/// the factory holders and the state factories start and end empty.
struct SAppWorld {
  ScratchDir dir;
  SLinuxSettings settings = SLinuxSettings::FromEnvironment();
  std::unique_ptr<CAppTestPlatform> platform;
  CApp* app = nullptr;

  explicit SAppWorld(const char* model = "x86_64", const char* data = kAppTestData) {
    Journal().clear();
    ClearSlots();
    std::filesystem::copy(data, DataFolder(), std::filesystem::copy_options::recursive);
    settings.m_sDataFolder = DataFolder().c_str();
    settings.m_sUserFolder = (dir.GetPath() / "user").c_str();
    settings.m_sExportFolder = "";
    settings.m_sCloudFolder = "";
    settings.m_sDeviceModel = model;
    platform = std::make_unique<CAppTestPlatform>(settings);
  }
  /// A new platform whose cloud storage is the folder "cloud" of the
  /// scratch folder; before Make.
  void UseCloudFolder() {
    settings.m_sCloudFolder = (dir.GetPath() / "cloud").c_str();
    platform = std::make_unique<CAppTestPlatform>(settings);
  }
  ~SAppWorld() {
    delete app;
    platform.reset();
    ClearSlots();
  }

  static void ClearSlots() {
    CEngineServices::Clear();
    CFactoryHolders::Clear();
    CAppStateFactories::Clear();
  }
  /// The sound manager and the texture manager the engine's Init makes.
  static void UseServices() {
    CEngineServices::SetSoundManager([]() -> CSoundManager* { return new CSoundManager(); },
                                     [](CSoundManager* manager) { delete manager; });
    CFactoryHolders::SetTextureManagerCreator([]() -> CTextureManagerBase* { return new CRecordingTextures(); });
  }

  std::filesystem::path DataFolder() const { return dir.GetPath() / "data"; }
  std::filesystem::path ExportFolder() const { return dir.GetPath() / "user" / "exports"; }

  /// The application `make` makes (CApp::Create when not given).
  CApp& Make(CApp* (*make)(CPlatform* platform) = &CApp::Create) {
    app = make(platform.get());
    EXPECT_NE(app, nullptr);
    return *app;
  }
  /// Made and initialised the way the platform's start-up does it; the
  /// tests' data folders hold their files loose, without archives.
  CApp& Start(CApp* (*make)(CPlatform* platform) = &CApp::Create) {
    Make(make);
    app->SetArchivesRequired(false);
    CProjectInfo config = app->GetStartupConfig(1, 8, nullptr);
    app->Init(nullptr, config);
    return *app;
  }
  CDBNodePtr Node(const char* path) const { return app->GetDBManager()->GetRoot().ResolveString(String(path)); }
  CRecordingState* State(const char* name) const { return static_cast<CRecordingState*>(app->GetStates().Find(name)); }
  CContext* Context() const { return app->GetEngineContext(); }
};

}  // namespace vost::test
