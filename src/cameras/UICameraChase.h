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

#include "cameras/Camera.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CSGObject;

class CUICameraChase : public CCamera {
  VOST_DECLARE_RTTI()

 public:
  /// Looks down along (1, -1, 0) until it has a target.
  CUICameraChase();

  /// Follows from this height, this far away horizontally, looking at a
  /// point this far above a character.
  static constexpr float kEyeHeight = 7.5f;
  static constexpr float kFollowDistance = 5.0f;
  static constexpr float kCharacterLift = 0.6f;
  /// A new target is first seen from this far behind it.
  static constexpr float kSnapDistance = 8.8f;
  /// Other targets are approached by this share of the way per 1/60 s.
  static constexpr float kApproach = 0.06f;

  using CSGCamera::SetFov;
  /// Perspective with a field of view of fov x scale degrees and the
  /// platform's screen aspect.
  void SetFov(float fov, float scale);

  /// Follows `object` (a world object or a placed instance; null releases
  /// the target) and stands behind it at once: the screen's aspect, near 1
  /// and far 100, then a tick of 1/60 s and a follow that snaps.
  void SetTarget(CRefObject* object);
  /// The per-tick update: the base's, then, with a target, the glide's step
  /// (or the swing timer runs down), the aim look-ahead and the shake.
  void Animate(float dt) override;
  /// Follows the target (unless a glide runs), uses up the snap request and
  /// applies the view.
  void Apply() override;
  /// Stands behind the target at the next apply.
  void TakeOver(CCamera* other) override;
  void Recenter() override;

  /// Follows `object` from the next apply on, placed behind it: a world
  /// object with a scene node or a placed instance; anything else, or the
  /// current target, changes nothing.
  void SwitchTarget(CRefObject* object);
  /// SwitchTarget, then, when `object` is the target and `speed` (units a
  /// second) is positive, glides the focus from where it is to the target,
  /// eased by `mode` (1 in, 2 out, 3 in and out, 4 smoothstep, else
  /// linear).
  void GlideTo(CRefObject* object, i32 mode, float speed);
  /// The point ahead of the local character; the camera keeps it but
  /// steers by nothing of it.
  void SetLeadPoint(const Vec3& point);
  /// While held, the follow moves the camera with a character target
  /// without turning it, as while the character aims, unless a swing
  /// behind it runs: the keys walk the player along the screen's axes, and
  /// a camera that turned toward the walk would turn the walk with it.
  void HoldBearing(bool hold) { m_bHoldBearing = hold; }
  bool IsGliding() const { return m_fGlideElapsed < m_fGlideDuration; }

  /// The target's position (a world object's scene node's local
  /// translation, an instance's position), else the origin.
  Vec3 GetTargetPosition() const;
  /// The forward axis of the target's scene node in the world, else (0, 1,
  /// 0).
  Vec3 GetTargetForward() const;
  /// A shake of `strength` (0 to 1) from `point`, weaker with the squared
  /// distance from the focus (none from 33.3 units on); the stronger of the
  /// running and the new shake is kept.
  void AddShake(float strength, const Vec3& point);
  /// For `duration` seconds the follow turns the camera toward the back of
  /// a character target, by the character's axes as they are now; nothing
  /// for any other target.
  void SwingBehind(float duration);

  /// The aim look-ahead's states, m_iAimState.
  enum EAimState : i32 { kAimIdle = 0, kAimArming = 1, kAimTracking = 2, kAimReleasing = 3 };
  /// The glide's easings, m_iGlideMode; any other mode is linear.
  enum EGlideMode : i32 { kGlideEaseIn = 1, kGlideEaseOut = 2, kGlideEaseInOut = 3, kGlideSmoothstep = 4 };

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
  /// The last point handed to SetLeadPoint.
  Vec3 m_vLeadPoint;
  /// HoldBearing's.
  bool m_bHoldBearing = false;

 private:
  /// Places the eye and the view for the target (the follow of Apply).
  void Follow();
  /// Moves the focus along the glide and looks down at it from above.
  void GlideStep(float dt);
  /// Shifts the followed point along a scoped weapon's aim.
  void AimLookAhead(float dt);
  /// Moves the current aim offset toward the goal, braking as it nears it.
  void PanAimOffset(float dt, float weight);
  /// Whether `object` can be followed.
  static bool IsFollowable(CRefObject* object);
  /// The target's scene node when it has a transform, else null.
  CSGObject* GetTargetNode() const;
};

}  // namespace vost
