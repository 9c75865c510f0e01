#pragma once

// The touch code that the game view hands to the platform, and STouchEvent,
// the payload of the platform's touch event, which every reader of touches in
// the engine and the game gets.

#include "foundation/Types.h"

namespace vost {

/// Touch code: bits 0-1 the phase, bits 16-31 the view's id for the finger.
enum ETouchPhase : u32 {
  kTouchPhaseEnded = 0,  // also a cancelled touch
  kTouchPhaseBegan = 1,
  kTouchPhaseMoved = 2,
};

inline constexpr u32 kTouchPhaseMask = 3;

/// The code for `phase` of the finger `id` (0 to 65535).
constexpr u32 MakeTouchCode(u32 phase, u32 id) { return (phase & kTouchPhaseMask) | (id << 16); }

/// The finger id of a touch code: the upper half, shifted with its sign kept.
constexpr u32 GetTouchId(u32 code) { return static_cast<u32>(static_cast<i32>(code) >> 16); }

/// What a touch report says happened.
enum ETouchState : u32 {
  kTouchBegan = 0,
  kTouchMoved = 1,
  kTouchHeld = 2,  // unchanged since the previous frame
  kTouchEnded = 3,
};

/// STouchEvent::m_uiFlags bits.
enum ETouchFlag : u32 {
  kTouchFlagDragging = 1,
  kTouchFlagNotFromPlatform = 2,
  kTouchFlagPrimary = 4,
};

/// A touch as reported to listeners: a copy of the touch's record at the
/// moment it was sent. Positions are in game (render) coordinates.
struct STouchEvent {
  i32 m_iX = 0;
  i32 m_iY = 0;
  u32 m_uiState = kTouchBegan;
  u32 m_uiId = 0;
  /// Movement since the previous report.
  i32 m_iDeltaX = 0;
  i32 m_iDeltaY = 0;
  i32 m_iStartX = 0;
  i32 m_iStartY = 0;
  u32 m_uiFlags = 0;
  /// Seconds since the touch began, in whole fixed steps.
  float m_fAge = 0.0f;
  u32 m_uiExtra = 0;
  /// The last touch code the view gave for it.
  u32 m_uiCode = 0;
  u8 m_uiTag = 0;
  u8 m_auiFiller[7] = {};
  u64 m_uiUserData = 0;
};

static_assert(sizeof(STouchEvent) == 64, "every byte of the touch event is a field");

/// The touch event's source carries this record.
using Event_Touch = STouchEvent;

}  // namespace vost
