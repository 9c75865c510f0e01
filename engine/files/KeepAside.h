#pragma once

// KeepFileAside: before a file is written over, what it holds is put beside
// it as "<name>.<mark>-<n>", so that nothing of it is lost to the write.
//   - A file that opens and is no larger than the largest copy the caller
//     allows is copied: the bytes go to a temporary file of its own
//     (CreateTempFile of "<name>.<mark>"), which is closed (flushing it down
//     to the device) and only then renamed to the copy's name, so a process
//     that ends part-way never leaves a partial copy under that name; its
//     temporary file is taken away by RemoveStaleTempFiles("<name>.<mark>").
//   - Anything else that has the name (a file too large to be copied, one
//     that does not open) is moved aside whole by a rename, which takes no
//     room and copies nothing.
// n is one above the highest n of the names there are of any kind; past
// the highest number a name may carry, the lowest n no name has. The copy
// or the file takes the name only where nothing has it, so an earlier copy,
// or anything else, is never written over. The folder is synced before the
// answer is kKept: once it is, the file may be written over and a power cut
// still leaves what was kept. Whatever fails, the file is left as it was and
// no copy stays. Allocates the names and a copy buffer; main thread only,
// like the file system.

#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CFileSystem;

/// Names tried before one gives up when each is taken.
inline constexpr u32 kKeepAsideAttempts = 16;
/// Bytes the copy moves at a time.
inline constexpr u32 kKeepAsideBlock = 64 * 1024;
/// The highest n a kept name carries; names with more are not counted.
inline constexpr u32 kKeepAsideHighest = 999999999;

enum class EKeepAside {
  /// What the name held is under the kept name, and the folder is synced.
  kKept,
  /// Nothing to keep: nothing has the name, or an empty file has it.
  kNothing,
  /// The device failed (creating, reading, writing, closing, renaming or
  /// syncing): the file is as it was and nothing is kept.
  kFailed,
  /// Every name tried was taken by the time it was tried: the file is as it
  /// was and nothing is kept.
  kNamesTaken,
};

/// Keeps what the name `name` of `device` holds aside as
/// "<name>.<mark>-<n>" (see above), copying a file of at most `largestCopy`
/// bytes and moving anything else; the name in `kept` when the answer is
/// kKept, else `kept` is empty.
EKeepAside KeepFileAside(CFileSystem& device, const String& name, const char* mark, u64 largestCopy, String& kept);

}  // namespace vost
