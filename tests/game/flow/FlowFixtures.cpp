/*
 * Gives the flow tests a small instruction set and an application whose console writes to the same
 * journal. Scripted notes and "cmd:" lines land in one list in the order they happen, so a single
 * string comparison checks a whole run. That list belongs to the process: building a CFlowTestApp
 * clears it, and TakeFlowJournal empties it on each read.
 */
#include "FlowFixtures.h"

#include "files/FileDevice.h"
#include "flow/ScriptInstance.h"
#include "flow/ScriptManager.h"
#include "gameapp/GameKinds.h"

#include <gtest/gtest.h>

namespace vost::test {

VOST_DEFINE_RTTI(CTestNote, "CTestNote", CDBFlowInstruction);
VOST_DEFINE_CLASS_RECORD(CTestNote, "tNOT", "t_note");
VOST_DEFINE_RTTI(CTestWait, "CTestWait", CDBFlowInstruction);
VOST_DEFINE_CLASS_RECORD(CTestWait, "tWAI", "t_wait");
VOST_DEFINE_RTTI(CTestIf, "CTestIf", CDBFlowInstruction);
VOST_DEFINE_CLASS_RECORD(CTestIf, "tIF_", "t_if");
VOST_DEFINE_RTTI(CTestElseIf, "CTestElseIf", CTestIf);
VOST_DEFINE_CLASS_RECORD(CTestElseIf, "tEIF", "t_elif");
VOST_DEFINE_RTTI(CTestElse, "CTestElse", CDBFlowInstruction);
VOST_DEFINE_CLASS_RECORD(CTestElse, "tELS", "t_else");
VOST_DEFINE_RTTI(CTestSet, "CTestSet", CDBFlowInstruction);
VOST_DEFINE_CLASS_RECORD(CTestSet, "tSET", "t_set");
VOST_DEFINE_RTTI(CTestRun, "CTestRun", CDBFlowInstruction);
VOST_DEFINE_CLASS_RECORD(CTestRun, "tRUN", "t_run");
VOST_DEFINE_RTTI(CTestRestart, "CTestRestart", CDBFlowInstruction);
VOST_DEFINE_CLASS_RECORD(CTestRestart, "tRST", "t_restart");

std::vector<std::string>& FlowJournal() {
  static std::vector<std::string> journal;
  return journal;
}

// Since reading also clears, each call returns only what was noted after the previous one; notes
// "a" and "b" give "a b", and an empty journal gives "".
std::string TakeFlowJournal() {
  std::string text;
  for (const std::string& line : FlowJournal()) text += (text.empty() ? "" : " ") + line;
  FlowJournal().clear();
  return text;
}

namespace {

/// Into the own block when it has children, else on to the next.
void EnterOrAdvance(CDBFlowInstruction& self, CScriptInstance& instance) {
  if (self.ChildCount() > 0) {
    instance.EnterBlock(CDBNodePtr(&self), 0);
  } else {
    // A branch that held but has no children passes false, so it gives a following else no
    // permission to run.
    instance.Advance(false);
  }
}

}  // namespace

void CTestNote::Start(CScriptInstance&) { FlowJournal().push_back(GetName().GetCStr()); }

void CTestWait::Start(CScriptInstance& instance) {
  FlowJournal().push_back(GetName().GetCStr());
  // The countdown lives in the instance and not in the node, so instances sharing one script node
  // keep separate waits.
  instance.m_fWaitTimer = GetReal("t", 1.0f);
}

void CTestWait::Update(CScriptInstance& instance, float dt) { instance.m_fWaitTimer -= dt; }

// Steps rarely hit 0 exactly, so an overshoot counts: 0.25 stepped by 0.1 is done after the third
// step.
bool CTestWait::IsDone(CScriptInstance& instance) { return instance.m_fWaitTimer <= 0.0f; }

void CTestIf::Next(CScriptInstance& instance) {
  if (GetValue(instance, GetString("c", String())) != 0) {
    EnterOrAdvance(*this, instance);
  } else {
    instance.Advance(true);
  }
}

void CTestElse::Next(CScriptInstance& instance) { EnterOrAdvance(*this, instance); }

void CTestSet::Start(CScriptInstance& instance) {
  // The value is read before the assignment is made, so a name assigned from itself gets its old
  // value.
  SetValue(instance, GetString("n", String()), GetValue(instance, GetString("v", String())));
}

void CTestRun::Start(CScriptInstance& instance) {
  if (CScriptManager* manager = instance.GetManager()) manager->RunByName(GetString("script", String()).GetCStr());
}

void CTestRestart::Start(CScriptInstance& instance) {
  CScriptManager* manager = instance.GetManager();
  // Runs from inside a script of the very manager it starts again.
  if (manager) manager->Start(instance.GetWorld(), manager->GetRoot(), manager->GetOwner());
}

CFlowTestApp::CFlowTestApp() : CEngineGameApp(nullptr) {
  RegisterGameKinds(m_Database);
  for (CClassRecord* record : {&CTestNote::ms_ClassRecord, &CTestWait::ms_ClassRecord, &CTestIf::ms_ClassRecord,
                               &CTestElseIf::ms_ClassRecord, &CTestElse::ms_ClassRecord, &CTestSet::ms_ClassRecord,
                               &CTestRun::ms_ClassRecord, &CTestRestart::ms_ClassRecord}) {
    // The kinds must be registered before Scripts() loads the file, whose nodes name them.
    m_Database.RegisterClass(record);
  }
  FlowJournal().clear();
  m_Parser.SetConsoleMode(true);
  m_Commands.Bind(this, &CFlowTestApp::OnCommand);
  for (const char* name : {"kill", "say", "result"}) m_Database.GetCommands().Register(0, name, "", m_Commands);
}

void CFlowTestApp::OnCommand(const CDBCommandCall& call, CContext*) {
  std::string line = "cmd:";
  for (u32 i = 0; i < call.m_pTokens->GetCount(); ++i)
    line += (i ? " " : "") + std::string((*call.m_pTokens)[i].text.GetCStr());
  FlowJournal().push_back(line);
  // Token 0 is the command's own name, so "result 1" returns "1", while a bare "result" sets no
  // text.
  if ((*call.m_pTokens)[0].text == "result" && call.m_pTokens->GetCount() > 1)
    m_Parser.SetReturnText((*call.m_pTokens)[1].text);
}

CDBNodePtr CFlowTestApp::Scripts() {
  CDBNodePtr scripts = m_Database.GetRoot().ResolveChild("scripts");
  // Later calls return the tree already loaded, including changes a test made to its nodes.
  if (scripts.IsValid()) return scripts;
  CFileDevice device(VOST_SOURCE_DIR "/tests/game/flow/data", nullptr);
  m_Database.SetFileSystem(&device);
  EXPECT_TRUE(m_Database.LoadFile("scripts.hxx", m_Database.GetRoot()));
  // The device is a local, so the database must let go of it before this function returns;
  // EXPECT_TRUE does not return early, so this runs even when loading failed.
  m_Database.SetFileSystem(nullptr);
  scripts = m_Database.GetRoot().ResolveChild("scripts");
  EXPECT_TRUE(scripts.IsValid());
  return scripts;
}

}  // namespace vost::test
