#pragma once

// The HUD tests' fixture: the real UI drawer over the recording device at
// 1024 x 768 (UI scale 0.5) with the HUD's images, an application over the
// fixture's scratch platform whose UI sound bank plays "HEART_beat",
// "MENU_action", "HUD_weapon_switch" and "MENU_navigate" (samples of their
// own, so a played source tells its event and volume), and a world with a
// local player at full health (100 of 100); the three contexts point at all
// of it.

#include "../frontend/UIDrawSupport.h"
#include "../gameworld/DBPath.h"
#include "../items/ComboTestSupport.h"
#include "audio/AudioDevice.h"
#include "audio/Sample.h"
#include "characters/GameCharacter.h"
#include "database/DBManager.h"
#include "database/DBParser.h"
#include "files/DBResource.h"
#include "frontend/TrackedTouch.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "gameapp/App.h"
#include "gameworld/GameWorld.h"
#include "input/GameInput.h"
#include "platform/EventParam.h"
#include "platform/InputDevice.h"
#include "sound/SoundManager.h"
#include "sound/SoundSource.h"
#include "sound/UISoundBank.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace vost::test {

constexpr float kHudStep = 1.0f / 60.0f;

/// A controller whose keys in m_Held are down and whose sticks read
/// m_avSticks (up positive).
class CPadDevice : public CInputDevice {
 public:
  bool IsButtonDown(u32, u32 keys) override { return m_Held.count(keys) != 0; }
  bool ReadStick(u32, float& x, float& y, float& z, u32 stick) override {
    const bool known = stick < 2;
    x = known ? m_avSticks[stick].x : 0.0f;
    y = known ? m_avSticks[stick].y : 0.0f;
    z = 0.0f;
    return known;
  }
  std::set<u32> m_Held;
  Vec2 m_avSticks[2];
};

/// The combo tests' audio device whose voices also remember being stopped,
/// so the sound manager drops a source it has faded out and stopped.
class CHudAudio : public CComboAudio {
 public:
  class CVoice : public CComboVoice {
   public:
    using CComboVoice::CComboVoice;
    bool m_bStopped = false;
  };
  CAudioVoiceBase* CreateVoice(CSample* sample) override { return new CVoice(sample); }
  void Stop(CAudioVoiceBase* voice) override { static_cast<CVoice*>(voice)->m_bStopped = true; }
  bool IsStopped(CAudioVoiceBase* voice) override { return static_cast<CVoice*>(voice)->m_bStopped; }
};

/// The scratch platform with the HUD's audio device, whose voices keep
/// their samples.
class CHudPlatform : public CScratchPlatform {
 public:
  using CScratchPlatform::CScratchPlatform;
  CAudioDevice* GetAudioDevice() override { return &m_Audio; }
  /// A test's controller in place of the platform's own, when it sets one.
  CInputDevice* GetInputDevice() override { return m_pPad ? m_pPad : CScratchPlatform::GetInputDevice(); }
  /// Keeps the usage events as "NAME key=value ...".
  void LogAnalyticsEvent(const String& name, const TArray<CEventParam>& params) override {
    std::string line = name.GetCStr();
    for (const CEventParam& param : params)
      line += std::string(" ") + param.m_sKey.GetCStr() + "=" + param.m_sValue.GetCStr();
    m_Events.push_back(line);
  }
  CHudAudio m_Audio;
  CInputDevice* m_pPad = nullptr;
  std::vector<std::string> m_Events;
};

/// The application with the HUD's sounds.
class CHudApp : public CApp {
 public:
  static constexpr const char* kSounds[] = {"HEART_beat", "MENU_action", "HUD_weapon_switch", "MENU_navigate"};

  explicit CHudApp(CPlatform* platform) : CApp(platform) {
    const CDBNodePtr bank = Path("game.ui.sounds");
    for (const char* name : kSounds) {
      const CDBNodePtr node = Path("ui_samples").FindOrCreateChild("sample", name);
      static_cast<CDBResource*>(node.GetNode())->SetObject(new CSample());
      bank->SetString(name, (std::string("/ui_samples.") + name).c_str());
    }
    GetContext().m_spUISounds = new CUISoundBank("/game.ui.sounds");
    SetSoundManager(&m_Sounds);
  }
  ~CHudApp() override { SetSoundManager(nullptr); }

  CDBNodePtr Path(const char* path) { return FindOrMakePath(GetDBManager()->GetRoot(), path); }
  /// The sounds started since the last call, in order, with their volumes.
  std::vector<std::pair<std::string, float>> Played() {
    std::vector<std::pair<std::string, float>> played;
    for (CSoundSource* source = m_Sounds.GetActiveList().GetFirst(); source; source = source->GetNext()) {
      for (const char* name : kSounds) {
        if (Path("ui_samples").ResolveChild(name).GetResource() == source->GetSample()) {
          played.emplace_back(name, source->GetVolume());
        }
      }
    }
    m_Sounds.Clear();
    return played;
  }
  std::vector<std::string> PlayedNames() {
    std::vector<std::string> names;
    for (const auto& [name, volume] : Played()) names.push_back(name);
    return names;
  }

  CSoundManager m_Sounds;
};

/// A character in the fixture's world, so it is the world's player once
/// it is the local player.
class CHudPlayer : public CGameCharacter {
 public:
  explicit CHudPlayer(CWorld* world) { m_pWorld = world; }
};

class HudFixture : public UIDrawFixture {
 protected:
  void SetUp() override {
    UIDrawFixture::SetUp();
    AddImages({{"BUTTON_BASE", 400, 200},
               {"HEART_STATE_1", 80, 70},
               {"HEART_STATE_2", 80, 70},
               {"HEART_STATE_3", 80, 70},
               {"HEALTHBAR_STARTFRAME", 20, 40},
               {"HEALTHBAR_MIDFRAME", 20, 40},
               {"HEALTHBAR_ENDFRAME", 20, 40},
               {"HEALTHBAR_STARTPART", 20, 32},
               {"HEALTHBAR_MID", 20, 32},
               {"HEALTHBAR_END", 20, 32},
               {"GLOW_LEFT", 32, 32},
               {"GLOW_MID", 32, 32},
               {"ICON_HUDPAUSE", 100, 100},
               {"ICON_RESETCAMERA", 100, 100},
               {"LIGHTBLOB", 64, 64},
               {"CHAR_MYSTERYMAN", 200, 300},
               {"POPUP_CORNER", 32, 32},
               {"POPUP_UP", 32, 32},
               {"POPUP_LEFT", 32, 32},
               {"DIRTBLOTCH_A", 64, 64}},
              0.5f);
    m_Input.AddBinding(1, kKeyConfirm, EUIImage::BUTTON_BACK);
    m_Input.AddBinding(14, kKeyPause, EUIImage::BUTTON_BACK);
    m_Setup.RGB_WHITE = Color4{1, 1, 1, 1};
    m_Setup.RGB_LIGHT = Color4{1, 0.6f, 0.8f, 1.0f};
    m_Setup.RGB_LIGHTGREEN = Color4{1, 0.5f, 1.0f, 0.5f};
    m_Setup.m_pInput = &m_Input;
    m_spPlayer->GetVitals().m_fMaxHealth = 100.0f;
    m_spPlayer->GetVitals().m_fHealth = 100.0f;
    m_spWorld->m_LocalPlayer = m_spPlayer.Get();
    for (SUIContext* context :
         {static_cast<SUIContext*>(&m_Draw), static_cast<SUIContext*>(&m_Tick), static_cast<SUIContext*>(&m_In)}) {
      context->m_pWorld = m_spWorld.Get();
      context->m_pSetup = &m_Setup;
      context->m_pServices = &m_App;
    }
    m_Draw.m_pDraw = &Draw2D();
    m_Tick.m_fDt = kHudStep;
    m_In.m_pSounds = m_App.GetUISoundEvents();
    // Console lines run as the console runs them.
    m_App.GetParser()->SetConsoleMode(true);
  }
  void TearDown() override {
    m_spWorld.Reset();
    UIDrawFixture::TearDown();
  }

  /// Health `health` of 100.
  void SetHealth(float health) { m_spPlayer->GetVitals().m_fHealth = health; }
  void NoPlayer() { m_spWorld->m_LocalPlayer.Reset(); }
  CPlateTile* Named(const char* name) { return m_spTiles->FindTile(name); }
  std::vector<Quad> Of(const std::vector<Quad>& quads, const char* name) {
    return UIDrawFixture::Of(quads, Named(name));
  }
  using UIDrawFixture::Of;

  /// A touch at `at` that started at `from`, lifted unless `down`.
  static CTrackedTouch Touch(const Vec2& at, const Vec2& from, bool down = false, i32 state = CTrackedTouch::kTap) {
    CTrackedTouch touch(1);
    touch.m_iState = state;
    touch.m_bDown = down;
    touch.m_Start.m_vScreen = from;
    touch.m_Current.m_vScreen = at;
    return touch;
  }
  static Event_Key Key(u16 code) { return Event_Key{code, Event_Key::kFlagDown, Event_Key::kSourceGameController}; }

  static constexpr u16 kKeyConfirm = 201;
  static constexpr u16 kKeyPause = 214;
  static constexpr u16 kKeyOther = 299;

  CHudPlatform m_HudPlatform{m_Dir.GetPath().string()};
  CHudApp m_App{&m_HudPlatform};
  CGameInput m_Input;
  UISetup m_Setup;
  TSmartPtr<CGameWorld> m_spWorld{new CGameWorld(m_App)};
  TSmartPtr<CGameCharacter> m_spPlayer{new CHudPlayer(m_spWorld.Get())};
  SUIDrawContext m_Draw;
  SUIUpdateContext m_Tick;
  SUIInputContext m_In;
};

}  // namespace vost::test
