#pragma once

// CInputDeviceSDL: the platform's input device on the desktop, over SDL's
// game-controller interface and the keyboard. It learns of controllers from
// SDL's device events (already connected ones arrive the same way when SDL
// starts), keeps one CGameControllerSDL per controller in connection order,
// and once per fixed step reduces each to a word of key bits. The keyboard
// counts as one more controller, whose bits come from the keys held and the
// desktop bindings. As everywhere, all controllers count as one and only
// player 0 is asked for.
//
// SDL's stick y grows downwards; the engine's grows upwards, so y is flipped.
// Axes are scaled from SDL's -32768..32767 to -1..1 (clamped) and reported
// raw as -32767..32767 as the engine expects. A controller with both sticks
// and both triggers is "extended": only such a controller has sticks and
// triggers (4096, 8192); a basic pad has neither.
//
// The pause key counts once per press: a press seen between two updates
// adds 2048 to the next update, unless the update before had it already.
//
// The accelerometer is the motion owner's (MotionSensors.h), which reads a
// game controller's: making the device sets it up at 60 Hz and starts it,
// as the phone's controller detection does. Without a controller that has
// one (or without SDL's game-controller part when the device is made) it is
// not active and ReadAccelerometer answers false with zeros.
//
// Owns its controllers (counted), which close their SDL controller when they
// go. SDL must be started with its game-controller part before events are
// handed in. Main thread only.

#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "platform/InputDevice.h"
#include "platform/linux/DesktopBindings.h"

#include <SDL2/SDL.h>

namespace vost {

class CGameControllerSDL : public CRefObject {
 public:
  /// Opens nothing: takes `controller` (may be null, as the keyboard's is)
  /// and closes it when destroyed.
  CGameControllerSDL(SDL_GameController* controller, SDL_JoystickID instance, const SDesktopBindings* bindings);
  ~CGameControllerSDL() override;
  CGameControllerSDL(const CGameControllerSDL&) = delete;
  CGameControllerSDL& operator=(const CGameControllerSDL&) = delete;

  /// Previous bits := current; current := the bits read now (the held bits
  /// for a controller without an SDL one), plus the pause rule.
  void Update();
  bool IsButtonDown(u32 keys) const { return (m_uiCurrent & keys) == keys; }
  bool WasButtonPressed(u32 keys) const { return IsButtonDown(keys) && (m_uiPrevious & keys) == 0; }
  bool WasButtonReleased(u32 keys) const { return (m_uiPrevious & keys) == keys && (m_uiCurrent & keys) == 0; }
  /// Stick 0 (left) or any other (right) as -32767..32767, y up; false with
  /// zeros unless extended.
  bool ReadStick(i32& x, i32& y, i32& z, u32 stick) const;
  /// Trigger 0 (left), 1 (right) in 0..1; anything else, and a basic pad,
  /// reads 0. True when above 0.
  bool ReadTrigger(float& value, u32 trigger) const;

  /// The pause key went down.
  void SetPausePressed() { m_uiPausePressed = 1; }
  /// The bits the keyboard holds (for a controller without an SDL one).
  void SetHeldBits(u32 bits) { m_uiHeld = bits; }

  bool IsExtended() const { return m_uiExtended != 0; }
  SDL_JoystickID GetInstance() const { return m_Instance; }
  SDL_GameController* GetController() const { return m_pController; }

 private:
  u32 ReadBits() const;
  /// An SDL axis as -1..1.
  float ReadAxis(SDL_GameControllerAxis axis) const;

  u32 m_uiPrevious = 0;
  u32 m_uiCurrent = 0;
  u32 m_uiHeld = 0;
  u8 m_uiPausePressed = 0;
  u8 m_uiExtended = 0;
  SDL_GameController* m_pController;
  SDL_JoystickID m_Instance;
  const SDesktopBindings* m_pBindings;
};

class CInputDeviceSDL : public CInputDevice {
 public:
  /// The keyboard's controller is there from the start; the bindings are
  /// copied. Sets the shared motion owner's accelerometer up at 60 Hz.
  explicit CInputDeviceSDL(const SDesktopBindings& bindings);

  /// The shared motion owner's answer.
  bool IsAccelerometerActive() override;
  /// The accelerometer's latest reading in g (MotionManager.h); false, with
  /// `out` zero, while it is not active or has none.
  bool ReadAccelerometer(Vec3& out) override;

  /// Takes the events that concern input: controllers added and removed,
  /// their pause button, keys pressed and released. Others are ignored.
  void HandleEvent(const SDL_Event& event);

  bool ReadStick(u32 player, float& x, float& y, float& z, u32 stick) override {
    return CInputDevice::ReadStick(player, x, y, z, stick);
  }
  bool ReadTrigger(u32 player, float& value, u32 trigger) override;
  bool IsButtonDown(u32 player, u32 keys) override;
  bool WasButtonPressed(u32 player, u32 keys) override;
  bool WasButtonReleased(u32 player, u32 keys) override;
  void UpdateControllers() override;
  bool ReadStickRaw(u32 player, i32& x, i32& y, i32& z, u32 stick) override;
  /// The source of the device used last: the bindings' word for the
  /// keyboard, the controller's for a button or a stick pushed past half way.
  u32 GetKeySource() override { return m_uiKeySource; }

  /// Controllers connected, the keyboard's not counted.
  u32 GetControllerCount() const { return m_aControllers.GetCount(); }
  CGameControllerSDL* GetController(u32 index) const;
  /// The controller of SDL instance `instance`; null when none.
  CGameControllerSDL* FindController(SDL_JoystickID instance) const;
  const SDesktopBindings& GetBindings() const { return m_Bindings; }

 private:
  void AddController(i32 deviceIndex);
  void RemoveController(SDL_JoystickID instance);
  void OnKey(SDL_Keycode key, bool down);
  template <typename F>
  bool Any(F&& ask) const;

  SDesktopBindings m_Bindings;
  TArray<TSmartPtr<CGameControllerSDL>> m_aControllers;
  CGameControllerSDL m_Keyboard;
  /// Bound keys held down: two keys may share a code.
  TArray<SDL_Keycode> m_aKeysHeld;
  u32 m_uiKeySource;
};

}  // namespace vost
