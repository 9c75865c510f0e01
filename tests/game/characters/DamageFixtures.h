#pragma once

// The damage, affliction and loadout tests' world: the set-up tests' world
// with data/damage.hxx loaded; characters spawned through the world (so they
// have ids the world finds); an AI controller that records what it is told;
// the hooks a hit runs, read from the character's script runner; and damage
// messages filled from a plain record.

#include "SetupFixtures.h"
#include "ai/AIController.h"
#include "characters/NoiseMessage.h"
#include "effects/DamageMessage.h"

#include <string>
#include <vector>

namespace vost::test {

/// Records the calls the character makes on its AI.
class CRecordingAI : public CAIController {
 public:
  explicit CRecordingAI(CGameCharacter* character) : CAIController(character) {}
  void OnStateChanged(i32 state, i32 flag) override {
    m_Calls.push_back("state " + std::to_string(state) + " " + std::to_string(flag));
  }
  void OnDamage(const WMsg_Damage&) override { m_Calls.emplace_back("damage"); }
  void OnNoise(const WMsg_Noise&) override { m_Calls.emplace_back("noise"); }
  bool IsInCombat() override { return m_bCombat; }

  std::vector<std::string> m_Calls;
  bool m_bCombat = false;
};

/// One hit, as a test writes it.
struct SHit {
  float amount = 0.0f;
  float pierce = 0.0f;
  u32 attacker = 0;
  i32 type = 0;
  bool ambush = false;
  bool splash = false;
  i32 affliction = 0;
  float afflictionTime = 0.0f;
  u32 sender = 0;
  Vec3 direction{1, 0, 0};
};

inline void Fill(WMsg_Damage& message, const SHit& hit) {
  message.SetAmount(hit.amount);
  message.SetShieldPierce(hit.pierce);
  message.SetAttacker(hit.attacker);
  message.SetSender(hit.sender);
  message.SetDamageType(hit.type);
  message.SetAmbush(hit.ambush);
  message.SetSplash(hit.splash);
  message.SetAffliction(hit.affliction);
  message.SetAfflictionTime(hit.afflictionTime);
  message.SetDirection(hit.direction);
}

class DamageTest : public SetupTest {
 protected:
  DamageTest() {
    CDBManager* database = m_App.GetDBManager();
    CFileDevice device(VOST_SOURCE_DIR "/tests/game/characters/data", nullptr);
    IFileSystem* files = database->GetFileSystem();
    database->SetFileSystem(&device);
    EXPECT_TRUE(database->LoadFile("damage.hxx", database->GetRoot()));
    database->SetFileSystem(files);
  }
  ~DamageTest() override { m_World->RemoveAllOfType(&CWorldObject::ms_RTTI, 0); }

  /// A character of the definition at `path` spawned by the world at
  /// `position` (the local player when `player`).
  CGameCharacter& Spawn(const char* path, const Vec3& position = {}, bool player = false) {
    CDBNodePtr def = m_App.Node(path);
    EXPECT_TRUE(def.IsValid()) << path;
    CWorldLocator locator = Locator("spawned", position, CDBNodePtr());
    CGameCharacter* made = KindCast<CGameCharacter>(m_World->CreateObject(def, &locator, CWorld::kNewId, 0));
    EXPECT_NE(made, nullptr) << path;
    if (player) m_World->m_LocalPlayer = made;
    made->UpdateTransform(nullptr, 0);
    return *made;
  }
  CGameCharacter& Slime(bool player = false) { return Spawn("/damage_tests.slime", {}, player); }

  /// The character's hooks become the test scripts, none running.
  void WatchHooks(CGameCharacter& c) {
    c.m_Scripts.Start(m_World.Get(), m_App.Node("/damage_tests.scripts"), &c);
    for (u32 i = 0; i < CGameCharacter::kHookCount; ++i) c.m_aHookScripts[i].Reset();
    for (const auto& [hook, name] : kHooks) c.m_aHookScripts[hook] = c.m_Scripts.FindScript(name);
  }
  /// The hooks started since WatchHooks, in order; they are dropped.
  std::vector<std::string> TakeHooks(CGameCharacter& c) {
    std::vector<std::string> names;
    for (const TSmartPtr<CScriptInstance>& run : c.m_Scripts.GetRunning()) {
      names.emplace_back(run->GetScript().GetName().GetCStr());
    }
    WatchHooks(c);
    return names;
  }

  static void Send(CGameCharacter& c, const SHit& hit) {
    WMsg_Damage message;
    Fill(message, hit);
    c.OnMessage(&message);
  }
  static SDamageResult Compute(const CGameCharacter& c, const SHit& hit) {
    WMsg_Damage message;
    Fill(message, hit);
    return c.GetVitals().ComputeDamage(message);
  }
  static CRecordingAI& RecordAI(CGameCharacter& c) {
    c.SetAI(new CRecordingAI(&c));
    return static_cast<CRecordingAI&>(*c.GetAI());
  }
  static UIFloatingMessages& Messages(CGameCharacter& c) {
    c.m_pFloatingMessages = new UIFloatingMessages(&c);
    return *c.m_pFloatingMessages;
  }

  static constexpr std::pair<CGameCharacter::EHook, const char*> kHooks[] = {
      {CGameCharacter::kHookOnDamage, "OnDamage"},     {CGameCharacter::kHookOnHealth75, "OnHealth75"},
      {CGameCharacter::kHookOnHealth50, "OnHealth50"}, {CGameCharacter::kHookOnHealth25, "OnHealth25"},
      {CGameCharacter::kHookOnDeath, "OnDeath"},       {CGameCharacter::kHookOnShield75, "OnShield75"},
      {CGameCharacter::kHookOnShield50, "OnShield50"}, {CGameCharacter::kHookOnShield25, "OnShield25"},
      {CGameCharacter::kHookOnShield0, "OnShield0"}};
};

}  // namespace vost::test
