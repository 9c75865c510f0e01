// The shipped objects (data/db/objects.hxx over sgbuild's meshes) in a game
// world with a local player: every one sets up from its definition and mesh;
// the terminal's use with and without the key card, the pressure plate's
// touch, the hooks of the test mission and the verbs that need a mesh.

#include "../characters/CharacterFixtures.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "characters/UIFloatingMessages.h"
#include "effects/DamageMessage.h"
#include "floors/StageStats.h"
#include "gameworld/GameWorld.h"
#include "items/GameItem.h"
#include "objects/DBGameObjectDef.h"
#include "objects/GameObject.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGNode.h"
#include "world/WorldLocator.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vost::test {
namespace {

// Drives objects built from the project's data files through the calls a running game makes, and
// checks what changes: state flags, health, effects, messages and running scripts. The fixture
// loads the data, then builds a world with a player. Spawn sets an object up, names and places it
// and keeps it in m_Objects, which some tests index by spawn order. Time passes for an object when
// the code here calls its Update. Transcript puts twenty objects under a mixed load and writes
// their changes as text, so that two runs can be compared.
TArray<String> Words(std::initializer_list<const char*> words) {
  TArray<String> out;
  for (const char* word : words) out.Append(String(word));
  return out;
}

/// sgbuild's folder, with the log kept.
class CObjectPlatform : public CCharacterPlatform {
 public:
  CObjectPlatform() : CCharacterPlatform(SgbuildFolder()) {}
  // Appends without a separator, and nothing here clears the text, so comparing the whole log also
  // proves that nothing else was logged before.
  void Log(const char* text) override { m_Log += text; }
  std::string m_Log;
};

class CTestCharacter : public CGameCharacter {
 public:
  // Sets no puppet: the fixture gives its player one in a separate step, and the plate test leaves
  // that step out to get a character that does not count as living.
  explicit CTestCharacter(CWorld* world) { m_pWorld = world; }
};

/// An item of the definition, carried by nobody yet.
class CTestItem : public CGameItem {
 public:
  CTestItem(CWorld* world, const CDBNodePtr& def) {
    m_pWorld = world;
    SetDef(def);
    // An empty node is enough, since these items are picked up and consumed but not drawn.
    SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get());
  }
};

class ObjectContentTest : public ::testing::Test {
 protected:
  ObjectContentTest() {
    CRenderDevice::Set(&m_Device);
    // The files are loaded into one tree. NewWorld looks up the mission node in it and Def the
    // object definitions, so the loads come before NewWorld.
    m_App.Load(VOST_SOURCE_DIR "/data/db", "items.hxx");
    m_App.Load(VOST_SOURCE_DIR "/data/db", "objects.hxx");
    m_App.Load(VOST_SOURCE_DIR "/tests/game/objects/data", "mission.hxx");
    NewWorld();
  }
  ~ObjectContentTest() override {
    // The world and its objects go while the render device is still set; the device is unset last.
    Clear();
    CRenderDevice::Set(nullptr);
  }
  void Clear() {
    // Objects are told to shut down while the world still exists, then released; the player and
    // the world follow. Safe to call with nothing spawned and no world, as the first NewWorld
    // does.
    for (TSmartPtr<CGameObject>& object : m_Objects) object->OnDestroy();
    m_Objects.clear();
    m_Player.Reset();
    m_World.Reset();
  }
  /// A fresh world running the test mission, with a living local player.
  void NewWorld() {
    // Lets a test or Transcript call this again without objects of the former world living on.
    Clear();
    m_World = new CGameWorld(m_App.m_Services);
    // Starts the mission so that hooks named after an object, such as OnBreak_crate1, can be found
    // and run.
    m_World->m_ScriptManager.Start(m_World.Get(), m_App.Root().ResolveChild("mission"), m_World.Get());
    m_Player = new CTestCharacter(m_World.Get());
    m_World->m_LocalPlayer = m_Player.Get();
    m_Player->SetPuppet(new CGamePuppet());
    m_Player->m_pFloatingMessages = new UIFloatingMessages(m_Player.Get());
  }
  /// Twenty objects of the shipped kinds driven for 600 ticks of 1/30 s by
  /// scripted damage, touches, uses and verbs; one line per object whose
  /// state, health or origin cell changed in a tick, and one per tick in
  /// which the mission's hooks started.
  std::string Transcript();

  CDBNodePtr Def(const char* name) { return m_App.Root().ResolveString(String("/game.obj.") + name); }
  TSmartPtr<CGameObject> Spawn(const char* def, const char* name, const Vec3& at = {}) {
    TSmartPtr<CGameObject> object(new CGameObject());
    // Ids start at 1 and follow the spawn order: the first object gets 1, the third gets 3. They
    // stay unique because m_Objects only grows until Clear empties it together with the world.
    EXPECT_TRUE(object->Setup(Def(def), 1 + static_cast<u32>(m_Objects.size()), m_World.Get())) << def;
    TSmartPtr<CWorldLocator> instance(new CWorldLocator());
    instance->m_Transform[3] = at;
    // The instance name is the second half of the hook names, so "terminal1" here leads to
    // OnInteract_terminal1.
    instance->m_strName = name;
    object->ApplyInstance(instance.Get());
    // Keeps the object alive beyond the test's own pointer and lets Clear shut it down.
    m_Objects.push_back(object);
    return object;
  }
  /// The running instances of the mission's script `name`.
  u32 Runs(const char* name) {
    u32 runs = 0;
    const CDBNodePtr script = m_World->m_ScriptManager.FindScript(name);
    for (const TSmartPtr<CScriptInstance>& running : m_World->m_ScriptManager.GetRunning()) {
      // Compares script nodes, so several instances of one script add up. A hook started twice
      // shows as 2 as long as the script manager has not been updated in between.
      runs += running->GetScript() == script ? 1 : 0;
    }
    return runs;
  }
  const TArray<UIFloatingMessages::SMessage>& Messages() { return m_Player->m_pFloatingMessages->GetMessages(); }
  static std::u16string Text(const UIFloatingMessages::SMessage& message) {
    return std::u16string(message.m_sText.GetCStr(), message.m_sText.GetLength());
  }

  CRenderDevice m_Device;
  CObjectPlatform m_Platform;
  // Takes the address of m_Platform, so it has to be declared after it; members are built in
  // declaration order.
  CCharacterTestApp m_App{&m_Platform};
  TSmartPtr<CGameWorld> m_World;
  TSmartPtr<CTestCharacter> m_Player;
  std::vector<TSmartPtr<CGameObject>> m_Objects;
};

std::string ObjectContentTest::Transcript() {
  NewWorld();
  const char* kinds[] = {"crate", "charge", "vending_machine", "pressure_plate", "terminal"};
  for (int i = 0; i < 20; ++i) {
    // The kind repeats every five objects and the number rises with each round: i = 7 gives
    // kinds[2] and 7 / 5 + 1 = 2, so vending_machine2 at x = 14. Plates thus sit at indices 3, 8,
    // 13 and 18, terminals at 4, 9, 14 and 19.
    const std::string name = std::string(kinds[i % 5]) + std::to_string(i / 5 + 1);
    Spawn(kinds[i % 5], name.c_str(), Vec3{static_cast<float>(2 * i), 0, 3});
  }
  std::ostringstream out;
  // Starts with empty lines, so every object is written once at tick 0.
  std::vector<std::string> last(m_Objects.size());
  for (int tick = 0; tick < 600; ++tick) {
    const size_t target = static_cast<size_t>(tick * 7) % m_Objects.size();
    // Between two hits the target moves by 63 % 20 = 3 places: ticks 0, 9 and 18 hit objects 0, 3
    // and 6. As 3 and 20 share no factor, twenty hits, or 180 ticks, reach each object once.
    if (tick % 9 == 0) {
      WMsg_Damage damage;
      damage.SetAmount(35);
      m_Objects[target]->OnMessage(&damage);
    }
    for (size_t i = 3; i < m_Objects.size(); i += 5) {
      // The plates are touched for 40 ticks (1.33 s) and then left alone for 60 (2 s), which
      // leaves time for their release.
      if (tick % 100 < 40) m_Objects[i]->OnTouch(m_Player.Get());
    }
    // Hands out a key card at ticks 75, 225, 375 and 525. The next use after each goes to
    // terminals 2, 1, 3 and 2, at ticks 90, 270, 390 and 570.
    if (tick % 150 == 75) {
      TSmartPtr<CGameItem> key(new CTestItem(m_World.Get(), m_App.Root().ResolveString("/game.item.KEY_CARD")));
      m_Player->GetGear().PickUp(key.Get());
    }
    // Uses the four terminals in turn: tick 30 gives index 4, tick 90 index 9, and tick 270 is
    // back at 4. Uses that fall before a card is handed out cover the refusal.
    if (tick % 60 == 30) m_Objects[4 + 5 * ((tick / 60) % 4)]->Interact(m_Player.Get());
    // The verb is the third word; the first two are fillers. With these numbers "off" goes to
    // index 5 (crate2) at ticks 55, 275 and 495, and "on" to index 15 (crate4) at ticks 165 and
    // 385.
    if (tick % 110 == 55) m_Objects[target]->OnScriptCommand(Words({"s", "o", tick % 220 == 55 ? "off" : "on"}));
    for (TSmartPtr<CGameObject>& object : m_Objects) {
      if (m_World->IsActiveObject(object.Get())) object->Update(1.0f / 30);
    }
    // Written before the manager's update, so a script that ends in that update still leaves a
    // line for this tick.
    for (const TSmartPtr<CScriptInstance>& running : m_World->m_ScriptManager.GetRunning()) {
      out << tick << " runs " << running->GetScript().GetName().GetCStr() << "\n";
    }
    m_World->m_ScriptManager.Update(1.0f / 30);
    for (size_t i = 0; i < m_Objects.size(); ++i) {
      const CGameObject& object = *m_Objects[i];
      const CWorldGrid::SGridCell& cell = m_World->m_Grid.FindCell(object.m_uOriginCell);
      std::ostringstream line;
      line << object.GetName().GetCStr() << " on=" << object.IsStateOn() << " health=" << object.m_fHealth
           << " cell=" << cell.m_iOccupantHeight << "/" << cell.m_iFloor;
      // Writes a line only when it differs from the object's last one, which keeps 600 ticks of
      // twenty objects readable in a failure message.
      if (line.str() != last[i]) out << tick << " " << line.str() << "\n";
      last[i] = line.str();
    }
  }
  Clear();
  return out.str();
}

TEST_F(ObjectContentTest, EveryShippedObjectSetsUpFromItsDefinitionAndMesh) {
  const struct {
    const char* name;
    bool parts;
    bool animation;
  } cases[] = {{"crate", true, false},
               {"charge", true, false},
               {"vending_machine", true, false},
               {"pressure_plate", false, true},
               {"terminal", false, false},
               {"alarm", false, false},
               {"ship", false, true}};
  const CDBNodePtr list = m_App.Root().ResolveString("/game.obj");
  // Ties the table to the data: an object added to the file without a row here fails the test. The
  // row order matters too, as the checks after the loop read m_Objects by index.
  ASSERT_EQ(list.GetChildCount(), sizeof cases / sizeof cases[0]);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDBGameObjectDef* def = KindCast<CDBGameObjectDef>(Def(c.name).Get());
    ASSERT_NE(def, nullptr);
    TSmartPtr<CGameObject> object = Spawn(c.name, c.name);
    EXPECT_NE(def->GetMesh(), nullptr);
    EXPECT_GT(def->GetBoundSphere(kMatrix43Identity).m_fRadius, 0.0f);
    EXPECT_NE(object->GetSceneNode(), nullptr);
    // True only if both the intact and the broken part were found; for a row with false, one of
    // them alone would still pass.
    EXPECT_EQ(object->m_spIntact && object->m_spBroken, c.parts);
    EXPECT_EQ(object->m_Animation.Get() != nullptr, c.animation);
  }
  EXPECT_EQ(Def("terminal")->GetString("consumed_item", String()), String("KEY_CARD"));
  // Index 4 is the terminal, whose item name must have been resolved to a definition.
  EXPECT_TRUE(m_Objects[4]->m_ConsumedItem.IsValid());
  EXPECT_TRUE(m_Objects[0]->m_BreakFx && m_Objects[0]->m_AfterBreakFx && m_Objects[0]->m_ObjectFx);
  EXPECT_TRUE(m_Objects[1]->m_CountdownFx);
}

TEST_F(ObjectContentTest, TheTerminalTakesTheKeyCardAndRunsItsHook) {
  TSmartPtr<CGameObject> terminal = Spawn("terminal", "terminal1");
  // Without the card the use is refused: it returns false, shows the message for the required item
  // and starts no script.
  EXPECT_FALSE(terminal->Interact(m_Player.Get()));
  ASSERT_EQ(Messages().GetCount(), 1u);
  EXPECT_EQ(Text(Messages()[0]), u"ui_item_requireditem.key_card");
  EXPECT_EQ(Messages()[0].m_Color, (Color4{1, 1, 0.5f, 0.5f}));
  EXPECT_EQ(Runs("OnInteract_terminal1"), 0u);

  TSmartPtr<CGameItem> key(new CTestItem(m_World.Get(), m_App.Root().ResolveString("/game.item.KEY_CARD")));
  m_Player->GetGear().PickUp(key.Get());
  // Makes sure the card really is in the gear, so that its absence after the use proves that the
  // terminal consumed it.
  ASSERT_TRUE(m_Player->GetGear().HasItemWithDef(terminal->m_ConsumedItem));
  EXPECT_TRUE(terminal->Interact(m_Player.Get()));
  ASSERT_EQ(Messages().GetCount(), 2u);
  EXPECT_EQ(Text(Messages()[1]), u"ui_item_useditem.key_card");
  EXPECT_EQ(Messages()[1].m_Color, (Color4{1, 1, 1, 1}));
  EXPECT_FALSE(m_Player->GetGear().HasItemWithDef(terminal->m_ConsumedItem));
  EXPECT_EQ(Runs("OnInteract_terminal1"), 1u);
}

TEST_F(ObjectContentTest, TheCratesBreakRunsItsHookOnce) {
  TSmartPtr<CGameObject> crate = Spawn("crate", "crate1");
  crate->Break(true, nullptr);
  // Breaking a broken crate must do nothing. The script manager is not updated here, so a second
  // start would make the count 2.
  crate->Break(true, nullptr);
  EXPECT_EQ(Runs("OnBreak_crate1"), 1u);
  EXPECT_EQ(Runs("OnInteract_terminal1"), 0u);
}

TEST_F(ObjectContentTest, ThePlateIsOnWhileALivingCharacterStandsOnIt) {
  TSmartPtr<CGameObject> plate = Spawn("pressure_plate", "plate");
  // Switches the plate off first, so that the touch below is what turns it on.
  EXPECT_TRUE(plate->OnScriptCommand(Words({"s", "plate", "off"})));
  ASSERT_FALSE(plate->IsStateOn());
  plate->OnTouch(m_Player.Get());
  EXPECT_TRUE(plate->IsStateOn());
  plate->Update(0.15f);
  // A new touch restarts the release time. After the next update 0.3 s have passed since the first
  // touch but 0.15 s since this one, so the plate is still on; another 0.1 s makes 0.25 s and
  // releases it.
  plate->OnTouch(m_Player.Get());
  plate->Update(0.15f);
  EXPECT_TRUE(plate->IsStateOn());
  plate->Update(0.1f);
  EXPECT_FALSE(plate->IsStateOn());

  TSmartPtr<CTestCharacter> dead(new CTestCharacter(m_World.Get()));
  plate->OnTouch(dead.Get());
  plate->Update(0.3f);
  EXPECT_FALSE(plate->IsStateOn());
  // The plate itself is m_Objects[0]: something that is not a character does not press it.
  plate->OnTouch(m_Objects[0].Get());
  EXPECT_FALSE(plate->IsStateOn());
}

TEST_F(ObjectContentTest, TheAnimVerbPlaysClipsAndReportsMissingOnes) {
  TSmartPtr<CGameObject> plate = Spawn("pressure_plate", "plate");
  CSGAnimation* animation = plate->m_Animation.Get();
  ASSERT_NE(animation, nullptr);
  const i32 press = animation->FindClip("press");
  const i32 release = animation->FindClip("release");
  ASSERT_GE(press, 0);
  ASSERT_GE(release, 0);

  EXPECT_FALSE(plate->OnScriptCommand(Words({"s", "plate", "anim", "jump"})));
  EXPECT_EQ(m_Platform.m_Log, "No such animation sequence.");
  EXPECT_TRUE(plate->OnScriptCommand(Words({"s", "plate", "anim", "press"})));
  EXPECT_TRUE(animation->IsClipPlaying(press));
  // A last word of 0 starts the clip beside those already playing; 1, used below, stops the
  // others.
  EXPECT_TRUE(plate->OnScriptCommand(Words({"s", "plate", "anim", "release", "0"})));
  EXPECT_TRUE(animation->IsClipPlaying(press));
  EXPECT_TRUE(animation->IsClipPlaying(release));
  EXPECT_TRUE(plate->OnScriptCommand(Words({"s", "plate", "anim", "press", "1"})));
  EXPECT_FALSE(animation->IsClipPlaying(release));
}

TEST_F(ObjectContentTest, TheCratesLoopingEffectEndsWithABreakAndWithTheCrate) {
  TSmartPtr<CGameObject> crate = Spawn("crate", "crate1");
  TSmartPtr<CGameObject> other = Spawn("crate", "crate2", {3, 0, 0});
  ASSERT_TRUE(crate->m_spObjectFxInstance);
  crate->Break(true, nullptr);
  EXPECT_FALSE(crate->m_spObjectFxInstance);
  // 5.1 s in all, enough for the broken crate to come back with full health. Its looping effect
  // does not return with it.
  for (int i = 0; i < 51; ++i) crate->Update(0.1f);
  EXPECT_TRUE(crate->IsStateOn());
  EXPECT_EQ(crate->m_fHealth, 100.0f);
  EXPECT_FALSE(crate->m_spObjectFxInstance);

  ASSERT_TRUE(other->m_spObjectFxInstance);
  // Clear calls OnDestroy on this crate again, so the method has to stand a second call.
  other->OnDestroy();
  EXPECT_FALSE(other->m_spObjectFxInstance);
  EXPECT_FALSE(other->m_spPermanentFxInstance);
}

TEST_F(ObjectContentTest, VendingBreaksAreCountedForTheAchievements) {
  m_World->m_spStageStats = CStageStats::Create(m_World.Get());
  ASSERT_TRUE(m_World->m_spStageStats);
  TSmartPtr<CGameObject> vending = Spawn("vending_machine", "vending1");
  TSmartPtr<CGameObject> crate = Spawn("crate", "crate1");
  vending->Break(true, nullptr);
  // Neither the second break of a broken machine nor the crate's break counts; only Repair makes
  // the machine countable again.
  vending->Break(true, nullptr);
  crate->Break(true, nullptr);
  EXPECT_EQ(m_World->m_spStageStats->GetVendingBroken(), 1);
  vending->Repair();
  vending->Break(true, nullptr);
  EXPECT_EQ(m_World->m_spStageStats->GetVendingBroken(), 2);
}

TEST_F(ObjectContentTest, AHeadlessRunGivesTheSameTranscriptEveryTime) {
  const std::string first = Transcript();
  // Both runs use the same loaded data but a new world each, so state left behind by the first run
  // would show up as a difference.
  EXPECT_EQ(Transcript(), first);
  // The run breaks and repairs crates, counts a charge down and runs both
  // hooks.
  for (const char* seen : {"crate1 on=0", "crate1 on=1 health=100", "charge1 on=0 health=0", "runs OnBreak_crate1",
                           "runs OnInteract_terminal1"}) {
    EXPECT_NE(first.find(seen), std::string::npos) << seen << "\n" << first;
  }
}

}  // namespace
}  // namespace vost::test
