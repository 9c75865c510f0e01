#pragma once

// IMotionManager: the motion sensors as the motion owner (MotionSensors.h)
// uses them: whether a sensor is there, its update interval, starting and
// stopping its updates, whether it runs, and its latest reading. The
// desktop's is CMotionManagerSDL (game controllers' sensors); tests give the
// owner one of their own.
//
// Readings are in the units a phone's motion manager gives: acceleration
// in g (standard gravity, 9.80665 m/s²), with gravity read as a pull: a
// sensor at rest reads -1 along the direction of the ground. Rotation
// rates are radians per second, counter-clockwise about the axis positive.
// The axes are those of a device held upright in front of the player: x to
// the right, y up, z towards the player.

#include "foundation/Types.h"

#include <optional>

namespace vost {

/// The sensors, as their bits in the owner's mask of units it runs.
enum EMotionUnit : u64 {
  kMotionAccelerometer = 1,
  kMotionGyroscope = 2,
};

/// One reading: an acceleration or a rotation rate.
struct SMotionData {
  double m_dX = 0.0;
  double m_dY = 0.0;
  double m_dZ = 0.0;
};

class IMotionManager {
 public:
  IMotionManager() = default;
  IMotionManager(const IMotionManager&) = delete;
  IMotionManager& operator=(const IMotionManager&) = delete;
  virtual ~IMotionManager() = default;

  virtual bool IsAvailable(EMotionUnit unit) = 0;
  /// The seconds between updates asked for.
  virtual void SetUpdateInterval(EMotionUnit unit, double seconds) = 0;
  virtual void StartUpdates(EMotionUnit unit) = 0;
  virtual void StopUpdates(EMotionUnit unit) = 0;
  /// Whether the sensor's updates run.
  virtual bool IsActive(EMotionUnit unit) = 0;
  /// The latest reading; none while the sensor does not run.
  virtual std::optional<SMotionData> GetData(EMotionUnit unit) = 0;
};

}  // namespace vost
