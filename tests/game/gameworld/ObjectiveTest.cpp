// The world's objectives: reading, acquiring and completing with their
// signals, scripts and counts, kill counts and progress, the mission timer,
// lookups and the placeholder, texts, targets and verbs.

#include "../flow/FlowFixtures.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "database/NamedTable.h"
#include "flow/ScriptManager.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameTrigger.h"
#include "gameworld/GameWorld.h"
#include "gameworld/Objective.h"
#include "gameworld/ObjectiveTracker.h"
#include "objects/GameObject.h"
#include "progress/CurrentGame.h"
#include "progress/Profile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vost::test {
namespace {

/// A living player that notes the words of every script command.
class CRecordingPlayer : public CGameCharacter {
 public:
  // The puppet carries the m_bDead flag, which the mission time test switches to make the player
  // die and live again.
  CRecordingPlayer() { SetPuppet(new CGamePuppet()); }
  // Joins the words with single spaces, so a test can compare a whole command as one text, such as
  // "signal local_actor checkpoint cp1".
  i32 OnScriptCommand(const CDBCommandCall& call) override {
    std::string line;
    for (const SToken& token : *call.m_pTokens) line += (line.empty() ? "" : " ") + std::string(token.text.GetCStr());
    m_Commands.push_back(line);
    return 1;
  }
  std::vector<std::string> m_Commands;
};

/// A game object that can be breakable or usable.
class CTestObject : public CGameObject {
 public:
  bool IsBreakable() const override { return m_bBreakable; }
  bool CanBeUsed() const override { return m_bUsable; }
  bool m_bBreakable = false;
  bool m_bUsable = false;
};

class ObjectiveTest : public ::testing::Test {
 protected:
  ObjectiveTest() {
    world->m_ScriptManager.Start(world.Get(), app.Scripts(), world.Get());
    app.m_Database.GetRoot().GetOrAddChild("game").GetOrAddChild("current");
    objectives = app.m_Database.GetRoot().GetOrAddChild("test_objectives");
  }
  /// A child of "objectives" with the texts, bools and integers given.
  CDBNodePtr Add(const char* name, std::initializer_list<std::pair<const char*, const char*>> texts = {}) {
    // A name used before gives the existing node again. Bools and integers are set by the caller
    // on the returned node, and must be there before Read() to count.
    CDBNodePtr node = objectives.GetOrAddChild(name);
    for (const auto& [key, value] : texts) node->SetString(key, value);
    return node;
  }
  CObjectiveList& List() { return world->m_ObjectiveList; }
  // A failed assertion leaves only this helper, so the test itself goes on after it.
  void Read() { ASSERT_TRUE(List().Read(world.Get(), objectives)); }
  // The player object exists from the start, but the world does not know it until this call. Tests
  // use that to compare the behaviour with and without a player.
  void AddPlayer() { world->m_LocalPlayer = player.Get(); }
  // The count belongs to the active profile and need not start at 0, so tests compare it with a
  // value taken earlier.
  i32 Completions() { return GetProfileStatistics(GetActiveProfile().Get())->m_iObjectivesComplete; }
  /// A locator of that name whose spawned object is `object`.
  void Place(const char* name, CWorldObject* object) {
    world->m_spLocators->SetSourceNode(app.m_Database.GetRoot().GetOrAddChild("locators"));
    TSmartPtr<CDBGameLocator> locator(new CDBGameLocator());
    locator->SetName(name);
    ASSERT_TRUE(world->m_spLocators->AddInstance(CDBNodePtr(locator.Get())));
    // The locator does not keep the object alive: the verb test frees one and expects the target
    // to read as none. A null object is allowed and leaves a bare locator.
    locator->m_SpawnedObject = object;
  }

  CFlowTestApp app;
  // The order of these members matters: the services take the address of app, and the world is
  // built from the services.
  CBareServices services{&app};
  TSmartPtr<CGameWorld> world{new CGameWorld(services)};
  TSmartPtr<CRecordingPlayer> player{new CRecordingPlayer()};
  CDBNodePtr objectives;
};

TEST_F(ObjectiveTest, ReadTakesTheFlagsAndDefaults) {
  Add("plain");
  // An objective is hidden unless its node says otherwise, as the checks on "plain" and "shown"
  // prove.
  Add("shown")->SetBool("hidden", false);
  Add("done")->SetBool("completed", true);
  Add("lost")->SetBool("failed", true);
  // The timer and the pause type belong to the parent node, as they hold for the whole list and
  // not for one objective.
  objectives->SetBool("timed", true);
  objectives->SetString("pause_type", "no_back fadeout");
  AddPlayer();
  Read();
  ASSERT_EQ(List().GetCount(), 4u);
  EXPECT_TRUE(List().GetAt(0)->m_bHidden);
  EXPECT_FALSE(List().GetAt(1)->m_bHidden);
  EXPECT_TRUE(List().GetAt(2)->m_bCompleted);
  EXPECT_TRUE(List().GetAt(3)->m_bFailed);
  EXPECT_TRUE(List().IsTimed());
  EXPECT_STREQ(List().m_sPauseType.GetCStr(), "no_back fadeout");
  // The node names no par times, so these are the defaults.
  EXPECT_EQ(List().m_fParTime0, 300.0f);
  EXPECT_EQ(List().m_fParTime1, 600.0f);
  // Read as it is: nothing signalled, nothing run, nothing counted.
  EXPECT_TRUE(player->m_Commands.empty());
  EXPECT_TRUE(world->m_ScriptManager.GetRunning().IsEmpty());

  // A failed Read() does not keep the old objectives: the list is empty afterwards.
  EXPECT_FALSE(List().Read(nullptr, objectives));
  EXPECT_EQ(List().GetCount(), 0u);
}

TEST_F(ObjectiveTest, AcquiringSignalsTheCheckpointAndRunsTheScriptOnce) {
  Add("gate", {{"cp_acquire", "cp1"}, {"ev_acquire", "quick"}});
  AddPlayer();
  Read();
  CObjective* gate = List().Find("gate");
  gate->SetHidden(false);
  // The second call changes nothing, so it must not signal or start the script again. The checks
  // below expect exactly one of each.
  gate->SetHidden(false);
  EXPECT_FALSE(gate->m_bHidden);
  EXPECT_EQ(player->m_Commands, std::vector<std::string>{"signal local_actor checkpoint cp1"});
  ASSERT_EQ(world->m_ScriptManager.GetRunning().GetCount(), 1u);
  EXPECT_EQ(world->m_ScriptManager.GetRunning()[0]->GetScript(), app.Script("quick"));

  // Without a player the flag changes alone.
  world->m_LocalPlayer.Reset();
  // Lets the script started above finish, so that an empty list at the end really means that no
  // new one was started.
  world->m_ScriptManager.Update(0.1f);
  // Hiding it first makes the next call a real change; otherwise the test would pass only because
  // the flag was already down.
  gate->SetHidden(true);
  gate->SetHidden(false);
  EXPECT_FALSE(gate->m_bHidden);
  EXPECT_EQ(player->m_Commands.size(), 1u);
  EXPECT_TRUE(world->m_ScriptManager.GetRunning().IsEmpty());
}

TEST_F(ObjectiveTest, CompletingCountsAndTellsTheTrackerOnce) {
  Add("generator", {{"display", "objv_generator"}, {"cp_completed", "cp2"}, {"ev_completed", "quick"}});
  Add("reach_exit", {{"display", "objv_exit"}});
  AddPlayer();
  Read();
  // Made after Read(), because the tracker builds its groups from the objectives in the list at
  // that moment.
  world->m_spObjectiveTracker = CObjectiveTracker::Create(List());
  const i32 before = Completions();

  CObjective* generator = List().Find("generator");
  generator->SetCompleted(true);
  // The repeated call must not count again, whether in the profile, the signals, the scripts or
  // the tracker.
  generator->SetCompleted(true);
  EXPECT_EQ(Completions(), before + 1);
  EXPECT_EQ(player->m_Commands, std::vector<std::string>{"signal local_actor checkpoint cp2"});
  EXPECT_EQ(world->m_ScriptManager.GetRunning().GetCount(), 1u);
  // The tracker's groups come in reverse list order.
  EXPECT_EQ(world->m_spObjectiveTracker->GetDone(1), 1);
  EXPECT_EQ(world->m_spObjectiveTracker->GetFlash(1), 1.0f);

  // The exit counts nothing, and tells no tracker without a slab to leave.
  List().Find("REACH_EXIT")->SetCompleted(true);
  // The objective is recognised by its name "reach_exit", here looked up in capitals, and leaves
  // the profile's count alone.
  EXPECT_EQ(Completions(), before + 1);
  EXPECT_EQ(world->m_spObjectiveTracker->GetDone(0), 0);

  // The placeholder only takes the flag.
  CObjective* placeholder = List().Find("missing");
  placeholder->SetCompleted(true);
  EXPECT_TRUE(placeholder->m_bCompleted);
  EXPECT_EQ(Completions(), before + 1);
}

TEST_F(ObjectiveTest, KillCountsCompleteInTheUpdateAfterTheLastKill) {
  Add("vip")->SetI32("kill_vip", 3);
  Add("jump")->SetI32("kill_vip", 3);
  // It stays hidden for the whole test. One kill would be enough for it, so the later checks show
  // that kills do not count for a hidden objective.
  Add("hidden_vip")->SetI32("kill_vip", 1);
  Read();
  CObjective* vip = List().Find("vip");
  CObjective* jump = List().Find("jump");
  // Shown before the first kill, since kills made while an objective is hidden would be lost to
  // it.
  vip->SetHidden(false);
  jump->SetHidden(false);
  const auto kill = [&](int n) {
    for (int i = 0; i < n; ++i) world->AddKillCounts(kFactionBandit, 5);
  };
  kill(2);
  List().Update(0.1f);
  // The text is the display text, a space and the progress. There is no display text here, so the
  // space comes first.
  EXPECT_EQ(Utf8(vip->GetText()), " (2/3)");
  kill(1);
  // The third kill reaches the goal, but AddKillCounts() only counts; completion waits for the
  // next Update().
  EXPECT_FALSE(vip->m_bCompleted);
  List().Update(0.1f);
  EXPECT_TRUE(vip->m_bCompleted);
  EXPECT_EQ(Utf8(vip->m_sProgress), "(3/3)");
  kill(1);
  List().Update(0.1f);
  // A fourth kill does not move a finished objective's progress past its goal.
  EXPECT_EQ(Utf8(vip->m_sProgress), "(3/3)");
  EXPECT_EQ(Utf8(jump->m_sProgress), "(3/3)");

  // Four kills have been made by now, and the hidden objective has neither been completed nor been
  // given a progress text.
  CObjective* hidden = List().Find("hidden_vip");
  EXPECT_FALSE(hidden->m_bCompleted);
  EXPECT_TRUE(hidden->m_sProgress.IsEmpty());
}

TEST_F(ObjectiveTest, TheJumpFromTwoToFourKillsShowsThreeOfThree) {
  Add("vip")->SetI32("kill_vip", 3);
  Read();
  CObjective* vip = List().Find("vip");
  vip->SetHidden(false);
  for (int i = 0; i < 2; ++i) world->AddKillCounts(kFactionBandit, 7);
  List().Update(0.1f);
  // Both kills fall between two updates, so Update() sees the count go from 2 straight to 4.
  // Completion must therefore not wait for exactly 3, and the shown number is held at the goal.
  for (int i = 0; i < 2; ++i) world->AddKillCounts(kFactionBandit, 7);
  List().Update(0.1f);
  EXPECT_TRUE(vip->m_bCompleted);
  EXPECT_EQ(Utf8(vip->m_sProgress), "(3/3)");
}

TEST_F(ObjectiveTest, TheMissionTimeRunsWhileThePlayerLives) {
  objectives->SetBool("timed", true);
  Read();
  List().Update(1.0f);
  // Without a local player no time passes, even for a timed list.
  EXPECT_EQ(List().GetElapsedTime(), 0.0f);
  AddPlayer();
  List().Update(1.0f);
  EXPECT_EQ(List().GetElapsedTime(), 1.0f);
  player->GetPuppet()->m_bDead = true;
  List().Update(1.0f);
  EXPECT_EQ(List().GetElapsedTime(), 1.0f);
  player->GetPuppet()->m_bDead = false;

  // The console's pause and reset; a new Read restarts at 0 and keeps the
  // pause.
  List().m_bPaused = true;
  List().Update(1.0f);
  EXPECT_EQ(List().GetElapsedTime(), 1.0f);
  // Setting the time back does not lift the pause: the update that follows leaves it at 0.
  List().m_fElapsedTime = 0;
  List().Update(1.0f);
  EXPECT_EQ(List().GetElapsedTime(), 0.0f);
  List().m_bPaused = false;
  // Puts time on the clock again, so that the new Read() has something to set back.
  List().Update(2.0f);
  List().m_bPaused = true;
  Read();
  EXPECT_EQ(List().GetElapsedTime(), 0.0f);
  EXPECT_TRUE(List().m_bPaused);
}

TEST_F(ObjectiveTest, FindIgnoresCaseAndFallsBackOnOnePlaceholder) {
  Add("Alpha");
  Add("ALPHA_2");
  Read();
  // Names differing in case only: the first in node order.
  objectives.GetChild(1).GetNode()->SetName("ALPHA");
  // Both nodes now match in either spelling. The first one wins, and an exact match further on is
  // not preferred.
  EXPECT_EQ(List().Find("alpha"), List().GetAt(0));
  EXPECT_EQ(List().Find("ALPHA"), List().GetAt(0));
  // Part of a name is not a match. The answer to a miss is still a valid object, so callers need
  // no null check, but they cannot detect a miss by one either.
  CObjective* placeholder = List().Find("alph");
  ASSERT_NE(placeholder, nullptr);
  EXPECT_EQ(List().Find("beta"), placeholder);
  // The object returned for a miss is not part of the list.
  EXPECT_EQ(List().GetCount(), 2u);
  EXPECT_TRUE(placeholder->m_bHidden);
  // It has no world, which fits the completion test, where such an object takes the flag and
  // nothing is counted.
  EXPECT_EQ(placeholder->m_pWorld, nullptr);
}

TEST_F(ObjectiveTest, TextsFollowTheFloorAndTheScreen) {
  Add("core", {{"display", "objv_core"}, {"display_final_floor", "objv_core_final"}});
  Read();
  CObjective* core = List().Find("core");
  // Without a translation the text is the key.
  EXPECT_EQ(Utf8(core->GetText()), "objv_core");
  // Floors count from 0, so this is the last one.
  SetCurrentFloor(CDB_chapter_def::kDefaultStageCount - 1);
  // The final floor's text appears after the list is read again. The objective is also looked up
  // anew, as pointers from before a Read() should not be used after it.
  Read();
  EXPECT_EQ(Utf8(List().Find("core")->GetText()), "objv_core_final");

  core = List().Find("core");
  core->SetHidden(false);
  core->SetOnScreen(true);
  List().Update(0.1f);
  List().Update(0.1f);
  // Two updates of 0.1 give 0.4, so the time on screen grows at twice the real rate.
  EXPECT_FLOAT_EQ(core->m_fOnScreenTime, 0.4f);
  core->SetOnScreen(false);
  List().Update(0.1f);
  // One update off screen takes it to 0, however long it was on.
  EXPECT_EQ(core->m_fOnScreenTime, 0.0f);
}

TEST_F(ObjectiveTest, TheVerbFollowsTheTarget) {
  TSmartPtr<CTestObject> crate(new CTestObject());
  TSmartPtr<CTestObject> terminal(new CTestObject());
  TSmartPtr<CTestObject> door(new CTestObject());
  TSmartPtr<CGameCharacter> boss(new CGameCharacter());
  TSmartPtr<CWorldObject> other(new CWorldObject());
  // The crate is both breakable and usable, to show that destroying comes before interacting when
  // the verb is chosen.
  crate->m_bBreakable = true;
  crate->m_bUsable = true;
  terminal->m_bUsable = true;
  Place("at_crate", crate.Get());
  Place("at_terminal", terminal.Get());
  Place("at_door", door.Get());
  Place("at_boss", boss.Get());
  Place("at_other", other.Get());
  struct Case {
    const char* waypoint;
    const char* verb;
    CGameObject* object;
    CGameCharacter* character;
  };
  const Case cases[] = {
      {"at_crate", "ui_objv_destroy", crate.Get(), nullptr},
      {"at_terminal", "ui_objv_interact", terminal.Get(), nullptr},
      {"at_door", "ui_objv_enter", door.Get(), nullptr},
      {"at_boss", "ui_objv_eliminate", nullptr, boss.Get()},
      {"at_other", "ui_objv_enter", nullptr, nullptr},
      {"nowhere", "ui_objv_enter", nullptr, nullptr},
      {"", "ui_objv_enter", nullptr, nullptr},
  };
  // The empty waypoint cannot serve as a node name, so that objective is called "none". Adding
  // them in the order of the table lets the loop below use one index for both.
  for (const Case& c : cases) Add(c.waypoint[0] ? c.waypoint : "none", {{"waypoint", c.waypoint}});
  Read();
  for (u32 i = 0; i < std::size(cases); ++i) {
    const CObjective* objective = List().GetAt(i);
    EXPECT_STREQ(objective->GetVerbTextId(), cases[i].verb) << cases[i].waypoint;
    // The door is found as the target object and still has the verb "enter", which is also the
    // verb when there is no target at all.
    EXPECT_EQ(objective->GetTargetObject(), cases[i].object) << cases[i].waypoint;
    EXPECT_EQ(objective->GetTargetCharacter(), cases[i].character) << cases[i].waypoint;
  }
  // A target that is gone reads as none.
  crate.Reset();
  // The locator is still there, but its object has been freed, so the verb falls back without
  // another Read().
  EXPECT_STREQ(List().GetAt(0)->GetVerbTextId(), "ui_objv_enter");
}

TEST_F(ObjectiveTest, AnAreaToStepOntoIsItsObjectivesTargetAsALocatorIs) {
  Place("at_spot", nullptr);
  // The area to step onto, among the world's triggers.
  world->m_spTriggers->SetSourceNode(app.m_Database.GetRoot().GetOrAddChild("triggers"));
  TSmartPtr<CDBGameTrigger> area(new CDBGameTrigger());
  area->SetName("at_area");
  // The trigger may settle on its cell's centre, so the check below compares with
  // area->GetPosition() and not with these numbers.
  area->SetPosition(Vec3{4.2f, 0, 6.7f});
  ASSERT_TRUE(world->m_spTriggers->AddInstance(CDBNodePtr(area.Get())));
  Add("step", {{"waypoint", "at_area"}});
  Add("spot", {{"waypoint", "at_spot"}});
  Read();
  const CObjective* step = List().Find("step");
  EXPECT_EQ(step->m_Target.Get(), nullptr) << "no locator";
  // With no locator of that name, the waypoint is looked for among the triggers.
  EXPECT_EQ(step->GetTargetInstance(), area.Get());
  EXPECT_EQ(step->GetTargetInstance()->GetPosition(), area->GetPosition());
  const CObjective* spot = List().Find("spot");
  ASSERT_NE(spot->m_Target.Get(), nullptr);
  // A locator that has spawned nothing is still a target to walk to.
  EXPECT_EQ(spot->GetTargetInstance(), spot->m_Target.Get());
  ASSERT_TRUE(world->m_spTriggers->RemoveInstance(CDBNodePtr(area.Get())));
  // The container has let the trigger go and this drops the test's own hold. The objective keeps
  // none, so its target becomes null.
  area.Reset();
  EXPECT_EQ(step->GetTargetInstance(), nullptr) << "gone, it reads as none";
}

}  // namespace
}  // namespace vost::test
