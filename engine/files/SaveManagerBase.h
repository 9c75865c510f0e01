#pragma once

// CSaveManagerBase: one named, versioned save file on the platform's save-file
// device. The subclass writes and reads the body; this class frames it:
//   offset 0: u32 CRC-32 (zlib's) of the payload; 4: u32 payload length;
//   8: the payload: the chunk header {u32 tag, u32 version}, then the body,
// little-endian. A file of 8 bytes or less has no frame: it is the payload.
//
// Saving is refused (5) until Load has been called once, whatever that load
// found, so that a save never replaces a file the game has not yet seen. A
// save is built in memory and written to a temporary file of its own, which
// is flushed, closed and renamed over the file only when every step went
// through; any failure removes the temporary file and leaves the previous
// file as it was (ReplaceFile).
//
// Counted; allocates the name, and the payload while saving or loading. The
// device is the platform's and is not owned. Main thread only.

#include "foundation/ChunkReader.h"
#include "foundation/ChunkWriter.h"
#include "foundation/MemoryStream.h"
#include "foundation/RefObject.h"
#include "foundation/Stream.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CFileSystem;

class CSaveManagerBase : public CRefObject {
  VOST_DECLARE_RTTI()

 public:
  /// Result codes of Save and Load besides the subclass's own.
  static constexpr u32 kResultOk = 0;
  /// The file cannot be opened, read, or its size is outside 1 to GetMaxSize.
  static constexpr u32 kResultNoFile = 1;
  /// The frame's length or CRC does not match, or the payload is unreadable.
  static constexpr u32 kResultBadData = 2;
  /// The payload's tag or version is not this save's.
  static constexpr u32 kResultBadVersion = 4;
  /// Save before any Load.
  static constexpr u32 kResultNotLoaded = 5;
  /// The file could not be written, or the payload is too large to be loaded.
  static constexpr u32 kResultWriteFailed = 6;

  static constexpr u32 kFrameSize = 8;
  static constexpr u32 kMaxSize = 40960;
  CSaveManagerBase(const char* name, u32 magic, u32 version);

  /// Removes the file from the save-file device; always 0.
  virtual u32 Delete();
  /// Called once by the game after construction.
  virtual void Init() {}
  /// Writes the file (see the class comment): 5 before any Load, 6 when the
  /// file could not be written or its payload would not fit below
  /// GetMaxSize, else what WriteBody answered.
  virtual u32 Save(u32 arg);
  /// Reads the file: 1, 2 or 4 as the codes say, else what ReadBody answered.
  /// Enables Save whatever the outcome.
  virtual u32 Load(u32 arg);
  /// Whether a file of `fileVersion` is read by a save of `ownVersion`: only
  /// the same version is.
  virtual bool IsVersionSupported(u32 fileVersion, u32 ownVersion) { return fileVersion == ownVersion; }
  /// 7 for any pointer, 0 for null.
  virtual u32 GetFlags(const void* p) { return p ? 7 : 0; }
  /// Writes the body after the chunk header; 0 for success. `arg` is Save's.
  virtual u32 WriteBody(CChunkWriter& writer, u32 arg) = 0;
  /// Reads the body of a file of `fileVersion`; 0 for success.
  virtual u32 ReadBody(CChunkReader& reader, u32 arg, u32 fileVersion) = 0;
  /// Largest file that Load accepts, in bytes.
  virtual u32 GetMaxSize() { return kMaxSize; }

  const String& GetName() const { return m_sName; }
  u32 GetMagic() const { return m_uiMagic; }
  u32 GetVersion() const { return m_uiVersion; }
  bool IsLoaded() const { return m_bLoaded; }

  /// The platform's save-file device; null without a platform or a device.
  static CFileSystem* GetSaveDevice();

 protected:
  ~CSaveManagerBase() override = default;

  String m_sName;
  u32 m_uiMagic;
  u32 m_uiVersion;
  bool m_bLoaded = false;

 private:
  /// Checks the frame and the chunk header of a loaded file, then hands the
  /// body to ReadBody.
  u32 ReadPayload(CStream& file, u32 arg);
};

}  // namespace vost
