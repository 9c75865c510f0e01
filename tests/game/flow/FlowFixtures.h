#pragma once

// The flow tests' instruction kinds, registered on the test's database beside
// the game's: they note what runs in one journal, wait, test a condition and
// hand over with or without else permission, answer IsElseBranch, enter
// their own blocks, assign values and start scripts on their manager (as a
// console line would). A test database made here also reads the scripts of
// data/scripts.hxx.
//
//   t_note     done at once; notes its name when it starts
//   t_wait     notes its name, then waits "t" seconds (real, default 1)
//   t_if       enters its block (or moves on) when the value "c" is not 0,
//              else hands over with else permission
//   t_elif     t_if as an else branch
//   t_else     an else branch that enters its block
//   t_set      assigns the value "v" to the name "n" when it starts
//   t_run      runs the script "script" of its manager when it starts
//   t_restart  starts its manager afresh (same world, root and owner) when
//              it starts

#include "app/EngineGameApp.h"
#include "database/DBManager.h"
#include "database/DBParser.h"
#include "flow/FlowInstruction.h"
#include "gameworld/BareServices.h"

#include <string>
#include <vector>

namespace vost::test {

/// A wide text as UTF-8.
inline std::string Utf8(const StringW& text) {
  String narrow;
  narrow.AssignUtf8FromWide(text);
  return narrow.GetCStr();
}

/// What the fixture instructions noted, in order.
std::vector<std::string>& FlowJournal();
/// The journal joined by spaces, emptied.
std::string TakeFlowJournal();

class CTestNote : public CDBFlowInstruction {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  void Start(CScriptInstance& instance) override;
};

class CTestWait : public CDBFlowInstruction {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  void Start(CScriptInstance& instance) override;
  void Update(CScriptInstance& instance, float dt) override;
  bool IsDone(CScriptInstance& instance) override;
};

class CTestIf : public CDBFlowInstruction {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  void Next(CScriptInstance& instance) override;
};

class CTestElseIf : public CTestIf {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  bool IsElseBranch() const override { return true; }
};

class CTestElse : public CDBFlowInstruction {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  bool IsElseBranch() const override { return true; }
  void Next(CScriptInstance& instance) override;
};

class CTestSet : public CDBFlowInstruction {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  void Start(CScriptInstance& instance) override;
};

class CTestRun : public CDBFlowInstruction {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  void Start(CScriptInstance& instance) override;
};

class CTestRestart : public CDBFlowInstruction {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  void Start(CScriptInstance& instance) override;
};

/// The process's application with a database of the game's kinds and the
/// fixture kinds; Scripts() is data/scripts.hxx read into it. Its console
/// knows the commands "kill", "say" and "result": each notes its words in
/// the journal as "cmd:" and the words joined by spaces; "result" leaves its
/// argument as the line's result text.
class CFlowTestApp : public CEngineGameApp {
 public:
  CFlowTestApp();
  CDBManager* GetDBManager() override { return &m_Database; }
  CDBParser* GetParser() override { return &m_Parser; }
  /// The node "scripts" of data/scripts.hxx.
  CDBNodePtr Scripts();
  CDBNodePtr Script(const char* name) { return Scripts().ResolveChild(name); }

  CDBManager m_Database;
  CDBParser m_Parser{&m_Database, nullptr};

 private:
  void OnCommand(const CDBCommandCall& call, CContext* context);

  CDBCommandListener m_Commands;
};

}  // namespace vost::test
