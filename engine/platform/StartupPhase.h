#pragma once

// CStartupPhase: one phase of the program's start-up (the display, the
// archives, the databases, the shader programs, the first frame...) timed on
// the wall clock and written to the platform's log as it ends, one line a
// phase: "start-up: <phase> N ms". A slow start then shows where it went; the
// phases are figures, never the transcript's, and nothing waits on them.
//
// The line goes to the platform current when the phase ends, so a phase may
// begin before the platform exists; without one at the end nothing is
// written. Main thread only.

#include "foundation/Types.h"

#include <chrono>

namespace vost {

class CStartupPhase {
 public:
  /// Starts the clock; `phase` is kept, not copied (a literal).
  explicit CStartupPhase(const char* phase) : m_pszPhase(phase), m_Start(std::chrono::steady_clock::now()) {}
  /// Ends the phase unless End already did.
  ~CStartupPhase() { End(); }
  CStartupPhase(const CStartupPhase&) = delete;
  CStartupPhase& operator=(const CStartupPhase&) = delete;

  /// Writes the phase's line once; later calls do nothing.
  void End();
  /// Ends the phase without a line (a start-up that failed).
  void Drop() { m_bEnded = true; }
  /// The wall time since the phase began, milliseconds.
  double GetElapsedMs() const;

 private:
  const char* m_pszPhase;
  std::chrono::steady_clock::time_point m_Start;
  bool m_bEnded = false;
};

}  // namespace vost
