#pragma once

// The level tests' world: a platform whose random source the tests seed, an
// engine application whose database holds the engine's and the game's kinds
// (so the world's factory makes characters by their "type") with bare
// services over it, and a game world with a bare scene that records every
// object it is asked to create.

#include "DBPath.h"
#include "app/EngineGameApp.h"
#include "database/DBFactory.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBNodePtr.h"
#include "files/FileDevice.h"
#include "gameapp/GameKinds.h"
#include "gameworld/BareServices.h"
#include "gameworld/GameWorld.h"
#include "kinds/EngineDBKinds.h"
#include "platform/Platform.h"
#include "scenegraph/SGGroup.h"
#include "services/GameServices.h"
#include "world/WorldLocator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace vost::test {

/// The process's platform for the test's length.
class CLevelTestPlatform : public CPlatform {
 public:
  CLevelTestPlatform() { SetInstance(this); }
  /// Kept, one entry a call.
  void Log(const char* text) override { m_Log.push_back(text); }
  std::vector<std::string> m_Log;
};

/// The process's application, with a database of every kind.
class CLevelTestApp : public CEngineGameApp {
 public:
  explicit CLevelTestApp(CPlatform* platform) : CEngineGameApp(platform), m_pDatabase(MakeDatabase()) {}
  CDBManager* GetDBManager() override { return m_pDatabase.get(); }
  /// The application's services for the worlds made with it: its database
  /// and engine managers, no game services until the test sets them.
  CBareServices& Services() { return m_Services; }
  CDBNodePtr Root() { return m_pDatabase->GetRoot(); }
  /// A plain node at the dotted path from the root, made on the way; found
  /// by name even where a step is a kind name ("plate").
  CDBNodePtr Path(const char* path) { return FindOrMakePath(Root(), path); }
  /// Reads the text source `name` of `folder` into the root.
  void Load(const char* folder, const char* name) {
    CFileDevice device(folder, nullptr);
    m_pDatabase->SetFileSystem(&device);
    EXPECT_TRUE(m_pDatabase->LoadFile(name, m_pDatabase->GetRoot())) << name;
    m_pDatabase->SetFileSystem(nullptr);
  }
  /// A plain node at `path` whose "type" is `type`.
  CDBNodePtr Def(const char* path, const char* type) {
    CDBNodePtr node = Path(path);
    node->SetString("type", type);
    return node;
  }

 private:
  static CDBManager* MakeDatabase() {
    RegisterEngineDBKinds();
    CDBManager* database = new CDBManager();
    RegisterGameKinds(*database);
    return database;
  }

  std::unique_ptr<CDBManager> m_pDatabase;
  CBareServices m_Services{this};
};

/// What the world was asked to create.
struct SCreateCall {
  CDBNodePtr m_Def;
  std::string m_Name;
  Matrix43 m_Transform;
  CDBNodePtr m_Instance;
  u32 m_uFlags = 0;
  u32 m_uId = 0;
};

/// A game world with an empty scene and the database's object factory.
class CLevelTestWorld : public CGameWorld {
 public:
  explicit CLevelTestWorld(CDBManager& database) { Init(database); }
  /// The same world made with `services`, whose database it reads.
  explicit CLevelTestWorld(IGameServices& services) : CGameWorld(services) { Init(*services.GetDBManager()); }
  CWorldObject* CreateObject(CDBNodePtr& def, const CWorldLocator* instance, u32 id, u32 extra) override {
    SCreateCall call;
    call.m_Def = def;
    call.m_uId = id;
    if (instance) {
      call.m_Name = instance->m_strName.GetCStr();
      call.m_Transform = instance->m_Transform;
      call.m_Instance = instance->m_Def;
      call.m_uFlags = instance->m_uiInstanceFlags;
    }
    m_aCalls.push_back(call);
    return CGameWorld::CreateObject(def, instance, id, extra);
  }

  std::vector<SCreateCall> m_aCalls;

 private:
  void Init(CDBManager& database) {
    m_spSceneRoot = new CSGGroup();
    m_pSceneGroup = m_spSceneRoot.Get();
    m_pObjectRegistry = CDBFactory::GetRegistry(database, "worldobject");
  }
};

}  // namespace vost::test
