// CWorldSceneWalk: the scene's animation walk ticks what the recursive walk
// ticks, in its order, idle world objects left out, also when a tick
// changes the children or an object's scene.

#include "scenegraph/SGGroup.h"
#include "world/WorldObject.h"
#include "world/WorldSceneWalk.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vost {
namespace {

/// Notes its name in the log when ticked, then runs its hook.
class CLoggingObject : public CSGObject {
 public:
  CLoggingObject(std::string* log, char name) : m_pLog(log), m_cName(name) {}
  TSmartPtr<CSGObject> CreateInstance() const override { return TSmartPtr<CSGObject>(); }
  void Animate(float /*dt*/) override {
    *m_pLog += m_cName;
    if (m_Hook) m_Hook();
  }
  std::function<void()> m_Hook;

 private:
  std::string* m_pLog;
  char m_cName;
};

/// A world object that forwards to its scene node when told to.
class CForwardingObject : public CWorldObject {
 public:
  void Forward(CSGObject* node) {
    m_uiWorldFlags |= kFlagUpdateScene;
    SetSceneNode(node);
  }
};

class WorldSceneWalkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_spRoot = new CSGGroup();
    m_spInner = new CSGGroup();
    m_spLate = new CForwardingObject();
    // a, an idle object, an inner group of b and the late object, c.
    m_spRoot->AddChild(Logger('a'));
    m_spRoot->AddChild(new CForwardingObject());
    m_spRoot->AddChild(m_spInner.Get());
    m_spInner->AddChild(Logger('b'));
    m_spInner->AddChild(m_spLate.Get());
    m_spRoot->AddChild(Logger('c'));
  }
  CLoggingObject* Logger(char name) { return new CLoggingObject(&m_Log, name); }
  /// What the walk ticked, in order.
  std::string Walk() {
    m_Log.clear();
    m_Walk.Animate(*m_spRoot, 0.1f);
    return m_Log;
  }

  std::string m_Log;
  CWorldSceneWalk m_Walk;
  TSmartPtr<CSGGroup> m_spRoot;
  TSmartPtr<CSGGroup> m_spInner;
  TSmartPtr<CForwardingObject> m_spLate;
};

TEST_F(WorldSceneWalkTest, TicksWhatTheRecursiveWalkTicksInItsOrder) {
  EXPECT_EQ(Walk(), "abc");
  EXPECT_EQ(Walk(), "abc");
  m_spLate->Forward(Logger('L'));
  EXPECT_EQ(Walk(), "abLc");
  m_spInner->AddChild(Logger('d'));
  EXPECT_EQ(Walk(), "abLdc");
  m_Log.clear();
  m_spRoot->Animate(0.1f);
  EXPECT_EQ(m_Log, "abLdc");
}

TEST_F(WorldSceneWalkTest, ATickThatChangesTheSceneHasTheRestWalkedLive) {
  EXPECT_EQ(Walk(), "abc");
  // b wakes the late object behind it and adds e to the root: the inner
  // loop goes on to the late object, the root's stops at its first count.
  auto* b = static_cast<CLoggingObject*>(m_spInner->GetChildObject(0));
  b->m_Hook = [this, b] {
    m_spLate->Forward(Logger('L'));
    m_spRoot->AddChild(Logger('e'));
    b->m_Hook = nullptr;
  };
  EXPECT_EQ(Walk(), "abLc");
  EXPECT_EQ(Walk(), "abLce");
  // a wakes the idle object after it: the root's loop goes on live.
  auto* a = static_cast<CLoggingObject*>(m_spRoot->GetChildObject(0));
  auto* idle = static_cast<CForwardingObject*>(m_spRoot->GetChildObject(1));
  a->m_Hook = [this, a, idle] {
    idle->Forward(Logger('I'));
    a->m_Hook = nullptr;
  };
  EXPECT_EQ(Walk(), "aIbLce");
  EXPECT_EQ(Walk(), "aIbLce");
}

}  // namespace
}  // namespace vost
