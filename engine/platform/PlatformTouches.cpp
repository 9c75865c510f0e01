/*
 * Turns the view's touch codes into touch events, keeping the state between them in one array of
 * records searched by id. BeginOrEnd and Move update a record and pass it to Send, which
 * snapshots, logs and broadcasts it, then drops it if it ended. ReplayHeld uses the same Send for
 * touches left unchanged since MarkHeld last ran. A broadcast runs listeners that may change the
 * array, so no record pointer is used after a Send.
 */
#include "platform/PlatformTouches.h"

#include "foundation/Saturate.h"
#include "platform/Platform.h"

#include <cstdint>

namespace vost {

namespace {

// Differences of positions wrap instead of overflowing: the view's values are
// not trusted to stay small.
i32 Diff(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }

// Widened to 64 bits because the distance between two i32 values can reach 4294967295. Unlike Diff
// it must not wrap, or a huge jump could look shorter than the drag threshold.
u64 AbsDiff(i32 a, i32 b) {
  const i64 d = static_cast<i64>(a) - static_cast<i64>(b);
  return static_cast<u64>(d < 0 ? -d : d);
}

STouchEvent MakeEvent(const STouchRecord& r) {
  STouchEvent e;
  e.m_iX = r.m_iX;
  e.m_iY = r.m_iY;
  e.m_uiState = r.m_uiState;
  e.m_uiId = r.m_uiId;
  e.m_iDeltaX = r.m_iDeltaX;
  e.m_iDeltaY = r.m_iDeltaY;
  e.m_iStartX = r.m_iStartX;
  e.m_iStartY = r.m_iStartY;
  e.m_uiFlags = (r.m_uiDragging ? kTouchFlagDragging : 0u) | (r.m_uiFromPlatform ? 0u : kTouchFlagNotFromPlatform) |
                (r.m_uiPrimary ? kTouchFlagPrimary : 0u);
  e.m_fAge = r.m_fAge;
  e.m_uiExtra = r.m_uiExtra;
  e.m_uiCode = r.m_uiCode;
  e.m_uiTag = r.m_uiTag;
  e.m_uiUserData = r.m_uiUserData;
  return e;
}

}  // namespace

// Takes effect from the next Move; touches already dragging stay so, since the flag is only ever
// set.
void CPlatformTouches::SetThresholds(i32 x, i32 y, u32 clearDeltaOnEnd) {
  m_iDragThresholdX = x;
  m_iDragThresholdY = y;
  m_uiClearDeltaOnEnd = clearDeltaOnEnd;
}

void CPlatformTouches::BeginOrEnd(i32 x, i32 y, u32 extra, u32 code, CPlatform* platform, u8 fromPlatform) {
  const u32 id = GetTouchId(code);
  STouchRecord* r = Find(id);
  // Bit 0 of the code tells a begin (1) from an end (0).
  const bool began = (code & 1) != 0;
  if (!r) {
    if (!began) return;  // its begin was lost
    r = Add(id, x, y, extra);
    if (!r) return;
  } else if (!began) {
    r->m_uiState = kTouchEnded;
    r->m_uiExtra = extra;
    // Otherwise the end carries the delta left by the last Move or replay; the step from there to
    // the end position is not added to it.
    if (m_uiClearDeltaOnEnd) r->m_iDeltaX = r->m_iDeltaY = 0;
  }
  r->m_iX = x;
  r->m_iY = y;
  // Replaces the 1 that Add put there for a new touch.
  r->m_uiFromPlatform = fromPlatform;
  r->m_uiCode = code;
  Send(r, platform);
}

void CPlatformTouches::Move(i32 x, i32 y, u32 code, CPlatform* platform, u8 fromPlatform) {
  STouchRecord* r = Find(GetTouchId(code));
  if (!r) return;
  r->m_uiCode = code;
  r->m_uiFromPlatform = fromPlatform;
  if (!r->m_uiDragging && IsPastThreshold(*r, x, y)) r->m_uiDragging = 1;
  // Deltas come from the previous position, so they are taken before it is overwritten: from x 100
  // to 131 gives 31.
  r->m_iDeltaX = Diff(x, r->m_iX);
  r->m_iDeltaY = Diff(y, r->m_iY);
  r->m_iX = x;
  r->m_iY = y;
  r->m_uiState = kTouchMoved;
  Send(r, platform);
}

// Measured from the start, not the last position, so many small moves add up to a drag. The limit
// itself is not past: with threshold 30 and start 100, x 130 is no drag and 131 is.
bool CPlatformTouches::IsPastThreshold(const STouchRecord& r, i32 x, i32 y) const {
  if (m_iDragThresholdY >= 1 && AbsDiff(y, r.m_iStartY) > static_cast<u64>(m_iDragThresholdY)) return true;
  return m_iDragThresholdX >= 1 && AbsDiff(x, r.m_iStartX) > static_cast<u64>(m_iDragThresholdX);
}

void CPlatformTouches::Send(const STouchRecord* record, CPlatform* platform) {
  if (!record) return;
  // Everything needed after the broadcast is taken now: a listener may remove
  // or add touches, and the array may move.
  const STouchEvent event = MakeEvent(*record);
  // Logged before the broadcast, so sends that listeners trigger appear after this one.
  LogSend(event);
  if (platform) platform->BroadcastTouch(event);
  if (event.m_uiState == kTouchEnded) Remove(event.m_uiId);
}

void CPlatformTouches::LogSend(const STouchEvent& e) const {
  if (!m_pLog) return;
  const int id = static_cast<int>(e.m_uiId);
  const char* prio = (e.m_uiFlags & kTouchFlagPrimary) ? "(prio)" : "";
  const char* drag = (e.m_uiFlags & kTouchFlagDragging) ? "yes" : "no";
  switch (e.m_uiState) {
    case kTouchBegan:
      m_pLog->Log("<TC%d> %s BEGIN - %d,%d", id, prio, e.m_iX, e.m_iY);
      break;
    case kTouchMoved:
      m_pLog->Log("<TC%d> %s MOVED - %d,%d - s: %d,%d - d: %d,%d - drag = %s", id, prio, e.m_iX, e.m_iY, e.m_iStartX,
                  e.m_iStartY, e.m_iDeltaX, e.m_iDeltaY, drag);
      break;
    case kTouchEnded:
      m_pLog->Log("<TC%d> %s END - %d,%d - s: %d,%d - d: %d,%d - drag = %s", id, prio, e.m_iX, e.m_iY, e.m_iStartX,
                  e.m_iStartY, e.m_iDeltaX, e.m_iDeltaY, drag);
      break;
    default:
      break;  // held touches are not logged
  }
}

STouchRecord* CPlatformTouches::Add(u32 id, i32 x, i32 y, u32 extra) {
  STouchRecord r{};
  r.m_uiId = id;
  r.m_iX = r.m_iStartX = x;
  r.m_iY = r.m_iStartY = y;
  r.m_uiState = kTouchBegan;
  r.m_uiFromPlatform = 1;
  r.m_uiPrimary = 1;
  // Priority is settled here and never handed on. If A (primary) ends while B is down, B stays
  // non-primary and the next touch to begin becomes primary.
  for (const STouchRecord& other : m_aTouches) {
    if (other.m_uiPrimary) r.m_uiPrimary = 0;
  }
  r.m_uiExtra = extra;
  return m_aTouches.Append(r);
}

void CPlatformTouches::Remove(u32 id) {
  const u32 index = IndexOf(id);
  if (index != TArray<STouchRecord>::kNotFound) m_aTouches.RemoveAt(index);
}

// The value goes out with the touch's later events; an unlisted id is ignored.
void CPlatformTouches::SetUserData(u32 id, u64 value) {
  if (STouchRecord* r = Find(id)) r->m_uiUserData = value;
}

bool CPlatformTouches::FindInRect(const STouchRect& rect, u32* kind, STouchRecord* record) const {
  // In 64 bits: the far edges of a rectangle near the limits must not wrap.
  const i64 right = static_cast<i64>(rect.m_iX) + rect.m_iWidth;
  const i64 bottom = static_cast<i64>(rect.m_iY) + rect.m_iHeight;
  for (const STouchRecord& r : m_aTouches) {
    // With x 10 and width 20, positions 10 to 30 match. A negative width or height matches
    // nothing.
    if (r.m_iX < rect.m_iX || r.m_iX > right || r.m_iY < rect.m_iY || r.m_iY > bottom) continue;
    if (kind) *kind = r.m_uiFromPlatform ? kKindPlatform : kKindOther;
    if (record) *record = r;
    return true;
  }
  return false;
}

bool CPlatformTouches::GetAt(u32 index, Vec2* pos, Vec2* start, Vec2* delta, u32* id) const {
  if (index >= Count()) return false;
  const STouchRecord& r = m_aTouches[index];
  if (pos) *pos = Vec2{static_cast<float>(r.m_iX), static_cast<float>(r.m_iY)};
  if (start) *start = Vec2{static_cast<float>(r.m_iStartX), static_cast<float>(r.m_iStartY)};
  if (delta) *delta = Vec2{static_cast<float>(r.m_iDeltaX), static_cast<float>(r.m_iDeltaY)};
  if (id) *id = r.m_uiId;
  return true;
}

void CPlatformTouches::SetStart(u32 index, const Vec2& pos) {
  if (index >= Count()) return;
  // Later drag tests measure from the new start; a drag flag already set stays.
  m_aTouches[index].m_iStartX = SaturatingCast<i32>(pos.x);
  m_aTouches[index].m_iStartY = SaturatingCast<i32>(pos.y);
}

void CPlatformTouches::Age(float step) {
  for (STouchRecord& r : m_aTouches) {
    // An ended touch is listed only while its send is running.
    if (r.m_uiState != kTouchEnded) r.m_fAge += step;
  }
}

// Must run before the frame's MarkHeld, or touches that just began or moved would be sent again as
// held.
void CPlatformTouches::ReplayHeld(CPlatform* platform) {
  // Each send may change the list, so after it the touch is found again by
  // id. A replayed touch counts as moved from then on and is not sent twice.
  u32 i = 0;
  while (i < Count()) {
    STouchRecord& r = m_aTouches[i];
    if (r.m_uiState != kTouchHeld) {
      ++i;
      continue;
    }
    r.m_iDeltaX = r.m_iDeltaY = 0;
    const u32 id = r.m_uiId;
    Send(&r, platform);
    const u32 at = IndexOf(id);
    if (at == TArray<STouchRecord>::kNotFound) {
      // Restarting cannot repeat a touch: those already replayed are marked moved and skipped. If
      // sending B in A, B, C removes both A and B, C is now at 0 and is still reached.
      i = 0;  // removed by a listener; touches may have moved down past i
      continue;
    }
    m_aTouches[at].m_uiState = kTouchMoved;
    i = at + 1;
  }
}

// Called by a listener during ReplayHeld, this would make replayed touches held again, and a
// restart there could send them twice.
void CPlatformTouches::MarkHeld() {
  for (STouchRecord& r : m_aTouches) r.m_uiState = kTouchHeld;
}

bool CPlatformTouches::CopyTo(TArray<STouchSummary>& out) const {
  out.Clear();
  for (const STouchRecord& r : m_aTouches) {
    STouchSummary s{static_cast<float>(r.m_iX),
                    static_cast<float>(r.m_iY),
                    static_cast<float>(r.m_iStartX),
                    static_cast<float>(r.m_iStartY),
                    r.m_uiId,
                    r.m_uiState,
                    r.m_fAge};
    // A failed append leaves a shorter list that still answers true if it holds anything.
    if (!out.Append(s)) break;
  }
  return !out.IsEmpty();
}

// The pointer goes into the array, so it lasts only until the list changes.
STouchRecord* CPlatformTouches::Find(u32 id) {
  const u32 index = IndexOf(id);
  return index == TArray<STouchRecord>::kNotFound ? nullptr : &m_aTouches[index];
}

u32 CPlatformTouches::IndexOf(u32 id) const {
  for (u32 i = 0; i < Count(); ++i) {
    if (m_aTouches[i].m_uiId == id) return i;
  }
  return TArray<STouchRecord>::kNotFound;
}

}  // namespace vost
