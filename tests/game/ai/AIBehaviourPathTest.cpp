// The path walk of "followpath" and "move_randomly": the order of the
// nodes on open, looping and one-way paths, the node commands and waits,
// the walk's end, the wandering hops and the home position.

#include "CalmTestSupport.h"
#include "characters/GamePuppet.h"
#include "scenegraph/DBBlendTree.h"

#include <gtest/gtest.h>

#include <string>

namespace vost::test {
namespace {

using PathWalkTest = CalmFixture;
using Nodes = std::vector<i32>;

TEST_F(PathWalkTest, AnOpenPathIsWalkedToItsEndsAndBackAndEachPointBecomesHome) {
  TSmartPtr<CActionCharacter> walker = Place({0.5f, 0, 0.5f});
  CAIFollowPath& task = walker->AI().m_FollowPath;
  const CDBNodePtr path = Path("open");
  task.StartPath(path, CAIToken(path.Get()));
  std::vector<Vec3> homes;
  Nodes nodes;
  for (int i = 0; i < 100 && nodes.size() < 8; ++i) {
    if (!Step(task, *walker)) continue;
    nodes.push_back(task.m_iNode);
    homes.push_back(walker->AI().m_vHomePos);
  }
  EXPECT_EQ(nodes, (Nodes{0, 1, 2, 2, 1, 0, 0, 1}));
  for (size_t i = 0; i < nodes.size(); ++i) ExpectNear(homes[i], NodeAt("open", static_cast<u32>(nodes[i])));
  EXPECT_TRUE(task.IsRunningFor(CAIToken(path.Get())));
}

TEST_F(PathWalkTest, APathWhoseEndsShareACellLoopsEitherWay) {
  TSmartPtr<CActionCharacter> walker = Place({0.5f, 0, 0.5f});
  CAIFollowPath& task = walker->AI().m_FollowPath;
  const CDBNodePtr path = Path("loop");
  task.StartPath(path, CAIToken(path.Get()));
  EXPECT_EQ(Walk(task, *walker, 6), (Nodes{0, 1, 2, 0, 1, 2}));

  task.Reset();
  task.StartPath(path, CAIToken(path.Get()));
  task.m_iStep = -1;
  EXPECT_EQ(Walk(task, *walker, 6), (Nodes{2, 1, 0, 2, 1, 0}));
}

TEST_F(PathWalkTest, AOneWayPathFinishesTheWalkAfterTheLastNodesWait) {
  TSmartPtr<CActionCharacter> walker = Place({0.5f, 0, 0.5f});
  CAIFollowPath& task = walker->AI().m_FollowPath;
  const CDBNodePtr path = Path("one_way");
  const CAIToken token(path.Get());
  task.StartPath(path, token);
  ASSERT_EQ(Walk(task, *walker, 2), (Nodes{0, 1}));
  // The 2 s wait counts from the update after the arrival: eight updates of
  // 0.25 s hold the walker, the ninth ends the walk where it stands.
  for (int i = 0; i < 8; ++i) {
    EXPECT_FALSE(Step(task, *walker)) << i;
    EXPECT_TRUE(task.IsRunningFor(token)) << i;
  }
  Step(task, *walker);
  EXPECT_TRUE(task.IsDoneFor(token));
  EXPECT_TRUE(task.SucceededFor(token));
  EXPECT_EQ(task.m_iNode, 1);
  ExpectNear(walker->AI().m_vHomePos, NodeAt("one_way", 1));
}

TEST_F(PathWalkTest, ThePatrolWalkedOneWayEndsAtItsLastNode) {
  TSmartPtr<CActionCharacter> walker = Place({0.5f, 0, 0.5f});
  CAIController& ai = walker->AI();
  ai.m_pPatrolPath = Path("open");
  ai.SetPatrolOneWay(true);
  CAIFollowPath& task = ai.m_FollowPath;
  task.StartPath(CDBNodePtr(), &task);
  // The last point is where the walker stands at the end: the walk ends.
  EXPECT_EQ(Walk(task, *walker, 5), (Nodes{0, 1, 2, 2}));
  EXPECT_TRUE(task.SucceededFor(&task));

  // The same path given as the walk's own ends there too, being the patrol.
  task.StartPath(ai.m_pPatrolPath, &task);
  EXPECT_EQ(Walk(task, *walker, 5), (Nodes{0, 1, 2, 2}));
  EXPECT_TRUE(task.SucceededFor(&task));
}

TEST_F(PathWalkTest, NodeCommandsPlayActionsRunTriggersWaitAndStop) {
  TSmartPtr<CActionCharacter> walker = Place({0.5f, 0, 0.5f});
  walker->SetPuppet(Build("boxman"));
  ASSERT_TRUE(walker->GetPuppet());
  walker->m_Scripts.Start(m_pWorld.Get(), Node("scripts"), walker.Get());
  const i32 idle = walker->GetPuppet()->GetBlendTree()->FindInput("IDLE_A");
  ASSERT_GE(idle, 0);
  auto scripts = [&] {
    std::vector<std::string> names;
    for (const auto& running : walker->m_Scripts.GetRunning())
      names.emplace_back(running->GetScript().GetName().GetCStr());
    return names;
  };

  CAIFollowPath& task = walker->AI().m_FollowPath;
  task.StartPath(Path("commands"), &task);
  ASSERT_EQ(Walk(task, *walker, 1), (Nodes{0}));
  // "task IDLE_A" plays the action as the walker leaves the node...
  ASSERT_TRUE(Step(task, *walker));
  EXPECT_EQ(walker->GetPuppet()->m_iActionInput, idle);
  // ...and "task" without a name plays nothing, nor stops what plays.
  ASSERT_TRUE(Step(task, *walker));
  EXPECT_EQ(walker->GetPuppet()->m_iActionInput, idle);
  EXPECT_TRUE(scripts().empty());

  // "trigger door1" (with a wait of 0.5 s): enter on arrival, leave on
  // walking on.
  EXPECT_FALSE(Step(task, *walker));
  EXPECT_EQ(scripts(), (std::vector<std::string>{"OnEnter_door1"}));
  EXPECT_FALSE(Step(task, *walker));
  EXPECT_TRUE(Step(task, *walker));
  EXPECT_EQ(scripts(), (std::vector<std::string>{"OnEnter_door1", "OnLeave_door1"}));

  // Wait 2: eight updates of 0.25 s, then on to "STOP", which holds for ever.
  EXPECT_EQ(StepsUntilWalk(task, *walker), 8);
  EXPECT_EQ(task.m_iNode, 4);
  EXPECT_EQ(StepsUntilWalk(task, *walker, 400), -1);
  EXPECT_EQ(task.m_fWait, -1.0f);
  EXPECT_TRUE(task.IsRunning());

  // A restart keeps the command text: its first update reruns "STOP".
  task.StartPath(Path("stop_here"), &task);
  EXPECT_EQ(StepsUntilWalk(task, *walker, 10), -1);
  EXPECT_EQ(task.m_iNode, -1);
}

TEST_F(PathWalkTest, AnyTextBeginningWithTheLettersOfStopHolds) {
  TSmartPtr<CActionCharacter> walker = Place({0.5f, 0, 0.5f});
  CAIFollowPath& task = walker->AI().m_FollowPath;
  task.StartPath(Path("stop_here"), &task);
  EXPECT_EQ(Walk(task, *walker, 1), (Nodes{0}));
  EXPECT_EQ(StepsUntilWalk(task, *walker, 400), -1);
  EXPECT_EQ(task.m_fWait, -1.0f);
}

TEST_F(PathWalkTest, WanderingGoesHomeFirstThenHopsFromTheSharedGenerator) {
  TSmartPtr<CActionCharacter> walker = Place({3.5f, 0, 0.5f});
  CAIController& ai = walker->AI();
  ai.m_vHomePos = Vec3{0.5f, 0, 0.5f};
  CAIMoveRandomly& task = ai.m_MoveRandomly;
  task.StartPath(CDBNodePtr(), nullptr);
  EXPECT_TRUE(task.IsRunningFor(&task));
  ASSERT_TRUE(Step(task, *walker));
  ExpectNear(walker->GetPosition(), Vec3{0.5f, 0, 0.5f});
  EXPECT_TRUE(task.m_bPathDone);

  // From state 0 the draws are 38, 7719 (unused) and 21238.
  task.Update(kDt);
  ASSERT_TRUE(ai.m_Goto.IsRunningFor(&task));
  ExpectNear(ai.m_Goto.m_vTarget, Vec3{0.5f - 4.9884f, 0, 0.5f + 1.4813f});
  EXPECT_EQ(ai.m_Goto.m_fSpeed, CAIFollowPath::kDefaultSpeed);
  u32 state = 0;
  for (int i = 0; i < 3; ++i) QuickRand::Next(state);
  EXPECT_EQ(QuickRand::Next(), QuickRand::Next(state));
  // A hop is not a home.
  Arrive(*walker);
  ExpectNear(ai.m_vHomePos, Vec3{0.5f, 0, 0.5f});
  EXPECT_TRUE(Step(task, *walker));
  ExpectNear(ai.m_vHomePos, Vec3{0.5f, 0, 0.5f});
  EXPECT_TRUE(task.IsRunning());
}

TEST_F(PathWalkTest, WanderingTakesOverAtAOneWayPatrolsEndAndNotDuringAWait) {
  TSmartPtr<CActionCharacter> walker = Place({0.5f, 0, 0.5f});
  CAIController& ai = walker->AI();
  CAIMoveRandomly& task = ai.m_MoveRandomly;
  task.StartPath(Path("one_way"), nullptr);
  ASSERT_EQ(Walk(task, *walker, 2), (Nodes{0, 1}));
  // The wait holds the walker at the node; then the end hops at once.
  EXPECT_EQ(StepsUntilWalk(task, *walker), 8);
  EXPECT_TRUE(task.IsRunning());
  EXPECT_TRUE(task.m_bPathDone);
  const Vec3 end = NodeAt("one_way", 1);
  ExpectNear(ai.m_vHomePos, end);
  ExpectNear(walker->GetPosition(), end + Vec3{-4.9884f, 0, 1.4813f});
  EXPECT_TRUE(Step(task, *walker));
  EXPECT_TRUE(task.IsRunning());
}

TEST_F(PathWalkTest, AStopNodeHoldsAWandererOnItsPatrolForEver) {
  // Were every idle "Goto" a hop, the wanderer would leave the node it was
  // told to stay on at once, and wander off for good.
  TSmartPtr<CActionCharacter> walker = Place({0.5f, 0, 0.5f});
  CAIMoveRandomly& task = walker->AI().m_MoveRandomly;
  task.StartPath(Path("stop_here"), nullptr);
  ASSERT_EQ(Walk(task, *walker, 1), (Nodes{0}));
  EXPECT_EQ(StepsUntilWalk(task, *walker, 400), -1);
  EXPECT_EQ(task.m_fWait, -1.0f);
  ExpectNear(walker->GetPosition(), NodeAt("stop_here", 0));
  EXPECT_TRUE(task.IsRunning());
}

TEST_F(PathWalkTest, ARestartOnAnotherPathKeepsTheWanderersNodeIndex) {
  TSmartPtr<CActionCharacter> walker = Place({0.5f, 0, 0.5f});
  CAIMoveRandomly& task = walker->AI().m_MoveRandomly;
  task.StartPath(Path("open"), nullptr);
  ASSERT_EQ(Walk(task, *walker, 2), (Nodes{0, 1}));
  task.StartPath(Path("loop"), nullptr);
  EXPECT_EQ(task.m_iNode, 1);
  EXPECT_EQ(Walk(task, *walker, 1), (Nodes{2}));
  ExpectNear(walker->AI().m_vHomePos, NodeAt("loop", 2));
}

TEST_F(PathWalkTest, AWalkToALocatorOrHomeEndsOnlyWhereTheWalkerStands) {
  TSmartPtr<CActionCharacter> walker = Place({0.5f, 0, 0.5f});
  CAIController& ai = walker->AI();
  CAIFollowPath& task = ai.m_FollowPath;
  const CDBNodePtr post = Node("locators.post");
  task.StartPath(post, CAIToken(post.Get()));
  ASSERT_TRUE(Step(task, *walker));
  ExpectNear(walker->GetPosition(), Vec3{6.5f, 0, 3.5f});
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(Step(task, *walker));
  EXPECT_TRUE(task.IsRunning());

  const CDBNodePtr here = Node("locators.here");
  walker->MoveTo({0.5f, 0, 0.5f});
  task.StartPath(here, CAIToken(here.Get()));
  Step(task, *walker);
  EXPECT_TRUE(task.SucceededFor(CAIToken(here.Get())));

  // Without any path the walk goes home: done at once only when there.
  ai.m_vHomePos = Vec3{4.5f, 0, 4.5f};
  task.StartPath(CDBNodePtr(), &task);
  ASSERT_TRUE(Step(task, *walker));
  EXPECT_TRUE(task.IsRunning());
  task.StartPath(CDBNodePtr(), &task);
  EXPECT_TRUE(task.IsRunning());
  task.Reset();
  task.StartPath(CDBNodePtr(), &task);
  Step(task, *walker);
  EXPECT_TRUE(task.SucceededFor(&task));
}

}  // namespace
}  // namespace vost::test
