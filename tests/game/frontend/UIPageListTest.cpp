// The page list's dispatch orders, its answers, and its weak hold on pages.

#include "foundation/AssertRecorder.h"
#include "frontend/UIContext.h"
#include "frontend/UIGameSubClass.h"
#include "frontend/UIPageList.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace vost {
namespace {

/// A page that writes its name to a shared log for every call and answers
/// input as it is told.
class CLogPage : public UIGameSubClass {
 public:
  CLogPage(std::string* log, char name, bool takes) : m_pLog(log), m_cName(name), m_bTakes(takes) {}
  void Draw(SUIDrawContext&) override { Log('d'); }
  void Update(SUIUpdateContext&) override { Log('u'); }
  bool OnTap(SUIInputContext&) override { return Log('t'); }
  bool OnAction(const Event_Key&, SUIInputContext&) override { return Log('a'); }
  bool OnBack(SUIInputContext&) override { return Log('b'); }
  void Reset(const Event_PlatformD*) override { Log('r'); }
  void OnRelease(const STouchEvent*) override { Log('l'); }

 private:
  // Adds the page's name, the call's letter and a space, so a tap on page B reads "Bt ". Returning
  // m_bTakes lets the input handlers log and answer in one expression.
  bool Log(char call) {
    *m_pLog += m_cName;
    *m_pLog += call;
    *m_pLog += ' ';
    return m_bTakes;
  }
  std::string* m_pLog;
  char m_cName;
  bool m_bTakes;
};

class UIPageListTest : public ::testing::Test {
 protected:
  // The list does not keep the page alive, so the caller must hold the returned pointer for as
  // long as the page is meant to exist.
  TSmartPtr<CLogPage> Page(char name, bool takes) {
    TSmartPtr<CLogPage> page(new CLogPage(&m_sLog, name, takes));
    m_List.Add(page.Get());
    return page;
  }
  // Empties the log as it reads it, so each expectation sees only the calls since the last one.
  std::string Take() { return std::exchange(m_sLog, std::string()); }

  std::string m_sLog;
  UIPageList m_List;
  SUIDrawContext m_Draw;
  SUIUpdateContext m_Update;
  SUIInputContext m_Input;
  Event_Key m_Key{};
};

TEST_F(UIPageListTest, OutputRunsFirstToLastAndInputLastToFirst) {
  auto a = Page('A', true);
  auto b = Page('B', true);
  m_List.DrawAll(m_Draw);
  m_List.UpdateAll(m_Update);
  m_List.ResetAll(nullptr);
  m_List.ReleaseAll(nullptr);
  EXPECT_EQ(Take(), "Ad Bd Au Bu Ar Br Al Bl ");
  // Both pages would take the tap. B was added last and is asked first, and its yes ends the
  // search before A is reached.
  EXPECT_TRUE(m_List.Tap(m_Input));
  EXPECT_TRUE(m_List.Action(m_Key, m_Input));
  EXPECT_EQ(Take(), "Bt Ba ") << "only the later page is asked";
}

TEST_F(UIPageListTest, AnswersWhenNoPageTakesTheEvent) {
  EXPECT_TRUE(m_List.Back(m_Input)) << "an empty list";
  auto a = Page('A', false);
  auto b = Page('B', false);
  EXPECT_FALSE(m_List.Tap(m_Input));
  EXPECT_FALSE(m_List.Action(m_Key, m_Input));
  // Back answers true even though both pages declined, as it does for an empty list, while
  // OfferBack reports the refusal. Both ask the pages from last to first, hence "Bb Ab " twice in
  // the log.
  EXPECT_TRUE(m_List.Back(m_Input));
  EXPECT_FALSE(m_List.OfferBack(m_Input));
  EXPECT_EQ(Take(), "Bt At Ba Aa Bb Ab Bb Ab ");
}

TEST_F(UIPageListTest, ADestroyedPageStaysListedAndIsSkipped) {
  auto a = Page('A', false);
  { auto b = Page('B', true); }
  auto c = Page('C', false);
  // B died at the end of its scope, yet its place remains: indices do not shift, and Get answers
  // null for it.
  EXPECT_EQ(m_List.GetCount(), 3u);
  EXPECT_EQ(m_List.Get(1), nullptr);
  m_List.DrawAll(m_Draw);
  EXPECT_FALSE(m_List.Tap(m_Input)) << "the page that would take it is gone";
  EXPECT_EQ(Take(), "Ad Cd Ct At ");
}

TEST_F(UIPageListTest, AnIndexPastTheLastIsAssertedAndAnswersNoPage) {
  auto a = Page('A', true);
  // Records the assertion so that the test can go on and check the answer. The count staying at 1
  // after Get(0) shows that a valid index raises none.
  CAssertRecorder recorder;
  EXPECT_EQ(m_List.Get(1), nullptr);
  EXPECT_EQ(recorder.GetCount(), 1);
  EXPECT_STREQ(recorder.GetLast().m_pCondition, "index < m_aPages.GetCount()");
  EXPECT_EQ(m_List.Get(0), a.Get());
  EXPECT_EQ(recorder.GetCount(), 1);
}

}  // namespace
}  // namespace vost
