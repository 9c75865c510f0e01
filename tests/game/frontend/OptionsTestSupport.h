#pragma once

// The options screens' tests: the game's application (not started) over a
// platform whose game network the test signs in and out, whose addresses
// and version are the test's; the UI sound bank playing sample nodes of the
// three menu sounds through the sound manager, whose sources tell what was
// played and whose voices keep the gain they were given; the parser in console mode, as the started game has it; a game
// input that binds action n to key code 100 + n; and the real UI drawer over the recording device at UI scale 0.5 with
// the options' images added to the UI table.

#include "../items/ComboTestSupport.h"
#include "UIDrawSupport.h"
#include "database/DBManager.h"
#include "database/DBParser.h"
#include "database/NamedTable.h"
#include "files/FileDevice.h"
#include "foundation/RefObject.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "input/GameInput.h"
#include "online/LeaderboardRecords.h"
#include "online/Leaderboards.h"
#include "online/StoreDevice.h"

#include <map>
#include <string>
#include <vector>

namespace vost::test {

/// Signed in as "Ada" while the test says so.
class COptionsNetwork : public CLeaderboards {
 public:
  bool IsLoggedIn() override { return m_bSignedIn; }
  bool UpdateLocalUser(CLeaderboardUser& user) override {
    if (!m_bSignedIn) return false;
    user.m_wstrDisplayName = u"Ada";
    return true;
  }
  bool m_bSignedIn = false;
};

/// Voices that play until stopped; keeps the last gain given each.
class COptionsAudio : public CComboAudio {
 public:
  bool IsPlaying(CAudioVoiceBase* voice) override { return m_Gains.count(voice) != 0; }
  void Play(CAudioVoiceBase* voice, bool) override { m_Gains.emplace(voice, 0.0f); }
  void Stop(CAudioVoiceBase* voice) override { m_Gains.erase(voice); }
  void SetVolume(CAudioVoiceBase* voice, float gain) override {
    if (m_Gains.count(voice) != 0) m_Gains[voice] = gain;
  }
  std::map<CAudioVoiceBase*, float> m_Gains;
};

/// Takes payments while the test says so.
class COptionsStore : public CStoreDevice {
 public:
  bool CanMakePayments() override { return m_bPayments; }
  bool m_bPayments = false;
};

class COptionsPlatform : public CComboPlatform {
 public:
  CStoreDevice* GetStoreDevice() override { return &m_Store; }
  CAudioDevice* GetAudioDevice() override { return &m_Voices; }
  CLeaderboards* GetLeaderboards() override { return &m_Network; }
  bool OpenURL(const String& url, bool inApp) override {
    m_aOpened.push_back(std::string(url.GetCStr()) + (inApp ? " in app" : ""));
    return true;
  }
  String GetAppVersion() override { return String("1.4.2"); }
  COptionsAudio m_Voices;
  COptionsNetwork m_Network;
  std::vector<std::string> m_aOpened;
  COptionsStore m_Store;
};

/// Web links allowed or not as the test says; the test's drawer.
class COptionsApp : public CComboApp {
 public:
  using CComboApp::CComboApp;
  bool CanOpenURL() override { return m_bLinks; }
  CDraw2D* GetDraw2D() const override { return m_pDraw2D ? m_pDraw2D : CComboApp::GetDraw2D(); }
  bool m_bLinks = true;
  /// The application's 2D drawer as the pages see it; its own when null.
  CDraw2D* m_pDraw2D = nullptr;
};

/// Registers `names` as console commands and notes each one run, with its
/// arguments.
class CCommandRecorder : public CRefObject {
 public:
  CCommandRecorder(CApp& app, std::initializer_list<const char*> names) : m_pDatabase(app.GetDBManager()) {
    EXPECT_TRUE(m_Listener.Bind(this, &CCommandRecorder::OnCommand));
    u32 id = 0;
    for (const char* name : names) m_pDatabase->GetCommands().Register(id++, name, "", m_Listener);
  }
  ~CCommandRecorder() override { m_pDatabase->GetCommands().RemoveOwner(m_Listener); }
  void OnCommand(const CDBCommandCall& call, CContext*) {
    std::string line;
    for (const SToken& token : *call.m_pTokens) line += (line.empty() ? "" : " ") + std::string(token.text.GetCStr());
    m_aRun.push_back(line);
  }

  CDBManager* m_pDatabase;
  CDBCommandListener m_Listener;
  std::vector<std::string> m_aRun;
};

class OptionsFixture : public UIDrawFixture {
 protected:
  static constexpr const char* kTestData = VOST_SOURCE_DIR "/tests/game/frontend/data";

  void SetUp() override {
    UIDrawFixture::SetUp();
    struct Image {
      const char* name;
      u16 w, h;
    } images[] = {{"OPTIONS_BAR", 600, 80}, {"OPTIONS_SLIDER", 48, 64}, {"ICON_YES_ACCEPT", 64, 64},
                  {"ICON_NO_EXIT", 64, 64}, {"LOGO_QUARVEL", 512, 160}, {"IOS_A", 32, 32}};
    float v = 0.5f;
    for (const Image& image : images) {
      AddTile(image.name, {0.9f, v, 0.01f, 0.01f}, image.w, image.h);
      v += 0.02f;
    }
    UIAtlas_Load(m_spTiles.Get());

    for (const char* sound : {"MENU_action", "MENU_back", "MENU_navigate"}) {
      m_App.Sample("ui_samples", sound);
      m_App.Path("game.ui.sounds")->SetString(sound, (std::string("/ui_samples.") + sound).c_str());
    }
    for (u32 action : {1u, 6u, 7u, 8u, 19u, 20u})
      m_Input.AddBinding(action, static_cast<u16>(100 + action), EUIImage::IOS_A);
    m_Setup.m_pInput = &m_Input;
    m_Setup.RGB_WHITE = Color4{1, 1, 1, 1};
    m_Setup.RGB_REDBAR = Color4{1, 0.8f, 0.1f, 0.1f};
    m_Setup.RGB_LIGHTGREEN = Color4{1, 0.5f, 1.0f, 0.5f};
    m_Draw.m_pDraw = &Draw2D();
    m_Draw.m_pSetup = &m_Setup;
    m_Draw.m_pServices = &m_App;
    m_Context.m_pSetup = &m_Setup;
    m_Context.m_pServices = &m_App;
    m_Context.m_pSounds = m_App.GetUISoundEvents();
    m_Context.m_pTouch = &m_Touch;
    m_Settings = m_App.Path("test_settings");
    // As the started game runs its lines: console commands first.
    m_App.GetParser()->SetConsoleMode(true);
    Load("options_list.hxx");
  }
  void TearDown() override {
    m_Settings.Reset();
    UIDrawFixture::TearDown();
  }

  /// `file` of `folder` read into the application's database.
  void Load(const char* file, const char* folder = kTestData) {
    CDBManager& database = *m_App.GetDBManager();
    CFileDevice device(folder, nullptr);
    database.SetFileSystem(&device);
    ASSERT_TRUE(database.LoadFile(file, database.GetRoot())) << file;
    database.SetFileSystem(nullptr);
  }
  /// A press of the key bound to `action`.
  static Event_Key Key(u32 action) {
    Event_Key key;
    key.m_uiCode = static_cast<u16>(100 + action);
    key.m_uiFlags = Event_Key::kFlagDown;
    return key;
  }
  /// The context's touch: begun at `start`, now at `now`, lifted or not.
  void Touch(Vec2 start, Vec2 now, bool down) {
    m_Touch = CTrackedTouch(1);
    m_Touch.m_Start.m_vScreen = start;
    m_Touch.m_Current.m_vScreen = now;
    m_Touch.m_iState = down ? CTrackedTouch::kHold : CTrackedTouch::kTap;
    m_Touch.m_bDown = down;
  }
  /// The menu sounds played since the last call.
  std::vector<std::string> Played() { return m_App.Played(); }

  /// Made after the drawing fixture's platform, so the process's platform.
  COptionsPlatform m_OptionsPlatform;
  COptionsApp m_App{&m_OptionsPlatform};
  CGameInput m_Input;
  UISetup m_Setup;
  SUIDrawContext m_Draw;
  SUIInputContext m_Context;
  CTrackedTouch m_Touch{1};
  CDBNodePtr m_Settings;
};

}  // namespace vost::test
