// The script runner: starting scripts by node and name, "once" and
// "exclusive", the manager's Update pass, Start, and the position moves of
// blocks and else chains, with the fixture kinds.

#include "FlowFixtures.h"
#include "flow/ScriptManager.h"
#include "gameworld/GameWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace vost::test {
namespace {

// Drives a script manager by hand: a script is started by name or node, which only queues an
// instance, and Update then steps the queued instances until they wait or end. Fixture
// instructions note their names in a journal when they start, and TakeFlowJournal returns and
// empties it, so the order of the notes shows the path taken. Most tests use the "scripts" root,
// which has no "OnStart"; others start the manager again on another root. A t_wait is still
// waiting after 0.5 s and over after 1.1 s, which the time steps rely on.
class ScriptRunnerTest : public ::testing::Test {
 protected:
  // The journal is not part of the fixture object, so notes left by an earlier test are dropped
  // here.
  ScriptRunnerTest() {
    manager.Start(world.Get(), app.Scripts(), world.Get());
    TakeFlowJournal();
  }
  /// The script run to its end (or until it waits), and what it noted.
  std::string RunOnce(const char* name) {
    EXPECT_EQ(manager.RunByName(name), kScriptStarted) << name;
    manager.Update(0.1f);
    return TakeFlowJournal();
  }

  CFlowTestApp app;
  CBareServices services{&app};
  TSmartPtr<CGameWorld> world{new CGameWorld(services)};
  CScriptManager manager;
};

TEST_F(ScriptRunnerTest, OnlyChildrenOfTheRootRun) {
  // Refused in turn are a null node, an instruction inside a script, the parent of the scripts
  // root, an unknown name and a path. Names are matched against the root's children, ignoring
  // case, and ".." is not followed upwards.
  EXPECT_EQ(manager.Run(CDBNodePtr()), kScriptMissing);
  EXPECT_EQ(manager.Run(app.Script("quick").ResolveChild("q1")), kScriptMissing);
  EXPECT_EQ(manager.Run(app.m_Database.GetRoot()), kScriptMissing);
  EXPECT_EQ(manager.RunByName("missing"), kScriptMissing);
  EXPECT_EQ(manager.RunByName(".."), kScriptMissing);
  EXPECT_EQ(manager.FindScript("QUICK"), app.Script("quick"));
  EXPECT_TRUE(manager.FindScript("..").IsNull());
}

TEST_F(ScriptRunnerTest, AOnceScriptRunsOncePerStart) {
  EXPECT_EQ(manager.RunByName("once_script"), kScriptStarted);
  // The script is refused from its start on, not only after its end: the first instance has not
  // been stepped yet.
  EXPECT_EQ(manager.RunByName("once_script"), kScriptRanOnce);
  for (int i = 0; i < 12; ++i) manager.Update(0.1f);
  EXPECT_TRUE(manager.GetRunning().IsEmpty());
  EXPECT_EQ(manager.RunByName("once_script"), kScriptRanOnce);
  // The mark that a script ran is kept among the manager's variables, and Start replaces those, so
  // the script may run again.
  manager.Start(world.Get(), app.Scripts(), world.Get());
  EXPECT_EQ(manager.RunByName("once_script"), kScriptStarted);
}

TEST_F(ScriptRunnerTest, AnExclusiveScriptRunsOnceAtATime) {
  // Scripts are exclusive unless their data says otherwise; this one sets no flag. It blocks a
  // second start only while an instance runs: still waiting at 0.5 s, gone at 1.1 s.
  EXPECT_EQ(manager.RunByName("exclusive_script"), kScriptStarted);
  manager.Update(0.5f);
  EXPECT_EQ(manager.RunByName("exclusive_script"), kScriptRunning);
  manager.Update(0.6f);
  EXPECT_TRUE(manager.GetRunning().IsEmpty());
  EXPECT_EQ(manager.RunByName("exclusive_script"), kScriptStarted);
}

TEST_F(ScriptRunnerTest, ANonExclusiveScriptRunsSideBySideWithSharedVariables) {
  EXPECT_EQ(manager.RunByName("shared"), kScriptStarted);
  manager.Update(0.5f);
  EXPECT_EQ(manager.RunByName("shared"), kScriptStarted);
  manager.Update(0.6f);
  // The older instance has run 1.1 s and is in its second wait, the newer one 0.6 s and is in its
  // first. Instances are kept and stepped in the order they were started, which gives the journal
  // "first second first".
  ASSERT_EQ(manager.GetRunning().GetCount(), 2u);
  const CScriptInstance& older = *manager.GetRunning()[0];
  const CScriptInstance& newer = *manager.GetRunning()[1];
  EXPECT_EQ(older.GetIndex(), 1u);
  EXPECT_EQ(newer.GetIndex(), 0u);
  // Even temporary variables are not private to an instance: both use the manager's one node.
  EXPECT_EQ(older.GetTempVariables(), newer.GetTempVariables());
  EXPECT_EQ(older.GetTempVariables(), manager.GetVariables());
  EXPECT_EQ(TakeFlowJournal(), "first second first");
}

TEST_F(ScriptRunnerTest, AScriptWithoutChildrenGoesInTheNextUpdate) {
  EXPECT_EQ(manager.RunByName("empty"), kScriptStarted);
  EXPECT_EQ(manager.GetRunning().GetCount(), 1u);
  manager.Update(0.1f);
  EXPECT_TRUE(manager.GetRunning().IsEmpty());
}

TEST_F(ScriptRunnerTest, ScriptsStartedDuringAPassRunInIt) {
  EXPECT_EQ(RunOnce("quick"), "q1 q2");
  EXPECT_TRUE(manager.GetRunning().IsEmpty());
  EXPECT_EQ(manager.GetVariables()->GetInt("my_quick", 0), 1);

  // The started script does not cut in: "starter" goes on to its wait, s2, and only then does the
  // same pass reach "quick". A started script therefore cannot have acted yet when the next
  // instruction of its starter runs.
  EXPECT_EQ(RunOnce("starter"), "s1 s2 q1 q2");
  ASSERT_EQ(manager.GetRunning().GetCount(), 1u);
  EXPECT_EQ(manager.GetRunning()[0]->GetScript(), app.Script("starter"));
}

TEST_F(ScriptRunnerTest, HasScriptTestsANamePrefix) {
  CScriptManager hooks;
  const CDBNodePtr root = app.m_Database.GetRoot().GetOrAddChild("hooks");
  root.GetOrAddChild("OnEnter_gate");
  hooks.Start(world.Get(), root, nullptr);
  EXPECT_TRUE(hooks.HasScript("OnEnter"));
  EXPECT_TRUE(hooks.HasScript("onenter_GATE"));
  EXPECT_FALSE(hooks.HasScript("OnLeave"));
  const CDBNodePtr shorter = app.m_Database.GetRoot().GetOrAddChild("short");
  shorter.GetOrAddChild("OnEnt");
  hooks.Start(world.Get(), shorter, nullptr);
  // The script's name must begin with the text asked for, not the other way round: "OnEnt" is no
  // match for "OnEnter".
  EXPECT_FALSE(hooks.HasScript("OnEnter"));
}

TEST_F(ScriptRunnerTest, StartDropsWaitingScriptsAndRunsOnStartAfresh) {
  const CDBNodePtr mission = app.m_Database.GetRoot().ResolveChild("mission");
  manager.Start(world.Get(), mission, world.Get());
  // Start queues "OnStart" without stepping it, so the journal stays empty until the next Update.
  ASSERT_EQ(manager.GetRunning().GetCount(), 1u);
  EXPECT_EQ(TakeFlowJournal(), "");
  // "OnStart" waits in its second instruction, "guard" in its first.
  manager.Update(0.1f);
  EXPECT_EQ(manager.RunByName("guard"), kScriptStarted);
  manager.Update(0.1f);
  EXPECT_EQ(TakeFlowJournal(), "started pause watch");
  // Holding the old node keeps its memory in use, so the new node cannot get the same address and
  // make the comparison below meaningless.
  const TSmartPtr<CDBNode> before = manager.GetVariables();
  manager.Start(world.Get(), mission, world.Get());
  EXPECT_NE(manager.GetVariables(), before);
  ASSERT_EQ(manager.GetRunning().GetCount(), 1u);
  EXPECT_EQ(TakeFlowJournal(), "");
  manager.Update(0.1f);
  EXPECT_EQ(TakeFlowJournal(), "started pause");
  // Together with the 0.1 s above this ends the new wait. Only "resumed" is noted, once, which
  // shows that the instance from before the restart is gone.
  manager.Update(1.0f);
  EXPECT_EQ(TakeFlowJournal(), "resumed");
  EXPECT_TRUE(manager.GetRunning().IsEmpty());
}

TEST_F(ScriptRunnerTest, AStartFromInsideAPassEndsItAndOnStartRunsInTheNext) {
  const CDBNodePtr root = app.m_Database.GetRoot().GetOrAddChild("restarting");
  root.GetOrAddChild("OnStart").FindOrCreateChild("t_note", "begun");
  root.GetOrAddChild("again").FindOrCreateChild("t_restart", "restart");
  manager.Start(world.Get(), root, world.Get());
  manager.Update(0.1f);
  EXPECT_EQ(TakeFlowJournal(), "begun");
  ASSERT_EQ(manager.RunByName("again"), kScriptStarted);
  // The restart drops the script that asked for it, which the pass must
  // not touch again, and queues the new "OnStart" whole.
  manager.Update(0.1f);
  ASSERT_EQ(manager.GetRunning().GetCount(), 1u);
  EXPECT_EQ(manager.GetRunning()[0]->GetScript(), root.ResolveChild("OnStart"));
  EXPECT_EQ(TakeFlowJournal(), "");
  manager.Update(0.1f);
  EXPECT_EQ(TakeFlowJournal(), "begun");
  EXPECT_TRUE(manager.GetRunning().IsEmpty());
}

TEST_F(ScriptRunnerTest, AManagerWithoutAWorldStepsNothing) {
  CScriptManager idle;
  // Before Start there is no root to find the script under.
  EXPECT_EQ(idle.Run(app.Script("quick")), kScriptMissing);
  idle.Start(nullptr, app.m_Database.GetRoot().ResolveChild("mission"), nullptr);
  EXPECT_EQ(idle.RunByName("guard"), kScriptStarted);
  idle.Update(0.1f);
  EXPECT_EQ(TakeFlowJournal(), "");
  // Without a world scripts are still accepted and queued, but Update leaves them alone: "OnStart"
  // and "guard" both remain.
  EXPECT_EQ(idle.GetRunning().GetCount(), 2u);
}

TEST_F(ScriptRunnerTest, EveryManagerWithScriptsStepsWhateverTheOthersHold) {
  // More managers than the groups their busy marks share, so that groups
  // hold several; half of them go while their scripts run, a quarter are
  // cleared, and every manager left with a script must still step it.
  std::vector<std::unique_ptr<CScriptManager>> managers(1200);
  for (std::unique_ptr<CScriptManager>& each : managers) {
    each = std::make_unique<CScriptManager>();
    each->Start(world.Get(), app.Scripts(), world.Get());
    ASSERT_EQ(each->RunByName("exclusive_script"), kScriptStarted);
  }
  // By index modulo 4, managers 0 and 2 are destroyed, 1 is cleared and 3 keeps its script, so 300
  // of the 1200 still have something to step.
  for (size_t i = 0; i < managers.size(); i += 2) managers[i].reset();
  for (size_t i = 1; i < managers.size(); i += 4) managers[i]->Clear();
  for (const std::unique_ptr<CScriptManager>& each : managers) {
    if (each) each->Update(0.5f);
  }
  for (size_t i = 3; i < managers.size(); i += 4) {
    ASSERT_EQ(managers[i]->GetRunning().GetCount(), 1u) << i;
    // The refusal proves that the instance is still in its wait at 0.5 s; the 0.6 s below must
    // then end it in each of these managers.
    EXPECT_EQ(managers[i]->RunByName("exclusive_script"), kScriptRunning) << i;
  }
  for (const std::unique_ptr<CScriptManager>& each : managers) {
    if (each) each->Update(0.6f);
  }
  for (size_t i = 3; i < managers.size(); i += 4) EXPECT_TRUE(managers[i]->GetRunning().IsEmpty()) << i;
  TakeFlowJournal();
}

TEST_F(ScriptRunnerTest, BlocksAndElseChainsMoveThePosition) {
  struct Case {
    const char* script;
    const char* noted;
  };
  // Children of a plain instruction or a plain node are not entered. An else branch runs only
  // straight after a failed condition: not after a block that ran, a plain instruction, or a
  // condition that held without children. In "nested_fail" the inner failure ends the outer block
  // and must not reach the outer else.
  const Case cases[] = {
      {"plain", "end"},
      {"failed_if", "else_ran end"},
      {"chain", "c_ran end"},
      {"after_block", "a_ran end"},
      {"after_plain", "first end"},
      {"empty_if", "end"},
      {"nested_fail", "inside end"},
  };
  for (const Case& c : cases) EXPECT_EQ(RunOnce(c.script), c.noted) << c.script;
  // With my_b unset the chain fell through to its else; set to 1, the middle branch holds and the
  // else is skipped.
  manager.GetVariables()->SetI32("my_b", 1);
  EXPECT_EQ(RunOnce("chain"), "b_ran end");
  EXPECT_TRUE(manager.GetRunning().IsEmpty());
}

TEST_F(ScriptRunnerTest, DeepNestingRunsWithoutRecursion) {
  const CDBNodePtr script = app.Scripts().GetOrAddChild("deep");
  CDBNodePtr block = script;
  for (int depth = 0; depth < 1000; ++depth) {
    block = block.FindOrCreateChild("t_if", nullptr);
    block->SetString("c", "1");
  }
  block.FindOrCreateChild("t_note", "bottom");
  script.FindOrCreateChild("t_note", "top");
  // "top" is noted only if the position climbs back out of all 1000 blocks, within this one
  // Update.
  EXPECT_EQ(RunOnce("deep"), "bottom top");
  EXPECT_TRUE(manager.GetRunning().IsEmpty());
}

TEST_F(ScriptRunnerTest, ASelfRestartingScriptLetsTheUpdateEnd) {
  const CDBNodePtr script = app.Scripts().GetOrAddChild("again");
  // The script starts itself while it is still running, which an exclusive script would be
  // refused.
  script->SetBool("exclusive", false);
  script.FindOrCreateChild("t_run", "again")->SetString("script", "again");
  ASSERT_EQ(manager.Run(script), kScriptStarted);
  manager.Update(0.1f);
  // Each step starts the next instance, which the pass steps until its limit.
  ASSERT_EQ(manager.GetRunning().GetCount(), 1u);
  // Held, so that the next instance cannot be made in its freed block.
  const TSmartPtr<CScriptInstance> waiting = manager.GetRunning()[0];
  EXPECT_FALSE(waiting->IsFinished());
  manager.Update(0.1f);
  ASSERT_EQ(manager.GetRunning().GetCount(), 1u);
  EXPECT_TRUE(waiting->IsFinished());
  EXPECT_NE(manager.GetRunning()[0], waiting);
  EXPECT_FALSE(manager.GetRunning()[0]->IsFinished());
}

}  // namespace
}  // namespace vost::test
