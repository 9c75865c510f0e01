#pragma once

// The payloads of the platform's events (CPlatform's event sources). Every
// record is fully written before it is fired: the fillers keep each free of
// unset bytes, and a listener may copy or compare them whole. Records without
// data are empty; their listeners read nothing.
//
// The touch event's record is STouchEvent (TouchEvent.h).

#include "foundation/Types.h"
#include "platform/TouchEvent.h"

namespace vost {

/// Once per frame, before the fixed steps.
struct Event_PreUpdate {
  /// Game time taken this frame: steps x step length.
  float m_fGameTime = 0.0f;
};

/// Once per fixed step.
struct Event_Tick {
  float m_fStep = 0.0f;
  u32 m_uiFiller = 0;
  /// Steps taken this frame.
  u32 m_uiSteps = 0;
  /// Real seconds since the previous frame's measurement.
  float m_fRealSeconds = 0.0f;
};

/// Once per frame, after the fixed steps.
struct Event_Render {
  float m_fGameTime = 0.0f;
  /// Real seconds since the previous frame's render measurement.
  float m_fRealSeconds = 0.0f;
  u32 m_uiMsPerTick = 0;
  u32 m_uiFiller = 0;
  /// The clock's milliseconds now.
  u32 m_uiClockMs = 0;
};

/// Orientation bits, the values the platform's orientation operations take.
enum EOrientation : u32 {
  kOrientationPortrait = 1,
  kOrientationLandscapeLeft = 2,
  kOrientationPortraitUpsideDown = 4,
  kOrientationLandscapeRight = 8,
  kOrientationFaceUp = 16,
  kOrientationFaceDown = 32,
  kOrientationUnknown = 64,
};

struct Event_Orientation {
  u32 m_uiOrientation = kOrientationUnknown;  // the new bit
  u8 m_auiFiller[4] = {};
};

struct Event_Active {
  /// 1 when the application resigns active, 0 when it becomes active.
  u8 m_uiInactive = 0;
  u8 m_uiFiller = 0;
};

struct Event_Shutdown {};

struct Event_Draw {};

/// A catch-up step driven by the clock.
struct Event_TimedStep {
  /// Whole ticks due x step length.
  float m_fTime = 0.0f;
  /// The caller's value.
  float m_fValue = 0.0f;
};

struct Event_PlatformFlag {
  u8 m_uiValue = 0;
};

/// The platform's general event. Nothing on this platform raises it; kind 8
/// with the flag set is a request to leave the application.
struct Event_Platform {
  static constexpr u32 kKindLeave = 8;

  u32 m_uiValue = 0;
  u32 m_uiKind = 0;
  u8 m_auiData[8] = {};
  u8 m_uiFlag = 0;
  u8 m_auiFiller[3] = {};
};

/// Four further platform events, passed on to the current app state as they
/// are. B is the mouse wheel, which a platform with one raises; what the
/// others carry is open, and their records are empty.
struct Event_PlatformA {};
struct Event_PlatformB {
  /// Wheel steps, positive away from the user.
  i32 m_iDelta = 0;
};
struct Event_PlatformC {};
struct Event_PlatformD {};

/// A key of the game controller.
struct Event_Key {
  static constexpr u16 kFlagDown = 1;
  static constexpr u16 kFlagStick = 2;
  static constexpr u32 kSourceGameController = 3;

  u16 m_uiCode = 0;
  u16 m_uiFlags = 0;
  u32 m_uiSource = 0;
};

static_assert(sizeof(Event_Tick) == 16 && sizeof(Event_Render) == 20 && sizeof(Event_Orientation) == 8 &&
                  sizeof(Event_Active) == 2 && sizeof(Event_Key) == 8 && sizeof(Event_Platform) == 20,
              "every byte of a platform event is a field");

}  // namespace vost
