// GetDBNode: database nodes by path text from the application's database.

#include "app/DBLookup.h"
#include "app/EngineGameApp.h"
#include "database/DBManager.h"
#include "database/DBURL.h"

#include <gtest/gtest.h>

namespace vost {
namespace {

class CTestApp : public CEngineGameApp {
 public:
  CTestApp() : CEngineGameApp(nullptr) {}
  CDBManager* GetDBManager() override { return &m_Database; }
  CDBManager m_Database;
};

TEST(GetDBNode, PathsResolveFromTheRoot) {
  CTestApp app;
  EXPECT_EQ(CEngineGameApp::Get(), &app);
  const CDBNodePtr root = app.m_Database.GetRoot();
  const CDBNodePtr ui = root.GetOrAddChild("game").GetOrAddChild("ui");
  ui->SetI32("width", 480);

  // A null path, an empty one and a lone slash each stand for the root.
  for (const char* path : {static_cast<const char*>(nullptr), "", "/"}) {
    EXPECT_EQ(GetDBNode(&app, path), root) << (path ? path : "null");
  }
  // The leading slash may be left out and letter case does not count, unlike the state names of
  // CAppStateManager.
  for (const char* path : {"/game.ui", "game.ui", "/GAME.UI"}) {
    EXPECT_EQ(GetDBNode(&app, path), ui) << path;
    EXPECT_EQ(GetDBNodeIn(&app.m_Database, path), ui) << path;
  }
  // "width" is a value on the "ui" node, not a child node, so a path ending in it finds nothing.
  EXPECT_TRUE(GetDBNode(&app, "/game.ui.width").IsNull());
  EXPECT_TRUE(GetDBNode(&app, "/game.missing").IsNull());
}

TEST(GetDBNode, NothingWithoutADatabase) {
  EXPECT_TRUE(GetDBNode(nullptr, "/").IsNull());
  EXPECT_TRUE(GetDBNodeIn(nullptr, "/").IsNull());
  {
    // The plain engine application has no database. The inner block ends it, so that Get() can be
    // checked for null afterwards.
    CEngineGameApp app(nullptr);
    EXPECT_TRUE(GetDBNode(&app, "/").IsNull());
  }
  EXPECT_EQ(CEngineGameApp::Get(), nullptr);
}

}  // namespace
}  // namespace vost
