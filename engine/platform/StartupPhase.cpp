/*
 * Logs a phase's elapsed time, rounded to whole milliseconds, through whichever platform is
 * current at the end.
 */
#include "platform/StartupPhase.h"

#include "foundation/String.h"
#include "platform/Platform.h"

#include <cmath>

namespace vost {

double CStartupPhase::GetElapsedMs() const {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_Start).count();
}

void CStartupPhase::End() {
  if (m_bEnded) return;
  // Set before the platform check, so a later End stays silent even when no line was written.
  m_bEnded = true;
  CPlatform* platform = CPlatform::Get();
  if (!platform) return;
  String line;
  line.Format("start-up: %s %ld ms", m_pszPhase ? m_pszPhase : "", std::lround(GetElapsedMs()));
  platform->Log(line.GetCStr());
}

}  // namespace vost
