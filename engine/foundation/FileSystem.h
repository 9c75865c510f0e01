#pragma once

// IFileSystem: what code below the file layer (the database above all) needs
// of a file system: opening by relative path, with packed archives consulted
// after the device's own files, and naming paths in messages. The file layer's
// CFileSystem implements it; the caller does not own the file system.
//
// Paths are relative, "/" or "\\" separated, zero-terminated. Opened files are
// handed out counted: the caller's reference closes the file when it goes.

#include "foundation/Array.h"
#include "foundation/File.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class IFileSystem {
 public:
  IFileSystem() = default;
  IFileSystem(const IFileSystem&) = delete;
  IFileSystem& operator=(const IFileSystem&) = delete;
  virtual ~IFileSystem() = default;

  /// The device's file first, then the first mounted archive holding the
  /// path; null when none has it. `compressed` asks the device to read the
  /// file through the compressed stream; an archive entry's own flag decides
  /// for archived files.
  virtual TSmartPtr<IFile> Open(const char* path, bool compressed) = 0;
  /// As Open, for the database's compiled files: any path containing ".qvc"
  /// is read through the compressed stream, on the device and in archives.
  virtual TSmartPtr<IFile> OpenDB(const char* path) = 0;
  /// The device's file, created or truncated, for reading and writing; null
  /// when the device cannot write there.
  virtual TSmartPtr<IFile> DeviceOpen(const char* path) = 0;
  /// Replaces the device's file `path` with the `n` bytes at `data` so that a
  /// failure or a power cut part-way leaves the old file whole (a temporary
  /// file, synced, renamed over it, the folder synced); true when it was.
  /// A file system that cannot do that answers false, writing nothing.
  virtual bool DeviceReplace(const char* path, const void* data, u32 n) {
    (void)path;
    (void)data;
    (void)n;
    return false;
  }
  /// Adds the names matching the wildcard `pattern` to `list` (relative to
  /// the pattern's folder) and answers the list's count.
  virtual u32 FindFiles(const char* pattern, TArray<String>& list) = 0;
  /// The text by which messages name `path`.
  virtual String GetFilePath(const char* path) = 0;
};

}  // namespace vost
