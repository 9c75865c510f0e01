#include "foundation/StatCounter.h"

namespace vost {

void CStatCounter::NextFrame(u32 value) {
  if (m_pHistory) {
    SStatHistory& h = *m_pHistory;
    if (h.m_uiFilled < SStatHistory::kFrames) {
      h.m_aValues[h.m_uiFilled++] = m_uiValue;
    } else {
      h.m_aValues[h.m_uiPosition % SStatHistory::kFrames] = m_uiValue;
      h.m_uiPosition = (h.m_uiPosition + 1) % SStatHistory::kFrames;
    }
  }
  // A reset minimum of 0 stays 0: the owners reset to the first frame's value
  // when they want a running minimum.
  if (m_uiValue != 0 && m_uiValue < m_uiMin) m_uiMin = m_uiValue;
  if (m_uiValue > m_uiMax) m_uiMax = m_uiValue;
  m_uiValue = value;
}

}  // namespace vost
