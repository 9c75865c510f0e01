#pragma once

// CSoundSource3D: a sound source at a position, heard from the sound
// manager's listener. Each update works out the volume it follows from its
// distance to the listener and the volume its caller set (its source
// volume), and its pan from the direction to it:
//   out of range (squared distance above range squared): volume 0, pan kept;
//   else volume = (1 - (1 - source volume)^2) x 0.8 x (1 - d^2 / range^2),
//   and within 2 units pan 0, beyond it the direction cosine against the
//   listener's right axis scaled from 1x toward 2x at the edge of the range,
//   clamped to -1..1.
// Only the position row of its transform is read.
//
// CSoundSourceAttached: a positioned source that follows a scene-graph
// object (the world's objects are scene-graph objects): each update it takes
// the object's world transform while the object lives and has a spatial
// block, and keeps its last position once it is gone. It holds the object
// weakly, so it never keeps it alive.
//
// Same ownership and thread rules as CSoundSource; nothing allocates after
// construction.

#include "foundation/Matrix.h"
#include "foundation/Vector.h"
#include "foundation/WeakPtr.h"
#include "sound/SoundSource.h"

namespace vost {

class CSGObject;

class CSoundSource3D : public CSoundSource {
 public:
  /// Positioned sounds are scaled by this; within kCentreDistance units they
  /// are centred, and the pan grows by up to kPanGrowth toward the range.
  static constexpr float kLevel = 0.8f;
  static constexpr float kCentreDistanceSquared = 4.0f;
  static constexpr float kPanGrowth = 2.0f;

  /// At `position` (null: the origin), identity axes.
  CSoundSource3D(CAudioVoiceBase* voice, CSoundManager* manager, const Vec3* position);

  /// The source volume, from which the update works out the asked volume.
  void SetVolume(float volume) override { m_fSourceVolume = volume; }
  float GetVolume() const override { return m_fSourceVolume; }
  /// Distance and pan, then the plain source's update.
  void Update(float step) override;
  CSoundSource3D* AsPositioned() override { return this; }

  /// The position row of `transform` becomes the source's position; `step`
  /// is not used.
  void SetTransform(const Matrix43& transform, float step);
  const Matrix43& GetTransform() const { return m_Transform; }
  const Vec3& GetPosition() const { return m_Transform.Translation(); }

 private:
  void Position();

  Matrix43 m_Transform;
  float m_fSourceVolume = 0.0f;
};

class CSoundSourceAttached : public CSoundSource3D {
 public:
  /// At the origin, then at once where `object` is (null: no object).
  CSoundSourceAttached(CAudioVoiceBase* voice, CSoundManager* manager, CSGObject* object);

  /// Follows the object, then the positioned update.
  void Update(float step) override;

  /// The object, or null once it is gone (or when there was none).
  CSGObject* GetObject() const;

 private:
  void Follow(float step);

  TWeakPtr<CSGObject> m_wpObject;
};

}  // namespace vost
