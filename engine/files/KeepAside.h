#pragma once

// KeepFileAside: before a file is written over, a copy of what it holds is
// put beside it as "<name>.<mark>-<n>", so that nothing of it is lost to the
// write. n is one above the highest n of the copies there are, and the copy
// is made only where nothing has its name, so an earlier copy, or anything
// else, is never written over. The copy is closed (which flushes it down to
// the device) and its folder synced before the answer is yes: once it is,
// the file may be written over and a power cut still leaves the copy.
// Whatever fails, the partial copy is removed and the file is left as it is.
// Allocates the names and a copy buffer; main thread only, like the file
// system.

#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CFileSystem;

/// Copies made before one gives up when each name tried is taken.
inline constexpr u32 kKeepAsideAttempts = 16;
/// Bytes the copy moves at a time.
inline constexpr u32 kKeepAsideBlock = 64 * 1024;

/// Copies the file `name` of `device` to "<name>.<mark>-<n>" (see above);
/// true with the copy's name in `kept`. A name that holds no bytes (no
/// file, or an empty one) has nothing to keep: true, with `kept` empty.
bool KeepFileAside(CFileSystem& device, const String& name, const char* mark, String& kept);

}  // namespace vost
