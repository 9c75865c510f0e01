#pragma once

// The script command tests' world: the damage tests' world with a console
// "signal" command that hands its line to one chosen character, so the
// lines run through the database's parser as flow scripts send them;
// locators and paths by name; and an AI controller that records its orders.

#include "CommandLineFixtures.h"
#include "DamageFixtures.h"
#include "database/DBParser.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GamePaths.h"

#include <string>

namespace vost::test {

/// Keeps the last order it is given, and what it was told to set up.
class COrderAI : public CRecordingAI {
 public:
  explicit COrderAI(CGameCharacter* character) : CRecordingAI(character) {}
  void Setup(CWorldLocator& locator) override {
    m_SetupAt = locator.m_Transform;
    ++m_iSetups;
  }
  void SetPatrolPath(const String& name) override { m_Calls.push_back(std::string("path ") + name.GetCStr()); }
  i32 Mode() const { return m_Brain.m_iOrderMode; }
  i32 Priority() const { return m_Brain.m_iOrderPriority; }
  CRefObject* Target() const { return m_Brain.m_pOrderObject.Get(); }
  bool OneWay() const { return m_bPatrolOneWay != 0; }

  Matrix43 m_SetupAt;
  i32 m_iSetups = 0;
};

class CommandTest : public DamageTest {
 protected:
  CommandTest() {
    m_Listener.Bind(this, &CommandTest::OnSignal);
    m_App.GetDBManager()->GetCommands().Register(0, "signal", "", m_Listener);
    m_Sources = m_App.GetDBManager()->GetRoot().GetOrAddChild("command_tests");
    m_World->m_spLocators->SetSourceNode(m_Sources.GetOrAddChild("locators"));
    m_World->m_spPaths->SetSourceNode(m_Sources.GetOrAddChild("paths"));
    // As the console runs a line: a command, from the root.
    m_Parser.SetConsoleMode(true);
    m_Parser.SetCurrentNode(m_App.GetDBManager()->GetRoot());
  }
  ~CommandTest() override { m_App.GetDBManager()->GetCommands().RemoveOwner(m_Listener); }

  /// Runs the console line `line` with `target` answering "signal"; the
  /// character's answer, or -1 when the line did not reach it.
  i32 Run(CGameCharacter& target, const std::string& line) {
    m_pTarget = &target;
    m_iAnswer = -1;
    m_Parser.ParseLine(String(line.c_str()));
    m_pTarget = nullptr;
    return m_iAnswer;
  }
  /// A locator at cell (x, z) facing the cell `lookAt` (none: -1).
  CDBGameLocator& AddLocator(const char* name, i32 x, i32 z, u32 lookAt = 0xFFFFFFFFu) {
    CDBGameLocator* locator =
        KindCast<CDBGameLocator>(m_Sources.GetOrAddChild("locators").FindOrCreateChild("gloc", name).Get());
    EXPECT_NE(locator, nullptr);
    locator->m_uPositionKey = CWorldGrid::MakeKey(x, z);
    locator->m_uLookAtKey = lookAt;
    return *locator;
  }
  void AddPath(const char* name) { m_Sources.GetOrAddChild("paths").FindOrCreateChild("gpath", name); }
  static COrderAI& OrderAI(CGameCharacter& c) {
    c.SetAI(new COrderAI(&c));
    return static_cast<COrderAI&>(*c.GetAI());
  }

  void OnSignal(const CDBCommandCall& call, CContext*) {
    if (m_pTarget) m_iAnswer = m_pTarget->OnScriptCommand(call);
  }

  CDBCommandListener m_Listener;
  CDBParser m_Parser{m_App.GetDBManager()};
  CDBNodePtr m_Sources;
  CGameCharacter* m_pTarget = nullptr;
  i32 m_iAnswer = -1;
};

}  // namespace vost::test
