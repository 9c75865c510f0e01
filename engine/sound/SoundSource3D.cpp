/*
 * Places a sound relative to the listener on each update, turning distance into the volume the
 * plain source fades toward and direction into its pan. An attached source first copies its
 * object's transform, then runs the positioned update, which runs the plain one, so each stage
 * works on what the one before it has just written.
 */
#include "sound/SoundSource3D.h"

#include "scenegraph/SGObject.h"
#include "scenegraph/SGSpatialBlock.h"
#include "sound/SoundManager.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

float Clamp(float value, float low, float high) { return std::min(std::max(value, low), high); }

Matrix43 IdentityAt(const Vec3& position) {
  Matrix43 transform;
  transform.rows[0] = {1.0f, 0.0f, 0.0f};
  transform.rows[1] = {0.0f, 1.0f, 0.0f};
  transform.rows[2] = {0.0f, 0.0f, 1.0f};
  transform.rows[3] = position;
  return transform;
}

}  // namespace

// --- Positioned -----------------------------------------------------------------------

CSoundSource3D::CSoundSource3D(CAudioVoiceBase* voice, CSoundManager* manager, const Vec3* position)
    : CSoundSource(voice, manager), m_Transform(IdentityAt(position ? *position : Vec3{})) {}

void CSoundSource3D::SetTransform(const Matrix43& transform, float) { m_Transform = transform; }

void CSoundSource3D::Update(float step) {
  // Must come first: the plain update smooths toward m_fVolume and sends the pan to the voice, and
  // both are set here.
  Position();
  CSoundSource::Update(step);
}

void CSoundSource3D::Position() {
  const Matrix43 listener = m_pManager ? m_pManager->GetListener() : IdentityAt(Vec3{});
  const Vec3 toListener = listener.Translation() - GetPosition();
  const float distanceSquared = toListener.LengthSquared();
  const float rangeSquared = m_fRange * m_fRange;
  if (distanceSquared > rangeSquared) {
    m_fVolume = 0.0f;
    return;
  }
  // A range near zero would make the division blow up; with inverse 0 the falloff factor stays 1.
  const float inverse = rangeSquared > 0.0001f ? 1.0f / rangeSquared : 0.0f;
  const float quiet = 1.0f - m_fSourceVolume;
  // With source volume 0.5, range 10 and distance 5: (1 - 0.25) x 0.8 x (1 - 25 / 100) = 0.45.
  m_fVolume = (1.0f - quiet * quiet) * kLevel * Clamp(1.0f - distanceSquared * inverse, 0.0f, 1.0f);
  m_fPan = 0.0f;
  // This test also keeps the division by the distance away from zero.
  if (distanceSquared > kCentreDistanceSquared) {
    const Vec3 direction = toListener * (1.0f / std::sqrt(distanceSquared));
    const float growth = 0.5f + (distanceSquared - kCentreDistanceSquared) * 0.5f * inverse;
    m_fPan = Clamp(growth * kPanGrowth * Dot(direction, listener.rows[0]), -1.0f, 1.0f);
  }
}

// --- Attached ----------------------------------------------------------------------------

CSoundSourceAttached::CSoundSourceAttached(CAudioVoiceBase* voice, CSoundManager* manager, CSGObject* object)
    : CSoundSource3D(voice, manager, nullptr), m_wpObject(object) {
  // Inside the constructor this runs this class's own Update; the source volume is still 0, so the
  // asked volume comes out 0.
  Update(0.0f);
}

void CSoundSourceAttached::Update(float step) {
  Follow(step);
  CSoundSource3D::Update(step);
}

CSGObject* CSoundSourceAttached::GetObject() const { return m_wpObject.Get(); }

void CSoundSourceAttached::Follow(float step) {
  CSGObject* object = m_wpObject.Get();
  const CSGSpatialBlock* spatial = object ? object->GetSpatial() : nullptr;
  if (spatial) SetTransform(spatial->m_World.m_Transform, step);
}

}  // namespace vost
