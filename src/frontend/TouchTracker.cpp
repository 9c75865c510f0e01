/*
 * Follows fingers from raw events to classified gestures. Feed finds or makes the record for an id
 * and updates its position and flags at once, while every decision waits for PairTouches, which
 * pairs, classifies, reports and then removes. A lift only clears the down flag, so the record
 * stays for one last report in the next PairTouches. Hooks run in the middle of this work and may
 * feed or release touches.
 */
#include "frontend/TouchTracker.h"

#include "platform/Platform.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGSpatialBlock.h"

#include <new>

namespace vost {

namespace {

bool IsNoTouch(u32 id) { return static_cast<i32>(id) == CTrackedTouch::kNoTouch; }

float DistanceSq(const Vec2& a, const Vec2& b) {
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  return dx * dx + dy * dy;
}

}  // namespace

CTouchTracker::CTouchTracker(CSGCamera* camera) : m_Camera(camera) {}

CTouchTracker::~CTouchTracker() {
  // A page may hold a touch longer than the tracker lives, and m_pTracker is a plain pointer, so
  // it is cleared here.
  for (TSmartPtr<CTrackedTouch>& touch : m_aTouches) {
    if (touch) touch->m_pTracker = nullptr;
  }
  m_aTouches.Clear();
}

CSGCamera* CTouchTracker::GetCamera() const { return m_Camera.Get(); }

CTrackedTouch* CTouchTracker::Find(i32 id) const {
  for (const TSmartPtr<CTrackedTouch>& touch : m_aTouches) {
    if (touch->m_iId == id) return touch.Get();
  }
  return nullptr;
}

void CTouchTracker::SetPosition(STouchPosition& position, i32 x, i32 y) const {
  position.m_vScreen = Vec2{static_cast<float>(x), static_cast<float>(y)};
  CSGCamera* camera = GetCamera();
  // Without a camera only the screen point changes; origin and direction keep their earlier
  // values.
  if (!camera) return;
  Vec3 point;
  camera->ScreenToWorld(point, position.m_vScreen.x, position.m_vScreen.y, 1.0f);
  position.m_vOrigin = camera->GetSpatial()->m_World.m_Transform.rows[3];
  position.m_vDirection = point - position.m_vOrigin;
}

void CTouchTracker::Feed(const STouchEvent& event) {
  const i32 id = static_cast<i32>(event.m_uiId);
  CTrackedTouch* touch = IsNoTouch(event.m_uiId) ? nullptr : Find(id);
  if (!touch) {
    // An end for an unknown touch is dropped, while any other event starts a record, even if its
    // begin was never seen.
    if (event.m_uiState == kTouchEnded) return;
    TSmartPtr<CTrackedTouch> added(new (std::nothrow) CTrackedTouch(id));
    if (!added || !m_aTouches.Append(added)) return;
    touch = added.Get();
    touch->m_pTracker = this;
  }
  // A lifted touch is frozen: later events under its id change nothing until PairTouches has
  // removed the record.
  if (!touch->m_bDown || touch->m_iState == CTrackedTouch::kEnded) return;
  SetPosition(touch->m_Current, event.m_iX, event.m_iY);
  if (event.m_uiState == kTouchEnded) touch->m_bDown = false;
  if (event.m_uiFlags & kTouchFlagDragging) touch->m_bMoved = true;
  if (event.m_uiState == kTouchBegan) {
    touch->m_Start = touch->m_Current;
    touch->m_Previous = touch->m_Current;
    // The hook may drop the last other reference; the array keeps this one.
    OnTouchBegin(*touch);
    // This kind skips classification: the touch starts as a primary without a partner, and PairUp
    // then ignores the time between the landings.
    if (event.m_uiExtra == kKindPaired) touch->m_iState = CTrackedTouch::kPairPrimary;
  }
}

void CTouchTracker::PairTouches(float dt) {
  OnPreUpdate(dt);
  // Pairing comes before the reports, since a touch's first report clears the fresh mark that
  // pairing looks for.
  PairUp();
  // A report may feed or release touches; the count is read afresh.
  for (u32 i = 0; i < m_aTouches.GetCount(); ++i) {
    // The counted copy keeps the record alive while its hook runs, even if the array changes.
    const TSmartPtr<CTrackedTouch> touch = m_aTouches[i];
    UpdateTouch(*touch, dt);
  }
  RemoveEnded();
  OnPostUpdate(dt);
}

void CTouchTracker::PairUp() {
  const u32 count = m_aTouches.GetCount();
  for (u32 i = 0; i < count; ++i) {
    CTrackedTouch& first = *m_aTouches[i];
    if (first.m_iPartner != CTrackedTouch::kNoTouch) continue;
    for (u32 j = i + 1; j < count; ++j) {
      CTrackedTouch& second = *m_aTouches[j];
      if (second.m_iPartner != CTrackedTouch::kNoTouch) continue;
      if (!first.m_bFresh && !second.m_bFresh) continue;
      if (!first.m_bClaimed && !second.m_bClaimed) continue;
      const bool paired =
          first.m_iState == CTrackedTouch::kPairPrimary || second.m_iState == CTrackedTouch::kPairPrimary;
      // Held times grow together while both fingers are down, so their difference is the gap
      // between the landings: 0.12 and 0.02 differ by 0.10 and may pair, 0.18 and 0.02 differ by
      // 0.16 and may not.
      const float apart = first.m_fTime - second.m_fTime;
      if (!paired && !(apart < kPairTime && -apart < kPairTime)) continue;
      if (DistanceSq(first.m_Start.m_vScreen, second.m_Start.m_vScreen) > kMaxPairDistanceSq) continue;
      first.m_iPartner = second.m_iId;
      second.m_iPartner = first.m_iId;
      first.m_iState = CTrackedTouch::kPairPrimary;
      second.m_iState = CTrackedTouch::kPairSecondary;
    }
  }
}

void CTouchTracker::UpdateTouch(CTrackedTouch& touch, float dt) {
  if (touch.m_iState == CTrackedTouch::kEnded) return;
  if (touch.m_bDown) touch.m_fTime += dt;
  if (touch.m_iState == CTrackedTouch::kUndecided) {
    // A moved touch whose begin was reported becomes a drag at once, even if it has already
    // lifted.
    if (touch.m_bReported && touch.m_bMoved) {
      touch.m_iState = CTrackedTouch::kDrag;
    } else if (touch.m_fTime >= kDecideTime) {
      touch.m_iState = touch.m_bMoved ? CTrackedTouch::kDrag : CTrackedTouch::kHold;
    } else if (touch.m_bDown) {
      // Without memory the path stops growing; nothing reads it to decide.
      touch.m_aPath.Append(touch.m_Current);
      return;
    } else {
      touch.m_iState = touch.m_bMoved ? CTrackedTouch::kFlick : CTrackedTouch::kTap;
    }
  }
  // The report goes out before the touch is marked ended and its path cleared, so the hook still
  // sees the final classification and the gathered positions.
  OnTouchUpdate(touch);
  if (!touch.m_bDown) touch.m_iState = CTrackedTouch::kEnded;
  touch.m_aPath.Clear();
  touch.m_bFresh = false;
  touch.m_Previous = touch.m_Current;
}

void CTouchTracker::RemoveEnded() {
  u32 i = 0;
  while (i < m_aTouches.GetCount()) {
    CTrackedTouch& touch = *m_aTouches[i];
    if (touch.m_iState != CTrackedTouch::kEnded) {
      ++i;
      continue;
    }
    if (touch.m_iPartner != CTrackedTouch::kNoTouch) {
      if (CTrackedTouch* partner = Find(touch.m_iPartner)) {
        partner->m_iPartner = CTrackedTouch::kNoTouch;
        // The finger left over moves up to primary and never returns to undecided, so it cannot
        // turn into a tap or hold afterwards.
        if (partner->m_iState == CTrackedTouch::kPairSecondary) partner->m_iState = CTrackedTouch::kPairPrimary;
      }
    }
    touch.m_pTracker = nullptr;
    // The index stays where it is, because another touch may now fill this slot.
    m_aTouches.RemoveAt(i);
  }
}

void CTouchTracker::Release(const STouchEvent& event) {
  if (IsNoTouch(event.m_uiId)) return;
  if (CTrackedTouch* touch = Find(static_cast<i32>(event.m_uiId))) touch->m_bDown = false;
}

void CTouchTracker::ReleaseAll() {
  for (TSmartPtr<CTrackedTouch>& touch : m_aTouches) touch->m_bDown = false;
}

float CTouchTracker::ScreenWidth() {
  CPlatform* platform = CPlatform::Get();
  return platform ? static_cast<float>(platform->GetScreenWidth()) : 0.0f;
}

float CTouchTracker::ScreenHeight() {
  CPlatform* platform = CPlatform::Get();
  return platform ? static_cast<float>(platform->GetScreenHeight()) : 0.0f;
}

}  // namespace vost
