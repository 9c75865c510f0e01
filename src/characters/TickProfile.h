#pragma once

// STickProfile: where the characters' ticks spend their time, for a
// benchmark or a profiler. The character's tick and its AI's update mark
// four phases: the whole tick (`kTickWhole`, every CGameCharacter::Update
// call, dormant ones and the AI's included), and inside the AI's update the
// senses (`kTickSenses`, Perceive), the brain (`kTickBrain`, Think) and the
// tasks (`kTickTasks`, the four task lists). The character's own steps are
// the whole less the three: timers, scripts, movement, body, puppet, held
// gear, and the AI's turning its tasks' requests into calls on the
// character.
//
// Off unless someone installs a profile: each timing point is then one load
// of a null pointer and a branch not taken, and reads no clock, so a tick
// with no profile installed does exactly what it did without the points.
// The installer owns the profile and uninstalls it (null) before it goes.
// Times are in the ticks of CTimer::ReadTicks (CTimer::GetSecondsPerTick
// converts them). Main thread only: the installed profile is the
// process's, and nested ticks of one phase count twice.

#include "foundation/Types.h"

namespace vost {

enum ETickPhase : u32 { kTickWhole, kTickSenses, kTickBrain, kTickTasks, kTickPhaseCount };

struct STickProfile {
  /// Clock ticks spent in each phase.
  u64 m_auTime[kTickPhaseCount] = {};
  /// Calls of each phase: kTickWhole counts character ticks, kTickSenses
  /// the AI updates that reached the senses.
  u64 m_auCalls[kTickPhaseCount] = {};

  /// The profile the timing points add to; null (the default) turns them
  /// off.
  static void Install(STickProfile* profile) { ms_pInstalled = profile; }
  static STickProfile* GetInstalled() { return ms_pInstalled; }
  /// The clock the points read.
  static u64 ReadClock();

 private:
  static inline STickProfile* ms_pInstalled = nullptr;
};

/// One timing point: adds the time from its construction to its end to the
/// installed profile's phase; does nothing when none is installed.
class CTickPhaseScope {
 public:
  explicit CTickPhaseScope(ETickPhase phase) : m_pProfile(STickProfile::GetInstalled()) {
    if (m_pProfile) [[unlikely]] {
      m_ePhase = phase;
      m_uStart = STickProfile::ReadClock();
    }
  }
  ~CTickPhaseScope() {
    if (m_pProfile) [[unlikely]] {
      m_pProfile->m_auTime[m_ePhase] += STickProfile::ReadClock() - m_uStart;
      ++m_pProfile->m_auCalls[m_ePhase];
    }
  }
  CTickPhaseScope(const CTickPhaseScope&) = delete;
  CTickPhaseScope& operator=(const CTickPhaseScope&) = delete;

 private:
  STickProfile* m_pProfile;
  ETickPhase m_ePhase = kTickWhole;
  u64 m_uStart = 0;
};

/// Timing points for phases that run back to back: each End closes the
/// running phase and opens the next with one clock read, where a scope per
/// phase would read the clock twice at every boundary. Does nothing when no
/// profile was installed at its construction.
class CTickPhaseRun {
 public:
  CTickPhaseRun() : m_pProfile(STickProfile::GetInstalled()) {
    if (m_pProfile) [[unlikely]] {
      m_uStart = STickProfile::ReadClock();
    }
  }
  /// Adds the time since the last End (or the construction) to `phase`.
  void End(ETickPhase phase) {
    if (m_pProfile) [[unlikely]] {
      const u64 now = STickProfile::ReadClock();
      m_pProfile->m_auTime[phase] += now - m_uStart;
      ++m_pProfile->m_auCalls[phase];
      m_uStart = now;
    }
  }
  CTickPhaseRun(const CTickPhaseRun&) = delete;
  CTickPhaseRun& operator=(const CTickPhaseRun&) = delete;

 private:
  STickProfile* m_pProfile;
  u64 m_uStart = 0;
};

}  // namespace vost
