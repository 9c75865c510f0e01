#pragma once

// CMotionSensors: the owner of the motion sensors. It starts, pauses and
// stops the accelerometer and the gyroscope at a rate asked for, and hands
// out their latest readings, over a motion manager (MotionManager.h) made
// on first use: on the desktop the sensors of a game controller
// (CMotionManagerSDL).
//
// _activeUnits holds the units the game wants running (EMotionUnit bits):
// a unit is set up with a rate above 0 while its sensor is there, and
// cleared (its updates stopped, also while they wait for a controller with
// the sensor) by a rate of 0 or less or a sensor that is missing. Pausing
// stops the updates of the units set, resuming starts them again; neither
// changes the mask, so a unit set up without starting runs from the first
// resume. The controller input device (InputDeviceSDL.h) sets the
// accelerometer up at 60 Hz when it is made; the game platform
// pauses the sensors while it is inactive and resumes them on its return.
// Nothing starts the gyroscope.
//
// One shared owner per process (sharedInstance), made on first use and kept
// for the process; tests make owners of their own. Owns its manager. Main
// thread only.

#include "foundation/Types.h"
#include "platform/linux/MotionManager.h"

#include <memory>
#include <optional>

namespace vost {

class CMotionSensors {
 public:
  /// The process's owner, made on the first call.
  static CMotionSensors& sharedInstance();
  /// The process's owner; null before the first sharedInstance.
  static CMotionSensors* sharedInstanceOrNil();

  CMotionSensors() = default;
  CMotionSensors(const CMotionSensors&) = delete;
  CMotionSensors& operator=(const CMotionSensors&) = delete;

  /// The manager, made on first use (the game controllers' sensors).
  IMotionManager& motionManager();
  /// Replaces the manager; null makes the next motionManager a new default.
  void setMotionManager(std::unique_ptr<IMotionManager> manager);

  /// A rate above 0 while the accelerometer is there: its bit is set, its
  /// interval becomes 1 / `frequency` seconds and, with `start`, its updates
  /// start. Otherwise its bit is cleared and its updates stop.
  void setupAccelerometerWithFrequence(double frequency, bool start);
  /// The same for the gyroscope.
  void setupGyroWithFrequence(double frequency, bool start);
  /// `paused`: the updates of every unit set stop (accelerometer first);
  /// otherwise they start again.
  void pause(bool paused);

  bool isAccelerometerActive() { return motionManager().IsActive(kMotionAccelerometer); }
  bool isGyroActive() { return motionManager().IsActive(kMotionGyroscope); }
  /// The latest reading; none while the sensor does not run.
  std::optional<SMotionData> pullAccelerometerData() { return Pull(kMotionAccelerometer); }
  std::optional<SMotionData> pullGyroData() { return Pull(kMotionGyroscope); }

  u64 GetActiveUnits() const { return _activeUnits; }

 private:
  void Setup(EMotionUnit unit, double frequency, bool start);
  std::optional<SMotionData> Pull(EMotionUnit unit);

  u64 _activeUnits = 0;
  std::unique_ptr<IMotionManager> _motionManager;
};

}  // namespace vost
