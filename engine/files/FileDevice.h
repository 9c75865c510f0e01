#pragma once

// CFileDevice: the file system over a folder of the machine's disk. A device
// has two roots and a root kind that picks the one it works under:
//   - kRootResource (0, the default): the game's data folder, the read-only
//     "bundle" on which the archives are mounted. Nothing opens there for
//     writing, and nothing is removed or renamed.
//   - kRootDocuments (1): the player's own data folder (saves, the content
//     registry), where everything is allowed.
// A path resolves to the root followed by the path with every "\\" turned
// into "/"; nothing else is examined, so ".." and absolute-looking paths
// reach the operating system as they are.
//
// Roots are normalised when set: "\\" becomes "/" and a "/" is added unless
// the root ends with one (an empty root is "/"). Directory listings and the
// pattern search come from std::filesystem, sorted by name. A failed scan is reported to the device's
// log, or to stderr when it has none; the log is not owned.
//
// Allocates the roots, each resolved path and the file objects it opens. Main
// thread only.

#include "files/FileSystem.h"
#include "foundation/Log.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

/// Whether some step of `path` ("/" or "\\" separated) is "..": a device
/// passes such a path on as it is, so it would climb out of its root.
/// Callers that take a path from outside refuse it.
bool PathClimbsOut(const char* path);

class CFileDevice : public CFileSystem {
 public:
  static constexpr u32 kRootResource = 0;
  static constexpr u32 kRootDocuments = 1;

  /// Both roots "/", root kind kRootResource.
  CFileDevice();
  CFileDevice(const char* resourceRoot, const char* documentsRoot);

  void SetResourceRoot(const char* root);
  void SetDocumentsRoot(const char* root);
  const String& GetResourceRoot() const { return m_ResourceRoot; }
  const String& GetDocumentsRoot() const { return m_DocumentsRoot; }
  /// kRootResource or kRootDocuments.
  void SetRootKind(u32 kind);
  u32 GetRootKind() const { return m_uRootKind; }
  bool IsWritable() const { return m_uRootKind == kRootDocuments; }

  void SetLog(ILog* log) { m_pLog = log; }

  /// The selected root followed by `path`, with "\\" turned into "/".
  String ResolvePath(const char* path) const;

  /// Appends the names of the files in the pattern's folder (the part up to
  /// its last "/" or "\\"; the root when it has none) that match its last
  /// part, a shell wildcard ("*", "?", "[...]"; a leading "." must be written),
  /// sorted by name, relative to that folder; answers the list's count.
  /// Folders do not match; a missing folder adds nothing.
  u32 FindFiles(const char* pattern, TArray<String>& list) override;
  /// As FindFiles, for entries of every kind; an entry that cannot be
  /// examined is listed too.
  u32 FindEntries(const char* pattern, TArray<String>& list) override;
  /// The list is not emptied first; entries that cannot be examined are left
  /// out; an unreadable folder adds nothing.
  u32 ListDirectories(const char* path, TArray<String>& list) override;
  /// A folder that cannot be read (or walked to the end) is logged as
  /// "ScanDirectory failed: '<reason>'" and leaves the list empty.
  u32 ScanDirectory(const char* path, TArray<String>& list) override;
  TSmartPtr<IFile> DeviceOpenRead(const char* path, bool compressed) override;
  bool DeviceExists(const char* path) override;
  /// lstat: a link counts itself, wherever it points. A name that cannot be
  /// examined (its folder may not be searched) counts as there.
  bool DeviceHasEntry(const char* path) override;
  String DeviceWhyUnreadable(const char* path) override;
  u64 GetFileSize(const char* path) override;
  TSmartPtr<IFile> DeviceOpenDB(const char* path) override;
  TSmartPtr<IFile> DeviceOpenWrite(const char* path) override;
  TSmartPtr<IFile> DeviceOpenReadWrite(const char* path) override;
  /// O_EXCL: whatever has the name already (a file, a folder, a FIFO, a
  /// link) is left alone and the answer is null.
  TSmartPtr<IFile> DeviceCreateNew(const char* path) override;
  bool DeviceRemove(const char* path) override;
  bool DeviceRename(const char* from, const char* to) override;
  /// renameat2 with RENAME_NOREPLACE; where the file system cannot do that,
  /// a hard link to the new name (which refuses a name that is taken) and
  /// the old name's removal. Writable devices only.
  bool DeviceRenameNew(const char* from, const char* to) override;
  /// fsync of the folder itself; writable devices only.
  bool DeviceSyncFolder(const char* path) override;
  TSmartPtr<IFile> DeviceOpenDBWrite(const char* path) override;

 private:
  static String NormaliseRoot(const char* root);
  /// FindFiles and FindEntries: regular files only, or every entry.
  u32 FindNames(const char* pattern, TArray<String>& list, bool filesOnly);
  /// fopen of the resolved path with `mode`; plain or through the compressed
  /// stream. Null when fopen fails. A mode with "x" ("wb+x") creates the
  /// file only when nothing has its name.
  TSmartPtr<IFile> OpenFile(const char* path, const char* mode, bool compressed) const;
  void LogLine(const char* format, ...) const __attribute__((format(printf, 2, 3)));

  String m_ResourceRoot;
  String m_DocumentsRoot;
  u32 m_uRootKind = kRootResource;
  ILog* m_pLog = nullptr;
};

}  // namespace vost
