#pragma once

// Test kinds of world objects and players, registered in a database's
// "worldobject" and "worldplayer" factories, and a world that has a scene and
// the registries without reading a level.

#include "database/DBFactory.h"
#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/ObjectRegistry.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGNode.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vost::test {

/// Every hook of the test kinds appends "<hook>:<id>" here.
inline std::vector<std::string>& HookLog() {
  static std::vector<std::string> log;
  return log;
}

inline void Note(const char* hook, u32 id) { HookLog().push_back(std::string(hook) + ":" + std::to_string(id)); }

/// "testobject": logs its hooks and runs the test's actions from them. A
/// definition with "reject" set fails InitFromDef; "attach" attaches the
/// object from ApplyInstance.
class CTestObject : public CWorldObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  bool InitFromDef() override {
    if (!CWorldObject::InitFromDef()) return false;
    return !m_Def || !m_Def->GetBool("reject", false);
  }
  void ApplyInstance(const CWorldLocator* instance) override {
    CWorldObject::ApplyInstance(instance);
    if (m_Def && m_Def->GetBool("attach", false)) m_pWorld->AttachObject(this);
  }
  void OnDestroy() override {
    ++m_iDestroyed;
    Note("destroy", m_uiId);
    if (m_OnDestroy) m_OnDestroy(this);
    CWorldObject::OnDestroy();
  }
  void Update(float) override {
    Note("update", m_uiId);
    if (m_OnUpdate) m_OnUpdate(this);
  }
  void PreRender() override {
    if (m_OnPreRender) m_OnPreRender(this);
  }

  int m_iDestroyed = 0;
  std::function<void(CTestObject*)> m_OnUpdate;
  std::function<void(CTestObject*)> m_OnDestroy;
  std::function<void(CTestObject*)> m_OnPreRender;
};

/// "testspatial": a test object with a scene node that has a spatial block.
class CTestSpatialObject : public CTestObject {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  bool InitFromDef() override {
    if (!CTestObject::InitFromDef()) return false;
    SetSceneNode(new CSGNode());
    return true;
  }
};

/// "notobject": a registered kind that is no world object.
class CNotAnObject : public CSerializable {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()
};

/// "testplayer".
class CTestPlayer : public CWorldPlayer {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  void OnDestroy() override {
    ++m_iDestroyed;
    Note("pdestroy", m_uiId);
  }
  void Update(float) override { Note("pupdate", m_uiId); }

  int m_iDestroyed = 0;
};

/// A world with a plain group as scene root and scene group, and the
/// database's registries, as a level read would leave them.
class CTestWorld : public CWorld {
 public:
  explicit CTestWorld(CDBManager& db, CNetManager* net = nullptr) : CWorld(net) {
    m_spSceneRoot = new CSGGroup();
    m_pSceneGroup = m_spSceneRoot.Get();
    m_pObjectRegistry = CDBFactory::GetRegistry(db, "worldobject");
    m_pPlayerRegistry = CDBFactory::GetRegistry(db, "worldplayer");
  }
  /// Runs `action` as the contact dispatch runs hooks: flag bit 1 set.
  template <typename F>
  void InPhysicsCallback(F&& action) {
    const u32 saved = GetFlags();
    SetFlags(saved | kFlagPhysicsCallbacks);
    action();
    SetFlags((GetFlags() & ~kFlagPhysicsCallbacks) | (saved & kFlagPhysicsCallbacks));
  }
  /// The update's object walk.
  void UpdateObjects() {
    WalkObjects([](CWorldObject* o) { o->Update(0.0f); });
  }
  using CWorld::m_spSceneRoot;
};

/// A database with the test kinds registered and a definition per kind:
/// "/defs.<kind>" with "type" = kind.
struct SWorldFixture : ::testing::Test {
  SWorldFixture() {
    HookLog().clear();
    CWorld::RegisterFactories(&db);
    CObjectRegistry* objects = CDBFactory::GetRegistry(db, "worldobject");
    objects->Insert(&CTestObject::ms_ClassRecord);
    objects->Insert(&CTestSpatialObject::ms_ClassRecord);
    objects->Insert(&CNotAnObject::ms_ClassRecord);
    CDBFactory::GetRegistry(db, "worldplayer")->Insert(&CTestPlayer::ms_ClassRecord);
    defs = db.GetRoot().GetOrAddChild("defs");
  }

  CDBNodePtr Def(const char* kind, const char* name = nullptr) {
    CDBNodePtr def = defs.GetOrAddChild(name ? name : kind);
    def->SetString("type", kind);
    return def;
  }

  CTestObject* Spawn(CWorld& world, const char* kind = "testobject") {
    CDBNodePtr def = Def(kind);
    return static_cast<CTestObject*>(world.Spawn(def, nullptr, 0));
  }

  CDBManager db;
  CDBNodePtr defs;
};

}  // namespace vost::test
