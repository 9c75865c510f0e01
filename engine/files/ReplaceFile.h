#pragma once

// ReplaceFile: writes a whole file so that a failure, a crash or a power cut
// part-way never costs the file's previous contents. The bytes go to a
// temporary file of the writer's own in the same folder,
// "<name>.<process id>.<serial>.tmp", made only where nothing has that name
// (so two processes writing one name, or a stale temporary file, a folder or
// a FIFO left by a crash, never meet); the write and the close (which flushes
// the file down to the device) are each checked; only then is the temporary
// file renamed over the name, which the system does in one step, and the
// folder is synced so that the new name itself survives a power cut.
// Whatever fails before the rename, the temporary file is removed and the
// named file keeps what it held; only a process that ends in the middle
// leaves its temporary file, which RemoveStaleTempFiles takes away later.
// Allocates the temporary name; main thread only, like the file system.

#include "foundation/File.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CFileSystem;

enum class EReplaceResult {
  kReplaced,
  /// No temporary file could be created; nothing was touched.
  kOpenFailed,
  /// Writing, flushing, closing or renaming failed; the old file is whole.
  kWriteFailed,
  /// The file was renamed into place, but its folder could not be synced:
  /// the name holds the new bytes, which a power cut may yet take back.
  kSyncFailed,
};

/// The end of every temporary file's name.
inline constexpr const char* kReplaceTempSuffix = ".tmp";
/// Temporary names tried before the write gives up as kOpenFailed.
inline constexpr u32 kReplaceTempAttempts = 16;

/// A new, empty file of the caller's own beside `name`, for writing and
/// reading: "<name>.<process id>.<serial>.tmp", made only where nothing has
/// that name (kReplaceTempAttempts names tried); its name in `temp`. Null
/// when none could be made. A process that ends before it renames or
/// removes the file leaves it to RemoveStaleTempFiles.
TSmartPtr<IFile> CreateTempFile(CFileSystem& device, const String& name, String& temp);

EReplaceResult ReplaceFile(CFileSystem& device, const String& name, const u8* data, u32 n);

/// Removes the temporary files that ReplaceFile left for names matching
/// `pattern` (a FindFiles wildcard such as "slots/*.sav") in processes that
/// have ended: regular files "<name>.<process id>.<serial>.tmp" whose process
/// no longer runs. Those of running processes, this one's included, and
/// anything else are left. Answers the count removed.
u32 RemoveStaleTempFiles(CFileSystem& device, const char* pattern);

}  // namespace vost
