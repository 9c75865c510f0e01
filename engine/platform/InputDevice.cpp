/*
 * Turns held directions into press, repeat and release events, and supplies the controller-less
 * base of the input device. SetDown only records a change of state in the flags; Update later
 * turns the flags into at most one event per call. Tick refreshes the controllers before it counts
 * down the timed entries.
 */
#include "platform/InputDevice.h"

#include <algorithm>

namespace vost {

// --- SKeyRepeat ---------------------------------------------------------------

void SKeyRepeat::SetDown(bool down) {
  const bool held = (m_uiFlags & kHeld) != 0;
  if (down && !held) {
    m_uiFlags = kHeld | kPressPending;
  } else if (!down && held) {
    // Replaces the whole flag set, so kRepeating is gone too and the next hold waits the first
    // delay again.
    m_uiFlags = kReleasePending;
  }
}

bool SKeyRepeat::Update(Event_Key& event, float step) {
  const u16 stickFlag = m_uiStick ? Event_Key::kFlagStick : 0;
  event.m_uiCode = m_uiCode;
  event.m_uiSource = m_uiSource;
  event.m_uiFlags = Event_Key::kFlagDown | stickFlag;
  if (m_uiFlags & kHeld) {
    if (m_uiFlags & kPressPending) {
      m_uiFlags &= static_cast<u8>(~kPressPending);
      m_fTimer = 0.0f;
      return true;
    }
    m_fTimer += step;
    if (!(m_uiFlags & kRepeating)) {
      if (m_fTimer < m_fFirstDelay) return false;
      m_uiFlags |= kRepeating;
      m_fTimer = 0.0f;
      return true;
    }
    if (m_fTimer < m_fInterval) return false;
    // Keeps the overshoot so the rate holds: with an interval of 0.1, a timer at 0.13 fires and
    // goes on from 0.03.
    m_fTimer -= m_fInterval;
    return true;
  }
  if (m_uiFlags & kReleasePending) {
    m_uiFlags = 0;
    event.m_uiFlags = stickFlag;
    return true;
  }
  return false;
}

// --- CInputDevice -------------------------------------------------------------

bool CInputDevice::ReadAccelerometer(Vec3& out) {
  out = Vec3{0.0f, 0.0f, 0.0f};
  return false;
}

bool CInputDevice::ReadStick(u32 player, float& x, float& y, float& z, u32 stick) {
  i32 raw[3] = {0, 0, 0};
  if (!ReadStickRaw(player, raw[0], raw[1], raw[2], stick)) {
    x = y = z = 0.0f;
    return false;
  }
  // Clamped because a raw -32768 would scale to slightly below -1.
  const auto scale = [](i32 value) { return std::clamp(static_cast<float>(value) * kStickScale, -1.0f, 1.0f); };
  x = scale(raw[0]);
  y = scale(raw[1]);
  z = scale(raw[2]);
  return true;
}

bool CInputDevice::ReadTrigger(u32, float& value, u32) {
  value = 0.0f;
  return false;
}

bool CInputDevice::ReadStickRaw(u32, i32& x, i32& y, i32& z, u32) {
  x = y = z = 0;
  return false;
}

void CInputDevice::Tick(float step) {
  UpdateControllers();
  u32 i = 0;
  while (i < m_aTimedEntries.GetCount()) {
    STimedEntry& entry = m_aTimedEntries[i];
    entry.m_fRemaining -= step;
    if (entry.m_fRemaining > 0.0f) {
      ++i;
      continue;
    }
    // Removed before it is ended, so that EndTimedEntry may change the list.
    const u32 id = entry.m_uiId;
    // The index stays put, as another entry now takes this slot; the id was copied because the
    // reference no longer names the ended entry.
    m_aTimedEntries.RemoveAt(i);
    EndTimedEntry(id);
  }
}

bool CInputDevice::ReadAxis(Vec2& out, u32 stick) {
  float z = 0.0f;
  return ReadStick(0, out.x, out.y, z, stick);
}

}  // namespace vost
