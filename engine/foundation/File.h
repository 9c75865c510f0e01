#pragma once

// IFile: an open file, handed out counted. It owns the stream through which
// the file is read or written and answers the file's size; the file stays
// open until the last reference goes. File systems (IFileSystem) make them:
// plain and compressed files on disk, and entries of packed archives.
//
// A file object belongs to one thread at a time, like its stream.

#include "foundation/IStream.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"

namespace vost {

class IFile : public CRefObject {
 public:
  /// The file's stream; it lives as long as the file object.
  virtual IStream* GetStream() = 0;
  /// Bytes the stream gives (for a compressed file, the uncompressed size its
  /// header records).
  virtual u32 GetSize() = 0;
  /// Finishes the file now instead of when the last reference goes: what was
  /// written reaches the storage and the file closes. False when any of that
  /// failed, so a writer can tell a complete file from a lost one. Afterwards
  /// the stream moves no bytes. A file that holds nothing pending answers true.
  virtual bool Close() { return true; }
};

}  // namespace vost
