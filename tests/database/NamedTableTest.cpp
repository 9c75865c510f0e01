// The console command table and running command statements, also while the
// handlers change the table.

#include "DBFixtures.h"
#include "database/DBManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vost;
using namespace vost::test;

namespace {

using Log = std::vector<std::string>;

/// A registrant: logs "name:id:argument count" per call and then runs its
/// action, if any.
struct SOwner {
  SOwner(const char* n, Log& l) : name(n), log(l) { listener.Bind(this, &SOwner::OnCommand); }
  void OnCommand(const CDBCommandCall& call, CContext*) {
    log.push_back(name + ":" + std::to_string(call.m_uId) + ":" + std::to_string(call.m_pTokens->GetCount() - 1));
    EXPECT_EQ(call.m_uFlag, 1u);
    if (action) action(call);
  }
  std::string name;
  Log& log;
  std::function<void(const CDBCommandCall&)> action;
  CDBCommandListener listener;
};

TArray<SToken> Tokens(std::initializer_list<const char*> texts) {
  TArray<SToken> tokens;
  for (const char* text : texts) tokens.AppendNew()->text = text;
  return tokens;
}

}  // namespace

TEST(NamedTableTest, CallsEachListenerOnceInRegistrationOrder) {
  CDBManager db;
  CNamedTable& table = db.GetCommands();
  Log log;
  SOwner a("a", log), b("b", log);
  EXPECT_TRUE(table.Register(7, "help", "first", a.listener));
  EXPECT_TRUE(table.Register(8, "help", "usage", b.listener));
  EXPECT_TRUE(table.Register(9, "help", "usage 2", a.listener));  // listed once; id and help replaced
  EXPECT_EQ(table.GetCount(), 1u);
  EXPECT_STREQ(table.Find(String("help"))->m_strHelp.GetCStr(), "usage 2");

  CDBNodePtr node = AddChild(db.GetRoot(), "here");
  CDBNodePtr seen;
  b.action = [&seen](const CDBCommandCall& call) { seen = call.m_node; };
  EXPECT_TRUE(db.RunCommand(node, Tokens({"help", "x", "y"})));
  EXPECT_EQ(log, (Log{"a:9:2", "b:9:2"}));
  EXPECT_EQ(seen, node);

  // The command word is looked up lower-cased, whatever case the name was
  // registered in; nothing runs for a miss or an empty statement.
  log.clear();
  EXPECT_TRUE(db.RunCommand(node, Tokens({"HeLP"})));
  EXPECT_EQ(log, (Log{"a:9:0", "b:9:0"}));
  EXPECT_TRUE(table.Register(10, "Shout", "", a.listener));
  EXPECT_NE(table.Find(String("shout")), nullptr);
  log.clear();
  EXPECT_FALSE(db.RunCommand(node, Tokens({"nope"})));
  EXPECT_FALSE(db.RunCommand(node, TArray<SToken>()));
  EXPECT_TRUE(log.empty());

  // An entry without an id runs nothing.
  EXPECT_TRUE(table.Register(CNamedTable::kNoId, "idle", "", a.listener));
  EXPECT_FALSE(db.RunCommand(node, Tokens({"idle"})));
  EXPECT_TRUE(log.empty());
}

TEST(NamedTableTest, RemoveOwnerDropsCommandsLeftWithoutListeners) {
  CDBManager db;
  CNamedTable& table = db.GetCommands();
  Log log;
  SOwner a("a", log), b("b", log);
  table.Register(1, "shared", "", a.listener);
  table.Register(1, "shared", "", b.listener);
  table.Register(2, "own", "", a.listener);

  table.RemoveOwner(a.listener);
  EXPECT_EQ(table.Find(String("own")), nullptr);
  EXPECT_FALSE(db.RunCommand(CDBNodePtr(), Tokens({"own"})));
  EXPECT_TRUE(db.RunCommand(CDBNodePtr(), Tokens({"shared"})));
  EXPECT_EQ(log, (Log{"b:1:0"}));
  EXPECT_EQ(a.listener.GetSourceCount(), 0u);

  // A destroyed listener leaves its command in place, running nobody.
  log.clear();
  {
    SOwner c("c", log);
    table.Register(3, "brief", "", c.listener);
  }
  EXPECT_TRUE(db.RunCommand(CDBNodePtr(), Tokens({"brief"})));
  EXPECT_TRUE(log.empty());
}

TEST(NamedTableTest, SurvivesHandlersThatChangeTheTable) {
  CDBManager db;
  CNamedTable& table = db.GetCommands();
  Log log;
  SOwner first("first", log), second("second", log);
  auto doomed = std::make_unique<SOwner>("doomed", log);

  // The first handler takes itself out, destroys a later listener and adds
  // enough commands to move the table's entry store.
  first.action = [&](const CDBCommandCall&) {
    table.RemoveOwner(first.listener);
    doomed.reset();
    for (int i = 0; i < 300; ++i) table.Register(100 + i, ("extra" + std::to_string(i)).c_str(), "", first.listener);
  };
  table.Register(1, "go", "", first.listener);
  table.Register(1, "go", "", doomed->listener);
  table.Register(1, "go", "", second.listener);
  EXPECT_TRUE(db.RunCommand(CDBNodePtr(), Tokens({"go"})));
  EXPECT_EQ(log, (Log{"first:1:0", "second:1:0"}));
  EXPECT_EQ(table.GetCount(), 301u);

  // The only listener removes itself: the entry goes in the middle of its run.
  log.clear();
  second.action = [&](const CDBCommandCall&) { table.RemoveOwner(second.listener); };
  EXPECT_TRUE(db.RunCommand(CDBNodePtr(), Tokens({"go"})));
  EXPECT_EQ(log, (Log{"second:1:0"}));
  EXPECT_EQ(table.Find(String("go")), nullptr);
}

TEST(NamedTableTest, ListenersOutliveTheTable) {
  Log log;
  SOwner a("a", log);
  {
    CDBManager db;
    db.GetCommands().Register(1, "x", "", a.listener);
    db.GetCommands().Register(2, "y", "", a.listener);
    EXPECT_EQ(a.listener.GetSourceCount(), 2u);
  }
  EXPECT_EQ(a.listener.GetSourceCount(), 0u);
}
