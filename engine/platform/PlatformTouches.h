#pragma once

// CPlatformTouches: the fingers currently on the screen. The game view reports
// every change (a touch code and a position in game coordinates); the list
// keeps one record per live finger, works out its start, movement, drag state,
// age and priority, and turns each change into a touch event that it hands to
// the platform at once. Once per frame the platform re-sends the fingers that
// did not change (ReplayHeld), ages them per fixed step (Age) and marks them
// all held (MarkHeld): a finger is reported as began or moved when the view
// says so, as held once in every later frame in which it stayed put, and as
// ended once, after which it is gone.
//
// Listeners may change the list while a touch is being sent (remove touches,
// end them, begin new ones): every send works on a copy of the record, and the
// list finds its records again by id afterwards.
//
// Allocation: the record array grows by 8; no other allocation. Main thread
// only; nothing locked. The log is not owned; the platform passed to the
// sending operations may be null (nothing is broadcast then).

#include "foundation/Array.h"
#include "foundation/Log.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "platform/TouchEvent.h"

namespace vost {

class CPlatform;

/// One live finger.
struct STouchRecord {
  u32 m_uiId;
  i32 m_iX, m_iY;
  u32 m_uiState;  // ETouchState
  /// Where the touch began, unless moved by SetStart.
  i32 m_iStartX, m_iStartY;
  /// 1 once the touch has moved beyond a drag threshold; never cleared.
  u8 m_uiDragging;
  /// The caller's flag; 1 for every touch from the platform.
  u8 m_uiFromPlatform;
  /// 1 when no other listed touch was primary as this one began.
  u8 m_uiPrimary;
  i32 m_iDeltaX, m_iDeltaY;
  u32 m_uiExtra;
  u32 m_uiCode;
  float m_fAge;
  u64 m_uiUserData;
  u8 m_uiTag;
};

/// A rectangle in game coordinates; both edges count as inside.
struct STouchRect {
  i32 m_iX = 0;
  i32 m_iY = 0;
  i32 m_iWidth = 0;
  i32 m_iHeight = 0;
};

/// What CopyTo gives of each touch.
struct STouchSummary {
  float m_fX;
  float m_fY;
  float m_fStartX;
  float m_fStartY;
  u32 m_uiId;
  u32 m_uiState;
  float m_fAge;
};

class CPlatformTouches {
 public:
  static constexpr i32 kDefaultDragThreshold = 30;
  /// FindInRect's kind of a touch whose from-platform flag is set, and not.
  static constexpr u32 kKindPlatform = 2;
  static constexpr u32 kKindOther = 1;

  CPlatformTouches() = default;
  CPlatformTouches(const CPlatformTouches&) = delete;
  CPlatformTouches& operator=(const CPlatformTouches&) = delete;
  virtual ~CPlatformTouches() = default;

  /// A touch becomes a drag once |x - start x| exceeds `x` or |y - start y|
  /// exceeds `y`; a threshold of 0 or less never triggers. With
  /// `clearDeltaOnEnd` set, an ended touch reports no movement.
  void SetThresholds(i32 x, i32 y, u32 clearDeltaOnEnd);

  /// A began or ended code. Began: lists a new touch (a began code for a
  /// listed id only refreshes its position and re-sends it as it is). Ended:
  /// sends the touch as ended and removes it. Codes for unlisted ids other
  /// than began are dropped without an event.
  void BeginOrEnd(i32 x, i32 y, u32 extra, u32 code, CPlatform* platform, u8 fromPlatform);
  /// A moved code: updates the listed touch and sends it as moved; dropped
  /// when the id is not listed.
  void Move(i32 x, i32 y, u32 code, CPlatform* platform, u8 fromPlatform);
  /// Hands a copy of `record` to the platform's BroadcastTouch (when both are
  /// given) and logs it; an ended touch is then removed by id, if it is still
  /// listed. `record` may be gone once the listeners have run.
  void Send(const STouchRecord* record, CPlatform* platform);

  /// Appends a began touch at (x, y); null, with nothing listed, when the
  /// array cannot grow. The pointer is valid until the list next changes.
  STouchRecord* Add(u32 id, i32 x, i32 y, u32 extra);
  /// Removes the first touch with this id; the others keep their order.
  void Remove(u32 id);
  void SetUserData(u32 id, u64 value);
  /// The first touch inside `rect`: its kind (kKindPlatform or kKindOther)
  /// and a copy of it go to the outputs that are given. False when none.
  bool FindInRect(const STouchRect& rect, u32* kind, STouchRecord* record) const;

  u32 Count() const { return m_aTouches.GetCount(); }
  /// False when `index` is out of range; else the outputs that are given.
  bool GetAt(u32 index, Vec2* pos, Vec2* start, Vec2* delta, u32* id) const;
  /// Start = `pos` truncated; nothing when `index` is out of range.
  void SetStart(u32 index, const Vec2& pos);
  /// Adds `step` seconds to every touch that has not ended.
  void Age(float step);
  /// Sends every held touch again with no movement, then counts it as moved
  /// (the frame's MarkHeld makes it held again).
  void ReplayHeld(CPlatform* platform);
  /// Every touch becomes held. Not to be called from a touch listener.
  void MarkHeld();
  void SetLog(ILog* log) { m_pLog = log; }
  /// Empties `out` and appends every touch; true when it is not empty.
  bool CopyTo(TArray<STouchSummary>& out) const;
  /// The list keeps its touches: ends come only from the view.
  void Reset() {}

  const STouchRecord* GetRecord(u32 index) const { return index < Count() ? &m_aTouches[index] : nullptr; }
  i32 GetDragThresholdX() const { return m_iDragThresholdX; }
  i32 GetDragThresholdY() const { return m_iDragThresholdY; }
  u32 GetClearDeltaOnEnd() const { return m_uiClearDeltaOnEnd; }

 private:
  STouchRecord* Find(u32 id);
  u32 IndexOf(u32 id) const;
  bool IsPastThreshold(const STouchRecord& r, i32 x, i32 y) const;
  void LogSend(const STouchEvent& event) const;

  i32 m_iDragThresholdX = kDefaultDragThreshold;
  i32 m_iDragThresholdY = kDefaultDragThreshold;
  u32 m_uiClearDeltaOnEnd = 0;
  ILog* m_pLog = nullptr;
  TArray<STouchRecord> m_aTouches;
};

}  // namespace vost
