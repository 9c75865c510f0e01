#pragma once

// The set-up tests' world: the game's application over sgbuild's folder
// (the boxman puppet), its floor at difficulty 4, with the puppets,
// samples, AI content and characters of data/db, the test gear and the
// set-up tests' creature loaded; a game world with a collision world; and
// characters set up from their definitions in it.

#include "../gameworld/LevelTestSupport.h"
#include "CharacterFixtures.h"
#include "characters/GameCharacter.h"
#include "floors/FloorDifficulty.h"
#include "gameapp/App.h"
#include "gameworld/GameCollisionWorld.h"
#include "gameworld/GameWorld.h"
#include "items/DBGameWeaponDef.h"
#include "shaders/ASInstanceEnv.h"
#include "world/CollisionWorld.h"
#include "world/PhysicsNode.h"
#include "world/StaticCollision.h"
#include "world/WorldLocator.h"

#include <string>
#include <vector>

namespace vost::test {

/// Difficulty 4, as Recompute gives it for d = 4: creature health times
/// 100 + 15 x 4, their weapons' damage times 100 + 20 x 4 and their speed
/// times 0.9 + 0.007 x 4 (a fresh floor difficulty answers 0 for each, which
/// left every creature harmless and standing still).
class CFloor4 : public CFloorDifficulty {
 public:
  i32 GetHealthScale() const override { return 160; }
  i32 GetDamageScale() const override { return 180; }
  float GetSpeedScale() const override { return 0.928f; }
};

/// The game's application over sgbuild's folder, its floor at difficulty 4,
/// with the puppets, samples, AI content and characters of data/db, the
/// test gear and the set-up tests' creature loaded.
class CSetupApp : public CApp {
 public:
  explicit CSetupApp(CPlatform* platform) : CApp(platform) {
    RegisterEngineFactoryHolders();
    SetFactoryContext(new CFactoryContext());
    GetContext().m_spFloorDifficulty = new CFloor4();
    for (const char* name : {"puppets.hxx", "samples.hxx", "ai.hxx", "actors.hxx"})
      Load(VOST_SOURCE_DIR "/data/db", name);
    for (const char* name : {"gear.hxx", "setup.hxx"}) Load(VOST_SOURCE_DIR "/tests/game/characters/data", name);
  }
  CDBNodePtr Node(const char* path) { return GetDBManager()->GetRoot().ResolveString(String(path)); }
  /// Reads the text source `name` of `folder` into the root.
  void Load(const char* folder, const char* name) {
    CDBManager* database = GetDBManager();
    CFileDevice device(folder, nullptr);
    IFileSystem* files = database->GetFileSystem();
    database->SetFileSystem(&device);
    EXPECT_TRUE(database->LoadFile(name, database->GetRoot())) << name;
    database->SetFileSystem(files);
  }
};

/// A level test world of `app`, linked to its services, with a collision
/// world over an empty static grid.
class CSetupWorld : public CLevelTestWorld {
 public:
  explicit CSetupWorld(CDBManager& database) : CLevelTestWorld(database) { AddCollision(); }
  /// The same world made with `services`, whose database it reads.
  explicit CSetupWorld(IGameServices& services) : CLevelTestWorld(services) { AddCollision(); }
  ~CSetupWorld() override { m_spCollisionWorld->Clear(); }
  void SetWorldNode(const CDBNodePtr& node) { m_WorldNode = node; }
  u32 NodesInCells() const { return m_spCollisionWorld->GetPoolUsed(); }

  TSmartPtr<CStaticCollision> m_spStatic;

 private:
  void AddCollision() {
    m_spCollisionWorld = CreateCollisionWorld();
    m_spStatic = new CStaticCollision();
    EXPECT_TRUE(m_spStatic->Setup(Vec3{7, 7, 7}, Vec3{-100, -100, -40}, Vec3{100, 100, 40}));
    EXPECT_TRUE(m_spCollisionWorld->SetStaticCollision(m_spStatic.Get()));
  }
};

class CSetupCharacter : public CGameCharacter {
 public:
  CSetupCharacter(CWorld* world, const CDBNodePtr& def) {
    m_pWorld = world;
    SetDef(def);
  }
  // The bodies end only with the instance.
  ~CSetupCharacter() override { OnDestroy(); }
};

class SetupTest : public ::testing::Test {
 protected:
  SetupTest() { CRenderDevice::Set(&m_Device); }
  ~SetupTest() override {
    m_aMade.clear();
    m_World.Reset();
    CRenderDevice::Set(nullptr);
  }
  /// A copy of the test creature named `name`, each under a parent of its
  /// own (names are found whatever their case).
  CDBNodePtr Copy(const char* name) {
    const std::string parent = "copies" + std::to_string(m_uCopies++);
    const CDBNodePtr made =
        m_App.GetDBManager()->GetRoot().GetOrAddChild(parent.c_str()).InstantiateFromURL("/setup_tests.creature", name);
    EXPECT_EQ(made.GetName(), name);
    return made;
  }
  /// A character of `def` set up in the world (the local player when
  /// `player`); `ok` is what the set-up answered.
  CSetupCharacter& Make(const CDBNodePtr& def, bool player = false, bool* ok = nullptr) {
    EXPECT_TRUE(def.IsValid());
    m_aMade.emplace_back(new CSetupCharacter(m_World.Get(), def));
    CSetupCharacter& made = *m_aMade.back();
    if (player) m_World->m_LocalPlayer = &made;
    const bool done = made.InitFromDef();
    if (ok) {
      *ok = done;
    } else {
      EXPECT_TRUE(done);
    }
    return made;
  }

  CRenderDevice m_Device;
  CCharacterPlatform m_Platform{SgbuildFolder()};
  CSetupApp m_App{&m_Platform};
  TSmartPtr<CSetupWorld> m_World{new CSetupWorld(m_App)};
  std::vector<TSmartPtr<CSetupCharacter>> m_aMade;
  u32 m_uCopies = 0;
};

/// A locator named `name` at `position` whose instance node is `instance`.
inline CWorldLocator Locator(const char* name, const Vec3& position, const CDBNodePtr& instance) {
  CWorldLocator locator;
  locator.m_strName = name;
  locator.m_Transform.rows[3] = position;
  locator.m_Def = instance;
  return locator;
}

}  // namespace vost::test
