#pragma once

// CInputDevice: the platform's game-controller input, as the frame and the
// game input ask for it: which keys are down, which went down or up at the
// last controller update, where the sticks and triggers stand, and the
// accelerometer. All controllers count as one and only player 0 is asked
// for. This base has no controller: every key query answers false, every
// read answers false with zeros. A platform with controllers derives from it
// and answers the raw queries (ReadStickRaw, the button edges); the stick
// scaling and the timed entries are this base's.
//
// SKeyRepeat: one direction of the direction pad or the stick, turned into
// repeating key events while it is held (the platform context keeps eight).
//
// Allocation: the timed-entry list. Main thread only; no locks.

#include "foundation/Array.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "platform/PlatformEvents.h"

namespace vost {

/// Key codes: one bit each, in key events and in key lists.
enum EKeyCode : u32 {
  kKeyLeft = 1,
  kKeyRight = 2,
  kKeyUp = 4,
  kKeyDown = 8,
  kKeyA = 16,
  kKeyB = 32,
  kKeyX = 128,
  kKeyY = 256,
  kKeyLeftShoulder = 512,
  kKeyRightShoulder = 1024,
  kKeyPause = 2048,
  kKeyLeftTrigger = 4096,
  kKeyRightTrigger = 8192,
};

/// A key held on the direction pad or the stick, repeated while held.
struct SKeyRepeat {
  // Flag bits.
  static constexpr u8 kHeld = 1;
  static constexpr u8 kPressPending = 2;
  static constexpr u8 kRepeating = 4;
  static constexpr u8 kReleasePending = 8;

  u16 m_uiCode = 0;
  u8 m_uiFlags = 0;
  /// The key event's source word.
  u8 m_uiSource = Event_Key::kSourceGameController;
  /// 1 when the record follows the analogue stick, 0 for the direction pad.
  u8 m_uiStick = 0;
  /// Seconds between repeats.
  float m_fInterval = 0.1f;
  /// Seconds from the press to the first repeat.
  float m_fFirstDelay = 0.7f;
  /// Seconds since the last event of this record.
  float m_fTimer = 0.0f;

  /// The key's state as the frame saw it this step: going down while not
  /// held makes the flags "held, press pending"; going up while held makes
  /// them "release pending".
  void SetDown(bool down);
  /// Advances the record by `step` seconds. True when it produced a key event
  /// in `event` (code, flags and source all written): the press, a repeat
  /// once the first delay and then each interval has passed (the remainder
  /// carried over), or the release.
  bool Update(Event_Key& event, float step);
};

class CInputDevice {
 public:
  /// A timed entry: counts down and ends itself when it runs out.
  struct STimedEntry {
    float m_fRemaining = 0.0f;
    u32 m_uiId = 0;
  };

  /// Raw stick values run -32767..32767.
  static constexpr float kStickScale = 1.0f / 32767.0f;

  CInputDevice() = default;
  CInputDevice(const CInputDevice&) = delete;
  CInputDevice& operator=(const CInputDevice&) = delete;
  virtual ~CInputDevice() = default;

  virtual bool IsAccelerometerActive() { return false; }
  /// The latest acceleration; false, with `out` zero, when there is none.
  virtual bool ReadAccelerometer(Vec3& out);
  /// Stick `stick` of `player` in -1..1 (up is positive y): ReadStickRaw
  /// scaled and clamped. False, with all three zero, when there is none.
  virtual bool ReadStick(u32 player, float& x, float& y, float& z, u32 stick);
  /// Trigger `trigger` in 0..1; true when it is pressed at all.
  virtual bool ReadTrigger(u32 player, float& value, u32 trigger);
  /// The application resigned active / became active again.
  virtual void OnInactive() {}
  virtual void OnActive() {}
  /// Whether all of `keys` are down (on any controller).
  virtual bool IsButtonDown(u32 player, u32 keys) { return Ignore(player, keys); }
  /// Whether all of `keys` went down at the last controller update.
  virtual bool WasButtonPressed(u32 player, u32 keys) { return Ignore(player, keys); }
  /// Whether all of `keys` went up at the last controller update.
  virtual bool WasButtonReleased(u32 player, u32 keys) { return Ignore(player, keys); }
  /// Reads every controller once; Tick calls it every fixed step.
  virtual void UpdateControllers() {}
  /// Stick `stick` as raw integers; false with zeros when there is none.
  virtual bool ReadStickRaw(u32 player, i32& x, i32& y, i32& z, u32 stick);
  /// The source word of the key events the frame makes of these keys.
  virtual u32 GetKeySource() { return Event_Key::kSourceGameController; }
  /// Timed entries are never started by this device.
  virtual bool StartTimedEntry() { return false; }
  /// Called when entry `id` has run out.
  virtual bool EndTimedEntry(u32 id) {
    (void)id;
    return false;
  }

  /// Once per fixed step, before the keys are polled: the controllers are
  /// read, then every timed entry counts down by `step` and those that run
  /// out are ended and removed.
  void Tick(float step);
  /// Stick `stick` of player 0 as (x, y).
  bool ReadAxis(Vec2& out, u32 stick);

 protected:
  TArray<STimedEntry> m_aTimedEntries;

 private:
  static bool Ignore(u32, u32) { return false; }
};

}  // namespace vost
