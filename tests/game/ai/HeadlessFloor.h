#pragma once

// The headless floor: the characters' and AI's own level, run without the
// front end or the level generator. The game's application over sgbuild's
// folder (the boxman puppet) with the characters, weapons, effects, items
// and doors of data/db and the level of data/floor/floor.hxx; a game world
// over the grid of data/floor/floor.map, populated from its locators as a
// floor is; the console's "signal" handed to the play state's own command;
// a scripted player; and a transcript of every tick. Without its guards the
// floor holds the player, who stands where it starts, and the door; a test
// sets down the characters it wants.
//
// Determinism: the platform's random source is drand48 seeded with 1 (the
// start-up configuration's seed), QuickRand is seeded with 0, and the world
// steps 60 times per simulated second with no wall clock. The transcript
// holds nothing that depends on addresses: per tick and character its id,
// cell, AI mode, alert state, health and shield (in hundredths) and the
// names of its running AI tasks, each line written only when it differs
// from the character's previous one; and the events (spawns, deaths,
// removals, loot, markers) as they happen.
//
// Main thread only; one floor at a time (the application is the process's).

#include "../characters/SetupFixtures.h"
#include "ai/AIController.h"
#include "characters/GamePuppet.h"
#include "database/DBParser.h"
#include "database/NamedTable.h"
#include "effects/GameEffects.h"
#include "effects/ShotRequest.h"
#include "foundation/QuickRand.h"
#include "foundation/Random.h"
#include "gameworld/GameLocator.h"
#include "items/GameItem.h"
#include "objects/GameDoor.h"
#include "states/GameCommands.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace vost::test {

/// sgbuild's folder with drand48 as the platform's random source.
class CFloorPlatform : public CCharacterPlatform {
 public:
  CFloorPlatform() : CCharacterPlatform(SgbuildFolder()) {}
  IRandom* GetRandom() override { return &m_Draws; }
  CRandomDrand48 m_Draws;
};

/// The set-up tests' application with the rest of the floor's content.
class CFloorApp : public CSetupApp {
 public:
  explicit CFloorApp(CPlatform* platform) : CSetupApp(platform) {
    for (const char* name : {"particles.hxx", "effects.hxx", "weapons.hxx", "items.hxx", "doors.hxx"})
      Load(VOST_SOURCE_DIR "/data/db", name);
    Load(VOST_SOURCE_DIR "/tests/game/ai/data/floor", "floor.hxx");
  }
};

class CHeadlessFloor {
 public:
  static constexpr float kTick = 1.0f / 60.0f;
  static constexpr u32 kWorldSize = 40;
  /// The player's first shot; it stands in the guards' view from about
  /// tick 650.
  static constexpr u32 kFirstShotTick = 1500;

  explicit CHeadlessFloor(bool guards = true) : m_bGuards(guards) {
    CRenderDevice::Set(&m_Device);
    m_Platform.m_Draws.Seed(1);
    QuickRand::Seed(0);
    m_Signals.Bind(this, &CHeadlessFloor::OnCommand);
    m_App.GetDBManager()->GetCommands().Register(kCmdSignal, "signal", "", m_Signals);
    m_App.GetParser()->SetConsoleMode(true);
    m_World->m_spEffects = new CGameEffects(m_World.Get());
    // What the world's Load wires before it reads the level: the noises,
    // the dialogue and the projectiles' messages go through this world.
    m_World->m_NoiseList.Init(m_World.Get());
    m_World->m_Dialogue.SetWorld(m_World.Get());
    m_World->m_Projectiles.SetWorld(m_World.Get());
    ReadGrid();
    m_World->Read(m_App.Node("/floor_world"));
    CDBNodePtr locators = m_App.Node("/floor_world.locators");
    for (u32 i = 0; i < locators.GetChildCount(); ++i) {
      if (!guards && std::string(locators.GetChild(i).GetName().GetCStr()).rfind("guard", 0) == 0) continue;
      m_World->m_Spawner.SpawnAtLocator(KindCast<CDBGameLocator>(locators.GetChild(i).Get()), true);
    }
    Note("start");
  }
  ~CHeadlessFloor() {
    m_App.GetDBManager()->GetCommands().RemoveOwner(m_Signals);
    m_World->m_aInteractionCandidates.Clear();
    m_World->m_Projectiles.Clear();
    m_World->m_LocalPlayer.Reset();
    m_World->RemoveAllOfType(&CWorldObject::ms_RTTI, 0);
    m_World.Reset();
    CRenderDevice::Set(nullptr);
  }

  /// The character the locator `name` spawned; null when gone.
  CGameCharacter* Spawned(const char* name) const {
    const CDBGameLocator* locator = KindCast<CDBGameLocator>(m_World->m_spLocators->FindInstance(String(name)));
    return locator ? KindCast<CGameCharacter>(locator->m_SpawnedObject.Get()) : nullptr;
  }
  CGameCharacter* Player() const { return m_World->m_LocalPlayer.Get(); }
  /// A character of `def` set down at `position` facing -x (+x when
  /// `away`), as a spawn locator would; null when it cannot be made.
  CGameCharacter* Place(CDBNodePtr def, const Vec3& position, bool away = false) {
    CWorldLocator at = Locator("placed", position, CDBNodePtr());
    const float x = away ? 1.0f : -1.0f;
    at.m_Transform.rows[0] = Vec3{0, 0, -x};
    at.m_Transform.rows[2] = Vec3{x, 0, 0};
    return KindCast<CGameCharacter>(m_World->CreateObject(def, &at, CWorld::kNewId, 0));
  }
  i32 WorldVariable(const char* name) const {
    const CDBNode* variables = m_World->m_ScriptManager.GetVariables().Get();
    return variables ? variables->GetInt(name, 0) : 0;
  }

  /// One tick: the player's turn, the world's update, then the notes.
  void Tick() {
    ++m_uTick;
    DrivePlayer();
    m_World->Update(kTick);
    // The frame's draw without a camera, on the base device that draws
    // nothing: the focus point follows the player (characters near it stay
    // active), and the objects' pre-render brings carried weapons to their
    // owners' hands, where the next shots leave from.
    m_World->m_Renderer.UpdateFocusPoint(nullptr);
    m_World->CWorld::Render(nullptr, 1);
    Note(nullptr);
  }

  const std::string& GetTranscript() const { return m_sTranscript; }
  u32 GetTick() const { return m_uTick; }
  CGameWorld& World() { return *m_World; }
  CFloorApp& App() { return m_App; }

  /// Ticks at which things first happened, by name ("dead guard_1", ...).
  std::map<std::string, u32> m_Events;
  /// Hits the player took (its health or shield fell), by tick.
  std::vector<u32> m_aPlayerHits;
  /// Shots the player's script fired.
  u32 m_uPlayerShots = 0;
  /// Each guard's character id, by locator name, once it was seen.
  std::map<std::string, u32> m_GuardIds;

 private:
  /// The player walks these cell centres in turn, then shoots the guards.
  static constexpr float kRoute[][2] = {{5.5f, 5.5f}, {33.5f, 8.5f}, {33.5f, 23.5f}};

  void ReadGrid() {
    std::ifstream file(VOST_SOURCE_DIR "/tests/game/ai/data/floor/floor.map");
    std::string line;
    i32 z = 0;
    while (std::getline(file, line)) {
      if (line.rfind("//", 0) == 0) continue;
      for (i32 x = 0; x < static_cast<i32>(line.size()); ++x) {
        CWorldGrid::SGridCell& cell = *m_World->m_Grid.GetCell(CWorldGrid::MakeKey(x, z));
        if (line[x] == '#') cell.m_iOccupantHeight = 512;
        if (line[x] == 'h') cell.m_iOccupantHeight = 256;
      }
      ++z;
    }
    EXPECT_EQ(z, static_cast<i32>(kWorldSize));
  }

  void DrivePlayer() {
    CGameCharacter* player = Player();
    if (!player || player->IsDead() || !m_bGuards) return;
    const Vec3 at = player->GetPosition();
    while (m_uLeg < std::size(kRoute)) {
      const Vec3 goal{kRoute[m_uLeg][0], at.y, kRoute[m_uLeg][1]};
      const Vec3 way = goal - at;
      if (way.x * way.x + way.z * way.z > 0.09f) {
        player->GetMotion().SetMoveInput(way, 1.0f);
        return;
      }
      ++m_uLeg;
    }
    player->GetMotion().StopMove();
    // It stands in the guards' view a while before it shoots back.
    if (m_uTick < kFirstShotTick) return;
    for (const char* name : {"guard_1", "guard_2"}) {
      CGameCharacter* guard = Spawned(name);
      if (!guard || guard->IsDead()) continue;
      const Vec3 target = guard->GetPosition() + Vec3{0, 1.0f, 0};
      // Shots fly along the aim's line through the body, out from the
      // muzzle's reach: aimed from the body at the point, as the AI aims.
      player->GetMotion().AimAtPoint(target);
      SShotRequest shot;
      shot.m_pAimTarget = guard;
      shot.m_vAimPoint = target;
      if (player->GetMotion().TryFire(shot)) ++m_uPlayerShots;
      return;
    }
    player->GetMotion().StopAiming();
  }

  static i32 Hundredths(float value) { return static_cast<i32>(std::lround(value * 100.0f)); }
  static i32 CellOf(float v) { return static_cast<i32>(std::floor(v)); }

  void Event(const std::string& name) {
    if (m_Events.emplace(name, m_uTick).second) Line(name);
  }
  void Line(const std::string& text) {
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%5u ", m_uTick);
    m_sTranscript += prefix + text + "\n";
  }

  std::string Describe(CGameCharacter& c) const {
    const Vec3 at = c.GetPosition();
    char text[160];
    CAIController* ai = c.GetAI();
    std::snprintf(text, sizeof text, "id %u cell %d %d mode %x alert %d health %d shield %d tasks", c.GetId(),
                  CellOf(at.x), CellOf(at.z), ai ? ai->m_Brain.m_uMode : 0u, ai ? ai->GetAlertState() : 0,
                  Hundredths(c.GetHealth()), Hundredths(c.GetVitals().GetShield()));
    std::string line = text;
    if (ai) {
      for (CAITask* list : {ai->m_pBehaviourTasks, ai->m_pMoveTasks, ai->m_pAimTasks, ai->m_pThinkTasks}) {
        for (CAITask* task = list; task; task = task->m_pNext) {
          if (task->IsRunning()) line += std::string(" ") + task->m_szName;
        }
      }
    }
    return line;
  }

  /// The tick's notes: each character's line when it changed, and events.
  void Note(const char* event) {
    if (event) Line(event);
    std::map<u32, std::string> seen;
    for (CWorldObject* object = m_World->GetActiveObjects().GetFirst(); object; object = object->GetNext()) {
      if (CGameCharacter* c = KindCast<CGameCharacter>(object)) seen[c->GetId()] = Describe(*c);
      const CGameItem* item = KindCast<CGameItem>(object);
      if (item && !item->GetOwner()) Event(std::string("loot ") + object->GetDef().GetName().GetCStr());
    }
    for (const auto& [id, line] : seen) {
      std::string& last = m_Last[id];
      if (last != line) Line(line);
      last = line;
    }
    for (auto it = m_Last.begin(); it != m_Last.end();) {
      if (seen.count(it->first)) {
        ++it;
        continue;
      }
      Line("gone " + std::to_string(it->first));
      m_Events.emplace("gone " + std::to_string(it->first), m_uTick);
      it = m_Last.erase(it);
    }
    for (const char* name : {"guard_1", "guard_2"}) {
      CGameCharacter* guard = Spawned(name);
      if (guard) m_GuardIds[name] = guard->GetId();
      if (guard && guard->IsDead()) Event(std::string("dead ") + name);
      if (WorldVariable((std::string("all_dead_") + name).c_str()) > 0) Event(std::string("marker dead ") + name);
      if (WorldVariable((std::string("all_aggro_") + name).c_str()) > 0) Event(std::string("marker aggro ") + name);
      if (guard && guard->GetAI() && guard->GetAI()->m_Brain.m_uMode == kAIModeInvestigate)
        Event(std::string("investigate ") + name);
      if (guard && guard->GetAI() && guard->GetAI()->IsInCombat()) Event(std::string("combat ") + name);
    }
    if (CGameCharacter* player = Player()) {
      const float health = player->GetHealth() + player->GetVitals().GetShield();
      if (m_fPlayerLast >= 0.0f && health < m_fPlayerLast) {
        m_aPlayerHits.push_back(m_uTick);
        Line("player hit");
      }
      m_fPlayerLast = health;
    }
  }

  void OnCommand(const CDBCommandCall& call, CContext*) { RunGameStateCommand(m_App, call, m_World.Get(), nullptr); }

  const bool m_bGuards;
  CRenderDevice m_Device;
  CFloorPlatform m_Platform;
  CFloorApp m_App{&m_Platform};
  TSmartPtr<CSetupWorld> m_World{new CSetupWorld(m_App)};
  CDBCommandListener m_Signals;
  std::string m_sTranscript;
  std::map<u32, std::string> m_Last;
  u32 m_uTick = 0;
  u32 m_uLeg = 0;
  float m_fPlayerLast = -1.0f;
};

}  // namespace vost::test
