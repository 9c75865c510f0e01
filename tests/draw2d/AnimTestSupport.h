#pragma once

// The fixture of the UI sprite-animation tests: an engine application with a
// database that knows the animation kinds, a current animation manager, and
// the recording drawer of DrawTestSupport.h whose tile map is the
// application's plate registry (tiles "spark" and "MM_HERO" besides "plain").
// Helpers build animations, channels and keys under "/anims".

#include "DrawTestSupport.h"
#include "app/EngineGameApp.h"
#include "database/DBManager.h"
#include "draw2d/AnimManager.h"
#include "draw2d/DBAnimation.h"
#include "draw2d/UIAtlas.h"

#include <initializer_list>
#include <string>
#include <utility>

namespace vost::test {

class CAnimTestApp : public CEngineGameApp {
 public:
  CAnimTestApp() : CEngineGameApp(nullptr) { RegisterAnimNodes(m_Database); }
  CDBManager* GetDBManager() override { return &m_Database; }
  CDBManager m_Database;
};

/// A key as the tests write it: frame and raw value (all three components
/// the same unless a full vector is given).
struct SKey {
  i32 frame;
  Vec3 value;
  SKey(i32 f, float v) : frame(f), value{v, v, v} {}
  SKey(i32 f, const Vec3& v) : frame(f), value(v) {}
};

class AnimFixture : public DrawFixture {
 protected:
  void SetUp() override {
    DrawFixture::SetUp();
    m_pSpark = AddTile("spark", {0.0f, 0.0f, 0.5f, 0.5f}, 20, 10);
    m_pHero = AddTile("MM_HERO", {0.5f, 0.5f, 0.5f, 0.5f}, 8, 8);
    m_App.SetPlateRegistry(m_spTiles.Get());
    UIAtlas_Load(m_spTiles.Get());
    m_spManager = CAnimManager::Create();
    ASSERT_TRUE(m_spManager);
    CAnimManager::SetCurrent(m_spManager.Get());
    m_Anims = Root().FindOrCreateChild("node", "anims");
  }
  void TearDown() override {
    CAnimManager::Release(m_spManager);
    EXPECT_EQ(CAnimManager::GetCurrent(), nullptr);
    UIAtlas_Clear();
    m_App.SetPlateRegistry(nullptr);
    DrawFixture::TearDown();
  }

  CDBNodePtr Root() const { return m_App.m_Database.GetRoot(); }

  /// A "ui_anim" under "/anims".
  CDB_animation* Animation(const char* name, const char* box = "spark", i32 fps = 30) {
    const CDBNodePtr node = m_Anims.FindOrCreateChild("ui_anim", name);
    node->SetString("box", box);
    node->SetI32("fps", fps);
    return KindCast<CDB_animation>(node.GetNode());
  }
  /// A channel of `animation` with the keys in the order given.
  CDB_animchannel* Channel(CDB_animation* animation, const char* kind, std::initializer_list<SKey> keys,
                           const char* interpolation = nullptr) {
    const CDBNodePtr node =
        CDBNodePtr(animation).FindOrCreateChild("anim_channel", ("c" + std::to_string(m_iNames++)).c_str());
    node->SetString("channel", kind);
    if (interpolation) node->SetString("interpolation", interpolation);
    for (const SKey& key : keys) {
      const CDBNodePtr k = node.FindOrCreateChild("keyframe", ("k" + std::to_string(m_iNames++)).c_str());
      k->SetI32("frame", key.frame);
      k->SetVec3("value", key.value);
    }
    return KindCast<CDB_animchannel>(node.GetNode());
  }

  CAnimTestApp m_App;
  TSmartPtr<CAnimManager> m_spManager;
  CDBNodePtr m_Anims;
  CPlateTile* m_pSpark = nullptr;
  CPlateTile* m_pHero = nullptr;
  i32 m_iNames = 0;
};

}  // namespace vost::test
