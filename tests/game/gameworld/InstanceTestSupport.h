#pragma once

// The instance tests' world: an engine application whose database holds the
// engine's and the game's kinds, so that containers and locators resolve
// definitions by path as they do in the game; the level fixture of
// data/instances compiled with dbtool and read back; and the rename counter
// held at a value for a test.

#include "../../foundation/ExternalTool.h"
#include "../services/EngineTestServices.h"
#include "DBPath.h"
#include "app/EngineGameApp.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBNodePtr.h"
#include "files/FileDevice.h"
#include "gameapp/GameKinds.h"
#include "kinds/EngineDBKinds.h"

#include <gtest/gtest.h>

#include <string>

namespace vost::test {

/// The process's application for the test's length, with its database.
class CInstanceTestApp : public CEngineGameApp {
 public:
  CInstanceTestApp() : CEngineGameApp(nullptr) { RegisterGameKinds(m_Database); }
  CDBManager* GetDBManager() override { return &m_Database; }
  CDBNodePtr Root() { return m_Database.GetRoot(); }
  /// The node at the dotted path from the root, made on the way.
  CDBNodePtr Path(const char* path) { return FindOrMakePath(Root(), path); }

 private:
  // The engine's kinds join every database made after their slots are
  // filled, as in the game, which fills them at start-up. Filled here, before
  // the database below is made, so that a test sees the same kinds whether or
  // not an earlier test in the process filled them.
  struct SEngineKinds {
    SEngineKinds() { RegisterEngineDBKinds(); }
  };
  SEngineKinds m_EngineKinds;

 public:
  CDBManager m_Database;
  /// What the worlds of the tests reach the application through.
  CEngineTestServices m_Services{*this};
};

/// Sets the process-wide rename counter for a test and puts it back after.
class CRenameCounter {
 public:
  explicit CRenameCounter(u32 value) : m_uSaved(CDBNodePtr::ms_uRenameCounter) {
    CDBNodePtr::ms_uRenameCounter = value;
  }
  ~CRenameCounter() { CDBNodePtr::ms_uRenameCounter = m_uSaved; }

 private:
  u32 m_uSaved;
};

/// data/instances compiled by dbtool into `scratch`, then read into the
/// database's root; the world node, or null when something failed.
inline CDBNodePtr LoadCompiledLevel(CDBManager& database, const ScratchDir& scratch) {
  const std::string out = (scratch.GetPath() / "level.qvb").string();
  RunTool("cd '" VOST_SOURCE_DIR "/tests/game/gameworld/data' && '" VOST_DBTOOL "' compile instances -o '" + out + "'");
  CFileDevice device(scratch.GetPath().c_str(), nullptr);
  database.SetFileSystem(&device);
  const bool loaded = database.LoadFile("level.qvb", database.GetRoot());
  database.SetFileSystem(nullptr);
  EXPECT_TRUE(loaded);
  return database.GetRoot().ResolveChild("world");
}

}  // namespace vost::test
