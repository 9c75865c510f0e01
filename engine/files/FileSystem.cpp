/*
 * Gives the device operations the answers of a file system without a device, and builds the
 * path-level calls on them. Open and OpenDB try the device and then the archive that
 * FindArchiveHolding picks in mount order. MountArchive fills the list that search walks, and
 * reads the new archive through Open, so an archive lying inside another can be mounted only after
 * the outer one.
 */
#include "files/FileSystem.h"

#include "files/ReplaceFile.h"

#include <cstring>
#include <new>

namespace vost {

u32 CFileSystem::FindFiles(const char*, TArray<String>&) { return 0; }

u32 CFileSystem::FindEntries(const char* pattern, TArray<String>& list) { return FindFiles(pattern, list); }

u32 CFileSystem::ListDirectories(const char*, TArray<String>&) { return 0; }

u32 CFileSystem::ScanDirectory(const char*, TArray<String>&) { return 0; }

TSmartPtr<IFile> CFileSystem::DeviceOpenRead(const char*, bool) { return {}; }

bool CFileSystem::DeviceExists(const char*) { return false; }

bool CFileSystem::DeviceHasEntry(const char* path) { return DeviceExists(path); }

String CFileSystem::DeviceWhyUnreadable(const char* path) {
  // An empty answer covers two cases: nothing has the name, or it opens. The file opened for this
  // test is a temporary, released once the condition is evaluated.
  if (!DeviceHasEntry(path) || DeviceOpenRead(path, false)) return String();
  return String("it does not open");
}

u64 CFileSystem::GetFileSize(const char* path) {
  TSmartPtr<IFile> file = DeviceOpenRead(path, false);
  return file ? file->GetSize() : 0;
}

TSmartPtr<IFile> CFileSystem::DeviceOpenDB(const char*) { return {}; }

TSmartPtr<IFile> CFileSystem::DeviceOpenWrite(const char*) { return {}; }

TSmartPtr<IFile> CFileSystem::DeviceOpenReadWrite(const char*) { return {}; }

TSmartPtr<IFile> CFileSystem::DeviceCreateNew(const char* path) {
  // The test has to come first: DeviceOpenReadWrite truncates a file that is already there.
  if (!path || DeviceExists(path)) return {};
  return DeviceOpenReadWrite(path);
}

bool CFileSystem::DeviceRemove(const char*) { return false; }

bool CFileSystem::DeviceRename(const char*, const char*) { return false; }

bool CFileSystem::DeviceRenameNew(const char* from, const char* to) {
  // Not one step here: a device that can do it overrides this.
  if (!from || !to || DeviceHasEntry(to)) return false;
  return DeviceRename(from, to);
}

bool CFileSystem::DeviceSyncFolder(const char*) { return false; }

bool CFileSystem::DeviceReplace(const char* path, const void* data, u32 n) {
  if (!path) return false;
  // Only kReplaced counts as success; the other results all become false, so a caller that needs
  // the reason has to call ReplaceFile itself.
  return ReplaceFile(*this, String(path), static_cast<const u8*>(data), n) == EReplaceResult::kReplaced;
}

TSmartPtr<IFile> CFileSystem::DeviceOpenDBWrite(const char*) { return {}; }

// The match is case-sensitive and not tied to the end: "a.qvc.bak" counts, "a.QVC" does not.
bool CFileSystem::IsCompressedDBPath(const char* path) { return path && std::strstr(path, ".qvc") != nullptr; }

CArchive* CFileSystem::FindArchiveHolding(const char* path) const {
  for (const TSmartPtr<CArchive>& archive : m_aArchives) {
    // An archive without a file or without entries is passed over before it is asked for the path.
    // The pointer handed back is borrowed; the list keeps the reference.
    if (archive->GetFile() && archive->GetEntryCount() > 0 && archive->HasEntry(path)) return archive.Get();
  }
  return nullptr;
}

TSmartPtr<IFile> CFileSystem::Open(const char* path, bool compressed) {
  if (!path) return {};
  TSmartPtr<IFile> file = DeviceOpenRead(path, compressed);
  if (file) return file;
  CArchive* archive = FindArchiveHolding(path);
  // `compressed` applied to the device's file only; the entry is opened with false, where OpenDB
  // decides by the path.
  return archive ? archive->OpenEntry(path, false) : TSmartPtr<IFile>();
}

TSmartPtr<IFile> CFileSystem::OpenDB(const char* path) {
  if (!path) return {};
  TSmartPtr<IFile> file = DeviceOpenDB(path);
  if (file) return file;
  CArchive* archive = FindArchiveHolding(path);
  return archive ? archive->OpenEntry(path, IsCompressedDBPath(path)) : TSmartPtr<IFile>();
}

String CFileSystem::NameForMessage(const char* path) {
  String text;
  text.Format("'%s'", path ? path : "");
  // The archives are searched only when the device lacks the file, since a loose file hides an
  // archived one.
  const CArchive* archive = path && !DeviceExists(path) ? FindArchiveHolding(path) : nullptr;
  if (archive) {
    text.Append(" in archive '");
    text.Append(archive->GetName());
    text.Append("'");
  }
  return text;
}

bool CFileSystem::Exists(const char* path, bool) {
  if (!path) return false;
  return DeviceExists(path) || FindArchiveHolding(path) != nullptr;
}

bool CFileSystem::MountArchive(const char* name, bool compressed, String* why) {
  // Lets each check below leave with its reason in one statement; `why` is untouched on success.
  const auto refuse = [why](const char* reason) {
    if (why) *why = reason;
    return false;
  };
  if (!Exists(name, compressed)) return refuse("there is no such file");
  // FindArchive lower-cases the name, so a second spelling that differs only in letter case is
  // refused too.
  if (FindArchive(name)) return refuse("an archive of that name is mounted already");
  TSmartPtr<IFile> file = Open(name, compressed);
  if (!file) return refuse("the file cannot be opened");
  TSmartPtr<CArchive> archive(new (std::nothrow) CArchive(name));
  if (!archive) return refuse("out of memory");
  // A refused archive is dropped here with its file and whatever it gathered.
  if (!archive->ReadIndex(file.Get(), nullptr)) return refuse(archive->GetRefusal());
  // Appended last, once the index has been read, so path searches never meet a half-read archive.
  if (!m_aArchives.Append(archive)) return refuse("out of memory");
  return true;
}

CArchive* CFileSystem::FindArchive(const char* name) const {
  if (!name) return nullptr;
  // Letter case is folded; backslashes stay as they are, so a name that
  // differs from a mounted one by its separators finds nothing.
  String wanted(name);
  wanted.ToLower();
  for (const TSmartPtr<CArchive>& archive : m_aArchives) {
    if (archive->GetName() == wanted) return archive.Get();
  }
  return nullptr;
}

}  // namespace vost
