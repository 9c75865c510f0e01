/*
 * Fills the key-repeat records, four for the stick and then four for the pad, and finds them by
 * direction code.
 */
#include "platform/linux/PlatformContext.h"

namespace vost {

CPlatformContext::CPlatformContext() {
  static constexpr u16 kCodes[4] = {kKeyLeft, kKeyRight, kKeyUp, kKeyDown};
  for (u32 i = 0; i < kKeyRepeatCount; ++i) {
    SKeyRepeat& record = m_aKeyRepeats[i];
    record.m_uiCode = kCodes[i % 4];
    record.m_uiStick = i < 4 ? 1 : 0;
  }
}

SKeyRepeat* CPlatformContext::FindKeyRepeat(u32 code, bool stick) {
  // For the pad, code 8 is found at index 7.
  for (u32 i = stick ? 0 : 4, end = i + 4; i < end; ++i) {
    if (m_aKeyRepeats[i].m_uiCode == code) return &m_aKeyRepeats[i];
  }
  return nullptr;
}

}  // namespace vost
