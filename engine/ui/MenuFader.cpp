/*
 * Restarts a fade from position 0, replacing the callback, flag and duration.
 */
#include "ui/MenuFader.h"

namespace vost {

void CMenuFader::Start(const TSmartPtr<CMenuCallback>& callback, bool flag, float duration) {
  m_spCallback = callback;
  m_fPosition = 0.0f;
  m_bFlag = flag;
  m_fDuration = duration;
}

}  // namespace vost
