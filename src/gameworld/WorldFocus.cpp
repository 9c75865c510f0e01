// The frame's focus point: the ground point the view is centred on. The
// light map, the lighting zone and the level culler all centre on it, so it
// stays on the ground under the view even when the camera tilts towards the
// horizon, and falls back to the player when the camera looks up.

#include "characters/GameCharacter.h"
#include "gameworld/GameWorld.h"
#include "scenegraph/SGSpatialBlock.h"

#include <cmath>

namespace vost {

namespace {

/// Below this the view ray counts as parallel to the ground.
constexpr float kParallel = 0.0001f;

}  // namespace

Vec3 CGameWorld::CutGroundPlane(const Vec3& fallback, const Vec3& eye, const Vec3& forward, const float* plane) {
  const Vec3 normal{plane[0], plane[1], plane[2]};
  const float denominator = Dot(normal, forward);
  const float numerator = plane[3] + Dot(normal, eye);
  const bool towards = (numerator > 0.0f && denominator < 0.0f) || (numerator < 0.0f && denominator > 0.0f);
  if (!towards) return fallback;
  if (std::fabs(denominator) <= kParallel) return eye;
  return eye + forward * (-numerator / denominator);
}

void CGameWorld::UpdateFocusPoint(CSGCamera* camera) {
  Vec3 point;
  const CGameCharacter* player = m_LocalPlayer.Get();
  if (player && !player->IsDead()) {
    point = player->GetPosition();
    point.y = 0.0f;
  }
  if (camera) {
    const Matrix43& view = camera->GetSpatial()->m_World.m_Transform;
    const Vec3& eye = view.Translation();
    const Vec3& forward = view[2];
    point = m_bFocusOnCamera ? eye + forward * (m_Lighting.m_fFocusRange * 0.5f)
                             : CutGroundPlane(point, eye, forward, m_Grid.GetGroundPlane());
  }
  m_vFocusPoint = point;
}

}  // namespace vost
