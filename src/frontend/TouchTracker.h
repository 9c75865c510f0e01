#pragma once

// CTouchTracker: turns a UI root's raw touch events into tracked touches
// (frontend/TrackedTouch.h). Feed applies each platform event at once;
// PairTouches, once per root update, pairs touches into two-finger
// gestures, classifies the undecided ones and reports every decided touch
// through OnTouchUpdate (a tap once, in the update after the lift; a hold,
// drag or pair on every update while down and once after; a flick once),
// then removes the ended ones. OnTouchBegin hears each begin.
//
// The raw event is the platform's STouchEvent: m_uiState the phase (a held
// event, the frame's re-sent touch, moves like a move), m_uiId the id,
// flag bit 0 the moved mark, m_uiExtra the kind word (3 starts a touch
// paired; the platform's touches carry 0).
//
// Positions are unprojected through GetCamera, asked at each event; the
// plain tracker's camera is held weakly. A touch that cannot be appended is
// dropped; a path that cannot grow stops growing.
//
// Counted; owns one reference per touch. Main thread only. Screens and
// controls use it through CTouchController (frontend/TouchController.h).

#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"
#include "frontend/TrackedTouch.h"
#include "platform/TouchEvent.h"

namespace vost {

class CSGCamera;

class CTouchTracker : public CRefObject {
 public:
  /// A touch decides itself after this long down.
  static constexpr float kDecideTime = 0.2f;
  /// Two fingers landing closer in time than this may pair.
  static constexpr float kPairTime = 0.15f;
  /// Two fingers whose starts lie at most this far apart (squared pixels)
  /// may pair.
  static constexpr float kMaxPairDistanceSq = 1024.0f * 1024.0f;
  /// The kind word of a touch that starts paired.
  static constexpr u32 kKindPaired = 3;

  explicit CTouchTracker(CSGCamera* camera = nullptr);
  /// Every touch released.
  ~CTouchTracker() override;
  CTouchTracker(const CTouchTracker&) = delete;
  CTouchTracker& operator=(const CTouchTracker&) = delete;

  /// Adds, moves or ends a touch (see the class comment).
  void Feed(const STouchEvent& event);
  /// The per-update step: pairing, classification and reports, removal.
  void PairTouches(float dt);
  /// Classifies and reports one touch.
  void UpdateTouch(CTrackedTouch& touch, float dt);
  /// The touch of `event`'s id lifts; the id of no touch is ignored.
  void Release(const STouchEvent& event);
  /// The count's release stays reachable beside the touch's.
  using CRefObject::Release;
  /// Every touch lifts.
  void ReleaseAll();

  /// The platform's screen size in pixels; 0 without a platform.
  static float ScreenWidth();
  static float ScreenHeight();

  u32 GetCount() const { return m_aTouches.GetCount(); }
  CTrackedTouch* GetTouch(u32 index) const { return m_aTouches[index].Get(); }
  /// The touch of `id`; null when none is tracked.
  CTrackedTouch* Find(i32 id) const;

  // --- Hooks; empty here ---------------------------------------------------------------

  virtual void OnTouchBegin(CTrackedTouch& touch) { (void)touch; }
  virtual void OnTouchUpdate(CTrackedTouch& touch) { (void)touch; }
  virtual void OnPreUpdate(float dt) { (void)dt; }
  virtual void OnPostUpdate(float dt) { (void)dt; }

 protected:
  /// The camera positions are unprojected through; may be null.
  virtual CSGCamera* GetCamera() const;

 private:
  void SetPosition(STouchPosition& position, i32 x, i32 y) const;
  void PairUp();
  void RemoveEnded();

  TArray<TSmartPtr<CTrackedTouch>> m_aTouches;
  TWeakPtr<CSGCamera> m_Camera;
};

}  // namespace vost
