#pragma once

// Windows on one X server take each other's focus, and a focus change makes
// the shell inactive: the windowed tests, which ctest runs side by side (in
// several test programs), take turns on the display through a lock file
// named after it. Suites include this header as
// "../platform_linux/DisplayLock.h" (with one more "../" from a nested
// folder).

#include "foundation/Types.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace vost::test {

class CDisplayLock {
 public:
  CDisplayLock() {
    std::string name = "vost-display";
    const char* display = std::getenv("DISPLAY");
    for (const char* c = display ? display : ""; *c; ++c) name += std::isalnum(u8(*c)) ? *c : '_';
    const std::filesystem::path path = std::filesystem::temp_directory_path() / (name + ".lock");
    m_iFd = open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
    if (m_iFd >= 0) flock(m_iFd, LOCK_EX);
  }
  ~CDisplayLock() {
    if (m_iFd >= 0) close(m_iFd);
  }
  CDisplayLock(const CDisplayLock&) = delete;
  CDisplayLock& operator=(const CDisplayLock&) = delete;

 private:
  int m_iFd = -1;
};

}  // namespace vost::test
