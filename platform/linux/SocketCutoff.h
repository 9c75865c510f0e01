#pragma once

// CSocketCutoff: a time limit on a call into a library that opens sockets
// and may wait on them without end. SDL's start connects to the desktop's
// message buses through libdbus, whose registration waits with no time
// limit on a bus that took the connection and never answers (a stopped
// daemon), and no setting of SDL's bounds it; openal-soft waits 30 s on a
// sound server that does the same.
//
// While a cutoff is armed a watch thread waits. When its time is up before
// Disarm, every socket the process opened since the cutoff was made is shut
// down both ways, and so is every socket opened after that until Disarm: a
// library blocked reading one wakes to a closed connection, fails as on a
// peer that went away and goes on (one with another address to try fails on
// that one too). The descriptors stay open and their owners'. Sockets are
// told apart by their inodes, noted when the cutoff is made, so a
// descriptor number used again meanwhile is not taken for an old socket.
//
// A socket still connecting (a listener whose queue is full) is not woken
// by its shutdown: while one is there, the thread that made the cutoff is
// interrupted (kInterruptSignal, whose handler does nothing and restarts
// nothing, so its blocking call fails with EINTR), every kRecheckMs until
// Disarm.
//
// Stages: a call that reaches its peers one after the other (SDL's start:
// the session bus, then the system bus) names them in order. A socket
// connected to a stage's peer belongs to it, one still connecting to the
// stage after every stage seen; the call's stage is the last one it has a
// socket of. Once the time is up, the sockets of the stages before it are
// left alone (the call went on past them, so they answered) and every other
// new socket is cut.
//
// Every new socket of the process is cut, whichever thread opened it: arm a
// cutoff only around a call of a thread that alone opens sockets meanwhile
// (the start, before the game begins). Owns its watch thread, which Disarm
// (or the destructor) joins, and the interrupt's handler, which Disarm puts
// back as it found it. Made and disarmed on one thread.

#include "foundation/Types.h"

#include <pthread.h>
#include <signal.h>
#include <sys/types.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace vost::Platform {

class CSocketCutoff {
 public:
  /// Whether the connected socket `fd` reaches a stage's peer.
  using StageTest = std::function<bool(int fd)>;

  /// The signal that interrupts the cutoff's thread; ignored by default,
  /// so none that arrives after Disarm does harm.
  static constexpr int kInterruptSignal = SIGURG;

  /// Arms the cutoff: sockets opened from now on are cut once `timeoutMs`
  /// has passed, but for those of the stages the call has gone past.
  explicit CSocketCutoff(i32 timeoutMs, std::vector<StageTest> stages = {});
  ~CSocketCutoff() { Disarm(); }
  CSocketCutoff(const CSocketCutoff&) = delete;
  CSocketCutoff& operator=(const CSocketCutoff&) = delete;

  /// Stops the watch; answers the number of sockets it cut (0 when the call
  /// ended in time). A cut under way is finished first.
  u32 Disarm();
  /// The stage the call was at when its sockets were cut: an index into
  /// the stages, their count when it was connecting past the last one, -1
  /// when nothing was cut or no cut socket was a stage's.
  i32 GetCutStage() const { return m_Cut.empty() ? -1 : m_iCutStage; }

 private:
  /// How often the watch looks again for new sockets once the time is up.
  static constexpr i32 kRecheckMs = 20;

  void Watch(i32 timeoutMs);
  /// Shuts the new sockets down but for those of the stages the call went
  /// past; interrupts the call while one of them is still connecting.
  void CutNewSockets();
  /// The last stage whose peer `fd` reaches; -1 for none.
  i32 StageOf(int fd) const;

  std::vector<StageTest> m_Stages;
  std::set<ino_t> m_Before;
  std::set<ino_t> m_Cut;
  i32 m_iCutStage = -1;
  pthread_t m_Caller;
  struct sigaction m_PreviousAction {};
  std::mutex m_Mutex;
  std::condition_variable m_Wake;
  bool m_bDisarmed = false;
  std::thread m_Watch;
};

}  // namespace vost::Platform
