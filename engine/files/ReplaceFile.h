#pragma once

// ReplaceFile: writes a whole file so that a failure, a crash or a power cut
// part-way never costs the file's previous contents. The bytes go to
// "<name>.tmp" in the same folder; the write and the close (which flushes the
// file down to the device) are each checked; only then is the temporary file
// renamed over the name, which the system does in one step, and the folder is
// synced so that the new name itself survives a power cut. Whatever fails
// before the rename, the temporary file is removed and the named file keeps
// what it held. Allocates the temporary name; main thread only, like the file
// system.

#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CFileSystem;

enum class EReplaceResult {
  kReplaced,
  /// The temporary file could not be created; nothing was touched.
  kOpenFailed,
  /// Writing, flushing, closing or renaming failed; the old file is whole.
  kWriteFailed,
  /// The file was renamed into place, but its folder could not be synced:
  /// the name holds the new bytes, which a power cut may yet take back.
  kSyncFailed,
};

/// Appended to the name while the file is being written.
inline constexpr const char* kReplaceTempSuffix = ".tmp";

EReplaceResult ReplaceFile(CFileSystem& device, const String& name, const u8* data, u32 n);

}  // namespace vost
