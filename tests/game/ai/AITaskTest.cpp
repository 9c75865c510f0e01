// The task base: a new task's state, the exclusive start, the token
// queries after Finish and Reset, registration order, and tokens that
// outlive their objects.

#include "AITestSupport.h"
#include "ai/AITask.h"

#include <gtest/gtest.h>

#include <vector>

namespace vost::test {
namespace {

/// A kind that joins one list of its controller (or none) and counts the
/// calls of its own Stop.
class CCountingTask : public CAITask {
 public:
  CCountingTask(CAITask* CAIController::*list, bool exclusive, const char* name)
      : CAITask(exclusive, name), m_pList(list) {}
  void Stop() override {
    ++m_iStops;
    CAITask::Stop();
  }
  CAITask** GetTaskList() override { return m_pList && GetController() ? &(GetController()->*m_pList) : nullptr; }

  CAITask* CAIController::*m_pList;
  int m_iStops = 0;
};

/// A token that is an engine object.
class CTokenObject : public CRefObject {};

std::vector<const char*> Names(const CAITask* head) {
  std::vector<const char*> names;
  for (const CAITask* task = head; task; task = task->m_pNext) names.push_back(task->m_szName);
  return names;
}

class AITaskTest : public AIFixture {
 protected:
  // The tests' kinds get lists of their own: the controller's actions are
  // unlinked from the heads (they stay registered with it).
  AITaskTest() {
    for (CAITask** head : {&m_Controller.m_pBehaviourTasks, &m_Controller.m_pAimTasks, &m_Controller.m_pMoveTasks,
                           &m_Controller.m_pThinkTasks}) {
      *head = nullptr;
    }
  }

  TSmartPtr<CGameCharacter> m_pCharacter = AddCharacter();
  CAIController& m_Controller = *m_pCharacter->m_pAI;
  CCountingTask m_A{&CAIController::m_pMoveTasks, true, "A"};
  CCountingTask m_B{&CAIController::m_pMoveTasks, true, "B"};
  CCountingTask m_C{&CAIController::m_pMoveTasks, true, "C"};
};

TEST_F(AITaskTest, ANewTaskIsStoppedAndDoneForTheNullToken) {
  EXPECT_FALSE(m_A.IsRunning());
  EXPECT_TRUE(m_A.IsDoneFor(nullptr));
  EXPECT_FALSE(m_A.IsDoneFor(&m_B));
  EXPECT_FALSE(m_A.SucceededFor(nullptr));
  EXPECT_EQ(m_A.m_fTime, 0.0f);
  EXPECT_EQ(m_A.GetController(), nullptr);
  EXPECT_EQ(m_A.m_pNext, nullptr);
  EXPECT_STREQ(m_A.m_szName, "A");
}

TEST_F(AITaskTest, RegistrationPushesAtTheHeadOfTheKindsList) {
  for (CCountingTask* task : {&m_A, &m_B, &m_C}) task->Register(&m_Controller);
  EXPECT_EQ(Names(m_Controller.m_pMoveTasks), (std::vector<const char*>{"C", "B", "A"}));
  EXPECT_EQ(m_A.GetController(), &m_Controller);
  EXPECT_EQ(m_Controller.m_pBehaviourTasks, nullptr);

  // A kind without a list is registered but never linked.
  CCountingTask loose(nullptr, true, "loose");
  loose.Register(&m_Controller);
  EXPECT_EQ(loose.GetController(), &m_Controller);
  EXPECT_EQ(loose.m_pNext, nullptr);
  EXPECT_EQ(Names(m_Controller.m_pMoveTasks).size(), 3u);
  for (CAITask* const* head :
       {&m_Controller.m_pBehaviourTasks, &m_Controller.m_pAimTasks, &m_Controller.m_pThinkTasks}) {
    EXPECT_EQ(*head, nullptr);
  }
}

TEST_F(AITaskTest, AnExclusiveStartStopsEverySiblingThroughItsOwnStop) {
  for (CCountingTask* task : {&m_A, &m_B, &m_C}) task->Register(&m_Controller);
  m_B.Start(nullptr);
  m_B.Update(0.5f);
  EXPECT_EQ(m_A.m_iStops + m_C.m_iStops, 2);
  for (CCountingTask* task : {&m_A, &m_B, &m_C}) task->m_iStops = 0;
  m_A.Start(nullptr);
  // Running or not, each sibling's own Stop ran once; the starter's never.
  EXPECT_EQ(m_A.m_iStops, 0);
  EXPECT_EQ(m_B.m_iStops, 1);
  EXPECT_EQ(m_C.m_iStops, 1);
  EXPECT_TRUE(m_A.IsRunning());
  EXPECT_FALSE(m_B.IsRunning());
  EXPECT_EQ(m_B.m_fTime, 0.0f);

  // Not exclusive: the aim list's two run together.
  CCountingTask aim(&CAIController::m_pAimTasks, false, "Aim");
  CCountingTask shoot(&CAIController::m_pAimTasks, false, "Shoot");
  aim.Register(&m_Controller);
  shoot.Register(&m_Controller);
  aim.Start(nullptr);
  shoot.Start(nullptr);
  EXPECT_TRUE(aim.IsRunning() && shoot.IsRunning());
  EXPECT_EQ(aim.m_iStops + shoot.m_iStops, 0);

  // Exclusive, but in no list: nothing else stops.
  CCountingTask loose(nullptr, true, "loose");
  loose.Register(&m_Controller);
  loose.Start(nullptr);
  EXPECT_TRUE(m_A.IsRunning());
  EXPECT_EQ(m_B.m_iStops + m_C.m_iStops, 2);
}

TEST_F(AITaskTest, TheTokenQueriesAnswerForTheRunsOwnTokenOnly) {
  TSmartPtr<CTokenObject> x(new CTokenObject());
  TSmartPtr<CTokenObject> y(new CTokenObject());
  m_A.Register(&m_Controller);
  m_A.Start(x.Get());
  m_A.Update(0.25f);
  EXPECT_EQ(m_A.m_fTime, 0.25f);
  EXPECT_TRUE(m_A.IsRunningFor(x.Get()));
  EXPECT_FALSE(m_A.IsRunningFor(y.Get()));
  // Asked while the run goes: not succeeded, "failed" for its token.
  EXPECT_TRUE(m_A.FailedFor(x.Get()));

  m_A.Finish(true);
  EXPECT_EQ(m_A.m_iStops, 1);
  EXPECT_TRUE(m_A.SucceededFor(x.Get()));
  EXPECT_TRUE(m_A.IsDoneFor(x.Get()));
  EXPECT_FALSE(m_A.FailedFor(x.Get()));
  for (const CAIToken& other : {CAIToken(y.Get()), CAIToken(nullptr), CAIToken(&m_B)}) {
    EXPECT_FALSE(m_A.SucceededFor(other));
    EXPECT_FALSE(m_A.IsDoneFor(other));
    EXPECT_FALSE(m_A.FailedFor(other));
  }

  // A restart for another token clears the result; the first token no
  // longer gets answers.
  m_A.Start(y.Get());
  EXPECT_EQ(m_A.m_fTime, 0.0f);
  EXPECT_FALSE(m_A.SucceededFor(x.Get()) || m_A.IsDoneFor(x.Get()) || m_A.FailedFor(x.Get()));
  m_A.SetResult(true);
  EXPECT_TRUE(m_A.IsRunningFor(y.Get()));
  EXPECT_TRUE(m_A.SucceededFor(y.Get()));
}

TEST_F(AITaskTest, ResetForgetsTokenAndResult) {
  TSmartPtr<CTokenObject> x(new CTokenObject());
  m_A.Register(&m_Controller);
  m_A.Start(x.Get());
  m_A.SetResult(true);
  m_A.Update(1.0f);
  m_A.Reset();
  EXPECT_EQ(m_A.m_iStops, 1);
  EXPECT_FALSE(m_A.IsRunning());
  EXPECT_EQ(m_A.m_fTime, 0.0f);
  for (const CAIToken& token : {CAIToken(x.Get()), CAIToken(&m_B), CAIToken(&m_A)}) {
    EXPECT_FALSE(m_A.IsRunningFor(token) || m_A.IsDoneFor(token) || m_A.SucceededFor(token) || m_A.FailedFor(token));
  }
  EXPECT_TRUE(m_A.IsDoneFor(nullptr));
}

TEST_F(AITaskTest, FinishOnAStoppedTaskStoresTheResultAndStopsAgain) {
  m_A.Register(&m_Controller);
  m_A.Finish(true);
  EXPECT_EQ(m_A.m_iStops, 1);
  EXPECT_TRUE(m_A.SucceededFor(nullptr));
  EXPECT_TRUE(m_A.IsDoneFor(nullptr));
  EXPECT_EQ(m_A.m_fTime, 0.0f);
  m_A.Finish(false);
  EXPECT_EQ(m_A.m_iStops, 2);
  EXPECT_TRUE(m_A.FailedFor(nullptr));
}

TEST_F(AITaskTest, TheAccessorsReachTheControllersCharacterWorldAndSearches) {
  EXPECT_EQ(m_A.GetCharacter(), nullptr);
  EXPECT_EQ(m_A.GetGameWorld(), nullptr);
  EXPECT_EQ(m_A.GetPathSearch(), nullptr);
  m_A.Register(&m_Controller);
  EXPECT_EQ(m_A.GetCharacter(), m_pCharacter.Get());
  EXPECT_EQ(m_A.GetGameWorld(), m_pWorld.Get());
  EXPECT_EQ(m_A.GetPathSearch(), m_Controller.m_pPathSearch.Get());
  EXPECT_EQ(m_A.GetThreatSearch(), m_Controller.m_pThreatPathSearch.Get());
  EXPECT_NE(m_A.GetPathSearch(), nullptr);
  EXPECT_NE(m_A.GetPathSearch(), m_A.GetThreatSearch());
}

TEST(AITokenTest, AnObjectTokenKeepsItsProxyAndComparesByIt) {
  TSmartPtr<CTokenObject> object(new CTokenObject());
  const CAIToken token(object.Get());
  CProxyObject* proxy = object->m_pProxy;
  ASSERT_NE(proxy, nullptr);
  EXPECT_EQ(token.GetObject(), object.Get());
  EXPECT_EQ(token, CAIToken(object.Get()));
  EXPECT_FALSE(token.IsNull());

  // Gone, the object's token still equals its copies and nothing new.
  const CAIToken copy = token;
  object.Reset();
  EXPECT_EQ(proxy->GetObject(), nullptr);
  EXPECT_EQ(token.GetObject(), nullptr);
  EXPECT_EQ(token, copy);
  TSmartPtr<CTokenObject> later(new CTokenObject());
  EXPECT_FALSE(token == CAIToken(later.Get()));
  EXPECT_FALSE(token == CAIToken(nullptr));
  EXPECT_TRUE(CAIToken(static_cast<CRefObject*>(nullptr)).IsNull());
}

}  // namespace
}  // namespace vost::test
