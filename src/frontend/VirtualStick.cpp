#include "frontend/VirtualStick.h"

#include "frontend/TrackedTouch.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "platform/InputDevice.h"
#include "platform/Platform.h"
#include "scenegraph/SGCamera.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

/// A controller stick within this of its centre on both axes is at rest.
constexpr float kGamepadDeadZone = 0.1f;
/// The player whose controller drives the sticks.
constexpr u32 kGamepadPlayer = 0;

/// The screen offset `d` in the world, through the camera's first two
/// rotation rows; false without a camera.
bool ToWorld(const SUIInputContext& context, const Vec2& d, Vec3& out) {
  const CSGCamera* camera = context.m_pCamera;
  if (!camera) return false;
  const Matrix43& rotation = camera->m_Spatial.m_World.m_Transform;
  out = rotation.rows[0] * d.x + rotation.rows[1] * d.y;
  return true;
}

float Deflection(const Vec2& d, float radius) {
  const float squared = d.x * d.x + d.y * d.y;
  const float length = squared < 0.0001f ? 0.0f : std::sqrt(squared);
  return std::min(length / radius, 1.0f);
}

Vec3 Ground(const Vec3& world) { return Vec3{-world.x, 0, -world.z}; }

}  // namespace

bool CVirtualStick::UpdateFromTouch(const SUIInputContext& context, const Vec2& anchor, const Vec3* fallback,
                                    float deadZone) {
  const CTrackedTouch* touch = context.m_pTouch;
  if (m_fRadius <= 0.0001f || !touch || !context.m_pCamera) return false;
  if (!m_bActive) {
    const bool anchored = context.m_pSetup && context.m_pSetup->m_bStaticSticks;
    m_vOrigin = anchored ? anchor : touch->m_Start.m_vScreen;
  }
  m_bActive = touch->m_bDown ? 1 : 0;
  m_vTouch = touch->m_Current.m_vScreen;
  m_bMovedOrSmoothing = 0;
  m_bDefaultUsed = 0;

  const Vec2 d = m_vTouch - m_vOrigin;
  m_fDeflection = Deflection(d, m_fRadius);
  ToWorld(context, d, m_vWorld);
  m_vDirection = Ground(m_vWorld);
  if (m_fDeflection > deadZone) {
    const float squared = m_vWorld.x * m_vWorld.x + m_vWorld.z * m_vWorld.z;
    if (squared <= 0.0001f) {
      m_bMovedOrSmoothing = 0;
      return false;
    }
    m_vDirection = m_vDirection * (1.0f / std::sqrt(squared));
    m_bMovedOrSmoothing = 1;
    return true;
  }
  // Inside the dead zone the direction keeps its unnormalised value unless
  // the owner gives a fallback.
  if (!fallback) return false;
  m_vDirection = *fallback;
  m_bDefaultUsed = 1;
  m_fDeflection = 1.0f;
  return true;
}

bool CVirtualStick::UpdateFromGamepad(const SUIInputContext& context) {
  if (m_iGamepadStick == kNoGamepadStick || !context.m_pCamera) return false;
  CPlatform* platform = CPlatform::Get();
  CInputDevice* device = platform ? platform->GetInputDevice() : nullptr;
  float x = 0.0f, y = 0.0f, z = 0.0f;
  if (device) device->ReadStick(kGamepadPlayer, x, y, z, static_cast<u32>(m_iGamepadStick));
  // The device gives up as positive; the screen's y grows downwards.
  x = std::clamp(x, -1.0f, 1.0f);
  y = std::clamp(-y, -1.0f, 1.0f);
  if (std::fabs(x) <= kGamepadDeadZone && std::fabs(y) <= kGamepadDeadZone) {
    m_bActive = 0;
    return false;
  }
  m_bActive = 1;
  const Vec2 d{x * m_fRadius, y * m_fRadius};
  m_fDeflection = Deflection(d, m_fRadius);
  ToWorld(context, d, m_vWorld);
  const Vec3 previous = m_vDirection;
  Vec3 next = Ground(m_vWorld);
  m_vDirection = next;
  const float squared = m_vWorld.x * m_vWorld.x + m_vWorld.z * m_vWorld.z;
  if (m_fDeflection <= 0.0001f || squared <= 0.0001f) {
    m_bMovedOrSmoothing = 0;
    return false;
  }
  next = next * (1.0f / std::sqrt(squared));
  m_vDirection = next;
  if (!m_bMovedOrSmoothing) return true;
  // Half way at a right angle; an about-turn is taken at once.
  const float t = std::clamp((Dot(previous, next) + 1.0f) * 0.5f, 0.0f, 1.0f);
  next = next + (previous - next) * t;
  const float length = next.LengthSquared();
  if (length <= 0.0001f) {
    m_bMovedOrSmoothing = 0;
    return false;
  }
  m_vDirection = next * (1.0f / std::sqrt(length));
  return true;
}

}  // namespace vost
