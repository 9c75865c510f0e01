#include "cameras/UICameraChase.h"

#include "characters/GameCharacter.h"
#include "foundation/FastMath.h"
#include "gameworld/GameInstance.h"
#include "scenegraph/SGSpatialBlock.h"
#include "world/WorldObject.h"

namespace vost {

VOST_DEFINE_RTTI(CUICameraChase, "CUICameraChase", CCamera);

namespace {

/// The step SetTarget ticks with.
constexpr float kSetTargetStep = 1.0f / 60.0f;
constexpr float kTargetNear = 1.0f;
constexpr float kTargetFar = 100.0f;

}  // namespace

CUICameraChase::CUICameraChase() { m_vView = Vec3{1, -1, 0}; }

void CUICameraChase::SetFov(float fov, float scale) {
  CSGCamera::SetFov(fov * scale);
  SetAspect(GetScreenAspect());
  SetOrthographic(false);
  MarkProjectionDirty();
}

void CUICameraChase::SetTarget(CRefObject* object) {
  m_Target = object;
  SetAspect(GetScreenAspect());
  SetNear(kTargetNear);
  SetFar(kTargetFar);
  MarkProjectionDirty();
  m_bSnap = true;
  Animate(kSetTargetStep);
  // The tick used the request up: ask again so the apply stands behind the
  // target now.
  m_bSnap = true;
  Apply();
  m_bSnap = false;
}

CSGObject* CUICameraChase::GetTargetNode() const {
  const CWorldObject* object = KindCast<CWorldObject>(m_Target.Get());
  CSGObject* node = object ? object->GetSceneNode() : nullptr;
  return node && node->GetSpatial() ? node : nullptr;
}

Vec3 CUICameraChase::GetTargetPosition() const {
  if (const CSGObject* node = GetTargetNode()) return node->GetSpatial()->m_Local.m_Transform.Translation();
  if (IDBGameInstance* instance = KindCast<IDBGameInstance>(m_Target.Get())) return instance->GetPosition();
  return Vec3{};
}

Vec3 CUICameraChase::GetTargetForward() const {
  if (const CSGObject* node = GetTargetNode()) return node->GetSpatial()->m_World.m_Transform[2];
  return Vec3{0, 1, 0};
}

void CUICameraChase::Animate(float dt) {
  CCamera::Animate(dt);
  m_fLastStep = dt;
  if (!m_Target.Get()) return;
  if (m_fGlideElapsed >= m_fGlideDuration) m_fSwingTimer = m_fSwingTimer - dt > 0 ? m_fSwingTimer - dt : 0;
  m_bSnap = false;
}

void CUICameraChase::Apply() {
  // A running glide places the camera itself.
  if (m_fGlideElapsed >= m_fGlideDuration) Follow();
  CCamera::Apply();
}

void CUICameraChase::Follow() {
  CRefObject* target = m_Target.Get();
  if (!target) return;
  const Vec3 point = GetTargetPosition() + m_vAimOffset;
  if (m_bSnap) {
    const Vec3 forward = GetTargetForward();
    m_vFocus = point;
    m_vEye = Vec3{m_vFocus.x - kSnapDistance * forward.x, kEyeHeight, m_vFocus.z - kSnapDistance * forward.z};
    m_vView = Vec3{m_vFocus.x - m_vEye.x, m_vFocus.y - kEyeHeight, m_vFocus.z - m_vEye.z};
  }
  bool nudge = false;
  if (const CGameCharacter* character = KindCast<CGameCharacter>(target)) {
    // At the floor's exit the camera stays where it is.
    if (character->IsExitReached()) return;
    m_vFocus = point + Vec3{0, kCharacterLift, 0};
    if (character->IsAiming()) {
      // The camera moves with the character and keeps its direction.
      m_vEye = m_vFocus - m_vView;
      return;
    }
    nudge = true;
  } else {
    m_vFocus = m_vFocus + (point - m_vFocus) * (m_fLastStep * 60.0f * kApproach);
  }
  m_vEye.y = kEyeHeight;
  Vec3 d = m_vFocus - m_vEye;
  if (nudge && m_fSwingTimer > 0) {
    // Toward the character's back, round the side the camera is on.
    float s = -Dot(d, m_vSwingForward);
    s = (s < 0 ? 0 : (s > 1 ? 1 : s)) * (Dot(d, m_vSwingRight) >= 0 ? 1.0f : -1.0f);
    d.x += 0.25f * m_vSwingForward.x + s * m_vSwingRight.x;
    d.z += 0.25f * m_vSwingForward.z + s * m_vSwingRight.z;
  }
  const float squared = d.x * d.x + d.z * d.z;
  const float h = squared < 0.0001f ? 0.0f : squared * FastRSqrt(squared);
  if (h > 0.0001f) {
    // Only the bearing carries over: the distance is always the same.
    m_vEye.x = m_vFocus.x - d.x * kFollowDistance / h;
    m_vEye.z = m_vFocus.z - d.z * kFollowDistance / h;
  }
  m_vEye.y = kEyeHeight;
  m_vView = Vec3{m_vFocus.x - m_vEye.x, m_vFocus.y - kEyeHeight, m_vFocus.z - m_vEye.z};
}

void CUICameraChase::AddShake(float strength, const Vec3& point) {
  float fall = (m_vFocus - point).LengthSquared() * 0.0009f;
  fall = fall < 0.0f ? 0.0f : (fall > 1.0f ? 1.0f : fall);
  const float candidate = (1.0f - fall) * strength;
  if (candidate > m_fShakeStrength) m_fShakeStrength = candidate;
}

void CUICameraChase::SwingBehind(float duration) {
  const CGameCharacter* character = KindCast<CGameCharacter>(m_Target.Get());
  if (!character) return;
  m_fSwingTimer = duration;
  m_vSwingForward = character->GetForward();
  m_vSwingRight = character->GetRight();
}

}  // namespace vost
