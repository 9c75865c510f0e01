// The task base: a new task's state, the exclusive start, the token
// queries after Finish and Reset, registration order, and tokens that
// outlive their objects.

#include "AITestSupport.h"
#include "ai/AITask.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <utility>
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

/// A kind that logs its updates and, in each, starts or stops the tasks it
/// was given.
class CScriptedTask : public CCountingTask {
 public:
  using CCountingTask::CCountingTask;
  void Update(float dt) override {
    CAITask::Update(dt);
    m_pLog->push_back(m_szName);
    for (const auto& [task, start] : m_aEffects) {
      if (start) {
        task->Start(nullptr);
      } else {
        task->Stop();
      }
    }
  }

  /// Logs the stop and starts the tasks given for it (not from within
  /// another such stop, so that no chain of them comes round).
  void Stop() override {
    CCountingTask::Stop();
    if (m_pLog) m_pLog->insert(m_pLog->end(), {"stop", m_szName});
    static int depth = 0;
    if (depth > 0) return;
    ++depth;
    for (CAITask* task : m_aStartsOnStop) task->Start(nullptr);
    --depth;
  }

  std::vector<const char*>* m_pLog = nullptr;
  std::vector<std::pair<CAITask*, bool>> m_aEffects;
  std::vector<CAITask*> m_aStartsOnStop;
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
  CAIController& m_Controller = *m_pCharacter->GetAI();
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

TEST_F(AITaskTest, TheUpdateRunsTheRunningTasksAsAWalkOfTheLists) {
  // Two controllers get the same tasks and the same seeded starts, stops
  // and effects (a task's update starting or stopping another, in its list
  // or another). One is updated through its running set, the other by a
  // walk of its four lists from their heads; the updates must agree. So
  // must a list's stop (StopTasksExcept), its tasks' stops starting others.
  constexpr u32 kTasks = 10;
  CAITask* CAIController::*const lists[kTasks] = {&CAIController::m_pBehaviourTasks, &CAIController::m_pMoveTasks,
                                                  &CAIController::m_pBehaviourTasks, &CAIController::m_pAimTasks,
                                                  &CAIController::m_pMoveTasks,      &CAIController::m_pThinkTasks,
                                                  &CAIController::m_pBehaviourTasks, &CAIController::m_pAimTasks,
                                                  &CAIController::m_pMoveTasks,      &CAIController::m_pBehaviourTasks};
  const char* const names[kTasks] = {"b0", "m0", "b1", "a0", "m1", "t0", "b2", "a1", "m2", "b3"};
  struct SSide {
    TSmartPtr<CGameCharacter> character;
    std::vector<std::unique_ptr<CScriptedTask>> tasks;
    std::vector<const char*> log;
  };
  SSide sides[2];
  for (SSide& side : sides) {
    side.character = AddCharacter();
    for (u32 i = 0; i < kTasks; ++i) {
      side.tasks.push_back(std::make_unique<CScriptedTask>(lists[i], i % 3 == 0, names[i]));
      side.tasks.back()->m_pLog = &side.log;
      side.tasks.back()->Register(side.character->GetAI());
    }
  }
  std::mt19937 random(1215);
  for (u32 round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    const u32 changes = random() % 4;
    for (u32 c = 0; c < changes; ++c) {
      const u32 task = random() % kTasks;
      const u32 what = random() % 4;
      for (SSide& side : sides) {
        CAITask& t = *side.tasks[task];
        if (what == 0 || what == 1) t.Start(nullptr);
        if (what == 2) t.Finish(true);
        if (what == 3) t.Reset();
      }
    }
    const u32 scripted = random() % kTasks;
    const u32 target = random() % kTasks;
    const bool start = random() % 2 == 0;
    const bool clear = random() % 3 == 0;
    for (SSide& side : sides) {
      auto& effects = side.tasks[scripted]->m_aEffects;
      if (clear) effects.clear();
      effects.emplace_back(side.tasks[target].get(), start);
      side.log.clear();
    }
    sides[0].character->GetAI()->UpdateTasks(0.1f);
    CAIController& walked = *sides[1].character->GetAI();
    for (CAITask* head : {walked.m_pBehaviourTasks, walked.m_pMoveTasks, walked.m_pAimTasks, walked.m_pThinkTasks}) {
      for (CAITask* task = head; task; task = task->m_pNext) {
        if (task->IsRunning()) task->Update(0.1f);
      }
    }
    ASSERT_EQ(sides[0].log, sides[1].log);
    for (u32 i = 0; i < kTasks; ++i) {
      const CAITask& task = *sides[0].tasks[i];
      ASSERT_EQ(task.IsRunning(), sides[1].tasks[i]->IsRunning()) << names[i];
      ASSERT_EQ(task.IsRunning(), (sides[0].character->GetAI()->m_uRunningTasks & task.m_uBit) != 0) << names[i];
    }

    // A list stopped but for one task (or none), its stops starting others:
    // through the running set, and by a walk from the head.
    const u32 stopped = random() % kTasks;
    const u32 kept = random() % (kTasks + 1);
    const u32 started = random() % kTasks;
    const bool forget = random() % 4 == 0;
    for (SSide& side : sides) {
      if (forget) side.tasks[stopped]->m_aStartsOnStop.clear();
      side.tasks[stopped]->m_aStartsOnStop.push_back(side.tasks[started].get());
      side.log.clear();
    }
    const CAITask* keep0 = kept < kTasks ? sides[0].tasks[kept].get() : nullptr;
    // The list's own controller stops it as a stop from the list's head does.
    CAIController* const ai = sides[0].character->GetAI();
    if (round % 2 == 0) {
      CAIController::StopTasksExcept(&(ai->*lists[stopped]), keep0);
    } else {
      ai->StopListExcept(&(ai->*lists[stopped]), keep0);
    }
    const CAITask* keep1 = kept < kTasks ? sides[1].tasks[kept].get() : nullptr;
    for (CAITask* task = walked.*lists[stopped]; task; task = task->m_pNext) {
      if (task != keep1 && task->IsRunning()) task->Reset();
    }
    ASSERT_EQ(sides[0].log, sides[1].log);
    for (u32 i = 0; i < kTasks; ++i) {
      const CAITask& task = *sides[0].tasks[i];
      ASSERT_EQ(task.IsRunning(), sides[1].tasks[i]->IsRunning()) << names[i];
      ASSERT_EQ(task.IsRunning(), (sides[0].character->GetAI()->m_uRunningTasks & task.m_uBit) != 0) << names[i];
    }
  }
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
