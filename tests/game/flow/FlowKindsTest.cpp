// The game's flow kinds: their records, command expansion and the console,
// waits, arithmetic, conditions and else chains, cycles, dialogue and the
// objective kinds, run by the world's script manager over the scripts of
// data/scripts.hxx; values of objects read and assigned.

#include "FlowFixtures.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "flow/FlowCommands.h"
#include "flow/FlowControl.h"
#include "flow/FlowDialogue.h"
#include "flow/FlowObjectives.h"
#include "flow/ScriptInstance.h"
#include "flow/ScriptManager.h"
#include "gameapp/GameKinds.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameWorld.h"
#include "objects/GameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vost::test {
namespace {

/// Answers every query with 1 and notes every assignment.
class CRecordingCharacter : public CGameCharacter {
 public:
  i32 OnScriptQuery(const TArray<String>& parts) override {
    // For "guard.IsDead" parts[1] is "IsDead"; a query without a member is noted as an empty
    // string.
    m_Queries.push_back(parts.GetCount() > 1 ? parts[1].GetCStr() : "");
    return 1;
  }
  void SetScriptValue(const TArray<String>& parts, const String& value) override {
    // Reads parts[1] without a count check, so an assignment must name both an object and a
    // member.
    m_Assigned.push_back(std::string(parts[1].GetCStr()) + "=" + value.GetCStr());
  }
  std::vector<std::string> m_Queries;
  std::vector<std::string> m_Assigned;
};

/// A game object that answers every query and notes every assignment.
class CAnsweringObject : public CGameObject {
 public:
  // The answer here is a bool, where the character above returns a number; GetValue has to turn
  // true into 1.
  bool OnScriptQuery(const TArray<String>&) override { return true; }
  void SetScriptValue(const TArray<String>& parts, const String& value) override {
    m_Assigned.push_back(std::string(parts[1].GetCStr()) + "=" + value.GetCStr());
  }
  std::vector<std::string> m_Assigned;
};

// GoogleTest builds a new fixture for each test, so variables, objectives and dialogue never carry
// over from one test to the next. Within one test they do, and several tests count on that.
class FlowKindsTest : public ::testing::Test {
 protected:
  FlowKindsTest() {
    world->m_Dialogue.SetWorld(world.Get());
    // The world is passed twice, as the world and as the owner, which is what "me" stands for in
    // these scripts.
    world->m_ScriptManager.Start(world.Get(), app.Scripts(), world.Get());
    world->m_ObjectiveList.Read(world.Get(), app.m_Database.GetRoot().ResolveChild("objectives"));
    // Drops anything noted during the setup, so that the first Run returns only its own notes.
    TakeFlowJournal();
  }
  CScriptManager& Manager() { return world->m_ScriptManager; }
  /// Starts the script and steps it `steps` times at `dt`; what it noted.
  std::string Run(const char* name, int steps = 1, float dt = 0.1f) {
    EXPECT_EQ(Manager().RunByName(name), kScriptStarted) << name;
    // A script still unfinished after these steps stays with the manager and goes on in later
    // Update calls, which the wait and dialogue tests use.
    for (int i = 0; i < steps; ++i) Manager().Update(dt);
    return TakeFlowJournal();
  }
  // The fallback -999 tells a variable that was never set from one that holds 0.
  i32 Variable(const char* name) { return Manager().GetVariables()->GetInt(name, -999); }

  // The order of these members matters: services takes the address of app and world is built from
  // services, and destruction runs the other way round.
  CFlowTestApp app;
  CBareServices services{&app};
  TSmartPtr<CGameWorld> world{new CGameWorld(services)};
};

TEST(FlowKindRecordTest, EveryKindIsRegisteredWithItsTagAndParent) {
  struct Case {
    const CClassRecord* record;
    const char* kind;
    const char* tag;
    const CRTTI* parent;
  };
  // Two kinds have a parent other than the usual one: f_sync_cmd derives from f_cmd, and f_else_if
  // from f_if.
  const Case cases[] = {
      {&CDBFlowInstruction::ms_ClassRecord, "f_instr", "fINS", &CDBNode::ms_RTTI},
      {&CDBFlowCmd::ms_ClassRecord, "f_cmd", "fCMD", &CDBFlowInstruction::ms_RTTI},
      {&CDBFlowSyncCmd::ms_ClassRecord, "f_sync_cmd", "fSCM", &CDBFlowCmd::ms_RTTI},
      {&CDBFlowWait::ms_ClassRecord, "f_wait", "fWAI", &CDBFlowInstruction::ms_RTTI},
      {&CDBFlowCycle::ms_ClassRecord, "f_cycle", "fCYC", &CDBFlowInstruction::ms_RTTI},
      {&CDBFlowSet::ms_ClassRecord, "f_set", "fSET", &CDBFlowInstruction::ms_RTTI},
      {&CDBFlowIf::ms_ClassRecord, "f_if", "f_IF", &CDBFlowInstruction::ms_RTTI},
      {&CDBFlowElseIf::ms_ClassRecord, "f_else_if", "fEIF", &CDBFlowIf::ms_RTTI},
      {&CDBFlowElse::ms_ClassRecord, "f_else", "fELS", &CDBFlowInstruction::ms_RTTI},
      {&CDBFlowActor::ms_ClassRecord, "f_actor", "fACT", &CDBFlowInstruction::ms_RTTI},
      {&CDBFlowDialog::ms_ClassRecord, "f_dialog", "fDIA", &CDBFlowInstruction::ms_RTTI},
      {&CDBFlowDia::ms_ClassRecord, "f_dia", "fDI2", &CDBFlowInstruction::ms_RTTI},
      {&CDBFlowComment::ms_ClassRecord, "f_comment", "fCMT", &CDBFlowInstruction::ms_RTTI},
      {&CDBFlowObjectiveNew::ms_ClassRecord, "f_obj_new", "fOBn", &CDBFlowInstruction::ms_RTTI},
      {&CDBFlowObjectiveComplete::ms_ClassRecord, "f_obj_complete", "fOBc", &CDBFlowInstruction::ms_RTTI},
      {&CDBFlowObjectiveFail::ms_ClassRecord, "f_obj_fail", "fOBf", &CDBFlowInstruction::ms_RTTI},
      {&CDBFlowObjectiveRemove::ms_ClassRecord, "f_obj_remove", "fOBr", &CDBFlowInstruction::ms_RTTI},
  };
  CDBManager db;
  RegisterGameKinds(db);
  for (const Case& c : cases) {
    // Compares pointers, so the name must lead to the class's own static record and not to an
    // equal copy.
    EXPECT_EQ(db.GetRegistry().FindByName(c.kind), c.record) << c.kind;
    // Stored little-endian, the tag reads in order: "f_IF" is 66 5F 49 46.
    for (u32 i = 0; i < 4; ++i) EXPECT_EQ((c.record->m_uTag >> (8 * i)) & 0xFFu, static_cast<u8>(c.tag[i])) << c.kind;
    EXPECT_EQ(c.record->m_uMaxVersion, 0u) << c.kind;
    EXPECT_EQ(c.record->GetType()->m_pParent, c.parent) << c.kind;
    // Creation by name and Allocate() on the result must both give the exact class; a kind that
    // fell back to its parent's Allocate would fail below.
    TSmartPtr<CDBNode> made = db.CreateNode(c.kind, false);
    ASSERT_TRUE(made) << c.kind;
    EXPECT_EQ(made->GetRTTI(), c.record->GetType()) << c.kind;
    EXPECT_EQ(made->Allocate()->GetRTTI(), c.record->GetType()) << c.kind;
  }
}

TEST_F(FlowKindsTest, CommandsExpandTheOwnersName) {
  const CDBNodePtr script = app.Script("cmd_me");
  // This is the node inside the loaded script, so setting m_sCmd also changes what
  // RunByName("cmd_me") executes further down.
  CDBFlowCmd* command = KindCast<CDBFlowCmd>(script.GetChild(0).Get());
  ASSERT_NE(command, nullptr);
  TSmartPtr<CRecordingCharacter> guard(new CRecordingCharacter());
  guard->SetNameFromCString("guard");
  CScriptManager own;
  own.Start(world.Get(), app.Scripts(), guard.Get());
  CScriptInstance byGuard(script, &own, world.Get());
  // Both instances share one script and differ only in their manager's owner: @me@ becomes "guard"
  // for one and empty text for the other.
  CScriptInstance byWorld(script, &Manager(), world.Get());
  struct Case {
    const char* cmd;
    const char* guard;
    const char* world;
  };
  // Unknown names expand to nothing, and "@ME@" shows that case counts. An unclosed "@me" still
  // expands at the end of the text, while "a@@b" loses everything from the first @ on.
  const Case cases[] = {
      {"kill @me@ now", "kill guard now", "kill  now"},
      {"@other@", "", ""},
      {"a@@b", "a", "a"},
      {"x@", "x", "x"},
      {"give @me", "give guard", "give "},
      {"@ME@", "", ""},
  };
  for (const Case& c : cases) {
    command->m_sCmd = c.cmd;
    EXPECT_STREQ(command->ExpandCommand(byGuard).GetCStr(), c.guard) << c.cmd;
    EXPECT_STREQ(command->ExpandCommand(byWorld).GetCStr(), c.world) << c.cmd;
  }
  // The loop left "@ME@" in the node, so the template is put back before the script runs through
  // the console.
  command->m_sCmd = "kill @me@ now";
  EXPECT_EQ(own.RunByName("cmd_me"), kScriptStarted);
  own.Update(0.1f);
  EXPECT_EQ(TakeFlowJournal(), "cmd:kill guard now");
}

TEST_F(FlowKindsTest, ASyncCommandRunsUntilItsResultReadsZero) {
  // "say" leaves no result text, which reads as 0, so the command ends and the note after it runs
  // in the same step.
  EXPECT_EQ(Run("sync_none"), "cmd:say hi after");
  // "result 1" leaves "1", so the command is sent again on each of the three steps and the script
  // never gets past it.
  EXPECT_EQ(Run("sync_one", 3), "cmd:result 1 cmd:result 1 cmd:result 1");
  struct Case {
    const char* text;
    i32 value;
  };
  // Signs and trailing text are tolerated, and large values wrap to 32 bits: 4294967297 is 2^32 +
  // 1 and reads as 1. In "1X2" the digit before the X does not count, so the result is 2.
  const Case cases[] = {{"", 0},       {"-0", 0}, {"0x0", 0},   {"abc", 0},        {"1", 1},
                        {"-12x", -12}, {"+7", 7}, {"0x1f", 31}, {"4294967297", 1}, {"1X2", 2}};
  for (const Case& c : cases) EXPECT_EQ(CDBFlowSyncCmd::ReadResult(String(c.text)), c.value) << c.text;
}

TEST_F(FlowKindsTest, AWaitCountsTheStepThatReachedIt) {
  // Steps of 0.25 are exact in binary, so two of them add up to 0.5 with no rounding error to
  // delay the end by a step.
  EXPECT_EQ(Run("wait_half", 1, 0.25f), "");
  Manager().Update(0.25f);
  EXPECT_EQ(TakeFlowJournal(), "waited");
  EXPECT_EQ(Run("wait_zero", 1, 0.25f), "waited");
}

TEST_F(FlowKindsTest, SetComputesIn32BitsWithoutTraps) {
  struct Case {
    i32 x;
    char op;
    i32 y;
    i32 result;
  };
  // Division truncates toward zero, so -7 / 2 is -3 with remainder -1. A zero divisor or an
  // unknown operator gives 0. INT32_MIN / -1 has no 32-bit result and would trap on some
  // processors, so it must stay INT32_MIN, and INT32_MAX + 1 wraps.
  const Case cases[] = {
      {7, '+', 5, 12},
      {7, '-', 5, 2},
      {7, '*', 5, 35},
      {-7, '/', 2, -3},
      {-7, '%', 2, -1},
      {7, '/', 0, 0},
      {7, '%', 0, 0},
      {7, '%', -1, 0},
      {INT32_MIN, '/', -1, INT32_MIN},
      {INT32_MAX, '+', 1, INT32_MIN},
      {12, '&', 10, 8},
      {12, '|', 10, 14},
      {12, '^', 10, 6},
      {7, '?', 5, 0},
      {7, '\0', 5, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(CDBFlowSet::Compute(c.op, c.x, c.y), c.result) << c.x << c.op << c.y;

  // Through the script: the sum, and my_n counted down from nothing.
  Run("set_sum");
  EXPECT_EQ(Variable("my_a"), 12);
  EXPECT_EQ(Variable("my_n"), -1);
  // The operands are value texts; only the first character of "op" counts.
  CDBFlowSet* set = KindCast<CDBFlowSet>(app.Script("set_sum").GetChild(0).Get());
  ASSERT_NE(set, nullptr);
  CScriptInstance instance(app.Script("set_sum"), &Manager(), world.Get());
  // "2147483648" wraps to INT32_MIN and "4294967295" to -1, so the first row repeats the
  // overflowing division from text. The rows depend on their order: the last one reads the 35 that
  // the third left in my_a, giving 33.
  const struct {
    const char* b;
    const char* op;
    const char* c;
    i32 result;
  } texts[] = {{"2147483648", "/", "4294967295", INT32_MIN},
               {"7", "%", "4294967295", 0},
               {"7", "*=", "5", 35},
               {"my_a", "-", "2", 33}};
  for (const auto& t : texts) {
    set->m_sB = t.b;
    set->m_sOp = t.op;
    set->m_sC = t.c;
    // Called directly, without the manager stepping a script, so each row runs only this one
    // instruction.
    set->Start(instance);
    EXPECT_EQ(Variable("my_a"), t.result) << t.b << t.op << t.c;
  }
}

TEST_F(FlowKindsTest, ConditionsFollowTheirOperatorsFlags) {
  struct Case {
    const char* op;
    bool less;
    bool equal;
    bool greater;
  };
  // The results fit a set of flags for less, equal and greater, where "!" inverts the set: "!<"
  // leaves equal and greater. "!" alone inverts the empty set and holds for every pair, while text
  // without an operator character never holds.
  const Case cases[] = {
      {"!=", true, false, true},    {"<>", true, false, true}, {"=", false, true, false}, {"==", false, true, false},
      {"<", true, false, false},    {">", false, false, true}, {"<=", true, true, false}, {">=", false, true, true},
      {"!<", false, true, true},    {"!>", true, true, false}, {"!", true, true, true},   {"", false, false, false},
      {"abc", false, false, false},
  };
  for (const Case& c : cases) {
    // Comparing 1, 2 and 3 with 2 covers the less, equal and greater columns in turn.
    EXPECT_EQ(CDBFlowIf::Holds(String(c.op), 1, 2), c.less) << c.op;
    EXPECT_EQ(CDBFlowIf::Holds(String(c.op), 2, 2), c.equal) << c.op;
    EXPECT_EQ(CDBFlowIf::Holds(String(c.op), 3, 2), c.greater) << c.op;
  }
}

TEST_F(FlowKindsTest, ElseChainsRunOneBranch) {
  // Each chain gets a single step, so picking the branch, running it and reaching the note after
  // the chain must all fit into one Update.
  EXPECT_EQ(Run("if_chain"), "elif_ran end");
  EXPECT_EQ(Run("if_default_empty"), "else_ran");
  EXPECT_EQ(Run("if_holds_bare"), "end");
  EXPECT_EQ(Run("if_fails_last"), "inside end");
}

TEST_F(FlowKindsTest, CyclesTakeTheirChildrenInTurn) {
  std::string runs;
  // The position outlives a run: each of the four runs takes the next child, and the fourth wraps
  // around to c0.
  for (int i = 0; i < 4; ++i) runs += Run("cycle_three", 2) + ";";
  EXPECT_EQ(runs, "c0 end;c1 end;c2 end;c0 end;");
  EXPECT_EQ(Run("cycle_empty"), "end");

  // Unnamed cycles are named in the order they first run, from the process's
  // counter.
  const u32 saved = CDBFlowCycle::ms_uNamedCycles;
  // The counter is shared by the whole process, so it is set to 0 for predictable names and put
  // back afterwards.
  CDBFlowCycle::ms_uNamedCycles = 0;
  const CDBNodePtr script = app.Scripts().GetOrAddChild("unnamed");
  TSmartPtr<CDBFlowCycle> first(new CDBFlowCycle());
  TSmartPtr<CDBFlowCycle> second(new CDBFlowCycle());
  script.GetNode()->AttachChild(CDBNodePtr(first.Get()));
  script.GetNode()->AttachChild(CDBNodePtr(second.Get()));
  CScriptInstance instance(script, &Manager(), world.Get());
  // The second child runs first and so gets "cyc0", which shows that names follow the order of
  // running and not the order in the tree.
  second->Next(instance);
  first->Next(instance);
  CDBFlowCycle::ms_uNamedCycles = saved;
  EXPECT_STREQ(second->GetName().GetCStr(), "cyc0");
  EXPECT_STREQ(first->GetName().GetCStr(), "cyc1");
}

TEST_F(FlowKindsTest, DialogueWaitsForThePlayerOrTheVoices) {
  EXPECT_EQ(Run("dialog_wait", 3), "");
  // Three steps alone did not release the script; the skip stands in for the player and lets the
  // next step go on.
  world->m_Dialogue.Skip();
  Manager().Update(0.1f);
  EXPECT_EQ(TakeFlowJournal(), "after");
  world->m_Dialogue.ClearLines();
  EXPECT_EQ(Run("dialog_timed"), "after");
  world->m_Dialogue.ClearLines();

  EXPECT_EQ(Run("dia_line"), "");
  ASSERT_EQ(world->m_Dialogue.GetQueue().GetCount(), 1u);
  // Removing the queued line is what the script waits for, so the next step reaches "after".
  world->m_Dialogue.ClearLines();
  Manager().Update(0.1f);
  EXPECT_EQ(TakeFlowJournal(), "after");

  EXPECT_EQ(Run("comment_free"), "after");
  // The script has already moved on, yet its voice line is still playing; the loop below has to
  // drain this line as well.
  EXPECT_EQ(world->m_Dialogue.GetVoiceLines().GetCount(), 1u);
  EXPECT_EQ(Run("comment_sync"), "");
  // At most 100 rounds of 0.5 seconds are played, so a voice that never ends fails the test
  // instead of hanging it.
  for (int i = 0; i < 100 && !world->m_Dialogue.GetVoiceLines().IsEmpty(); ++i) {
    // The dialogue goes first because the loop stops once no voice is left: the manager still gets
    // its step in the round where the last one ends.
    world->m_Dialogue.Update(0.5f);
    Manager().Update(0.1f);
  }
  EXPECT_EQ(TakeFlowJournal(), "after");
}

TEST_F(FlowKindsTest, ObjectiveKindsSetTheFlags) {
  CObjective* target = world->m_ObjectiveList.Find("target");
  ASSERT_EQ(world->m_ObjectiveList.GetAt(0), target);
  struct Case {
    const char* script;
    bool hidden;
    bool completed;
    bool failed;
  };
  // The rows act on one objective and build on each other. Completing and failing raise only their
  // own flag, so "obj_fail" in the third row keeps completed set; "obj_remove" hides the objective
  // and clears both flags, so the next "obj_fail" shows failed without completed.
  const Case cases[] = {
      {"obj_new", false, false, false},   {"obj_complete", false, true, false}, {"obj_fail", false, true, true},
      {"obj_remove", true, false, false}, {"obj_fail", true, false, true},      {"obj_complete", true, true, true},
  };
  for (const Case& c : cases) {
    Run(c.script);
    EXPECT_EQ(target->m_bHidden, c.hidden) << c.script;
    EXPECT_EQ(target->m_bCompleted, c.completed) << c.script;
    EXPECT_EQ(target->m_bFailed, c.failed) << c.script;
  }
}

TEST_F(FlowKindsTest, ObjectsAnswerAndTakeAssignments) {
  const CDBNodePtr locators = app.m_Database.GetRoot().GetOrAddChild("locators");
  world->m_spLocators->SetSourceNode(locators);
  TSmartPtr<CDBGameLocator> spot(new CDBGameLocator());
  // The character gets no name in this test; "guard" is the locator's name, and the query goes
  // through it to the spawned object.
  spot->SetName("guard");
  ASSERT_TRUE(world->m_spLocators->AddInstance(CDBNodePtr(spot.Get())));
  TSmartPtr<CRecordingCharacter> guard(new CRecordingCharacter());
  spot->m_SpawnedObject = guard.Get();

  CDBFlowInstruction plain;
  CScriptInstance byWorld(app.Script("quick"), &Manager(), world.Get());
  EXPECT_EQ(plain.GetValue(byWorld, String("guard.IsDead")), 1);
  // This manager is owned by the world, so "me" is not the character and the answer is 0.
  EXPECT_EQ(plain.GetValue(byWorld, String("me.IsDead")), 0);

  CScriptManager own;
  own.Start(world.Get(), app.Scripts(), guard.Get());
  CScriptInstance byGuard(app.Script("quick"), &own, world.Get());
  EXPECT_EQ(plain.GetValue(byGuard, String("me.IsDead")), 1);
  // One query came through the locator's name and one through "me"; the "me" query made for the
  // world never reached the character.
  EXPECT_EQ(guard->m_Queries, (std::vector<std::string>{"IsDead", "IsDead"}));
  plain.SetValue(byGuard, String("me.IsDead"), 5);
  EXPECT_EQ(guard->m_Assigned, std::vector<std::string>{"IsDead=5"});

  // The test gives up its own reference, after which the name must read 0 and not reach the old
  // character.
  guard.Reset();
  EXPECT_EQ(plain.GetValue(byWorld, String("guard.IsDead")), 0);

  // A game object answers 1 for true; a plain world object nothing.
  TSmartPtr<CAnsweringObject> crate(new CAnsweringObject());
  spot->m_SpawnedObject = crate.Get();
  EXPECT_EQ(plain.GetValue(byWorld, String("guard.IsBroken")), 1);
  plain.SetValue(byWorld, String("guard.IsBroken"), -3);
  EXPECT_EQ(crate->m_Assigned, std::vector<std::string>{"IsBroken=-3"});
  TSmartPtr<CWorldObject> rock(new CWorldObject());
  spot->m_SpawnedObject = rock.Get();
  EXPECT_EQ(plain.GetValue(byWorld, String("guard.IsBroken")), 0);
}

}  // namespace
}  // namespace vost::test
