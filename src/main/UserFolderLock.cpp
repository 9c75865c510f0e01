#include "UserFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace vost {

CUserFolderLock::~CUserFolderLock() {
  if (m_iFile >= 0) ::close(m_iFile);
}

bool CUserFolderLock::Take(const String& folder, String& why) {
  if (m_iFile >= 0) return true;
  const std::string path = (std::filesystem::path(folder.GetCStr()) / kFileName).string();
  // Not inherited by a program the game starts, which would hold the lock
  // on after the game ended; opened without waiting on a FIFO.
  const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
  if (file < 0) {
    why.Format("its lock file %s cannot be made: %s", path.c_str(), std::strerror(errno));
    return false;
  }
  struct stat info {};
  if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
    why.Format("its lock file %s is not a regular file", path.c_str());
    ::close(file);
    return false;
  }
  if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    if (error == EWOULDBLOCK) {
      why = "another game is running on this user folder";
    } else {
      why.Format("its lock file %s cannot be locked: %s", path.c_str(), std::strerror(error));
    }
    ::close(file);
    return false;
  }
  m_iFile = file;
  return true;
}

}  // namespace vost
