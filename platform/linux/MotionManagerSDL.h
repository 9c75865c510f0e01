#pragma once

// CMotionManagerSDL: the desktop's motion sensors, which are a game
// controller's: SDL reads the accelerometer and gyroscope of the pads that
// have them (SDL_GameControllerHasSensor, SDL_GameControllerSetSensorEnabled,
// SDL_GameControllerGetSensorData).
//
// - Which controller: a sensor is there while SDL's game-controller part
//   runs; the first controller the game has open (in SDL's device order,
//   the order they joined) that has the sensor is read. While a unit runs,
//   every question about it checks that its controller is still open, and
//   otherwise takes the next one that has the sensor, so a controller that
//   joins after the set-up, or after the one read has gone, is read from
//   the first question after it joined. With none, the unit is not active
//   and has no reading.
// - The interval: SDL reports at the controller's own rate (a few hundred
//   Hz on most pads with sensors), faster than the rates the game asks
//   for, so the interval asked for is kept but changes nothing: a reading
//   is always SDL's latest, never older than one controller report.
// - Units: SDL gives m/s² with a sensor at rest reading +9.80665 upwards;
//   readings here are in g with gravity read as a pull (MotionManager.h),
//   so each axis is divided by -9.80665. Rotation rates (rad/s, counter-
//   clockwise positive, the same axes) pass as they are.
//
// When a controller's sensor starts being read, one line goes to the log.
// Holds SDL instance ids, never controller pointers, so a controller the
// input device closes is not touched. Main thread only.

#include "platform/linux/MotionManager.h"

#include <SDL2/SDL.h>

namespace vost {

class CMotionManagerSDL : public IMotionManager {
 public:
  CMotionManagerSDL() = default;

  bool IsAvailable(EMotionUnit unit) override;
  void SetUpdateInterval(EMotionUnit unit, double seconds) override;
  void StartUpdates(EMotionUnit unit) override;
  void StopUpdates(EMotionUnit unit) override;
  bool IsActive(EMotionUnit unit) override { return Follow(unit) != nullptr; }
  std::optional<SMotionData> GetData(EMotionUnit unit) override;

  /// The SDL instance id of the controller read for `unit`; -1 for none.
  SDL_JoystickID GetController(EMotionUnit unit) const { return Unit(unit).m_Controller; }

 private:
  struct SUnit {
    double m_dInterval = 0.0;
    bool m_bStarted = false;
    SDL_JoystickID m_Controller = -1;
  };

  SUnit& Unit(EMotionUnit unit) { return m_aUnits[unit == kMotionGyroscope ? 1 : 0]; }
  const SUnit& Unit(EMotionUnit unit) const { return m_aUnits[unit == kMotionGyroscope ? 1 : 0]; }
  /// The open controller whose sensor for `unit` is read, taking the first
  /// one that has it when there is none; null while the unit is stopped or
  /// no controller has the sensor.
  SDL_GameController* Follow(EMotionUnit unit);

  SUnit m_aUnits[2];
};

}  // namespace vost
