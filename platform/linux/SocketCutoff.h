#pragma once

// CSocketCutoff: a time limit on a call into a library that opens sockets
// and may wait on them without end. SDL's start connects to the desktop's
// message buses through libdbus, whose registration waits with no time
// limit on a bus that took the connection and never answers (a stopped
// daemon), and no setting of SDL's bounds it.
//
// While a cutoff is armed a watch thread waits. When its time is up before
// Disarm, every socket the process opened since the cutoff was made is shut
// down both ways, and so is every socket opened after that until Disarm: a
// library blocked reading one wakes to a closed connection, fails as on a
// bus that went away and goes on (one with another address to try fails on
// that one too). The descriptors stay open and their owners'. Sockets are
// told apart by their inodes, noted when the cutoff is made, so a
// descriptor number used again meanwhile is not taken for an old socket.
//
// Every new socket of the process is cut, whichever thread opened it: arm a
// cutoff only around a call of a thread that alone opens sockets meanwhile
// (the shell's start, before the game begins). Owns its watch thread, which
// Disarm (or the destructor) joins. Made and disarmed on one thread.

#include "foundation/Types.h"

#include <sys/types.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

namespace vost::Platform {

class CSocketCutoff {
 public:
  /// Arms the cutoff: sockets opened from now on are cut once `timeoutMs`
  /// has passed.
  explicit CSocketCutoff(i32 timeoutMs);
  ~CSocketCutoff() { Disarm(); }
  CSocketCutoff(const CSocketCutoff&) = delete;
  CSocketCutoff& operator=(const CSocketCutoff&) = delete;

  /// Stops the watch; answers the number of sockets it cut (0 when the call
  /// ended in time). A cut under way is finished first.
  u32 Disarm();

 private:
  /// How often the watch looks again for new sockets once the time is up.
  static constexpr i32 kRecheckMs = 20;

  void Watch(i32 timeoutMs);
  /// Shuts the sockets that are not among those noted at the start.
  void CutNewSockets();

  std::set<ino_t> m_Before;
  std::set<ino_t> m_Cut;
  std::mutex m_Mutex;
  std::condition_variable m_Wake;
  bool m_bDisarmed = false;
  std::thread m_Watch;
};

}  // namespace vost::Platform
