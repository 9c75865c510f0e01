// Flow values: literals, the three variable scopes, objects' properties and
// assignments, read and written by a plain instruction for an instance of
// the world's mission scripts; the kind's class record.

#include "FlowFixtures.h"
#include "flow/ScriptInstance.h"
#include "flow/ScriptManager.h"
#include "gameapp/GameKinds.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameWorld.h"
#include "world/WorldObject.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

// Reads and writes flow values by text through one plain instruction, on behalf of a script
// instance that belongs to the world's own script manager. Get and Set take the same names a
// script's data would use, so the tests see how a text is resolved: as a number, as a variable of
// the instance's manager or of the world's, or as an object and its property. The world is the
// owner too, and texts that resolve to nothing read as 0.
class FlowValueTest : public ::testing::Test {
 protected:
  // The manager is started first because the instance is made against it. The instance is declared
  // last, so it is released before the world that holds its manager.
  FlowValueTest() {
    world->m_ScriptManager.Start(world.Get(), app.Scripts(), world.Get());
    instance = new CScriptInstance(app.Script("quick"), &world->m_ScriptManager, world.Get());
  }
  i32 Get(const char* text) { return instruction->GetValue(*instance, String(text)); }
  void Set(const char* name, i32 value) { instruction->SetValue(*instance, String(name), value); }

  CFlowTestApp app;
  CBareServices services{&app};
  TSmartPtr<CGameWorld> world{new CGameWorld(services)};
  TSmartPtr<CDBFlowInstruction> instruction{new CDBFlowInstruction()};
  TSmartPtr<CScriptInstance> instance;
};

TEST_F(FlowValueTest, LiteralsAndUnknownTexts) {
  struct Case {
    const char* text;
    i32 value;
  };
  // Digits are read up to the first character that does not fit, so "12abc" is 12, and a leading 0
  // does not mean octal. An x in second place selects base 16 whatever digit precedes it: "7x10"
  // is 16. Values wrap at 32 bits, so 4294967295 is -1 and 0x100000001 is 1. There is no sign:
  // "-5" reads 0.
  const Case cases[] = {
      {"0x1F", 31}, {"0X", 0},        {"12abc", 12},        {"007", 7},        {"7x10", 16},
      {"-5", 0},    {"", 0},          {"4294967295", -1},   {"4294967296", 0}, {"0x100000001", 1},
      {"TMP_a", 0}, {"me.IsDead", 0}, {"nobody.IsDead", 0}, {"me", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Get(c.text), c.value) << c.text;
}

TEST_F(FlowValueTest, VariablesLiveInTheirScopes) {
  Set("tmp_a", 5);
  // Variable names ignore case after the prefix.
  EXPECT_EQ(Get("tmp_A"), 5);
  EXPECT_EQ(Get("tmp_a.b"), 0);
  Set("tmp_count", 3);
  // The prefix is part of the stored name, so my_count stays unset although tmp_count lies in the
  // same node.
  EXPECT_EQ(Get("my_count"), 0);
  EXPECT_EQ(Get("tmp_count"), 3);
  Set("my_count", -2);
  EXPECT_EQ(Get("my_count"), -2);
  EXPECT_EQ(Get("never"), 0);

  // Names that are no variable take nothing.
  for (const char* name : {"5", "", "me.IsDead", "plain", "MY_count"}) Set(name, 9);
  // tmp_a, tmp_count and my_count: "tmp_" and "my_" share the node.
  EXPECT_EQ(world->m_ScriptManager.GetVariables()->Count(), 3u);
}

TEST_F(FlowValueTest, AllVariablesAreTheWorldScripts) {
  ASSERT_EQ(world->m_ScriptManager.RunByName("world_values"), kScriptStarted);
  world->m_ScriptManager.Update(0.1f);
  CScriptManager second;
  second.Start(world.Get(), app.m_Database.GetRoot().ResolveChild("mission"), nullptr);
  TSmartPtr<CScriptInstance> other(new CScriptInstance(app.Script("quick"), &second, world.Get()));
  // The instance belongs to the second manager, yet finds the 4 that a script of the world's
  // manager stored: "all_" names lead to the world's variables from any manager, while "my_" names
  // stay with the instance's own.
  EXPECT_EQ(instruction->GetValue(*other, String("all_n")), 4);
  EXPECT_EQ(instruction->GetValue(*other, String("my_n")), 0);
  instruction->SetValue(*other, String("all_n"), 6);
  EXPECT_EQ(Get("my_n"), 0);
  EXPECT_EQ(Get("all_n"), 6);
}

TEST_F(FlowValueTest, AOnceFlagIsNoVariable) {
  ASSERT_EQ(world->m_ScriptManager.RunByName("my_s"), kScriptStarted);
  world->m_ScriptManager.Update(0.1f);
  // The runner records that a "once" script ran as a bool under the script's name, in the node
  // that also holds the variables. Reading the same name as a flow value must not turn that flag
  // into a 1.
  EXPECT_TRUE(world->m_ScriptManager.GetVariables()->GetBool("my_s", false));
  EXPECT_EQ(Get("my_s"), 0);
}

TEST_F(FlowValueTest, ObjectsAreTheOwnerAndTheLocatorsSpawnedObjects) {
  EXPECT_EQ(CDBFlowInstruction::FindScriptObject(*instance, String("ME")), world.Get());
  const CDBNodePtr locators = app.m_Database.GetRoot().GetOrAddChild("locators");
  world->m_spLocators->SetSourceNode(locators);
  TSmartPtr<CDBGameLocator> guard(new CDBGameLocator());
  guard->SetName("guard");
  ASSERT_TRUE(world->m_spLocators->AddInstance(CDBNodePtr(guard.Get())));
  EXPECT_EQ(CDBFlowInstruction::FindScriptObject(*instance, String("guard")), nullptr);
  TSmartPtr<CWorldObject> body(new CWorldObject());
  guard->m_SpawnedObject = body.Get();
  EXPECT_EQ(CDBFlowInstruction::FindScriptObject(*instance, String("guard")), body.Get());
  EXPECT_EQ(CDBFlowInstruction::FindScriptObject(*instance, String("_last")), body.Get());
  EXPECT_EQ(Get("guard.IsDead"), 0);
  // This drops the owning reference. The locator's link does not keep the object alive, and the
  // name finds nothing afterwards instead of a stale pointer.
  body.Reset();
  EXPECT_EQ(CDBFlowInstruction::FindScriptObject(*instance, String("guard")), nullptr);
  EXPECT_EQ(CDBFlowInstruction::FindScriptObject(*instance, String("nobody")), nullptr);
}

TEST(FlowKindTest, TheInstructionKindIsRegistered) {
  CDBManager db;
  RegisterGameKinds(db);
  const CClassRecord& record = CDBFlowInstruction::ms_ClassRecord;
  EXPECT_EQ(record.m_uTag, FourCC("fINS"));
  EXPECT_STREQ(record.m_pszKindName, "f_instr");
  EXPECT_EQ(record.m_uMinVersion, 0u);
  EXPECT_EQ(record.m_uMaxVersion, 0u);
  EXPECT_EQ(record.GetType(), &CDBFlowInstruction::ms_RTTI);
  // The lookup must give the very record the class holds, not an equal copy.
  EXPECT_EQ(db.GetRegistry().FindByName("f_instr"), &record);
  TSmartPtr<CDBNode> made = db.CreateNode("f_instr", false);
  EXPECT_TRUE(KindCast<CDBFlowInstruction>(made.Get()));
  // A node made by kind name can in turn allocate another of its own kind.
  EXPECT_TRUE(KindCast<CDBFlowInstruction>(made->Allocate().Get()));
}

}  // namespace
}  // namespace vost::test
