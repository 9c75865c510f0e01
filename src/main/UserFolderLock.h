#pragma once

// CUserFolderLock: one game at a time on a user folder. Two games on one
// folder each saved over the other's slots, and the progress of one of them
// was lost without a word. The lock is an advisory lock (flock) on the file
// "game.lock" in the folder, held from Take until the object goes; the system
// lets go of it when the process ends, however it ends, so a crash never
// leaves a folder locked. The file itself stays, empty.
//
// Not copyable. Main thread only.

#include "foundation/String.h"

namespace vost {

class CUserFolderLock {
 public:
  static constexpr const char* kFileName = "game.lock";

  CUserFolderLock() = default;
  ~CUserFolderLock();
  CUserFolderLock(const CUserFolderLock&) = delete;
  CUserFolderLock& operator=(const CUserFolderLock&) = delete;

  /// Takes the lock of `folder`; false with `why` set when another process
  /// holds it, or when the lock file cannot be made, is not a regular file
  /// or cannot be locked.
  bool Take(const String& folder, String& why);
  bool IsHeld() const { return m_iFile >= 0; }

 private:
  int m_iFile = -1;
};

}  // namespace vost
