/*
 * Checks how a failed VOST_ASSERT reports and what its caller does next. Halve supplies the
 * failing condition; a CAssertRecorder on the stack takes the report in place of the abort, so
 * Halve runs on to its own return. kHalveAssertLine counts two lines down from its own to the
 * assert, so no line may be added between them. Debug and NDEBUG builds compile different tests.
 */
#include "foundation/Assert.h"
#include "foundation/AssertRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

using namespace vost;

namespace {

// A callee with a contract and a safe return after its check.
constexpr int kHalveAssertLine = __LINE__ + 2;
int Halve(int even) {
  VOST_ASSERT(even % 2 == 0);
  // The condition is tested again because the assert returns here when a recorder is set, and
  // under NDEBUG is not evaluated.
  if (even % 2 != 0) {
    return 0;
  }
  return even / 2;
}

int g_iEvaluations = 0;

bool CountedFalse() {
  ++g_iEvaluations;
  return false;
}

}  // namespace

#ifndef NDEBUG

TEST(AssertTest, ARecorderHearsTheFailureWithItsPlaceAndTheCallerGoesOnToItsSafeReturn) {
  CAssertRecorder recorder;
  EXPECT_EQ(Halve(8), 4);
  EXPECT_EQ(recorder.GetCount(), 0);

  EXPECT_EQ(Halve(7), 0);
  ASSERT_EQ(recorder.GetCount(), 1);
  EXPECT_STREQ(recorder.GetLast().m_pCondition, "even % 2 == 0");
  EXPECT_NE(std::strstr(recorder.GetLast().m_pFile, "AssertTest.cpp"), nullptr);
  EXPECT_EQ(recorder.GetLast().m_iLine, kHalveAssertLine);

  recorder.Clear();
  EXPECT_EQ(recorder.GetCount(), 0);
  EXPECT_STREQ(recorder.GetLast().m_pCondition, "");
}

TEST(AssertTest, ARecorderPutsBackTheHandlerItReplaced) {
  ASSERT_EQ(GetAssertHandler(), nullptr);
  {
    CAssertRecorder outer;
    {
      CAssertRecorder inner;
      EXPECT_EQ(GetAssertHandler(), &inner);
      Halve(1);
      EXPECT_EQ(inner.GetCount(), 1);
    }
    // The count of 1 below comes from Halve(3) alone: inner did not pass its failure on to outer.
    EXPECT_EQ(GetAssertHandler(), &outer);
    Halve(3);
    EXPECT_EQ(outer.GetCount(), 1);
  }
  EXPECT_EQ(GetAssertHandler(), nullptr);
}

TEST(AssertTest, AFailureOnAnotherThreadReachesTheHandlerSet) {
  CAssertRecorder recorder;
  int result = -1;
  std::thread worker([&result] { result = Halve(5); });
  worker.join();
  EXPECT_EQ(result, 0);
  EXPECT_EQ(recorder.GetCount(), 1);
}

TEST(AssertTest, WithoutAHandlerAFailureNamesItsConditionAndAborts) {
  EXPECT_DEATH(Halve(9), "AssertTest.cpp\\([0-9]+\\): assertion failed: even % 2 == 0");
}

TEST(AssertTest, TheConditionIsEvaluatedOnce) {
  CAssertRecorder recorder;
  g_iEvaluations = 0;
  VOST_ASSERT(CountedFalse());
  EXPECT_EQ(g_iEvaluations, 1);
  EXPECT_EQ(recorder.GetCount(), 1);
}

#else

TEST(AssertTest, AReleaseBuildDoesNotEvaluateTheCondition) {
  g_iEvaluations = 0;
  VOST_ASSERT(CountedFalse());
  EXPECT_EQ(g_iEvaluations, 0);
  EXPECT_EQ(Halve(7), 0);
}

#endif
