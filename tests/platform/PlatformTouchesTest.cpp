/*
 * Checks the list of active touches, from the codes that feed it to the events it sends through a
 * platform. A began code adds a record, moves update it, and an end sends a last event and then
 * removes it; in between, a touch that stays still is marked held at the end of one frame and sent
 * again in the next. Listeners run in the middle of these operations and may add or remove
 * touches, so no place in the list can be relied on after a send. STouchScene plays the platform's
 * part, and most expectations read the events it has collected.
 */
#include "TestPlatform.h"
#include "platform/PlatformTouches.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace vost;
using vost::test::CTestPlatform;

namespace {

// These pack the phase and the id into one code. The list takes the id back out of the upper half,
// so the began, moved and ended codes of one finger lead to the same record.
constexpr u32 Began(u32 id) { return MakeTouchCode(kTouchPhaseBegan, id); }
constexpr u32 Moved(u32 id) { return MakeTouchCode(kTouchPhaseMoved, id); }
constexpr u32 Ended(u32 id) { return MakeTouchCode(kTouchPhaseEnded, id); }

// Drives a touch list the way the platform's OnTouch and frame do.
struct STouchScene {
  // Clears the delta of an ended touch, unlike a list left to its own defaults. Tests that need
  // the other setting call SetThresholds again.
  STouchScene() { m_Touches.SetThresholds(30, 30, 1); }

  // The last argument tells whether the touch comes from the platform; a 0 there adds a flag to
  // its events and changes the kind that a search reports.
  void Begin(u32 id, i32 x, i32 y) { m_Touches.BeginOrEnd(x, y, 0, Began(id), &m_Platform, 1); }
  void Move(u32 id, i32 x, i32 y) { m_Touches.Move(x, y, Moved(id), &m_Platform, 1); }
  void End(u32 id, i32 x, i32 y, u32 extra = 0) { m_Touches.BeginOrEnd(x, y, extra, Ended(id), &m_Platform, 1); }
  // The order matters. Replay sends what the previous frame marked as held and turns it back to
  // moved; marking comes last so that the next frame can send it again. Marking first would resend
  // a touch in the very frame it moved. Ageing after the replay means that a held event carries
  // the age from before this frame's step.
  void Frame() {
    m_Touches.ReplayHeld(&m_Platform);
    m_Touches.Age(0.25f);
    m_Touches.MarkHeld();
  }
  // Needs at least one event: back() on an empty vector is undefined. The reference also goes bad
  // when a later event makes the vector grow.
  const STouchEvent& Last() const { return m_Platform.m_aEvents.back(); }
  std::vector<u32> ListedIds() const {
    std::vector<u32> ids;
    for (u32 i = 0; i < m_Touches.Count(); ++i) ids.push_back(m_Touches.GetRecord(i)->m_uiId);
    return ids;
  }

  CTestPlatform m_Platform;
  CPlatformTouches m_Touches;
};

bool IsPrimary(const STouchEvent& e) { return (e.m_uiFlags & kTouchFlagPrimary) != 0; }
bool IsDragging(const STouchEvent& e) { return (e.m_uiFlags & kTouchFlagDragging) != 0; }

// Keeps each log line as formatted text, so the test can compare whole lines. Anything beyond 255
// characters would be cut off by the buffer.
class CLineLog : public ILog {
 public:
  void Write(const char* format, va_list args) override {
    char line[256];
    std::vsnprintf(line, sizeof(line), format, args);
    m_aLines.emplace_back(line);
  }
  std::vector<std::string> m_aLines;
};

}  // namespace

TEST(PlatformTouches, StartsWithTheListsOwnDefaults) {
  // The configuration clears the delta of an ended touch by default; the list
  // on its own does not.
  CPlatformTouches touches;
  EXPECT_EQ(touches.GetDragThresholdX(), 30);
  EXPECT_EQ(touches.GetDragThresholdY(), 30);
  EXPECT_EQ(touches.GetClearDeltaOnEnd(), 0u);
  EXPECT_EQ(touches.Count(), 0u);
}

TEST(PlatformTouches, BeganTouchIsListedAndSentAtOnce) {
  STouchScene s;
  s.m_Touches.SetUserData(5, 1);  // not listed yet: nothing
  s.Begin(5, 100, 200);
  ASSERT_EQ(s.m_Platform.m_aEvents.size(), 1u);
  const STouchEvent& e = s.Last();
  EXPECT_EQ(e.m_uiState, kTouchBegan);
  EXPECT_EQ(e.m_uiId, 5u);
  EXPECT_EQ(e.m_iX, 100);
  EXPECT_EQ(e.m_iY, 200);
  EXPECT_EQ(e.m_iStartX, 100);
  EXPECT_EQ(e.m_iStartY, 200);
  EXPECT_EQ(e.m_iDeltaX, 0);
  EXPECT_EQ(e.m_uiCode, Began(5));
  EXPECT_EQ(e.m_uiFlags, static_cast<u32>(kTouchFlagPrimary));
  EXPECT_EQ(e.m_uiUserData, 0u);
  EXPECT_EQ(s.m_Touches.Count(), 1u);
}

TEST(PlatformTouches, PrimaryPassesOnlyToAFingerThatBeginsWithNoPrimaryListed) {
  STouchScene s;
  s.Begin(1, 0, 0);
  EXPECT_TRUE(IsPrimary(s.Last()));
  s.Begin(2, 50, 50);
  EXPECT_FALSE(IsPrimary(s.Last()));

  // The ending touch still carries the primary flag in its last event and is removed after that.
  // The flag is not handed to touch 2, which is already down; it waits for the next finger to
  // begin.
  s.End(1, 0, 0);
  EXPECT_TRUE(IsPrimary(s.Last()));
  EXPECT_EQ(s.ListedIds(), std::vector<u32>{2});

  s.Move(2, 60, 50);
  EXPECT_FALSE(IsPrimary(s.Last())) << "the second finger stays secondary";
  s.Begin(3, 10, 10);
  EXPECT_TRUE(IsPrimary(s.Last())) << "a third finger finds no primary listed";
  s.Begin(4, 20, 20);
  EXPECT_FALSE(IsPrimary(s.Last()));
}

TEST(PlatformTouches, DragStartsOnlyBeyondAPositiveThreshold) {
  struct SCase {
    i32 m_iThresholdX, m_iThresholdY;
    i32 m_iX, m_iY;  // moved to, from a start at (100, 100)
    bool m_bDragging;
  };
  // The distance must exceed the threshold: 131 - 100 = 31 starts a drag at 30, while 130 does
  // not, and 69 does so in the other direction. One axis is enough, as in the row where x moves 10
  // of 30 but y moves 6 over a threshold of 5. A threshold of zero or less switches its own axis
  // off and leaves the other working.
  const SCase cases[] = {
      {30, 30, 131, 100, true},  {30, 30, 130, 100, false}, {30, 30, 69, 100, true},    {30, 30, 100, 131, true},
      {30, 30, 100, 70, false},  {30, 5, 110, 106, true},   {0, 0, 5000, -5000, false}, {-1, 0, 5000, 100, false},
      {0, 30, 5000, 100, false}, {0, 30, 100, 131, true},
  };
  for (const SCase& c : cases) {
    STouchScene s;
    s.m_Touches.SetThresholds(c.m_iThresholdX, c.m_iThresholdY, 0);
    s.Begin(1, 100, 100);
    s.Move(1, c.m_iX, c.m_iY);
    EXPECT_EQ(IsDragging(s.Last()), c.m_bDragging)
        << "thresholds " << c.m_iThresholdX << "," << c.m_iThresholdY << " to " << c.m_iX << "," << c.m_iY;
  }
}

TEST(PlatformTouches, DraggingIsMeasuredFromTheStartAndNeverCleared) {
  STouchScene s;
  s.Begin(1, 100, 100);
  for (i32 x = 110; x <= 130; x += 10) s.Move(1, x, 100);  // steps of 10, 30 in all
  EXPECT_FALSE(IsDragging(s.Last()));
  s.Move(1, 131, 100);
  EXPECT_TRUE(IsDragging(s.Last()));
  // The distance from the start is 0 again, but the flag stays until the touch ends. The delta is
  // measured from the last position: 100 - 131 = -31.
  s.Move(1, 100, 100);  // back to the start
  EXPECT_TRUE(IsDragging(s.Last()));
  EXPECT_EQ(s.Last().m_iDeltaX, -31);
}

TEST(PlatformTouches, MoveReportsTheStepSinceTheLastReport) {
  STouchScene s;
  s.Begin(1, 10, 20);
  s.Move(1, 15, 18);
  EXPECT_EQ(s.Last().m_uiState, kTouchMoved);
  EXPECT_EQ(s.Last().m_iDeltaX, 5);
  EXPECT_EQ(s.Last().m_iDeltaY, -2);
  // Measured from (15, 18), the last report, and not from the start at (10, 20): 15 - 15 = 0 and
  // 30 - 18 = 12.
  s.Move(1, 15, 30);
  EXPECT_EQ(s.Last().m_iDeltaX, 0);
  EXPECT_EQ(s.Last().m_iDeltaY, 12);
  EXPECT_EQ(s.Last().m_iStartX, 10);
  EXPECT_EQ(s.Last().m_uiCode, Moved(1));
}

TEST(PlatformTouches, StillTouchIsResentAsHeldOncePerFrameWithNoMovement) {
  STouchScene s;
  s.Begin(1, 10, 10);
  s.Move(1, 17, 13);
  s.Frame();  // the frame of the move: nothing held yet
  EXPECT_EQ(s.m_Platform.m_aEvents.size(), 2u);

  // Each of these frames adds one held event to the two from the begin and the move, which makes
  // five.
  for (int frame = 0; frame < 3; ++frame) s.Frame();
  ASSERT_EQ(s.m_Platform.m_aEvents.size(), 5u);
  for (size_t i = 2; i < 5; ++i) {
    const STouchEvent& e = s.m_Platform.m_aEvents[i];
    EXPECT_EQ(e.m_uiState, kTouchHeld);
    EXPECT_EQ(e.m_iDeltaX, 0);
    EXPECT_EQ(e.m_iDeltaY, 0);
    EXPECT_EQ(e.m_iX, 17);
    EXPECT_EQ(e.m_iY, 13);
  }
  // Aged once per step while listed: 0.25 s in each of the four frames, the
  // held reports carrying what had gathered before their frame's step.
  EXPECT_FLOAT_EQ(s.m_Platform.m_aEvents[4].m_fAge, 0.75f);
  EXPECT_FLOAT_EQ(s.m_Touches.GetRecord(0)->m_fAge, 1.0f);
}

TEST(PlatformTouches, ReplayCountsTheTouchAsMovedUntilTheFrameEnds) {
  STouchScene s;
  s.Begin(1, 0, 0);
  s.m_Touches.MarkHeld();
  s.m_Touches.ReplayHeld(&s.m_Platform);
  // Going back to moved is what keeps a second replay in the same frame from sending the touch
  // twice; only MarkHeld makes it eligible again.
  EXPECT_EQ(s.m_Touches.GetRecord(0)->m_uiState, kTouchMoved);
  s.m_Touches.ReplayHeld(&s.m_Platform);  // not held again yet: nothing sent
  EXPECT_EQ(s.m_Platform.m_aEvents.size(), 2u);
}

TEST(PlatformTouches, EndSendsOnceAndRemovesTheTouch) {
  struct SCase {
    u32 m_uiClearDelta;
    i32 m_iDeltaX, m_iDeltaY;
  };
  // With clearing off, the end repeats the delta of the last move, 14 - 10 = 4 and 7 - 10 = -3.
  // The jump from there to the end position (50, 60) does not go into the delta in either case.
  for (const SCase& c : {SCase{1, 0, 0}, SCase{0, 4, -3}}) {
    STouchScene s;
    s.m_Touches.SetThresholds(30, 30, c.m_uiClearDelta);
    s.Begin(1, 10, 10);
    s.Begin(2, 90, 90);
    s.Move(1, 14, 7);
    s.End(1, 50, 60, 77);
    const STouchEvent& e = s.Last();
    EXPECT_EQ(e.m_uiState, kTouchEnded);
    EXPECT_EQ(e.m_iX, 50) << "the end's position is reported";
    EXPECT_EQ(e.m_iY, 60);
    EXPECT_EQ(e.m_iDeltaX, c.m_iDeltaX) << "clear delta " << c.m_uiClearDelta;
    EXPECT_EQ(e.m_iDeltaY, c.m_iDeltaY);
    EXPECT_EQ(e.m_uiExtra, 77u);
    EXPECT_EQ(e.m_uiCode, Ended(1));
    EXPECT_EQ(s.ListedIds(), std::vector<u32>{2});
  }
}

// A move, an end or a removal for an id that is not listed must neither send an event nor create a
// record, nor disturb the touches that are there.
TEST(PlatformTouches, CodesForUnlistedTouchesAreDropped) {
  STouchScene s;
  s.Begin(1, 0, 0);
  s.m_Platform.m_aEvents.clear();
  s.Move(9, 5, 5);
  s.End(9, 5, 5);
  s.m_Touches.Remove(9);
  EXPECT_TRUE(s.m_Platform.m_aEvents.empty());
  EXPECT_EQ(s.ListedIds(), std::vector<u32>{1});
}

TEST(PlatformTouches, BeganCodeForAListedTouchResendsItAsItIs) {
  STouchScene s;
  s.Begin(1, 0, 0);
  s.Move(1, 8, 0);
  // Only the position is taken from the repeated code. The touch keeps its state, its start and
  // its delta of 8; the step from 8 to 20 is not counted as movement.
  s.Begin(1, 20, 20);
  EXPECT_EQ(s.m_Touches.Count(), 1u);
  const STouchEvent& e = s.Last();
  EXPECT_EQ(e.m_uiState, kTouchMoved);
  EXPECT_EQ(e.m_iX, 20);
  EXPECT_EQ(e.m_iDeltaX, 8) << "the delta of the last move is kept";
  EXPECT_EQ(e.m_iStartX, 0);
}

TEST(PlatformTouches, IdIsTheUpperHalfOfTheCodeWithItsSign) {
  EXPECT_EQ(GetTouchId(MakeTouchCode(kTouchPhaseMoved, 0x1234)), 0x1234u);
  // The upper half, 0x8000, has its top bit set, so widening it with its sign gives 0xFFFF8000.
  // Both codes used below share that half, so the move finds the record that the first one added.
  EXPECT_EQ(GetTouchId(0x80000001u), 0xFFFF8000u);
  STouchScene s;
  s.m_Touches.BeginOrEnd(1, 2, 0, 0x80000001u, &s.m_Platform, 1);
  s.m_Touches.Move(3, 4, 0x80000002u, &s.m_Platform, 1);
  EXPECT_EQ(s.Last().m_uiId, 0xFFFF8000u);
  EXPECT_EQ(s.Last().m_uiState, kTouchMoved);
}

TEST(PlatformTouches, ListenerMayRemoveTheTouchBeingSent) {
  STouchScene s;
  s.Begin(1, 0, 0);
  s.Begin(2, 5, 5);
  // Once touch 1 is gone, its index holds touch 2. A move that went on writing by index or
  // reference after the send would change the wrong record.
  s.m_Platform.m_OnTouch = [&](const STouchEvent& e) {
    if (e.m_uiId == 1 && e.m_uiState == kTouchMoved) s.m_Touches.Remove(1);
  };
  s.Move(1, 3, 3);
  EXPECT_EQ(s.ListedIds(), std::vector<u32>{2});
  EXPECT_EQ(s.Last().m_iX, 3);
}

TEST(PlatformTouches, EndRemovesOnlyWhatIsStillListedAfterTheListeners) {
  STouchScene s;
  s.Begin(1, 0, 0);
  s.Begin(2, 5, 5);
  // Removing the ending touch and growing the list past its first block from
  // inside the end's listener: the end then finds no touch 1 to remove and
  // leaves the others alone.
  s.m_Platform.m_OnTouch = [&](const STouchEvent& e) {
    if (e.m_uiState != kTouchEnded) return;
    s.m_Touches.Remove(1);
    for (u32 id = 10; id < 30; ++id) s.m_Touches.Add(id, 0, 0, 0);
  };
  s.End(1, 9, 9);
  EXPECT_EQ(s.Last().m_uiId, 1u);
  EXPECT_EQ(s.Last().m_iX, 9);
  // Touch 2 is left after the removal, and ids 10 to 29 add twenty more. A count of 20 would mean
  // that the end had removed some other touch as well.
  EXPECT_EQ(s.m_Touches.Count(), 21u);
  EXPECT_EQ(s.ListedIds().front(), 2u);
}

TEST(PlatformTouches, ListenerMayGrowTheListWhileAMoveIsSent) {
  STouchScene s;
  s.Begin(1, 0, 0);
  int sends = 0;
  s.m_Platform.m_OnTouch = [&](const STouchEvent& e) {
    ++sends;
    // The begins sent from here run this same listener again; the test for id and state stops them
    // from starting another round.
    if (e.m_uiId == 1 && e.m_uiState == kTouchMoved) {
      for (u32 id = 100; id < 140; ++id) s.Begin(id, 1, 1);  // the array moves
    }
  };
  s.Move(1, 7, 7);
  // One send for the move and one for each of the 40 begins inside it. The list likewise holds
  // touch 1 and the 40 new ones.
  EXPECT_EQ(sends, 41);
  EXPECT_EQ(s.m_Touches.Count(), 41u);
  EXPECT_EQ(s.m_Touches.GetRecord(0)->m_iX, 7);
}

TEST(PlatformTouches, ReplaySendsEveryHeldTouchOnceWhateverListenersRemove) {
  STouchScene s;
  for (u32 id = 1; id <= 4; ++id) s.Begin(id, 0, 0);
  s.m_Touches.MarkHeld();
  s.m_Platform.m_aEvents.clear();
  // Sending 2 ends 1 (before it) and removes 2 itself; sending 3 ends 4.
  s.m_Platform.m_OnTouch = [&](const STouchEvent& e) {
    // The ends sent from inside this listener come back through it and must not set off further
    // removals.
    if (e.m_uiState != kTouchHeld) return;
    if (e.m_uiId == 2) {
      s.End(1, 0, 0);
      s.m_Touches.Remove(2);
    }
    if (e.m_uiId == 3) s.End(4, 0, 0);
  };
  s.m_Touches.ReplayHeld(&s.m_Platform);
  std::vector<std::pair<u32, u32>> sent;
  for (const STouchEvent& e : s.m_Platform.m_aEvents) sent.emplace_back(e.m_uiId, e.m_uiState);
  // After 2 is sent, both 1 and 2 are gone and the list is 3, 4. A plain index going from 1 to 2
  // would be past the end and miss 3. Touch 4 is ended before its turn, so it gets no held event.
  const std::vector<std::pair<u32, u32>> expected = {
      {1, kTouchHeld}, {2, kTouchHeld}, {1, kTouchEnded}, {3, kTouchHeld}, {4, kTouchEnded}};
  EXPECT_EQ(sent, expected);
  EXPECT_EQ(s.ListedIds(), std::vector<u32>{3});
  EXPECT_EQ(s.m_Touches.GetRecord(0)->m_uiState, kTouchMoved);
}

// A null platform only takes away the sending: the record is still added, moved and, at the end,
// removed.
TEST(PlatformTouches, WithoutAPlatformNothingIsBroadcastButEndsStillRemove) {
  CPlatformTouches touches;
  touches.BeginOrEnd(1, 1, 0, Began(3), nullptr, 1);
  touches.Move(4, 4, Moved(3), nullptr, 1);
  EXPECT_EQ(touches.Count(), 1u);
  touches.BeginOrEnd(4, 4, 0, Ended(3), nullptr, 1);
  EXPECT_EQ(touches.Count(), 0u);
}

TEST(PlatformTouches, FromPlatformFlagAndFindInRect) {
  STouchScene s;
  s.m_Touches.BeginOrEnd(10, 10, 0, Began(1), &s.m_Platform, 0);
  EXPECT_EQ(s.Last().m_uiFlags, static_cast<u32>(kTouchFlagPrimary | kTouchFlagNotFromPlatform));
  s.Begin(2, 40, 20);

  struct SCase {
    STouchRect m_Rect;
    bool m_bFound;
    u32 m_uiId;
    u32 m_uiKind;
  };
  // Each rectangle is a corner and a size, and its edges belong to it. In the second row the far
  // corner is 11 + 29 = 40 and 0 + 20 = 20, exactly touch 2; in the fourth it is 11 + 28 = 39, one
  // short of it. In the last, 5 + INT32_MAX does not fit an i32, so the far edge has to be worked
  // out in a wider type.
  const SCase cases[] = {
      {{10, 10, 0, 0}, true, 1, CPlatformTouches::kKindOther},      // both edges count
      {{11, 0, 29, 20}, true, 2, CPlatformTouches::kKindPlatform},  // far corner exactly
      {{0, 0, 100, 100}, true, 1, CPlatformTouches::kKindOther},    // the first listed
      {{11, 11, 28, 100}, false, 0, 0},
      {{5, 5, INT32_MAX, INT32_MAX}, true, 1, CPlatformTouches::kKindOther},  // far edges past the i32 range
  };
  for (const SCase& c : cases) {
    u32 kind = 0;
    STouchRecord record{};
    EXPECT_EQ(s.m_Touches.FindInRect(c.m_Rect, &kind, &record), c.m_bFound) << c.m_Rect.m_iX;
    if (!c.m_bFound) continue;
    EXPECT_EQ(record.m_uiId, c.m_uiId);
    EXPECT_EQ(kind, c.m_uiKind);
  }
}

TEST(PlatformTouches, PositionsAsFloatsAndStartTruncated) {
  STouchScene s;
  s.Begin(7, 3, 4);
  s.Move(7, 5, 9);
  Vec2 pos, start, delta;
  u32 id = 0;
  ASSERT_TRUE(s.m_Touches.GetAt(0, &pos, &start, &delta, &id));
  EXPECT_EQ(pos, (Vec2{5, 9}));
  EXPECT_EQ(start, (Vec2{3, 4}));
  EXPECT_EQ(delta, (Vec2{2, 5}));
  EXPECT_EQ(id, 7u);
  // Index 1 is one past the only touch, so the call must fail.
  EXPECT_FALSE(s.m_Touches.GetAt(1, &pos, nullptr, nullptr, nullptr));

  s.m_Touches.SetStart(0, Vec2{12.9f, -3.7f});
  s.m_Touches.SetStart(1, Vec2{1, 1});  // out of range: nothing
  // Values beyond the i32 range are held at its limits; converting such a float directly would be
  // undefined.
  s.m_Touches.SetStart(0, Vec2{1e20f, -1e20f});
  EXPECT_EQ(s.m_Touches.GetRecord(0)->m_iStartX, INT32_MAX);
  EXPECT_EQ(s.m_Touches.GetRecord(0)->m_iStartY, INT32_MIN);
  // Truncation goes toward zero, so -3.7 becomes -3 and not -4.
  s.m_Touches.SetStart(0, Vec2{12.9f, -3.7f});
  EXPECT_EQ(s.m_Touches.GetRecord(0)->m_iStartX, 12);
  EXPECT_EQ(s.m_Touches.GetRecord(0)->m_iStartY, -3);
}

TEST(PlatformTouches, CopyToSummarisesEveryTouch) {
  STouchScene s;
  TArray<STouchSummary> out;
  STouchSummary stale{};
  // An entry left from before must go even when there is nothing to copy, so that a caller who
  // ignores the false result does not read old touches.
  out.Append(stale);
  EXPECT_FALSE(s.m_Touches.CopyTo(out));
  EXPECT_TRUE(out.IsEmpty());

  s.Begin(1, 1, 2);
  s.Begin(2, 3, 4);
  s.Move(2, 6, 8);
  s.m_Touches.Age(0.5f);
  ASSERT_TRUE(s.m_Touches.CopyTo(out));
  ASSERT_EQ(out.GetCount(), 2u);
  EXPECT_EQ(out[1].m_fX, 6.0f);
  EXPECT_EQ(out[1].m_fY, 8.0f);
  EXPECT_EQ(out[1].m_fStartX, 3.0f);
  EXPECT_EQ(out[1].m_fStartY, 4.0f);
  EXPECT_EQ(out[1].m_uiId, 2u);
  EXPECT_EQ(out[1].m_uiState, kTouchMoved);
  EXPECT_EQ(out[1].m_fAge, 0.5f);
}

TEST(PlatformTouches, UserDataTravelsWithTheTouch) {
  STouchScene s;
  s.Begin(1, 0, 0);
  s.Begin(2, 0, 0);
  // The data is set by id, not by index, and both halves of the value are non-zero, so storing it
  // in 32 bits would show.
  s.m_Touches.SetUserData(2, 0x1122334455667788ull);
  s.Move(2, 1, 1);
  EXPECT_EQ(s.Last().m_uiUserData, 0x1122334455667788ull);
}

TEST(PlatformTouches, LogLinesForBeginMoveAndEnd) {
  STouchScene s;
  CLineLog log;
  s.m_Touches.SetLog(&log);
  s.m_Touches.SetThresholds(30, 30, 0);
  s.Begin(3, 10, 20);
  s.Begin(4, 0, 0);
  s.Move(3, 50, 21);
  s.Frame();
  s.Frame();  // held: not logged
  s.End(4, 1, 2);
  // The primary touch gets the "(prio)" tag, and for the other the empty tag leaves two spaces.
  // Touch 3 moved 40 to the right, over the threshold of 30, so its line says drag. Touch 4 never
  // moved, so its end shows a delta of 0,0 although it ended at 1,2.
  const std::vector<std::string> expected = {
      "<TC3> (prio) BEGIN - 10,20",
      "<TC4>  BEGIN - 0,0",
      "<TC3> (prio) MOVED - 50,21 - s: 10,20 - d: 40,1 - drag = yes",
      "<TC4>  END - 1,2 - s: 0,0 - d: 0,0 - drag = no",
  };
  EXPECT_EQ(log.m_aLines, expected);
}
