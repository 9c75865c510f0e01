#pragma once

// CSimpleAnim: the controller that turns its node about the node's local
// axes and moves it along a list of points, without keyframe data ("SANI").
// Each of its four channels (spin about x, y and z in degrees; position
// along the path) steps by speed x dt and folds back into [0, range] by its
// mode: 0 clamps, 1 wraps, 2 turns back (and flips the speed), any other
// value neither. Every Update starts again from the node's local transform
// at attach time and writes the result into the node's local transform.
//
// Stored form (reals as 16.16 words): u32 mask (bits 0-2 spins about x, y,
// z, bit 3 the path, bit 4 turn along the path, bit 5 absolute path points),
// then for each of the bits 0 to 3 that is set a channel block of 17 bytes
// (u8 active, fixed value, fixed speed, fixed range, u32 mode), and with bit
// 3 a u32 point count (at most 5000) and the points.
//
// The controller does not hold its node (the node owns the controller).
// Owns its point list. Main thread only.

#include "foundation/Array.h"
#include "foundation/Matrix.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "scenegraph/Animation.h"

namespace vost {

struct SSimpleAnimChannel {
  /// Modes of folding the value back into [0, range].
  static constexpr u32 kModeClamp = 0;
  static constexpr u32 kModeWrap = 1;
  static constexpr u32 kModePingPong = 2;

  u8 m_bActive = 0;
  u32 m_uMode = kModeWrap;
  /// Units per second.
  float m_fSpeed = 0;
  float m_fValue = 0;
  /// Upper bound; a channel whose range is not above 0 is ignored.
  float m_fRange = 0;

  /// Steps an active channel with a range by `dt`, then folds it once.
  void Step(float dt);
  /// `value` folded once into [0, range] by `mode`.
  static float Fold(float value, float range, u32 mode);
};

class CSimpleAnim : public CAnimation {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// Mask bits.
  static constexpr u32 kSpinX = 0x1;
  static constexpr u32 kSpinY = 0x2;
  static constexpr u32 kSpinZ = 0x4;
  static constexpr u32 kPath = 0x8;
  static constexpr u32 kTurnAlongPath = 0x10;
  static constexpr u32 kAbsolutePath = 0x20;
  static constexpr u32 kMaxPathPoints = 5000;

  /// False at a value that is not there or more than 5000 points.
  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;
  /// Every channel active.
  void Play() override;
  /// Every channel inactive at value 0.
  void Stop() override;
  /// Every channel inactive; values kept.
  void Pause() override;
  /// Binds a node with a transform block and remembers its local transform;
  /// any other node (or null) leaves the controller detached.
  void Attach(CSGObject* node) override;
  /// Spins and moves the node from its attach-time transform.
  void Update(float dt) override;

  u32 m_uMask = 0;
  SSimpleAnimChannel m_SpinX;
  SSimpleAnimChannel m_SpinY;
  SSimpleAnimChannel m_SpinZ;
  SSimpleAnimChannel m_Path;
  TArray<Vec3> m_aPoints;
  /// The node's local transform when it was attached.
  Matrix43 m_Rest;

 private:
  SSimpleAnimChannel* Channel(u32 index);
  /// The path step: moves `translation` and turns `axes` as the mask says.
  void ApplyPath(float dt, Vec3 axes[3], Vec3& translation);
};

}  // namespace vost
