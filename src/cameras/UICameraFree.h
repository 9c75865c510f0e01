#pragma once

// CUICameraFree: a free fly camera for looking around a scene: a drag turns
// it, input moves it, and it can look at a point or take over another
// camera's placement. The game world keeps one for its life; the floor-select
// page makes its own.
//
// Input codes: 1 and 2 move right and left, 3 and 4 forward and back, 20
// and 21 slow a dolly and a move down, 255 and 256 push the look point out
// and in; the bindings decide which keys give them.
//
// Allocates nothing of its own. Main thread only.

#include "cameras/Camera.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"

namespace vost {

class IGameServices;
struct Event_Key;
struct STouchEvent;

class CUICameraFree : public CCamera {
  VOST_DECLARE_RTTI()

 public:
  /// The input codes the camera reads.
  enum EInputCode : u32 {
    kCodeRight = 1,
    kCodeLeft = 2,
    kCodeForward = 3,
    kCodeBack = 4,
    kCodeFineDolly = 20,
    kCodeSlow = 21,
    kCodeFarther = 255,
    kCodeNearer = 256,
  };

  /// Perspective with a field of view of 80 degrees, the platform's screen
  /// aspect, near plane 1 and far plane 200; the input codes are read from
  /// `input` (none: the camera does not move by them).
  explicit CUICameraFree(IGameServices* input);

  /// Turns and moves by the input codes, then places the view (applied
  /// through CCamera::Apply).
  void Animate(float dt) override;
  Vec3 GetRight() const override { return m_vRight; }
  /// Takes `other`'s near and far planes, eye and view direction; null is
  /// ignored.
  void TakeOver(CCamera* other) override;
  /// Looks at `point` from the current direction: from just far enough to
  /// see `radius` round it with `fit`, else from where the view crosses the
  /// point's height, but never nearer than that.
  void FocusOn(const Vec3& point, float radius, bool fit) override;

  /// A moved touch turns the camera: a drag across the whole screen width
  /// turns it by 4.5 radians, one down its height tilts it by 4.5 radians
  /// (no limits). Other touches, and any while the screen has no size, do
  /// nothing.
  void OnTouch(const STouchEvent& event);
  /// Records the event's modifier flags and whether key 32 is held.
  void OnKey(const Event_Key& event);
  /// Moves the eye along the view by `amount` steps (finer with code 20).
  void Dolly(i32 amount);
  using CSGCamera::CopyFrom;
  /// Takes over `other`'s projection and view (its eye, looking where it
  /// looks).
  void CopyFrom(CSGCamera& other);

  /// Whether key code 32 is held, and the two modifier flags of the last key
  /// event; the camera's own movement does not use them.
  bool m_abKeys[3] = {};
  Vec3 m_vRight{1, 0, 0};
  /// The point at the look distance in front of the eye.
  Vec3 m_vLookPoint;
  /// Radians: the view direction is (sin yaw cos pitch, -sin pitch, cos yaw
  /// cos pitch); positive pitch looks down.
  float m_fYaw = 0;
  float m_fPitch = 0;
  float m_fLookDistance = 10;

 private:
  /// Yaw, pitch and the look distance from the eye, the view vector and the
  /// look point.
  void Rederive();

  IGameServices* m_pInput = nullptr;
};

}  // namespace vost
