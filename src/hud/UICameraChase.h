#pragma once

// CUICameraChase: the camera through which play is seen. It follows an
// object (the local character, or a placed instance a script glides to)
// from above at a fixed height and distance, looks ahead along a scoped
// weapon's aim, glides between objects, swings behind the character on
// request and shakes when things fire or explode nearby. The game world makes
// one and keeps it for its life.
//
// Holds its target weakly: it never keeps the object alive. Allocates nothing
// of its own. Main thread only.

#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "hud/Camera.h"

namespace vost {

class CUICameraChase : public CCamera {
  VOST_DECLARE_RTTI()

 public:
  /// Looks down along (1, -1, 0) until it has a target.
  CUICameraChase();

  using CSGCamera::SetFov;
  /// Perspective with a field of view of fov x scale degrees and the
  /// platform's screen aspect.
  void SetFov(float fov, float scale);

  /// The followed object: a world object or a placed instance.
  TWeakPtr<CRefObject> m_Target;
  /// A glide runs while its elapsed time is below its duration (seconds).
  i32 m_iGlideMode = 0;
  float m_fGlideDuration = 0;
  float m_fGlideElapsed = 0;
  Vec3 m_vGlideStart;
  /// The point the camera looks at.
  Vec3 m_vFocus;
  /// Place the camera behind the target at the next follow.
  bool m_bSnap = true;
  /// Radians.
  float m_fGlideAngle = 3.1415f * 0.125f;
  float m_fShakeStrength = 0;
  /// Seconds left of a swing behind the character, and the character's axes
  /// when it was asked for.
  float m_fSwingTimer = 0;
  Vec3 m_vSwingForward;
  Vec3 m_vSwingRight;
  /// The last tick's step, seconds.
  float m_fLastStep = 1.0f / 60;
  /// The look-ahead of a scoped weapon's aim: its state (0 to 3), arming and
  /// release timers, the offset it heads for, the offset it has and its pan
  /// speed.
  i32 m_iAimState = 0;
  float m_fAimArming = 0;
  float m_fAimRelease = 0;
  Vec3 m_vAimGoal;
  Vec3 m_vAimOffset;
  float m_fPanSpeed = 0;
};

}  // namespace vost
