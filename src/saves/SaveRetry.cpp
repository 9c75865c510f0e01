/*
 * Clears its state while no save is pending; otherwise shows the alert once and adds up steps
 * until a retry.
 */
#include "saves/SaveRetry.h"

#include "platform/Platform.h"
#include "saves/AppSave.h"

namespace vost {

void CSaveRetry::Update(CAppSave& save, CPlatform* platform, float step) {
  if (!save.IsSavePending()) {
    m_fWaited = 0.0f;
    m_bTold = false;
    return;
  }
  if (!m_bTold) {
    m_bTold = true;
    if (platform) platform->ShowMessage(kTitle, "%s", kMessage);
  }
  m_fWaited += step;
  if (m_fWaited < kRetrySeconds) return;
  // Zeroed before the try, so a failed one waits the full time again.
  m_fWaited = 0.0f;
  save.Save(0);
}

}  // namespace vost
