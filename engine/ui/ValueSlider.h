#pragma once

// CValueSlider: the kinetic scroll value behind a scrolled list. Its owner
// feeds it finger moves (Drag), the lift of the finger (Release) and one
// Update per frame, and reads the value back as a scroll offset. Between
// them the value follows the finger with a rubber band beyond its range,
// coasts with friction after a fling, springs back into the range, glides to
// a requested value, and can snap to evenly spaced item positions (item i
// rests at -i * item size, so scrolling forward makes the value more
// negative).
//
// Three motion states: gliding (set by SetTarget and SnapTo, ended when the
// glide comes within 1 of its target), dragging (set by Drag, ended by
// Release and by the first update without a finger) and free. A glide wins
// over a drag. After an update that neither glides nor drags, the value
// equals the target.
//
// A plain value held inside its owner: no allocation, constant-time
// operations but for a snap, which scans the item positions once. The one
// virtual operation, Ease, shapes a glide; the destructor is not virtual, as
// the slider lives and dies inside its owner. Main thread only.

#include "foundation/Types.h"

namespace vost {

class CMenuPageStack;

class CValueSlider {
 public:
  /// The snap modes: none, upward after a positive fling, downward after a
  /// negative one, nearest.
  enum ESnapMode : i32 { kSnapNone = 0, kSnapUp = 1, kSnapDown = 2, kSnapNearest = 3 };

  /// The event the owner is told of when a fling picks an item.
  static constexpr i32 kSnapEvent = 5;

  /// `owner` (not owned, may be null) hears of directed snaps.
  explicit CValueSlider(CMenuPageStack* owner = nullptr) : m_pOwner(owner) {}
  CValueSlider(const CValueSlider&) = default;
  CValueSlider& operator=(const CValueSlider&) = default;

  /// The next shown value of a glide: w * target + (1 - w) * current, with
  /// w = GetGlideWeight() whatever dt is.
  virtual float Ease(float current, float target, float dt);

  /// An empty range at value 0, at rest. Item settings, the axis and fling
  /// flags, the owner, the last move, the release velocity and the snap mode
  /// stay.
  void Reset();
  /// The range between `a` and `b`, in either order. The value is left for
  /// the next update to pull back.
  void SetRange(float a, float b);
  void SetItems(i32 count, i32 size, bool snap);
  /// Glides toward `value`. With `jump` the value and target move at once to
  /// `value` clamped into the range. `flag` takes no part.
  void SetTarget(i32 flag, bool jump, float value);
  /// One finger move of `delta` * `scale`; with `rubber`, a move while the
  /// target lies more than 10 beyond the range is damped.
  void Drag(bool rubber, float delta, float scale);
  /// The finger lifts. With fling from drag (the default) the last move is
  /// the fling velocity, limited to 200 either way, and `velocity` is not
  /// used. `travel` takes no part.
  void Release(i32 travel, float velocity);
  /// One frame: `held` while a finger is down on the owner, `dt` in seconds.
  void Update(bool held, float dt);
  /// Picks an item position for `mode` and glides there; directed snaps tell
  /// the owner. A mode above 3 glides to the requested value unchanged; 0
  /// and negative modes only record the mode.
  void SnapTo(i32 mode);

  bool IsVertical() const { return m_bVertical; }
  void SetHorizontal() { m_bVertical = false; }
  void SetFlingFromDrag(bool on) { m_bFlingFromDrag = on; }
  void SetOwner(CMenuPageStack* owner) { m_pOwner = owner; }

  bool IsSnapping() const { return m_bSnapping; }
  float GetItemSize() const { return m_fItemSize; }
  i32 GetItemCount() const { return m_iItemCount; }
  float GetMin() const { return m_fMin; }
  float GetMax() const { return m_fMax; }
  float GetValue() const { return m_fValue; }
  float GetTarget() const { return m_fTarget; }
  float GetVelocity() const { return m_fVelocity; }
  float GetRequestedValue() const { return m_fRequested; }
  float GetLastMove() const { return m_fLastMove; }
  bool IsGliding() const { return m_bGliding; }
  bool IsDragging() const { return m_bDragging; }
  float GetReleaseVelocity() const { return m_fReleaseVelocity; }
  i32 GetSnapMode() const { return m_iSnapMode; }
  bool IsFlingFromDrag() const { return m_bFlingFromDrag; }
  CMenuPageStack* GetOwner() const { return m_pOwner; }

  /// The glide's weight, (1 - cos(0.35 * 3.1415)) / 2 in single precision
  /// (0.27299): each update covers that share of the remaining distance.
  static float GetGlideWeight();

 private:
  float ClampToRange(float value) const;

  bool m_bVertical = true;
  bool m_bSnapping = false;
  float m_fItemSize = 45.0f;
  i32 m_iItemCount = 1;
  float m_fMin = 0.0f;
  float m_fMax = 0.0f;
  float m_fValue = 0.0f;
  float m_fTarget = 0.0f;
  /// Momentum in value units per update.
  float m_fVelocity = 0.0f;
  float m_fRequested = 0.0f;
  /// The last move Drag applied, after damping and the dead zone.
  float m_fLastMove = 0.0f;
  bool m_bGliding = false;
  bool m_bDragging = false;
  float m_fReleaseVelocity = 0.0f;
  i32 m_iSnapMode = kSnapNone;
  bool m_bFlingFromDrag = true;
  CMenuPageStack* m_pOwner = nullptr;
};

}  // namespace vost
