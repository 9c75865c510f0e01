/*
 * Checks the leaderboard data types and the reader that pages through a board. The first tests
 * cover the queue of scores, where integers rank high to low and real values low to high, then how
 * scores, users and page entries copy their data and set flags. The reader tests install a
 * recording service, so that a request for a neighbouring page can be inspected without a real
 * one. The last test follows reference counts through the page-read event.
 */
#include "OnlineTestSupport.h"
#include "online/LeaderboardReader.h"
#include "online/LeaderboardRecords.h"

#include <gtest/gtest.h>

#include <new>

using namespace vost;
using namespace vost::test;

namespace {

// Scores are appended in the order given, which matters to the tests on equal scores.
CLeaderboardInfo QueueOf(std::initializer_list<SLeaderboardScore> scores) {
  CLeaderboardInfo info(Board("chapter_1"), 4, 0);
  for (const SLeaderboardScore& score : scores) info.AppendScore(score);
  return info;
}

// Gives a reader that already holds an empty page, since the next and previous requests are worked
// out from the page's start and size.
TSmartPtr<CLeaderboardReader> ReaderAt(u32 start, u32 size) {
  TSmartPtr<CLeaderboardReader> reader = new (std::nothrow) CLeaderboardReader(Board("chapter_1", 4));
  SLeaderboardPage* page = new (std::nothrow) SLeaderboardPage;
  page->m_uiStart = start;
  page->m_uiPageSize = size;
  page->m_uiTimeScope = SLeaderboardPage::kScopeWeek;
  page->m_uiFilter = 2;
  reader->SetPage(page);
  return reader;
}

}  // namespace

// An integer score must be strictly higher than the whole queue: against 5 and 9, a 9 fails and a
// 10 wins. RemoveWorseScores returns whether it removed anything, so its second call, on an empty
// queue, gives false.
TEST(LeaderboardInfo, IntegerScoresMustBeatEveryQueuedScore) {
  CLeaderboardInfo info = QueueOf({IntScore(5), IntScore(9)});
  EXPECT_FALSE(info.ScoreBeatsQueue(IntScore(9)));
  EXPECT_TRUE(info.ScoreBeatsQueue(IntScore(10)));
  EXPECT_TRUE(info.RemoveWorseScores(IntScore(10)));
  EXPECT_EQ(info.GetQueue().GetCount(), 0u);
  EXPECT_FALSE(info.RemoveWorseScores(IntScore(10)));
  EXPECT_TRUE(info.ScoreBeatsQueue(IntScore(-1))) << "an empty queue is beaten by anything";
}

// The two methods treat a tie differently: 2.5 beats a queued 2.5, yet does not remove it. Only a
// strictly lower value such as 2.4 clears the entry.
TEST(LeaderboardInfo, LowerRealScoresAreBetter) {
  CLeaderboardInfo info = QueueOf({RealScore(2.5f)});
  EXPECT_TRUE(info.ScoreBeatsQueue(RealScore(2.5f))) << "equal is enough";
  EXPECT_FALSE(info.ScoreBeatsQueue(RealScore(2.6f)));
  EXPECT_FALSE(info.RemoveWorseScores(RealScore(2.5f)));
  EXPECT_TRUE(info.RemoveWorseScores(RealScore(2.4f)));
  EXPECT_EQ(info.GetQueue().GetCount(), 0u);
}

// With nothing queued the output is left alone. Of the two 8s the later entry, "c", wins.
TEST(LeaderboardInfo, BestScoreIsTheLaterOfEquals) {
  SLeaderboardScore out = IntScore(-7, "untouched");
  CLeaderboardInfo empty = QueueOf({});
  EXPECT_FALSE(empty.GetBestScore(out));
  EXPECT_EQ(out.m_sPlayer, "untouched");

  CLeaderboardInfo info = QueueOf({IntScore(8, "a"), IntScore(3, "b"), IntScore(8, "c")});
  ASSERT_TRUE(info.GetBestScore(out));
  EXPECT_EQ(out.m_sPlayer, "c");
  EXPECT_EQ(out.m_iValue, 8);
}

// Both fields must match: value 9 for "G:1" finds nothing, and removing 8 for "G:1" passes over
// the earlier 8 of "G:2". A second removal fails because the entry is gone.
TEST(LeaderboardInfo, RemoveScoreNeedsPlayerAndValue) {
  CLeaderboardInfo info = QueueOf({IntScore(8, "G:2"), IntScore(8, "G:1")});
  EXPECT_FALSE(info.RemoveScore(IntScore(9, "G:1")));
  EXPECT_TRUE(info.RemoveScore(IntScore(8, "G:1")));
  ASSERT_EQ(info.GetQueue().GetCount(), 1u);
  EXPECT_EQ(info.GetQueue()[0].m_sPlayer, "G:2") << "another player's equal value stays";
  EXPECT_FALSE(info.RemoveScore(IntScore(8, "G:1")));
}

// Attached bytes are copied only if kFlagAttachedData is set on the source, however much its
// stream holds. The copy constructor is tested without the flag and the assignment with it.
TEST(LeaderboardScore, ACopyTakesAttachedDataOnlyWhenFlagged) {
  SLeaderboardScore score = IntScore(12, "G:1");
  const u8 bytes[] = {1, 2, 3, 4};
  score.m_Data.Write(bytes, sizeof(bytes));

  SLeaderboardScore plain(score);
  EXPECT_EQ(plain.m_Data.GetLength(), 0u);
  EXPECT_EQ(plain.m_iValue, 12);

  score.m_uiFlags |= SLeaderboardScore::kFlagAttachedData;
  SLeaderboardScore copy;
  copy = score;
  ASSERT_EQ(copy.m_Data.GetLength(), 4u);
  EXPECT_EQ(copy.m_Data.Tell(), 0u) << "the copy reads from the start";
  EXPECT_EQ(copy.m_Data.GetData()[3], 4);
  // The copy has a buffer of its own, so later writes to one score cannot change the other.
  EXPECT_NE(copy.m_Data.GetData(), score.m_Data.GetData());
}

// Each text is kept both wide and as UTF-8, for example U+00E9 as the bytes C3 A9. The class
// reports the type information of IObject, not one of its own.
TEST(LeaderboardUser, SettersKeepTheUtf8FormAndTheirFlags) {
  CLeaderboardUser user;
  EXPECT_EQ(user.GetRTTI(), &IObject::ms_RTTI);
  user.SetID(u"G:\u00E9");
  user.SetDisplayName(u"\u20AC");
  EXPECT_EQ(user.m_strID, "G:\xC3\xA9");
  EXPECT_EQ(user.m_strDisplayName, "\xE2\x82\xAC");
  EXPECT_FALSE(user.HasFlag(CLeaderboardUser::kFlagAliasSet));
  user.SetAlias(StringW());
  EXPECT_TRUE(user.HasFlag(CLeaderboardUser::kFlagAliasSet)) << "even an empty alias counts";
  user.SetScore(1500, 3, 0xABCD);
  EXPECT_TRUE(user.HasFlag(CLeaderboardUser::kFlagScoreSet));
  // Exact equality shows that only the alias and score setters raised a flag; setting the id and
  // the display name raised none.
  EXPECT_EQ(user.m_Flags, (1u << 6) | (1u << 7));

  // The copy must carry the wide strings and the score along, not just the flags.
  const CLeaderboardUser copy(user);
  i64 score = 0;
  u32 rank = 0;
  u64 data = 0;
  copy.GetScore(score, rank, data);
  EXPECT_EQ(score, 1500);
  EXPECT_EQ(rank, 3u);
  EXPECT_EQ(data, 0xABCDu);
  EXPECT_EQ(copy.m_wstrDisplayName, StringW(u"\u20AC"));
}

// The add methods set the score flag themselves, and the display name flag only if there is a name
// to show: "Ann" gets it, an empty string does not. A null player id becomes an empty string.
TEST(LeaderboardPage, EntriesCarryTheirKindAndDisplayName) {
  SLeaderboardPage page;
  ASSERT_TRUE(page.AddScore(900, 1, "G:1", "Ann", SLeaderboardScore::kFlagFromPage, 4, 77));
  ASSERT_TRUE(page.AddRealScore(1.25f, 2, nullptr, "", SLeaderboardScore::kFlagReal, 0, 0));
  // The real flag is passed on purpose with an integer score, to show that the method drops it and
  // keeps the local player flag.
  page.SetLocalScore(10, 40, "G:9", nullptr, SLeaderboardScore::kFlagReal | SLeaderboardScore::kFlagLocalPlayer, 4, 5);

  const SLeaderboardScore& first = page.m_aScores[0];
  EXPECT_EQ(first.m_uiFlags,
            SLeaderboardScore::kFlagDisplayName | SLeaderboardScore::kFlagFromPage | SLeaderboardScore::kFlagScoreSet);
  EXPECT_EQ(first.m_sDisplayName, "Ann");
  EXPECT_EQ(first.m_iValue, 900);
  EXPECT_EQ(first.m_uiContext, 77u);

  const SLeaderboardScore& second = page.m_aScores[1];
  EXPECT_TRUE(second.m_sPlayer.IsEmpty());
  EXPECT_EQ(second.m_uiFlags, SLeaderboardScore::kFlagReal | SLeaderboardScore::kFlagScoreSet);
  EXPECT_EQ(second.m_fRealValue, 1.25f);

  EXPECT_EQ(page.m_LocalScore.m_uiFlags, SLeaderboardScore::kFlagLocalPlayer | SLeaderboardScore::kFlagScoreSet)
      << "the integer form clears the real flag";
  EXPECT_EQ(page.m_LocalScore.m_uiRank, 40u);
}

// A reader may be used before any page is set: counts and starts read as 0, lookups fail, and
// paging sends no request because there is no position to move from.
TEST(LeaderboardReader, WithoutAPageItHoldsNothingAndAsksNothing) {
  CRecordingLeaderboards lb;
  CScopedHost host(&lb, nullptr);
  TSmartPtr<CLeaderboardReader> reader = new (std::nothrow) CLeaderboardReader(Board("chapter_1"));
  EXPECT_STREQ(reader->GetRTTI()->m_pszName, "CLeaderboardReader");
  SLeaderboardScore out;
  EXPECT_EQ(reader->GetCount(), 0u);
  EXPECT_FALSE(reader->GetScore(0, out));
  EXPECT_FALSE(reader->GetFlagA());
  EXPECT_EQ(reader->GetStart(), 0u);
  reader->ReadNext();
  reader->ReadPrevious();
  EXPECT_TRUE(lb.m_aPages.empty());
}

// The new start is the old one plus or minus the page size: 51 goes back to 26 and on to 76. Going
// back from 1 would give -24, which is asked for as 0. Size, time scope, filter and board name
// pass through unchanged.
TEST(LeaderboardReader, NextAndPreviousAskTheServiceForTheNeighbouringPage) {
  CRecordingLeaderboards lb;
  CScopedHost host(&lb, nullptr);
  struct SCase {
    u32 m_uiStart;
    bool m_bNext;
    i32 m_iAsked;
  };
  const SCase cases[] = {{1, false, 0}, {51, false, 26}, {26, false, 1}, {1, true, 26}, {51, true, 76}};
  for (const SCase& c : cases) {
    // Each case must start with an empty record, or the check for exactly one request would count
    // earlier ones.
    lb.m_aPages.clear();
    TSmartPtr<CLeaderboardReader> reader = ReaderAt(c.m_uiStart, 25);
    c.m_bNext ? reader->ReadNext() : reader->ReadPrevious();
    ASSERT_EQ(lb.m_aPages.size(), 1u);
    const CRecordingLeaderboards::SPageRequest& asked = lb.m_aPages[0];
    EXPECT_EQ(asked.m_iStart, c.m_iAsked) << c.m_uiStart << (c.m_bNext ? " next" : " previous");
    EXPECT_EQ(asked.m_iSize, 25);
    EXPECT_EQ(asked.m_iTimeScope, 1);
    EXPECT_EQ(asked.m_iFilter, 2);
    EXPECT_EQ(asked.m_sBoard, "chapter_1");
  }
}

// Index 0 is the last valid one for a page with one score, so index 1 must be refused.
TEST(LeaderboardReader, GetScoreStopsAtTheCount) {
  TSmartPtr<CLeaderboardReader> reader = ReaderAt(1, 25);
  SLeaderboardPage* page = new (std::nothrow) SLeaderboardPage;
  page->AddScore(300, 1, "G:1", nullptr, 0, 4, 0);
  // Takes the place of the empty page set by ReaderAt, so the count goes from 0 to 1.
  reader->SetPage(page);
  SLeaderboardScore out;
  EXPECT_EQ(reader->GetCount(), 1u);
  ASSERT_TRUE(reader->GetScore(0, out));
  EXPECT_EQ(out.m_iValue, 300);
  EXPECT_FALSE(reader->GetScore(1, out));
}

// The event holds a counted reference to its reader only for as long as the event itself lives. A
// listener that wants the reader afterwards must keep its own.
TEST(LeaderboardReader, ThePageReadEventLetsGoOfItsReader) {
  CLeaderboards lb;
  TSmartPtr<CLeaderboardReader> kept;
  struct SKeeper {
    void On(const Event_LeaderboardPageRead& event, CContext*) { *m_pKept = event.m_spReader; }
    TSmartPtr<CLeaderboardReader>* m_pKept;
  } keeper{&kept};
  TEventListener<Event_LeaderboardPageRead> listener;
  listener.Bind(&keeper, &SKeeper::On);
  lb.GetPageReadEvent().Connect(listener);

  // A plain pointer adds no reference, so it can watch the count without changing it.
  CLeaderboardReader* reader = nullptr;
  {
    Event_LeaderboardPageRead event;
    event.m_spReader = ReaderAt(1, 25);
    reader = event.m_spReader.Get();
    lb.GetPageReadEvent().Fire(event);
    // The two references are the event's and the listener's; leaving the block ends the first.
    EXPECT_EQ(reader->m_uiRefCnt, 2u);
  }
  EXPECT_EQ(kept.Get(), reader);
  EXPECT_EQ(reader->m_uiRefCnt, 1u) << "only the listener that kept it holds it";
}
