#include "cameras/UICameraFree.h"

#include "platform/Platform.h"
#include "platform/PlatformEvents.h"
#include "platform/TouchEvent.h"
#include "services/GameServices.h"

#include <algorithm>
#include <cmath>

namespace vost {

VOST_DEFINE_RTTI(CUICameraFree, "CUICameraFree", CCamera);

namespace {

/// A drag across the whole screen turns the camera by this many radians.
constexpr float kDragTurn = 4.5f;
/// Units a second, and a tenth of it with kCodeSlow.
constexpr float kMoveSpeed = 20.0f;
constexpr float kSlowSpeed = 2.0f;
/// The look distance changes by this many units a second, within its range.
constexpr float kLookRate = 10.0f;
constexpr float kLookNearest = 1.0f;
constexpr float kLookFarthest = 30.0f;
/// The eye moves by this share of the view vector per dolly step.
constexpr float kDollyStep = -0.2f;
constexpr float kFineDollyStep = -0.05f;
/// The key whose state the camera keeps, and the key event's two modifier
/// flags.
constexpr u16 kHeldKey = 32;
constexpr u16 kModifierA = 0x2;
constexpr u16 kModifierB = 0x4;

bool IsActive(IGameServices* services, u32 code) { return services && services->ReadAxis(code) != 0.0f; }

bool IsPointerHeld() {
  CPlatform* platform = CPlatform::Get();
  if (!platform) return false;
  const SPointerState& pointer = platform->GetPointerState();
  return pointer.m_auiButtons[0] || pointer.m_auiButtons[1] || pointer.m_auiButtons[2];
}

/// `v`'s horizontal part as a unit vector; `v` itself when it has none.
Vec3 Level(const Vec3& v) {
  const float squared = v.x * v.x + v.z * v.z;
  if (squared <= 0.0001f) return v;
  const float length = std::sqrt(squared);
  return Vec3{v.x / length, 0, v.z / length};
}

}  // namespace

CUICameraFree::CUICameraFree(IGameServices* input) : m_pInput(input) {
  SetAspect(GetScreenAspect());
  SetFov(80.0f);
  SetNear(1.0f);
  SetFar(200.0f);
  SetOrthographic(false);
  MarkProjectionDirty();
}

void CUICameraFree::Animate(float dt) {
  CCamera::Animate(dt);
  const float cosPitch = std::cos(m_fPitch);
  m_vView = Vec3{std::sin(m_fYaw) * cosPitch, -std::sin(m_fPitch), std::cos(m_fYaw) * cosPitch};
  m_vRight = Vec3{std::cos(m_fYaw), 0, -std::sin(m_fYaw)};
  m_vLookPoint = m_vEye + m_vView * m_fLookDistance;

  const float speed = dt * (IsActive(m_pInput, kCodeSlow) ? kSlowSpeed : kMoveSpeed);
  // With a pointer button held the camera moves along its own axes, else
  // level with the ground.
  const bool held = IsPointerHeld();
  const Vec3 right = held ? m_vRight : Level(m_vRight);
  const Vec3 forward = held ? m_vView : Level(m_vView);
  if (IsActive(m_pInput, kCodeRight)) {
    m_vEye += right * speed;
  } else if (IsActive(m_pInput, kCodeLeft)) {
    m_vEye -= right * speed;
  }
  if (IsActive(m_pInput, kCodeForward)) {
    m_vEye += forward * speed;
  } else if (IsActive(m_pInput, kCodeBack)) {
    m_vEye -= forward * speed;
  }
  if (IsActive(m_pInput, kCodeFarther)) {
    m_fLookDistance = std::clamp(m_fLookDistance + kLookRate * dt, kLookNearest, kLookFarthest);
  } else if (IsActive(m_pInput, kCodeNearer)) {
    m_fLookDistance = std::clamp(m_fLookDistance - kLookRate * dt, kLookNearest, kLookFarthest);
  }
}

void CUICameraFree::OnTouch(const STouchEvent& event) {
  if (event.m_uiState != kTouchMoved) return;
  CPlatform* platform = CPlatform::Get();
  if (!platform) return;
  const float width = static_cast<float>(platform->GetScreenWidth());
  const float height = static_cast<float>(platform->GetScreenHeight());
  if (width <= 0.0f || height <= 0.0f) return;
  m_fPitch += static_cast<float>(event.m_iDeltaY) / height * kDragTurn;
  m_fYaw -= static_cast<float>(event.m_iDeltaX) / width * kDragTurn;
}

void CUICameraFree::OnKey(const Event_Key& event) {
  m_abKeys[1] = (event.m_uiFlags & kModifierA) != 0;
  m_abKeys[2] = (event.m_uiFlags & kModifierB) != 0;
  if (event.m_uiCode == kHeldKey) m_abKeys[0] = (event.m_uiFlags & Event_Key::kFlagDown) != 0;
}

void CUICameraFree::Dolly(i32 amount) {
  const float step = IsActive(m_pInput, kCodeFineDolly) ? kFineDollyStep : kDollyStep;
  m_vEye += m_vView * (step * static_cast<float>(amount));
}

void CUICameraFree::CopyFrom(CSGCamera& other) {
  SetAspect(other.m_fAspect);
  SetFov(other.m_fFov);
  SetNear(other.m_fNear);
  SetFar(other.m_fFar);
  SetOrthographic(false);
  MarkProjectionDirty();
  // The view matrix holds minus the world's forward axis in its third
  // column; it also brings the other camera's world transform up to date.
  const Matrix43& view = other.GetViewMatrix();
  m_vEye = other.m_Spatial.GetWorldPosition();
  m_vView = Normalise(Vec3{-view.rows[0].z, -view.rows[1].z, -view.rows[2].z});
  m_vLookPoint = m_vEye + m_vView * m_fLookDistance;
  Rederive();
}

void CUICameraFree::TakeOver(CCamera* other) {
  if (!other) return;
  // The field of view stays, and the projection is not marked: only the
  // depth range comes along.
  m_fNear = other->m_fNear;
  m_fFar = other->m_fFar;
  m_vEye = other->m_vEye;
  m_vView = Normalise(other->m_vView);
  m_vLookPoint = m_vEye + m_vView * m_fLookDistance;
  Rederive();
}

void CUICameraFree::FocusOn(const Vec3& point, float radius, bool fit) {
  const float fitting = radius / std::min(m_fTanH, m_fTanV) + 1.0f;
  if (fit || std::fabs(m_vView.y) <= 0.0001f) {
    // A level view never crosses the point's height: fit it instead.
    m_fLookDistance = fitting;
  } else {
    const float t = (point.y + m_vEye.y) / m_vView.y;
    m_fLookDistance = std::max((m_vView * t).Length(), fitting);
  }
  m_vLookPoint = point;
  m_vEye = point - m_vView * m_fLookDistance;
  Rederive();
}

void CUICameraFree::Rederive() {
  m_fPitch = -std::asin(std::clamp(m_vView.y, -1.0f, 1.0f));
  const float h = std::sqrt(m_vView.x * m_vView.x + m_vView.z * m_vView.z);
  // Straight up or down has no bearing: the yaw stays.
  if (h > 0.0001f) m_fYaw = std::atan2(m_vView.x / h, m_vView.z / h);
  m_fLookDistance = (m_vLookPoint - m_vEye).Length();
}

}  // namespace vost
