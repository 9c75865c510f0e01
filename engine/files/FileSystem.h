#pragma once

// CFileSystem: a file system that opens, tests, measures, lists, removes and
// renames files by relative path, and keeps the archives mounted on it. Reads
// by path look at the device's own files first, then at the archives in mount
// order, so a loose file overrides an archived one and an earlier archive a
// later one.
//
// The base class has no device: its device operations find nothing, and a
// derived device (CFileDevice) supplies them. The archive list holds one
// reference per archive, taken by MountArchive and released only by the
// destructor. Not copyable, not counted; main thread only.

#include "files/Archive.h"
#include "foundation/Array.h"
#include "foundation/File.h"
#include "foundation/FileSystem.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CFileSystem : public IFileSystem {
 public:
  /// What GetKind answers for every file system.
  static constexpr u32 kKind = 4;

  CFileSystem() = default;
  ~CFileSystem() override = default;

  // --- Device operations; the base finds and changes nothing ----------------

  /// DeviceOpenDBWrite.
  virtual TSmartPtr<IFile> OpenDBWrite(const char* path) { return DeviceOpenDBWrite(path); }
  u32 FindFiles(const char* pattern, TArray<String>& list) override;
  /// As FindFiles, but every kind of entry matches (folders, links and the
  /// rest too). The base adds what FindFiles adds.
  virtual u32 FindEntries(const char* pattern, TArray<String>& list);
  /// Appends the names of the folders directly inside `path`; answers the
  /// list's count.
  virtual u32 ListDirectories(const char* path, TArray<String>& list);
  /// Empties the list, then appends every file and folder below `path` at
  /// any depth, relative to it; answers the count.
  virtual u32 ScanDirectory(const char* path, TArray<String>& list);
  /// The path unchanged.
  String GetFilePath(const char* path) override { return String(path); }
  virtual u32 GetKind() const { return kKind; }
  /// The device's file, read through the compressed stream when `compressed`.
  virtual TSmartPtr<IFile> DeviceOpenRead(const char* path, bool compressed);
  virtual bool DeviceExists(const char* path);
  /// Whether anything has the name `path` on the device, whether or not it
  /// opens: a file it may not read, a folder, a link to nothing. The base
  /// asks DeviceExists.
  virtual bool DeviceHasEntry(const char* path);
  /// Why what has the name `path` does not open for reading as a file ("it
  /// is a folder", or the system's reason, such as "Permission denied");
  /// empty when it does, or when nothing has the name.
  virtual String DeviceWhyUnreadable(const char* path);
  /// The file's size in bytes; 0 when there is no such file.
  virtual u64 GetFileSize(const char* path);
  /// DeviceOpenRead, compressed when the path contains ".qvc".
  virtual TSmartPtr<IFile> DeviceOpenDB(const char* path);
  /// Created or truncated, for writing.
  virtual TSmartPtr<IFile> DeviceOpenWrite(const char* path);
  /// Created or truncated, for writing and reading.
  virtual TSmartPtr<IFile> DeviceOpenReadWrite(const char* path);
  /// Created for writing and reading only when nothing has that name yet;
  /// null when something has, or it cannot be made. The base tests for the
  /// name and then opens it, which a device that can create exclusively
  /// does in one step.
  virtual TSmartPtr<IFile> DeviceCreateNew(const char* path);
  /// Removes the file or the folder with its contents; true when it went.
  virtual bool DeviceRemove(const char* path);
  virtual bool DeviceRename(const char* from, const char* to);
  /// Renames `from` to `to` only where nothing has the name `to`, in one
  /// step; false, with both names as they were, otherwise.
  virtual bool DeviceRenameNew(const char* from, const char* to);
  /// Makes the entries of the folder `path` ("" for the root) reach the
  /// device, so that a file renamed there keeps its new name through a power
  /// cut; true when they did.
  virtual bool DeviceSyncFolder(const char* path);
  /// DeviceOpenWrite, but written through the compressed stream when the path
  /// contains ".qvc"; such a file reaches the disk when its last reference
  /// goes.
  virtual TSmartPtr<IFile> DeviceOpenDBWrite(const char* path);

  bool Remove(const char* path) { return DeviceRemove(path); }
  bool Rename(const char* from, const char* to) { return DeviceRename(from, to); }
  /// DeviceOpenReadWrite.
  TSmartPtr<IFile> DeviceOpen(const char* path) override { return DeviceOpenReadWrite(path); }
  /// ReplaceFile (files/ReplaceFile.h) on this device; true when the file was
  /// replaced and its folder synced.
  bool DeviceReplace(const char* path, const void* data, u32 n) override;

  // --- Device and archives -----------------------------------------------------

  /// The device's file, else the first archive's entry of that name.
  TSmartPtr<IFile> Open(const char* path, bool compressed) override;
  /// As Open through DeviceOpenDB; an archive entry whose path contains ".qvc"
  /// is read decompressing whatever its flag says.
  TSmartPtr<IFile> OpenDB(const char* path) override;
  bool Exists(const char* path, bool compressed);

  /// Opens the archive `name` (by Open, so it may itself lie in an earlier
  /// archive) and appends it to the mounted archives. False when it cannot be
  /// found or opened, is mounted already, or its index is refused; `why`,
  /// when given, then says which (for a refused index, which field).
  bool MountArchive(const char* name, bool compressed, String* why = nullptr);
  /// The first mounted archive whose name is `name` with its letters A to Z
  /// lower-cased (backslashes are not turned into "/", as the archives' own
  /// names are).
  CArchive* FindArchive(const char* name) const;
  u32 GetArchiveCount() const { return m_aArchives.GetCount(); }
  CArchive* GetArchive(u32 index) const { return m_aArchives[index].Get(); }

  /// How a message names `path`: "'path'", followed by " in archive 'name'"
  /// when Open would take it from an archive.
  String NameForMessage(const char* path);

  /// True when `path` contains ".qvc" anywhere (a .qvc.bak file counts).
  static bool IsCompressedDBPath(const char* path);

 private:
  /// The first usable archive that holds `path`, or null.
  CArchive* FindArchiveHolding(const char* path) const;

  TArray<TSmartPtr<CArchive>> m_aArchives;
};

}  // namespace vost
