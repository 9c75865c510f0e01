#pragma once

// The combo tests' world: the game's application with a banner queue, a
// UI sound bank and a sound manager without a device (its sources name the
// samples played); sample nodes holding empty samples for the three streak
// samples and the three combo UI sounds; a game world with its combo state
// and stage score; a local player and victims made in code; specials made
// in code under "/game.combo.specials".

#include "../gameworld/DBPath.h"
#include "audio/AudioDevice.h"
#include "audio/Sample.h"
#include "characters/GameCharacter.h"
#include "database/DBManager.h"
#include "effects/DBGameFX.h"
#include "files/DBResource.h"
#include "floors/StageStats.h"
#include "gameapp/App.h"
#include "gameworld/GameWorld.h"
#include "items/ComboState.h"
#include "items/DBComboPowerDef.h"
#include "notices/UINotifications.h"
#include "platform/Platform.h"
#include "scenegraph/SGNode.h"
#include "sound/SoundManager.h"
#include "sound/SoundSource.h"
#include "sound/UISoundBank.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vost::test {

/// A voice that keeps its sample, so the sources tell what they play.
class CComboVoice : public CAudioVoiceBase {
 public:
  explicit CComboVoice(CSample* sample) { m_spSample = sample; }
};

class CComboAudio : public CAudioDevice {
 public:
  CAudioVoiceBase* CreateVoice(CSample* sample) override { return new CComboVoice(sample); }
};

class CComboPlatform : public CPlatform {
 public:
  CComboPlatform() { SetInstance(this); }
  CAudioDevice* GetAudioDevice() override { return &m_Audio; }
  CComboAudio m_Audio;
};

/// The application with the combo's samples, its UI sound events and the
/// specials' list made in code.
class CComboApp : public CApp {
 public:
  explicit CComboApp(CPlatform* platform) : CApp(platform) {
    for (const char* name : {"KillstreakA", "KillstreakB", "KillstreakC"}) Sample("samples", name);
    const CDBNodePtr bank = Path("game.ui.sounds");
    for (const char* name : {"HUD_combo_gained", "HUD_combo_lost", "HUD_combo_end"}) {
      Sample("ui_samples", name);
      bank->SetString(name, (std::string("/ui_samples.") + name).c_str());
    }
    Path("game.combo.specials");
    GetContext().m_spNotifications = new UINotifications();
    GetContext().m_spUISounds = new CUISoundBank("/game.ui.sounds");
    SetSoundManager(&m_Sounds);
  }
  ~CComboApp() override { SetSoundManager(nullptr); }

  CDBNodePtr Path(const char* path) { return FindOrMakePath(GetDBManager()->GetRoot(), path); }
  /// A sample node `name` under `parent`, holding an empty sample.
  void Sample(const char* parent, const char* name) {
    const CDBNodePtr node = Path(parent).FindOrCreateChild("sample", name);
    static_cast<CDBResource*>(node.GetNode())->SetObject(new CSample());
  }
  /// The names of the samples started since the last call, in order.
  std::vector<std::string> Played() {
    std::vector<std::string> names;
    for (CSoundSource* source = m_Sounds.GetActiveList().GetFirst(); source; source = source->GetNext()) {
      names.push_back(NameOf(source->GetSample()));
    }
    m_Sounds.Clear();
    return names;
  }
  /// The banners pushed since the last call, emptied.
  std::vector<SNotification> Banners() {
    UINotifications& queue = *GetNotifications();
    std::vector<SNotification> banners;
    for (u32 i = 0; i < queue.GetCount(); ++i) banners.push_back(*queue.GetAt(i));
    queue.Clear();
    return banners;
  }

  CSoundManager m_Sounds;

 private:
  std::string NameOf(const CSample* sample) {
    for (const char* parent : {"samples", "ui_samples"}) {
      const CDBNodePtr list = Path(parent);
      for (u32 i = 0; i < list.GetChildCount(); ++i) {
        if (list.GetChild(i).GetResource() == sample) return list.GetChild(i).GetName().GetCStr();
      }
    }
    return "?";
  }
};

class ComboTest : public ::testing::Test {
 protected:
  ComboTest() {
    m_spPlayer = Character("hero", 1);
    m_spWorld->m_LocalPlayer = m_spPlayer.Get();
    m_spPlayer->GetVitals().m_fMaxHealth = m_spPlayer->GetVitals().m_fHealth = 200.0f;
    TSmartPtr<CSGNode> node(new CSGNode());
    node->m_Spatial.m_World.m_Transform[3] = Vec3{4, 0, 6};
    m_spPlayer->SetSceneNode(node.Get());
  }
  ~ComboTest() override {
    m_aCharacters.clear();
    m_spPlayer.Reset();
    m_spWorld.Reset();
  }

  CComboState& Combo() { return *m_spWorld->m_spComboState; }
  /// A character of the world with a definition named `name`.
  TSmartPtr<CGameCharacter> Character(const char* name, u32 id) {
    TSmartPtr<CGameCharacter> c(new CGameCharacter());
    c->Setup(CDBNodePtr(), id, m_spWorld.Get());
    c->SetDef(m_App.Path("test_defs").GetOrAddChild(name));
    return c;
  }
  /// A victim worth `value` on the meter and `score` points.
  CGameCharacter* Victim(float value = 1.0f, i32 score = 100) {
    TSmartPtr<CGameCharacter> c = Character("Z_A", 100 + static_cast<u32>(m_aCharacters.size()));
    c->m_fComboValue = value;
    c->m_iScoreValue = score;
    m_aCharacters.push_back(c);
    return c.Get();
  }
  void Kill(float value = 1.0f, i32 score = 100) { Combo().OnKill(Victim(value, score), m_spPlayer.Get()); }
  /// Runs the state for `seconds` in steps of `step`.
  void Run(float seconds, float step = 0.25f) {
    for (float t = 0.0f; t < seconds - step * 0.5f; t += step) Combo().Update(step);
  }
  /// A special `name` of the list, made when missing.
  CDBComboSpecialDef& Special(const char* name, float duration, float cooldown) {
    CDBComboSpecialDef* special = KindCast<CDBComboSpecialDef>(
        m_App.Path("game.combo.specials").FindOrCreateChild("combo_special_def", name).Get());
    special->SetReal("duration", duration);
    special->SetReal("cooldown", cooldown);
    special->SetString("name", name);
    return *special;
  }
  /// An effect definition at the dotted path with a plain effect as its
  /// "instance".
  CDBNodePtr Effect(const char* path) {
    CDBNodePtr node = m_App.Path(path);
    TSmartPtr<CDBGameFX> child(new CDBGameFX());
    child->SetName("instance");
    node.GetNode()->AttachChild(CDBNodePtr(child.Get()));
    return node;
  }
  /// An outfit's "combo_specials" node naming the specials in slots 0...
  CDBNodePtr Outfit(std::initializer_list<const char*> specials, float reduction = 0.0f, float increase = 0.0f) {
    const CDBNodePtr node =
        m_App.Path(("outfits.o" + std::to_string(m_iOutfits++)).c_str()).GetOrAddChild("combo_specials");
    i32 index = 0;
    for (const char* special : specials) {
      const std::string key = "slot" + std::to_string(index++);
      node->SetString(key.c_str(), special);
    }
    node->SetReal("special_cooldown_reduction", reduction);
    node->SetReal("special_duration_increase", increase);
    return node;
  }

  CComboPlatform m_Platform;
  CComboApp m_App{&m_Platform};
  TSmartPtr<CGameWorld> m_spWorld{new CGameWorld(*IGameServices::Of(&m_App))};
  TSmartPtr<CGameCharacter> m_spPlayer;
  std::vector<TSmartPtr<CGameCharacter>> m_aCharacters;
  int m_iOutfits = 0;
};

}  // namespace vost::test
