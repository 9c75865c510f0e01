/*
 * Turns SDL's events and polled controller state into the engine's key bits, sticks and triggers.
 * Between updates HandleEvent adds and removes controllers, tracks the bound keys held and notes
 * pause presses; UpdateControllers then moves each controller's current word to previous and reads
 * a new one, and the button queries compare the two. Sticks and triggers skip that step and are
 * read from SDL when asked for. The device and its controllers share one copy of the bindings,
 * which the controllers reach by pointer.
 */
#include "platform/linux/InputDeviceSDL.h"

#include "platform/linux/MotionSensors.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <optional>

namespace vost {

namespace {

/// Anything above this is pressed.
constexpr float kThreshold = 0.00001f;
/// An axis of SDL's -32768..32767 this far out means the controller is used.
constexpr i32 kAxisInUse = 16384;
/// The accelerometer's rate from the start.
constexpr double kAccelerometerHz = 60.0;

/// -1..1 of an axis as the engine's raw -32767..32767, truncated.
i32 ToRaw(float value) { return static_cast<i32>(value * 32767.0f); }

}  // namespace

// --- CGameControllerSDL -------------------------------------------------------------

CGameControllerSDL::CGameControllerSDL(SDL_GameController* controller, SDL_JoystickID instance,
                                       const SDesktopBindings* bindings)
    : m_pController(controller), m_Instance(instance), m_pBindings(bindings) {
  // The keyboard's controller comes with a null pointer and stays not extended, so its stick and
  // trigger reads fail.
  if (!controller) return;
  const bool sticks = SDL_GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_LEFTX) &&
                      SDL_GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_LEFTY) &&
                      SDL_GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_RIGHTX) &&
                      SDL_GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_RIGHTY);
  const bool triggers = SDL_GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERLEFT) &&
                        SDL_GameControllerHasAxis(controller, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
  m_uiExtended = sticks && triggers ? 1 : 0;
  SDL_GameControllerSetPlayerIndex(controller, 0);
}

CGameControllerSDL::~CGameControllerSDL() {
  if (m_pController) SDL_GameControllerClose(m_pController);
}

// Dividing -32768 by 32767 gives slightly less than -1, which the clamp removes. Needs an SDL
// controller: the callers test m_pController first.
float CGameControllerSDL::ReadAxis(SDL_GameControllerAxis axis) const {
  const float value = static_cast<float>(SDL_GameControllerGetAxis(m_pController, axis)) / 32767.0f;
  return std::clamp(value, -1.0f, 1.0f);
}

u32 CGameControllerSDL::ReadBits() const {
  if (!m_pController) return m_uiHeld;
  u32 bits = 0;
  if (m_pBindings) {
    for (const SDesktopBindings::SBinding& binding : m_pBindings->m_aButtons) {
      const auto button = static_cast<SDL_GameControllerButton>(binding.m_iInput);
      if (SDL_GameControllerGetButton(m_pController, button)) bits |= binding.m_uiCode;
    }
  }
  if (m_uiExtended) {
    // A trigger's smallest step, 1 / 32767 or about 0.00003, is already above kThreshold, so any
    // reading above zero sets the bit.
    if (ReadAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT) > kThreshold) bits |= kKeyLeftTrigger;
    if (ReadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT) > kThreshold) bits |= kKeyRightTrigger;
  }
  return bits;
}

void CGameControllerSDL::Update() {
  const u32 before = m_uiCurrent;
  // Pause comes only from its presses, never from being held.
  u32 bits = ReadBits() & ~u32{kKeyPause};
  // A press seen before update N sets the bit in N, and N + 1 drops it even if the button is still
  // down, which gives one pressed and one released edge. The flag is cleared either way, so a
  // press that follows an update with the bit set is dropped, not delayed.
  if (m_uiPausePressed && (before & kKeyPause) == 0) bits |= kKeyPause;
  m_uiPausePressed = 0;
  m_uiPrevious = before;
  m_uiCurrent = bits;
}

bool CGameControllerSDL::ReadStick(i32& x, i32& y, i32& z, u32 stick) const {
  // Cleared before the checks so that a false answer leaves zeros; z stays 0 in a good reading
  // too.
  x = y = z = 0;
  if (!m_pController || !m_uiExtended) return false;
  const bool left = stick == 0;
  x = ToRaw(ReadAxis(left ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX));
  // SDL's y grows downwards.
  y = -ToRaw(ReadAxis(left ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY));
  return true;
}

bool CGameControllerSDL::ReadTrigger(float& value, u32 trigger) const {
  value = 0.0f;
  if (m_pController && m_uiExtended && trigger <= 1) {
    value = std::max(0.0f, ReadAxis(trigger == 0 ? SDL_CONTROLLER_AXIS_TRIGGERLEFT : SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
  }
  // A trigger at rest answers false, which lets the device's loop go on to the next controller.
  return value > 0.0f;
}

// --- CInputDeviceSDL --------------------------------------------------------------------

CInputDeviceSDL::CInputDeviceSDL(const SDesktopBindings& bindings)
    : m_Bindings(bindings), m_Keyboard(nullptr, -1, &m_Bindings), m_uiKeySource(bindings.m_uiKeySource) {
  CMotionSensors::sharedInstance().setupAccelerometerWithFrequence(kAccelerometerHz, true);
}

bool CInputDeviceSDL::IsAccelerometerActive() { return CMotionSensors::sharedInstance().isAccelerometerActive(); }

bool CInputDeviceSDL::ReadAccelerometer(Vec3& out) {
  out = Vec3{0.0f, 0.0f, 0.0f};
  if (!IsAccelerometerActive()) return false;
  const std::optional<SMotionData> data = CMotionSensors::sharedInstance().pullAccelerometerData();
  // The accelerometer can be active and still have no reading; `out` is zero by then.
  if (!data) return false;
  out = Vec3{static_cast<float>(data->m_dX), static_cast<float>(data->m_dY), static_cast<float>(data->m_dZ)};
  return true;
}

CGameControllerSDL* CInputDeviceSDL::GetController(u32 index) const {
  return index < m_aControllers.GetCount() ? m_aControllers[index].Get() : nullptr;
}

CGameControllerSDL* CInputDeviceSDL::FindController(SDL_JoystickID instance) const {
  for (const TSmartPtr<CGameControllerSDL>& controller : m_aControllers) {
    if (controller->GetInstance() == instance) return controller.Get();
  }
  return nullptr;
}

void CInputDeviceSDL::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    // The event's `which` is a device index when a controller is added but an instance id when it
    // is removed, so the two calls are not interchangeable.
    case SDL_CONTROLLERDEVICEADDED:
      AddController(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      RemoveController(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      if (CGameControllerSDL* controller = FindController(event.cbutton.which)) {
        m_uiKeySource = Event_Key::kSourceGameController;
        // Pause is taken from the event because Update masks it out of the polled bits.
        if (event.type == SDL_CONTROLLERBUTTONDOWN && m_Bindings.FindButton(event.cbutton.button) == kKeyPause) {
          controller->SetPausePressed();
        }
      }
      break;
    // The value is widened before abs, so -32768 is handled as well. A reading of 16384 counts as
    // use, 16383 does not.
    case SDL_CONTROLLERAXISMOTION:
      // A stick or trigger pushed past half way is the controller in use;
      // the drift of a stick at rest is not.
      if (FindController(event.caxis.which) && std::abs(static_cast<i32>(event.caxis.value)) >= kAxisInUse) {
        m_uiKeySource = Event_Key::kSourceGameController;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      // The system's key repeat is not a press: the frame repeats keys itself.
      if (!event.key.repeat) OnKey(event.key.keysym.sym, event.type == SDL_KEYDOWN);
      break;
    default:
      break;
  }
}

void CInputDeviceSDL::AddController(i32 deviceIndex) {
  SDL_GameController* opened = SDL_GameControllerOpen(deviceIndex);
  if (!opened) return;
  const SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(opened));
  // SDL reports a controller once per start; a second report is the same one.
  if (FindController(instance)) {
    // SDL counts the opens of a controller, so this close undoes the second open and leaves the
    // first in use.
    SDL_GameControllerClose(opened);
    return;
  }
  // From here the new object owns the SDL handle and closes it in its destructor; when the
  // allocation fails, the handle has to be closed by hand. The object points into m_Bindings, so a
  // counted reference held elsewhere must not outlive this device.
  TSmartPtr<CGameControllerSDL> controller = new (std::nothrow) CGameControllerSDL(opened, instance, &m_Bindings);
  if (!controller) {
    SDL_GameControllerClose(opened);
    return;
  }
  m_aControllers.Append(controller);
}

void CInputDeviceSDL::RemoveController(SDL_JoystickID instance) {
  for (u32 i = 0; i < m_aControllers.GetCount(); ++i) {
    if (m_aControllers[i]->GetInstance() == instance) {
      // Drops this list's reference, and the SDL controller closes when the last one goes. The
      // search ends here because the removal changes the list being walked.
      m_aControllers.RemoveAt(i);
      return;
    }
  }
}

// The held bits are rebuilt from the whole list instead of clearing the released key's code. If
// two held keys share code 16, releasing one still leaves 16 set through the other.
void CInputDeviceSDL::OnKey(SDL_Keycode key, bool down) {
  const u32 code = m_Bindings.FindKey(key);
  // An unbound key changes nothing, not even the key source.
  if (code == 0) return;
  m_uiKeySource = m_Bindings.m_uiKeySource;
  u32 index = 0;
  while (index < m_aKeysHeld.GetCount() && m_aKeysHeld[index] != key) ++index;
  const bool held = index < m_aKeysHeld.GetCount();
  if (down && !held) {
    m_aKeysHeld.Append(key);
    if (code == kKeyPause) m_Keyboard.SetPausePressed();
  } else if (!down && held) {
    m_aKeysHeld.RemoveAt(index);
  }
  u32 bits = 0;
  for (const SDL_Keycode heldKey : m_aKeysHeld) bits |= m_Bindings.FindKey(heldKey);
  m_Keyboard.SetHeldBits(bits);
}

// Each controller is asked on its own, so a combination of keys must be complete on one of them:
// one half on the keyboard and the other on a pad does not count.
template <typename F>
bool CInputDeviceSDL::Any(F&& ask) const {
  if (ask(m_Keyboard)) return true;
  for (const TSmartPtr<CGameControllerSDL>& controller : m_aControllers) {
    if (ask(*controller)) return true;
  }
  return false;
}

bool CInputDeviceSDL::IsButtonDown(u32, u32 keys) {
  return Any([keys](const CGameControllerSDL& c) { return c.IsButtonDown(keys); });
}

bool CInputDeviceSDL::WasButtonPressed(u32, u32 keys) {
  return Any([keys](const CGameControllerSDL& c) { return c.WasButtonPressed(keys); });
}

bool CInputDeviceSDL::WasButtonReleased(u32, u32 keys) {
  return Any([keys](const CGameControllerSDL& c) { return c.WasButtonReleased(keys); });
}

// Meant for one call per step: a second call would copy current over previous and lose the pressed
// and released edges.
void CInputDeviceSDL::UpdateControllers() {
  m_Keyboard.Update();
  for (const TSmartPtr<CGameControllerSDL>& controller : m_aControllers) controller->Update();
}

// The first extended controller answers even with its stick at rest, since ReadStick succeeds with
// zeros. ReadTrigger below differs: it passes over controllers whose trigger is at rest.
bool CInputDeviceSDL::ReadStickRaw(u32, i32& x, i32& y, i32& z, u32 stick) {
  for (const TSmartPtr<CGameControllerSDL>& controller : m_aControllers) {
    if (controller->ReadStick(x, y, z, stick)) return true;
  }
  x = y = z = 0;
  return false;
}

bool CInputDeviceSDL::ReadTrigger(u32, float& value, u32 trigger) {
  for (const TSmartPtr<CGameControllerSDL>& controller : m_aControllers) {
    if (controller->ReadTrigger(value, trigger)) return true;
  }
  value = 0.0f;
  return false;
}

}  // namespace vost
