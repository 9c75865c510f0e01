#include "platform/linux/SocketCutoff.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>

namespace vost::Platform {

namespace {

/// Calls `visit` with each open descriptor of the process that is a socket
/// and the socket's inode.
void ForEachSocket(const std::function<void(int fd, ino_t inode)>& visit) {
  DIR* folder = opendir("/proc/self/fd");
  if (!folder) return;
  const int own = dirfd(folder);
  while (const dirent* entry = readdir(folder)) {
    char* end = nullptr;
    const long fd = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || fd == own) continue;
    struct stat info {};
    if (fstat(static_cast<int>(fd), &info) == 0 && S_ISSOCK(info.st_mode)) visit(static_cast<int>(fd), info.st_ino);
  }
  closedir(folder);
}

/// Whether `fd` is a stream socket on its way to a peer: not connected,
/// not listening.
bool IsConnecting(int fd) {
  sockaddr_storage peer{};
  socklen_t length = sizeof(peer);
  if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length) == 0 || errno != ENOTCONN) return false;
  int type = 0;
  int listening = 0;
  socklen_t size = sizeof(type);
  if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0 || type != SOCK_STREAM) return false;
  size = sizeof(listening);
  return getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) == 0 && listening == 0;
}

/// The interrupt's whole work is to be there: a blocking call of the
/// thread it reaches fails with EINTR.
void Interrupted(int) {}

}  // namespace

CSocketCutoff::CSocketCutoff(i32 timeoutMs, std::vector<StageTest> stages)
    : m_Stages(std::move(stages)), m_Caller(pthread_self()) {
  ForEachSocket([this](int, ino_t inode) { m_Before.insert(inode); });
  // No SA_RESTART: an interrupted connect() gives up instead of waiting on.
  struct sigaction action {};
  action.sa_handler = &Interrupted;
  sigemptyset(&action.sa_mask);
  sigaction(kInterruptSignal, &action, &m_PreviousAction);
  m_Watch = std::thread(&CSocketCutoff::Watch, this, timeoutMs);
}

u32 CSocketCutoff::Disarm() {
  if (m_Watch.joinable()) {
    {
      const std::lock_guard<std::mutex> lock(m_Mutex);
      m_bDisarmed = true;
    }
    m_Wake.notify_all();
    m_Watch.join();
    // An interrupt sent before the join has reached this thread by now: a
    // signal for a thread is taken at its next return from the kernel.
    sigaction(kInterruptSignal, &m_PreviousAction, nullptr);
  }
  return static_cast<u32>(m_Cut.size());
}

void CSocketCutoff::Watch(i32 timeoutMs) {
  std::unique_lock<std::mutex> lock(m_Mutex);
  if (m_Wake.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return m_bDisarmed; })) return;
  // Under the lock: Disarm returns only once a cut is over, so no socket its
  // caller opens after the call is cut.
  do {
    CutNewSockets();
  } while (!m_Wake.wait_for(lock, std::chrono::milliseconds(kRecheckMs), [this] { return m_bDisarmed; }));
}

i32 CSocketCutoff::StageOf(int fd) const {
  for (i32 stage = static_cast<i32>(m_Stages.size()) - 1; stage >= 0; --stage) {
    if (m_Stages[static_cast<size_t>(stage)](fd)) return stage;
  }
  return -1;
}

void CSocketCutoff::CutNewSockets() {
  struct SNewSocket {
    int m_iFd;
    ino_t m_Inode;
    i32 m_iStage;
  };
  std::vector<SNewSocket> sockets;
  bool connecting = false;
  i32 stage = -1;
  ForEachSocket([&](int fd, ino_t inode) {
    if (m_Before.count(inode) != 0) return;
    const SNewSocket socket{fd, inode, StageOf(fd)};
    sockets.push_back(socket);
    stage = std::max(stage, socket.m_iStage);
    connecting = connecting || IsConnecting(fd);
  });
  // A socket still connecting is the call's newest step; the stage never
  // goes back, as a later stage's socket closed after its cut would have it.
  if (connecting) ++stage;
  m_iCutStage = std::max(m_iCutStage, stage);
  for (const SNewSocket& socket : sockets) {
    const bool passed = socket.m_iStage >= 0 && socket.m_iStage < m_iCutStage;
    if (passed || m_Cut.count(socket.m_Inode) != 0) continue;
    shutdown(socket.m_iFd, SHUT_RDWR);
    m_Cut.insert(socket.m_Inode);
  }
  if (connecting) pthread_kill(m_Caller, kInterruptSignal);
}

}  // namespace vost::Platform
