#include "platform/linux/SocketCutoff.h"

#include <dirent.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <functional>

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

}  // namespace

CSocketCutoff::CSocketCutoff(i32 timeoutMs) {
  ForEachSocket([this](int, ino_t inode) { m_Before.insert(inode); });
  m_Watch = std::thread(&CSocketCutoff::Watch, this, timeoutMs);
}

u32 CSocketCutoff::Disarm() {
  {
    const std::lock_guard<std::mutex> lock(m_Mutex);
    m_bDisarmed = true;
  }
  m_Wake.notify_all();
  if (m_Watch.joinable()) m_Watch.join();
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

void CSocketCutoff::CutNewSockets() {
  ForEachSocket([this](int fd, ino_t inode) {
    if (m_Before.count(inode) != 0 || m_Cut.count(inode) != 0) return;
    shutdown(fd, SHUT_RDWR);
    m_Cut.insert(inode);
  });
}

}  // namespace vost::Platform
