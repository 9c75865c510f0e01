/*
 * Reads the accelerometer and gyroscope of open game controllers through SDL. Each unit keeps its
 * own started flag and controller id, so the two sensors may come from different controllers.
 * Follow is the centre: activity checks and readings go through it, and it finds, enables and
 * remembers a controller when none is held. StartUpdates must come first, because Follow answers
 * null for a unit that is not started.
 */
#include "platform/linux/MotionManagerSDL.h"

#include "foundation/String.h"
#include "platform/linux/PlatformSystem.h"
#include "platform/linux/SDLLibrary.h"

namespace vost {

namespace {

SDL_SensorType SensorOf(EMotionUnit unit) { return unit == kMotionGyroscope ? SDL_SENSOR_GYRO : SDL_SENSOR_ACCEL; }

bool ControllersRun() { return Platform::IsSDLStarted(SDL_INIT_GAMECONTROLLER); }

}  // namespace

bool CMotionManagerSDL::IsAvailable(EMotionUnit) { return ControllersRun(); }

void CMotionManagerSDL::SetUpdateInterval(EMotionUnit unit, double seconds) { Unit(unit).m_dInterval = seconds; }

void CMotionManagerSDL::StartUpdates(EMotionUnit unit) {
  Unit(unit).m_bStarted = true;
  // The result is ignored: without a suitable controller the unit stays started, and a later
  // IsActive or GetData searches again.
  Follow(unit);
}

void CMotionManagerSDL::StopUpdates(EMotionUnit unit) {
  SUnit& state = Unit(unit);
  // A controller closed meanwhile gives null below and is skipped; the id is forgotten either way.
  if (state.m_Controller >= 0 && ControllersRun()) {
    if (SDL_GameController* controller = SDL_GameControllerFromInstanceID(state.m_Controller)) {
      SDL_GameControllerSetSensorEnabled(controller, SensorOf(unit), SDL_FALSE);
    }
  }
  state.m_Controller = -1;
  state.m_bStarted = false;
}

SDL_GameController* CMotionManagerSDL::Follow(EMotionUnit unit) {
  SUnit& state = Unit(unit);
  if (!state.m_bStarted || !ControllersRun()) {
    state.m_Controller = -1;
    return nullptr;
  }
  if (state.m_Controller >= 0) {
    if (SDL_GameController* controller = SDL_GameControllerFromInstanceID(state.m_Controller)) return controller;
    // The id no longer names an open controller, so it is dropped and the search below runs in
    // this same call.
    state.m_Controller = -1;
  }
  const SDL_SensorType sensor = SensorOf(unit);
  const int count = SDL_NumJoysticks();
  for (int i = 0; i < count; ++i) {
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
    // The lookup finds opened controllers only; a negative id means SDL has no device at that
    // index.
    SDL_GameController* controller = id >= 0 ? SDL_GameControllerFromInstanceID(id) : nullptr;
    if (!controller || !SDL_GameControllerHasSensor(controller, sensor)) continue;
    // A controller that refuses to enable its sensor is passed over for the next one.
    if (SDL_GameControllerSetSensorEnabled(controller, sensor, SDL_TRUE) != 0) continue;
    state.m_Controller = id;
    const char* name = SDL_GameControllerName(controller);
    String line;
    // An interval of 0.02 s is logged as 50 Hz; an unset one as 0, avoiding a division by zero.
    line.Format("motion: reading the %s of %s at its %.0f Hz (%.0f Hz asked for)",
                unit == kMotionGyroscope ? "gyroscope" : "accelerometer", name ? name : "a game controller",
                static_cast<double>(SDL_GameControllerGetSensorDataRate(controller, sensor)),
                state.m_dInterval > 0.0 ? 1.0 / state.m_dInterval : 0.0);
    Platform::Log(line.GetCStr());
    return controller;
  }
  return nullptr;
}

std::optional<SMotionData> CMotionManagerSDL::GetData(EMotionUnit unit) {
  SDL_GameController* controller = Follow(unit);
  float values[3] = {0.0f, 0.0f, 0.0f};
  if (!controller || SDL_GameControllerGetSensorData(controller, SensorOf(unit), values, 3) != 0) return std::nullopt;
  // SDL's acceleration points away from the ground at rest; the readings'
  // g point towards it.
  const double scale = unit == kMotionGyroscope ? 1.0 : -1.0 / static_cast<double>(SDL_STANDARD_GRAVITY);
  SMotionData data;
  data.m_dX = values[0] * scale;
  data.m_dY = values[1] * scale;
  data.m_dZ = values[2] * scale;
  return data;
}

}  // namespace vost
