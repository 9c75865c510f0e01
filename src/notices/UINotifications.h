#pragma once

// UINotifications: the queue of celebratory banners shown near the bottom of
// the screen during play (a new high score, a weapon level, a combo power, an
// objective, kill streaks). Game code anywhere pushes a banner with a kind
// and a small data record; banners are shown one at a time, in push order,
// each springing in, holding for two seconds and sliding away. This is the
// queue and its timing (Advance); Draw and Update belong to the screens,
// which sit above the code that pushes: the banner class of the HUD
// (hud/UINotificationBanners.h) overrides them, and a plain queue draws
// nothing and stands still.
//
// The application owns the one queue (CApp::GetNotifications), made by its
// initialisation; both UI roots update it and draw it over their pages.
// Counted. Allocates the queue's storage (grown by eight
// banners at a time, kept when cleared) and each banner's text. Main thread
// only.

#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CPlateTile;
struct SUIDrawContext;
struct SUIUpdateContext;

/// What a banner shows besides its kind.
struct SNotificationData {
  /// The shared empty record, for callers with nothing to pass.
  static const SNotificationData& GetEmpty();

  /// An atlas tile drawn on the banner (a weapon's or a power's icon); null
  /// for none. Weak: a tile whose map has gone reads null.
  TWeakPtr<CPlateTile> m_Icon;
  /// The kill-streak kinds show both.
  i32 m_iKills = 0;
  i32 m_iBonus = 0;
  /// Copied with the banner; not shown.
  String m_sText;
};

/// One queued banner.
struct SNotification {
  /// Seconds a banner holds.
  static constexpr float kHoldTime = 2.0f;
  /// Slide per second, in and out.
  static constexpr float kSlideRate = 3.0f;
  /// Clock per second.
  static constexpr float kClockRate = 2.5f;
  enum EState : i32 { kSpringingIn = 0, kHolding = 1, kSlidingOut = 2 };

  i32 m_iKind = 0;
  SNotificationData m_Data;
  /// 0 to 1 while springing in and sliding out.
  float m_fSlide = 0.0f;
  float m_fHoldLeft = kHoldTime;
  float m_fHoldDuration = kHoldTime;
  /// Grows 2.5 per second while the banner is shown.
  float m_fClock = 0.0f;
  /// 0 springing in, 1 holding, 2 sliding out.
  i32 m_iState = 0;
};

class UINotifications : public CRefObject {
 public:
  /// Banner kinds.
  enum EKind : i32 {
    kHighScore = 0,
    kWeaponLevelUp = 1,
    kWeaponLevelMax = 2,
    kPowerUnlocked = 3,
    kPowerLost = 4,
    kObjectiveComplete = 5,
    kKillStreak = 6,  // 6 to 9
  };

  UINotifications() = default;

  /// The front banner; nothing here (see the banner class).
  virtual void Draw(SUIDrawContext& context);
  /// Advances the front banner by the context's step; nothing here (see
  /// the banner class).
  virtual void Update(SUIUpdateContext& context);
  /// Drops every banner; the storage stays.
  virtual void Clear();
  /// Appends a banner of `kind` (not checked) with a copy of `data`; false
  /// when the queue cannot grow.
  virtual bool Push(i32 kind, const SNotificationData& data);

  /// One step of `dt` seconds for the front banner, which takes one state's
  /// step: a banner that finishes springing in starts holding on the next
  /// step. A banner that has slid out leaves the queue; the next one starts
  /// on the following step.
  void Advance(float dt);

  u32 GetCount() const { return m_aQueue.GetCount(); }
  /// The banner shown now; null when the queue is empty.
  const SNotification* GetFront() const { return m_aQueue.IsEmpty() ? nullptr : &m_aQueue[0]; }
  const SNotification* GetAt(u32 index) const { return index < m_aQueue.GetCount() ? &m_aQueue[index] : nullptr; }

 private:
  TArray<SNotification> m_aQueue;
};

}  // namespace vost
