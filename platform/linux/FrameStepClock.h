#pragma once

// CFrameStepClock: a run's time when it must not depend on the machine: one
// fixed step per frame, however long the frame takes, so every run of the
// same frames ticks the same. The shell's loops call nothing on it; the
// program that hands it to RunShell (SShellOptions::m_pClock) moves it on in
// its after-frame hook. The reading sits a quarter step past each step's
// start, so rounding never takes a step from one frame and gives it to the
// next. No allocation; main thread only.

#include "foundation/Clock.h"
#include "foundation/Types.h"

namespace vost {

class CFrameStepClock : public IClock {
 public:
  explicit CFrameStepClock(double step) : m_dStep(step) {}
  double GetSeconds() override { return (m_uiFrames + 1.25) * m_dStep; }
  u32 GetElapsedMs() override { return static_cast<u32>(GetSeconds() * 1000.0); }
  /// One more frame has run.
  void NextFrame() { ++m_uiFrames; }
  /// Back to the first frame (a second run on the same clock).
  void Restart() { m_uiFrames = 0; }
  u32 GetFrames() const { return m_uiFrames; }
  /// A new step length, for a run whose tick rate is known only once the
  /// application started (before its first frame).
  void SetStep(double step) { m_dStep = step; }
  double GetStep() const { return m_dStep; }

 private:
  double m_dStep;
  u32 m_uiFrames = 0;
};

}  // namespace vost
