#pragma once

// The calm behaviours' tests: the puppets' application with the calm test
// level (data/calm/level.hxx: paths, locators, a script set), a world, and
// characters the tests place that reach every point they are sent to at
// once: a step updates a behaviour and, when it started "Goto" for itself,
// puts the character at the target and lets the walk succeed.

#include "AIActionTestSupport.h"
#include "ai/AIBehaviourFollow.h"
#include "ai/AIBehaviourPath.h"
#include "foundation/QuickRand.h"
#include "gameworld/GamePath.h"

#include <gtest/gtest.h>

#include <vector>

namespace vost::test {

inline void ExpectNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance);
  EXPECT_NEAR(actual.y, expected.y, tolerance);
  EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class CalmFixture : public PuppetFixture {
 protected:
  static constexpr float kDt = 0.25f;

  CalmFixture() {
    m_App.Load(VOST_SOURCE_DIR "/tests/game/ai/data/calm", "level.hxx");
    QuickRand::Seed(0);
  }

  CDBNodePtr Node(const char* url) { return m_App.Root().ResolveString(String("/calm_tests.") + url); }
  CDBNodePtr Path(const char* name) { return Node((String("paths.") + name).GetCStr()); }
  /// The position of the path's node `index`.
  Vec3 NodeAt(const char* path, u32 index) {
    const CDBGamePathNode* node = KindCast<CDBGamePathNode>(Path(path).GetChild(index).Get());
    EXPECT_NE(node, nullptr) << path << " " << index;
    return node ? node->GetPosition() : Vec3{};
  }

  TSmartPtr<CActionCharacter> Place(const Vec3& position) {
    TSmartPtr<CActionCharacter> made(new CActionCharacter(++m_uIds, m_pWorld.Get()));
    made->MoveTo(position);
    made->AI().m_vHomePos = position;
    return made;
  }

  /// One update of `task`; true when it started "Goto" for itself, which
  /// has then brought the character to its target.
  static bool Step(CAITask& task, CActionCharacter& c, float dt = kDt) {
    CAIActionGoto& go = c.AI().m_Goto;
    // A start shows as the task's token on a walk that had none.
    if (!go.IsRunning()) go.Reset();
    task.Update(dt);
    if (!(go.m_pToken == CAIToken(&task))) return false;
    Arrive(c);
    return true;
  }
  static void Arrive(CActionCharacter& c) {
    CAIActionGoto& go = c.AI().m_Goto;
    if (!go.IsRunning()) return;
    c.MoveTo(go.m_vTarget);
    go.Finish(true);
  }
  /// The nodes the walk sends the character to, `count` of them (fewer when
  /// the task stops first or 100 steps pass).
  static std::vector<i32> Walk(CAIFollowPath& task, CActionCharacter& c, size_t count) {
    std::vector<i32> nodes;
    for (int i = 0; i < 100 && nodes.size() < count && task.IsRunning(); ++i) {
      if (Step(task, c)) nodes.push_back(task.m_iNode);
    }
    return nodes;
  }
  /// Steps until `task` sends the character somewhere; the steps taken
  /// before that one, or -1 when `limit` steps pass.
  static int StepsUntilWalk(CAITask& task, CActionCharacter& c, int limit = 100) {
    for (int i = 0; i < limit; ++i) {
      if (Step(task, c)) return i;
    }
    return -1;
  }

  TSmartPtr<CGameWorld> m_pWorld{new CGameWorld()};
  u32 m_uIds = 0;
};

}  // namespace vost::test
