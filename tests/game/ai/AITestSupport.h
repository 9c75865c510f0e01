#pragma once

// The AI tests' world: a database with the test definitions of data/ai.hxx,
// a game world whose grid the tests build cell by cell, characters set up
// in it from those definitions with their controllers, and a platform whose
// random source the tests script.

#include "../characters/CharacterFixtures.h"
#include "ai/AIController.h"
#include "characters/GameCharacter.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "files/FileDevice.h"
#include "gameapp/GameKinds.h"
#include "gameworld/GameWorld.h"
#include "kinds/EngineDBKinds.h"
#include "platform/Platform.h"

#include <gtest/gtest.h>

namespace vost::test {

/// The scripted random source as the platform's.
class CAIPlatform : public CPlatform {
 public:
  CAIPlatform() { SetInstance(this); }
  IRandom* GetRandom() override { return &m_Random; }
  void Log(const char*) override {}

  CScriptedRandom m_Random;
};

class AIFixture : public ::testing::Test {
 protected:
  AIFixture() {
    RegisterGameKinds(m_Database);
    Load(VOST_SOURCE_DIR "/tests/game/ai/data", "ai.hxx");
  }

  void Load(const char* folder, const char* name) {
    CFileDevice device(folder, nullptr);
    m_Database.SetFileSystem(&device);
    EXPECT_TRUE(m_Database.LoadFile(name, m_Database.GetRoot())) << name;
    m_Database.SetFileSystem(nullptr);
  }

  /// The node `url` names from the root.
  CDBNodePtr Node(const char* url) { return m_Database.GetRoot().ResolveString(String(url)); }
  /// The test definition `name`'s "ai" node.
  CDBNodePtr AIDef(const char* name) { return Node((String("/ai_tests.") + name + ".ai").GetCStr()); }

  /// A character of the world made from the test definition `name` (none
  /// for null), with its controller.
  TSmartPtr<CGameCharacter> AddCharacter(const char* name = nullptr) {
    // The definition, id and world as the world stores them, without the
    // character's own set-up (no puppet or bodies: the tests' definitions
    // hold only what the AI reads).
    struct CBareCharacter : public CGameCharacter {
      CBareCharacter(const CDBNodePtr& def, u32 id, CWorld* world) {
        m_Def = def;
        m_uiId = id;
        m_pWorld = world;
      }
    };
    const CDBNodePtr def = name ? Node((String("/ai_tests.") + name).GetCStr()) : CDBNodePtr();
    TSmartPtr<CGameCharacter> character(new CBareCharacter(def, ++m_uIds, m_pWorld.Get()));
    character->SetAI(CAIController::Create(character.Get()));
    EXPECT_TRUE(character->GetAI());
    return character;
  }

  static u32 Key(i32 x, i32 z) { return CWorldGrid::MakeKey(x, z); }
  CWorldGrid::SGridCell& Cell(i32 x, i32 z) { return *m_pWorld->m_Grid.GetCell(Key(x, z)); }
  /// A block 2 units tall on the cell: no walker climbs it.
  void Wall(i32 x, i32 z) { Cell(x, z).m_iOccupantHeight = 512; }

  CAIPlatform m_Platform;
  // The engine's kinds before the database that takes them.
  bool m_bEngineKinds = (RegisterEngineDBKinds(), true);
  CDBManager m_Database;
  TSmartPtr<CGameWorld> m_pWorld{new CGameWorld()};
  u32 m_uIds = 0;
};

}  // namespace vost::test
