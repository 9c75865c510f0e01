#include "foundation/StatCounter.h"

namespace vost {

void CStatCounter::NextFrame(u32 value) {
  if (m_pHistory) {
    // While the ring fills, the position runs along with the fill count, so it
    // is always the slot the next frame writes.
    SStatHistory& h = *m_pHistory;
    u32 slot = h.m_uiPosition % SStatHistory::kFrames;
    h.m_aValues[slot] = m_uiValue;
    h.m_uiPosition = (slot + 1) % SStatHistory::kFrames;
    if (h.m_uiFilled < SStatHistory::kFrames) ++h.m_uiFilled;
  }
  if (m_uiValue != 0 && (m_uiMin == 0 || m_uiValue < m_uiMin)) m_uiMin = m_uiValue;
  if (m_uiValue > m_uiMax) m_uiMax = m_uiValue;
  m_uiValue = value;
}

}  // namespace vost
