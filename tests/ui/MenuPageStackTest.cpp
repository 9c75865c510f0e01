// The menu page stack against a small concrete menu: pushes with their flags,
// going back, leaving a page, message pages with the replace mode, the
// message key's buckets, callbacks and the fader, and events.

#include "MenuTestSupport.h"
#include "foundation/WeakPtr.h"
#include "ui/MenuMessageKey.h"

#include <gtest/gtest.h>

using namespace vost;
using namespace vost::test;

namespace {

// Gives each test a menu with three known pages, a listener and a fader. All of them write to one
// journal, so a test can check the order of events between them.
class MenuPageStackTest : public ::testing::Test {
 protected:
  // AddPage makes the pages known by name; a test puts them on the stack with Open or PushPage.
  MenuPageStackTest() {
    a = menu.AddPage("a");
    b = menu.AddPage("b");
    c = menu.AddPage("c");
    menu.SetListener(&listener);
    menu.SetFader(&fader);
  }

  // Comes first because the members below are built with it, and it has to outlive them.
  Journal journal;
  CTestMenu menu{journal};
  CRecordingListener listener{journal};
  CRecordingFader fader{journal};
  CRecordingPage* a = nullptr;
  CRecordingPage* b = nullptr;
  CRecordingPage* c = nullptr;
};

}  // namespace

TEST_F(MenuPageStackTest, APushLeavesTheOldPageAndShowsTheNewOneInOrder) {
  CRecordingChild first("first", journal);
  CRecordingChild second("second", journal);
  a->m_apChildren[0] = &first;
  a->m_apChildren[1] = &second;
  // Open leaves nothing in the journal, so the expected entries can begin with the push.
  menu.Open({"a"});
  menu.PushPage("b", CMenuPageStack::kPushResetWithFade);
  // The reset and the push are announced while "a" is still there. Then "a" is left, followed by
  // its children in slot order; "b" is shown and activated, and the fade starts last.
  EXPECT_EQ(journal, (Journal{"reset b 8", "push a b root 0 added 1", "leave 0 a", "child-leave 0 first",
                              "child-leave 0 second", "show b", "activate fwd 0 b", "fade none 1 0.50"}));
  EXPECT_EQ(fader.GetCallback(), nullptr);
  EXPECT_EQ(fader.GetPosition(), 0.0f);
  // The push says "added 1", yet "a" is gone: the reset empties the stack before "b" goes on.
  EXPECT_EQ(menu.StackNames(), (std::vector<std::string>{"b"}));
}

TEST_F(MenuPageStackTest, PushFlagsAsATable) {
  // Flag 1 resets and marks the page as root, 2 reports it as not added, 4 leaves out the source
  // page, and 8 resets and fades. Flags combine, so 12 is 4 and 8: a reset, no source page, and a
  // fade at the end.
  struct SCase {
    u32 flags;
    Journal expected;
  } cases[] = {
      {0, {"push a b root 0 added 1", "leave 0 a", "show b", "activate fwd 0 b"}},
      {1, {"reset b 1", "push a b root 1 added 1", "leave 0 a", "show b", "activate fwd 0 b"}},
      {2, {"push a b root 0 added 0", "leave 0 a", "show b", "activate fwd 0 b"}},
      {3, {"reset b 3", "push a b root 1 added 0", "leave 0 a", "show b", "activate fwd 0 b"}},
      // No source page: the listener hears of none and the page is not left.
      {4, {"push (null) b root 0 added 1", "show b", "activate fwd 0 b"}},
      {5, {"reset b 5", "push (null) b root 1 added 1", "show b", "activate fwd 0 b"}},
      {12, {"reset b 12", "push (null) b root 0 added 1", "show b", "activate fwd 0 b", "fade none 1 0.50"}},
  };
  // Each case gets a menu and a journal of its own, so the stack and entries of one cannot reach
  // the next.
  for (const SCase& k : cases) {
    Journal local;
    CTestMenu m(local);
    CRecordingListener l(local);
    CRecordingFader f(local);
    m.AddPage("a");
    m.AddPage("b");
    m.SetListener(&l);
    m.SetFader(&f);
    m.Open({"a"});
    m.PushPage("b", k.flags);
    EXPECT_EQ(local, k.expected) << "flags " << k.flags;
  }
}

TEST_F(MenuPageStackTest, PushingTheCurrentPageOrAnUnknownOneDoesNothing) {
  menu.Open({"a", "b"});
  // The current page is refused before the flags take effect; even 9, which is 1 and 8, resets
  // nothing.
  for (u32 flags : {0u, 1u, 8u, 9u}) menu.PushPage("b", flags);
  menu.PushPage("nowhere", 1);
  menu.PushPage("B", 0);  // names keep their letter case
  menu.PushPage(nullptr, 1);
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(menu.StackNames(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(MenuPageStackTest, WithoutAListenerOrFaderAPushStillShowsThePage) {
  menu.SetListener(nullptr);
  menu.SetFader(nullptr);
  menu.Open({"a"});
  menu.PushPage("c", 8);
  // The reset entry is still here without a listener, so the menu itself writes it. The push entry
  // comes from the listener and the fade entry from the fader, and both are missing.
  EXPECT_EQ(journal, (Journal{"reset c 8", "leave 0 a", "show c", "activate fwd 0 c"}));
}

TEST_F(MenuPageStackTest, BackReturnsDownTheStack) {
  menu.Open({"a", "b", "c"});
  menu.Back(2, false);
  // "c" is left and "a" is shown. "b" lies between them and hears nothing, since a back of two
  // steps is one move.
  EXPECT_EQ(journal, (Journal{"can-leave c", "back c a 2", "leave 1 c", "show a", "activate back 0 a"}));
  EXPECT_EQ(menu.StackNames(), (std::vector<std::string>{"a"}));
}

TEST_F(MenuPageStackTest, BackZeroStepsShowsTheTopPageAgain) {
  menu.Open({"a", "b"});
  // Zero steps is a real move when two pages are open: "b" is asked, left and shown again.
  menu.Back(0, false);
  EXPECT_EQ(journal, (Journal{"can-leave b", "back b b 0", "leave 1 b", "show b", "activate back 0 b"}));
}

TEST_F(MenuPageStackTest, BackDoesNothingWithOnePageOrTooManySteps) {
  menu.Open({"a"});
  // With one page open, even zero steps do nothing, and force makes no difference.
  menu.Back(0, true);
  menu.Back(1, true);
  menu.PushPage("b", 0);
  journal.clear();
  // The steps must be fewer than the open pages. Two pages are open now, so one step would work
  // and two are refused.
  menu.Back(2, true);
  menu.Back(5, false);
  EXPECT_TRUE(journal.empty());
  CTestMenu empty(journal);
  empty.Back(0, true);
  EXPECT_TRUE(journal.empty());
}

TEST_F(MenuPageStackTest, OnlyAnUnforcedBackAsksThePage) {
  menu.Open({"a", "b"});
  b->m_bCanLeave = false;
  menu.Back(1, false);
  // The refusal ends the call right after the question, so no back is announced and "b" stays on
  // top.
  EXPECT_EQ(journal, (Journal{"can-leave b"}));
  journal.clear();
  // A forced back skips the question, so the page's refusal has no effect.
  menu.Back(1, true);
  EXPECT_EQ(journal, (Journal{"back b a 1", "leave 1 b", "show a", "activate back 0 a"}));
}

TEST_F(MenuPageStackTest, LeavingAPageTellsItThenItsChildren) {
  CRecordingChild second("second", journal);
  // Slot 0 stays empty, so the walk over the children has to pass over null entries.
  a->m_apChildren[1] = &second;
  menu.LeavePage(a, true);
  EXPECT_EQ(journal, (Journal{"leave 1 a", "child-leave 1 second"}));
  journal.clear();
  menu.LeavePage(nullptr, true);
  EXPECT_TRUE(journal.empty());
}

// --- Messages ---------------------------------------------------------------------

TEST_F(MenuPageStackTest, AMessageIsShownOverTheOthersWithItsArguments) {
  CRecordingPage* error = menu.AddMessage("error");
  CRecordingPage* info = menu.AddMessage("info");
  menu.ShowMessage("error", 1, -2, 3);
  menu.ShowMessage("info", 4, 5, 6);
  // "error" is not left or closed when "info" covers it; both stay on the message stack.
  EXPECT_EQ(journal, (Journal{"activate fwd 0 error", "activate fwd 0 info"}));
  EXPECT_EQ(error->m_aiMessageArgs[1], -2);
  EXPECT_EQ(info->m_aiMessageArgs[2], 6);
  ASSERT_EQ(menu.GetMessageStack().GetCount(), 2u);
  EXPECT_EQ(menu.GetMessageStack()[1], info);
}

TEST_F(MenuPageStackTest, TheMessageOnTopAndUnknownNamesShowNothing) {
  menu.AddMessage("error");
  menu.ShowMessage("error", 1, 2, 3);
  journal.clear();
  // The message on top is not shown again, not even with other arguments.
  menu.ShowMessage("error", 7, 7, 7);
  menu.ShowMessage("Error", 0, 0, 0);
  menu.ShowMessage("missing", 0, 0, 0);
  menu.ShowMessage(nullptr, 0, 0, 0);
  menu.ShowMessage("", 0, 0, 0);
  EXPECT_TRUE(journal.empty());
  menu.SetReplaceMessage(true);
  // The check for the top message comes before the replacement. Nothing is closed, and the
  // replacement is still open for the next message.
  menu.ShowMessage("error", 7, 7, 7);
  EXPECT_TRUE(journal.empty());
  EXPECT_FALSE(menu.IsReplaceDone());
  EXPECT_EQ(menu.GetMessageStack().GetCount(), 1u);
}

TEST_F(MenuPageStackTest, OnlyTheFirstMessageOfReplaceModeTakesThePlaceOfTheTop) {
  menu.AddMessage("one");
  menu.AddMessage("two");
  menu.AddMessage("three");
  menu.AddMessage("four");
  menu.ShowMessage("one", 0, 0, 0);
  menu.ShowMessage("two", 0, 0, 0);
  journal.clear();
  menu.SetReplaceMessage(true);
  menu.ShowMessage("three", 0, 0, 0);
  // "two" is closed, which activates "one" beneath it, and "three" then goes on top of "one".
  EXPECT_EQ(journal, (Journal{"close 1 two", "activate back 0 one", "activate fwd 0 three"}));
  journal.clear();
  // Replace mode is still set, but its one replacement is used up, so "four" is stacked in the
  // normal way.
  menu.ShowMessage("four", 0, 0, 0);
  EXPECT_EQ(journal, (Journal{"activate fwd 0 four"}));
  std::vector<std::string> names;
  for (CMenuPage* page : menu.GetMessageStack()) names.push_back(page->GetName().GetCStr());
  EXPECT_EQ(names, (std::vector<std::string>{"one", "three", "four"}));
}

TEST_F(MenuPageStackTest, AReplacedMessageStaysAwayWhenTheNewNameIsUnknown) {
  menu.AddMessage("one");
  menu.ShowMessage("one", 0, 0, 0);
  journal.clear();
  menu.SetReplaceMessage(true);
  // The top message is closed before the new name is looked up, so an unknown name leaves the
  // stack one message shorter.
  menu.ShowMessage("missing", 0, 0, 0);
  EXPECT_EQ(journal, (Journal{"close 1 one"}));
  EXPECT_TRUE(menu.GetMessageStack().IsEmpty());
}

TEST(MenuMessageKeyTest, BucketsFollowTheStringHashFold) {
  // "main": h = 5381, h = h * 33 + byte gives 2090499946; the fold of
  // TStdHashString<6> puts it in bucket 32 (worked out by hand from the
  // formula).
  EXPECT_EQ(CMenuMessageKey::Borrow("main").GetBucket(), 32u);
  // An owned and a borrowed key with the same text must share a bucket, or a lookup by borrowed
  // text would miss the stored entry.
  EXPECT_EQ(CMenuMessageKey(String("main")).GetBucket(), 32u);
  EXPECT_EQ(CMenuMessageKey::Borrow(nullptr).GetBucket(), 0u);
  // Empty texts share bucket 0 in both forms, so an empty key is found.
  EXPECT_EQ(CMenuMessageKey::Borrow("").GetBucket(), 0u);
  EXPECT_EQ(CMenuMessageKey(String("")).GetBucket(), 0u);
  // Bytes count as signed: 0xE9 adds -23, not 233.
  const char accented[] = {'\xE9', 0};
  // The cast wraps, so the sum is 177573 - 23 = 177550, which the fold below puts in bucket 63.
  // Adding 233 would give 177806 and bucket 48.
  const u32 h = 5381u * 33u + static_cast<u32>(-23);
  const u32 f = h ^ (h >> 6) ^ (h >> 12) ^ (h >> 18) ^ (h >> 24);
  // The mask keeps the result between 0 and 63.
  EXPECT_EQ(CMenuMessageKey::Borrow(accented).GetBucket(), (f & 63) ^ ((f & 63) >> 2));
  EXPECT_EQ(CMenuMessageKey(String(accented)).GetBucket(), CMenuMessageKey::Borrow(accented).GetBucket());
}

TEST(MenuMessageKeyTest, KeysCompareByteForByte) {
  const CMenuMessageKey owned(String("main"));
  EXPECT_TRUE(owned == CMenuMessageKey::Borrow("main"));
  // Both orders are compared, since either side may be the borrowed key.
  EXPECT_TRUE(CMenuMessageKey::Borrow("main") == owned);
  EXPECT_FALSE(owned == CMenuMessageKey::Borrow("Main"));
  // A text that is only the beginning of the other does not match; "mains" below covers the longer
  // side.
  EXPECT_FALSE(owned == CMenuMessageKey::Borrow("mai"));
  EXPECT_FALSE(owned == CMenuMessageKey::Borrow(nullptr));
  // Two null keys are equal, while a null key does not equal a text.
  EXPECT_TRUE(CMenuMessageKey::Borrow(nullptr) == CMenuMessageKey::Borrow(nullptr));
  EXPECT_TRUE(owned == CMenuMessageKey(String("main")));
  EXPECT_FALSE(owned == CMenuMessageKey(String("mains")));
}

TEST_F(MenuPageStackTest, MessagePagesLieInTheirKeysBuckets) {
  CRecordingPage* main = menu.AddMessage("main");
  // 32 is the bucket worked out for "main" in the key test above.
  EXPECT_NE(menu.GetMessagePages().GetBucketHead(32), kMapNoEntry);
  // A name that is taken is refused and the first page keeps it, so ShowMessage below must still
  // bring up main and not a.
  EXPECT_FALSE(menu.RegisterMessagePage(String("main"), a));
  CRecordingPage* empty = menu.AddMessage("");
  menu.ShowMessage("main", 0, 0, 0);
  menu.ShowMessage("", 0, 0, 0);
  EXPECT_EQ(journal, (Journal{"activate fwd 0 main", "activate fwd 0 "}));
  EXPECT_EQ(menu.GetMessageStack()[0], main);
  EXPECT_EQ(menu.GetMessageStack()[1], empty);
}

// --- Callbacks, the fader and events ---------------------------------------------------

TEST_F(MenuPageStackTest, FindCallbackGivesACountOfItsOwn) {
  TSmartPtr<CMenuCallback> done(new CMenuCallback());
  EXPECT_TRUE(menu.RegisterCallback(String("done"), done.Get()));
  // One count is the test's own and the other belongs to the menu's table.
  EXPECT_EQ(done->m_uiRefCnt, 2u);
  {
    // The result lives in a scope of its own; leaving it gives the third count back.
    const TSmartPtr<CMenuCallback> found = menu.FindCallback(String("done"));
    EXPECT_EQ(found.Get(), done.Get());
    EXPECT_EQ(done->m_uiRefCnt, 3u);
  }
  EXPECT_EQ(done->m_uiRefCnt, 2u);
  EXPECT_EQ(menu.FindCallback(String("Done")).Get(), nullptr);
  EXPECT_EQ(menu.FindCallback(String("")).Get(), nullptr);
}

TEST_F(MenuPageStackTest, TheFaderHoldsItsCallbackUntilTheNextStart) {
  TSmartPtr<CMenuCallback> first(new CMenuCallback());
  // Watches the callback without keeping it alive.
  TWeakPtr<CMenuCallback> watch(first.Get());
  menu.FadeWithCallback(first, true, 2.0f);
  // From here the fader holds the last count, so the callback lives exactly as long as the fader
  // keeps it.
  first.Reset();
  EXPECT_NE(watch.Get(), nullptr);
  EXPECT_EQ(fader.GetDuration(), 2.0f);
  EXPECT_TRUE(fader.GetFlag());
  // A start without a callback still replaces the old one, and that destroys it.
  menu.FadeWithCallback(TSmartPtr<CMenuCallback>(), false, 0.25f);
  EXPECT_EQ(watch.Get(), nullptr);
  EXPECT_FALSE(fader.GetFlag());
  EXPECT_EQ(fader.GetDuration(), 0.25f);

  menu.SetFader(nullptr);
  journal.clear();
  // Without a fader the call does nothing and needs no check by the caller.
  menu.FadeWithCallback(TSmartPtr<CMenuCallback>(), true, 1.0f);
  EXPECT_TRUE(journal.empty());
}

TEST_F(MenuPageStackTest, EventsPassOnlyWhileEnabled) {
  // Events are off at first. This one is dropped and not held back, or "event 5" would appear
  // twice below.
  menu.NotifyEvent(5);
  EXPECT_TRUE(journal.empty());
  menu.SetEventsEnabled(true);
  menu.NotifyEvent(5);
  menu.NotifyEvent(-1);
  EXPECT_EQ(journal, (Journal{"event 5", "event -1"}));
}
