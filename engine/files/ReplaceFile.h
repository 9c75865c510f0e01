#pragma once

// ReplaceFile: writes a whole file so that a failure, or a crash part-way,
// never costs the file's previous contents. The bytes go to "<name>.tmp";
// the write, the flush (down to the device) and the close are each checked;
// only then is the temporary file renamed over the name, which the system
// does in one step. Whatever fails, the temporary file is removed and the
// named file keeps what it held. Allocates the temporary name; main thread
// only, like the file system.

#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CFileSystem;

enum class EReplaceResult {
  kReplaced,
  /// The temporary file could not be created; nothing was touched.
  kOpenFailed,
  /// Writing, flushing, closing or renaming failed.
  kWriteFailed,
};

/// Appended to the name while the file is being written.
inline constexpr const char* kReplaceTempSuffix = ".tmp";

EReplaceResult ReplaceFile(CFileSystem& device, const String& name, const u8* data, u32 n);

}  // namespace vost
