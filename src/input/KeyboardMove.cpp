/*
 * Samples the platform's held direction keys and walk axis into one move value.
 */
#include "input/KeyboardMove.h"

#include "platform/InputDevice.h"
#include "platform/Platform.h"

namespace vost {

SKeyboardMove SKeyboardMove::Poll(CPlatform& platform) {
  SKeyboardMove move;
  // Nothing is normalised here: up and left together give (1, 1, 0).
  if (platform.IsKeyDown(kKeyDown)) move.m_vKeys.y -= 1.0f;
  if (platform.IsKeyDown(kKeyUp)) move.m_vKeys.y += 1.0f;
  if (platform.IsKeyDown(kKeyRight)) move.m_vKeys.x -= 1.0f;
  if (platform.IsKeyDown(kKeyLeft)) move.m_vKeys.x += 1.0f;
  move.m_bHalfSpeed = platform.GetAxisValue(kAxisWalk) != 0.0f;
  return move;
}

}  // namespace vost
