/*
 * Turns a path into one below the selected root and carries out the file work there with POSIX
 * calls and std::filesystem. ResolvePath is the step that opening, listing, removing and renaming
 * share. Opens for use go through OpenFile, which reads an fopen-like mode string, turns away what
 * is not a regular file and wraps the handle in a plain or compressed file object. Methods that
 * change the disk test IsWritable first, so the root kind must be set before they are called.
 * Failures come back as null, false, zero or a list without the missing names.
 */
#include "files/FileDevice.h"

#include "files/StdFile.h"
#include "foundation/Assert.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <vector>

namespace vost {

namespace fs = std::filesystem;

namespace {

// Directory iterators give no fixed order, hence the sort. Only the new names are sorted; what the
// list held before stays in front of them.
void AppendSorted(std::vector<std::string>& names, TArray<String>& list) {
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) list.Append(String(name.c_str()));
}

}  // namespace

CFileDevice::CFileDevice() : CFileDevice(nullptr, nullptr) {}

CFileDevice::CFileDevice(const char* resourceRoot, const char* documentsRoot)
    : m_ResourceRoot(NormaliseRoot(resourceRoot)), m_DocumentsRoot(NormaliseRoot(documentsRoot)) {}

bool PathClimbsOut(const char* path) {
  if (!path) return false;
  for (const char* step = path; *step;) {
    const char* end = step;
    while (*end && *end != '/' && *end != '\\') ++end;
    // Only a whole step counts: "a\..\b" is caught at its second step, while "..b" and "..." are
    // longer than two characters and pass.
    if (end - step == 2 && step[0] == '.' && step[1] == '.') return true;
    step = *end ? end + 1 : end;
  }
  return false;
}

String CFileDevice::NormaliseRoot(const char* root) {
  String result(root);
  result.ReplaceChar('\\', '/');
  // The empty test comes first, so the last character is never looked up in an empty string.
  // "data\save" ends up as "data/save/".
  if (result.IsEmpty() || result[result.GetLength() - 1] != '/') result.AppendChar('/');
  return result;
}

void CFileDevice::SetResourceRoot(const char* root) { m_ResourceRoot = NormaliseRoot(root); }

void CFileDevice::SetDocumentsRoot(const char* root) { m_DocumentsRoot = NormaliseRoot(root); }

void CFileDevice::SetRootKind(u32 kind) {
  VOST_ASSERT(kind == kRootResource || kind == kRootDocuments);
  // A value other than kRootDocuments acts as the resource root, since ResolvePath and IsWritable
  // compare with kRootDocuments alone.
  m_uRootKind = kind;
}

String CFileDevice::ResolvePath(const char* path) const {
  String resolved(m_uRootKind == kRootDocuments ? m_DocumentsRoot : m_ResourceRoot);
  String relative(path);
  relative.ReplaceChar('\\', '/');
  // Plain joining: root "data/" with "a\b.bin" gives "data/a/b.bin", and a path with a leading
  // slash still lands behind the root, as "data//a".
  resolved.Append(relative);
  return resolved;
}

void CFileDevice::LogLine(const char* format, ...) const {
  va_list args;
  va_start(args, format);
  if (m_pLog) {
    m_pLog->Write(format, args);
  } else {
    std::vfprintf(stderr, format, args);
  }
  va_end(args);
}

// The mode string is decoded by hand: "rb" becomes O_RDONLY, "wb" O_WRONLY with O_CREAT and
// O_TRUNC, and "wb+x" O_RDWR with O_CREAT and O_EXCL.
TSmartPtr<IFile> CFileDevice::OpenFile(const char* path, const char* mode, bool compressed) const {
  if (!path) return {};
  const String resolved = ResolvePath(path);
  const bool write = mode[0] == 'w';
  const bool plus = std::strchr(mode, '+') != nullptr;
  const bool exclusive = write && std::strchr(mode, 'x') != nullptr;
  // Opened without waiting: a FIFO would block the open until a writer came,
  // for ever. Only a regular file is a file; a folder is passed over
  // quietly, anything else is named.
  const int access = plus ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
  const int create = write ? O_CREAT | (exclusive ? O_EXCL : O_TRUNC) : 0;
  const int fd = ::open(resolved.GetCStr(), access | create | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return {};
  // Zeroed so that after a failed fstat the mode does not read as a folder, and the failure is
  // logged too.
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    if (!S_ISDIR(info.st_mode)) LogLine("'%s' is not a regular file; it is not opened\n", resolved.GetCStr());
    ::close(fd);
    return {};
  }
  // O_NONBLOCK served only the open and is cleared before stdio uses the descriptor. The "x" has
  // done its work through O_EXCL, so fdopen gets a plain "wb+"; fdopen itself does not truncate.
  FILE* handle =
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) == 0 ? fdopen(fd, exclusive ? "wb+" : mode) : nullptr;
  if (!handle) {
    ::close(fd);
    return {};
  }
  // The two flags for CStdFile come out as true, false for "rb", false, true for "wb" and true,
  // true for "wb+".
  IFile* file = compressed ? static_cast<IFile*>(new (std::nothrow) CStdZFile(handle, write))
                           : new (std::nothrow) CStdFile(handle, !write || plus, write || plus);
  // The file object owns the handle; without one it is closed here.
  if (!file) std::fclose(handle);
  return TSmartPtr<IFile>(file);
}

u32 CFileDevice::FindFiles(const char* pattern, TArray<String>& list) { return FindNames(pattern, list, true); }

u32 CFileDevice::FindEntries(const char* pattern, TArray<String>& list) { return FindNames(pattern, list, false); }

u32 CFileDevice::FindNames(const char* pattern, TArray<String>& list, bool filesOnly) {
  if (!pattern) return list.GetCount();
  String normal(pattern);
  normal.ReplaceChar('\\', '/');
  const char* text = normal.GetCStr();
  const char* slash = std::strrchr(text, '/');
  // The slash stays with the folder: "maps/a*.bin" splits into "maps/" (5 characters) and
  // "a*.bin". Without a slash the folder is empty and resolves to the root.
  const String folder(text, slash ? static_cast<i32>(slash - text + 1) : 0);
  const char* wildcard = slash ? slash + 1 : text;

  std::error_code error;
  fs::directory_iterator it(ResolvePath(folder.GetCStr()).GetCStr(), error);
  std::vector<std::string> names;
  // A folder that cannot be opened sets error, so the loop does not run. An error partway ends it,
  // and the names found so far are still listed.
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code statusError;
    // is_regular_file follows links, so a link to a regular file counts as a file.
    if (filesOnly && (!it->is_regular_file(statusError) || statusError)) continue;
    const std::string name = it->path().filename().string();
    if (fnmatch(wildcard, name.c_str(), FNM_PERIOD) == 0) names.push_back(name);
  }
  AppendSorted(names, list);
  return list.GetCount();
}

u32 CFileDevice::ListDirectories(const char* path, TArray<String>& list) {
  std::error_code error;
  fs::directory_iterator it(ResolvePath(path).GetCStr(), error);
  std::vector<std::string> names;
  for (; !error && it != fs::directory_iterator(); it.increment(error)) {
    std::error_code statusError;
    // The entry itself: a link to a folder is not a folder here.
    const fs::file_status status = it->symlink_status(statusError);
    if (!statusError && fs::is_directory(status)) names.push_back(it->path().filename().string());
  }
  AppendSorted(names, list);
  return list.GetCount();
}

u32 CFileDevice::ScanDirectory(const char* path, TArray<String>& list) {
  // Unlike FindNames and ListDirectories, this one replaces the list's contents.
  list.Clear();
  const fs::path base(ResolvePath(path).GetCStr());
  std::error_code error;
  fs::recursive_directory_iterator it(base, error);
  std::vector<std::string> names;
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    // Entries of every kind are taken, folders included, with their path below the scanned folder,
    // such as "sub/a.bin".
    names.push_back(it->path().lexically_relative(base).generic_string());
  }
  if (error) {
    LogLine("ScanDirectory failed: '%s'\n", error.message().c_str());
    return 0;
  }
  AppendSorted(names, list);
  return list.GetCount();
}

TSmartPtr<IFile> CFileDevice::DeviceOpenRead(const char* path, bool compressed) {
  return OpenFile(path, "rb", compressed);
}

// Opens the file to find out, so a folder or a file that may not be read answers false, although
// DeviceHasEntry answers true for both.
bool CFileDevice::DeviceExists(const char* path) { return OpenFile(path, "rb", false) != nullptr; }

bool CFileDevice::DeviceHasEntry(const char* path) {
  if (!path) return false;
  struct stat info {};
  if (::lstat(ResolvePath(path).GetCStr(), &info) == 0) return true;
  // Only these errors show that the name is not there; any other, such as EACCES, leaves it open
  // and counts as present.
  return errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG;
}

// An empty answer means either that nothing has the name or that it opens as a regular file.
String CFileDevice::DeviceWhyUnreadable(const char* path) {
  if (!path || !DeviceHasEntry(path)) return String();
  // Opened as OpenFile opens to read, without waiting on a FIFO.
  const int fd = ::open(ResolvePath(path).GetCStr(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    char text[128];
    // This is the GNU strerror_r, whose returned pointer need not be the buffer, so the return
    // value is what gets used.
    return String(strerror_r(errno, text, sizeof text));
  }
  struct stat info {};
  const bool examined = fstat(fd, &info) == 0;
  ::close(fd);
  if (!examined) return String("it cannot be examined");
  if (S_ISDIR(info.st_mode)) return String("it is a folder");
  if (!S_ISREG(info.st_mode)) return String("it is not a regular file");
  return String();
}

u64 CFileDevice::GetFileSize(const char* path) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(ResolvePath(path).GetCStr(), error);
  // A size of 0 can mean an empty file or a failure.
  return error ? 0 : size;
}

TSmartPtr<IFile> CFileDevice::DeviceOpenDB(const char* path) { return OpenFile(path, "rb", IsCompressedDBPath(path)); }

TSmartPtr<IFile> CFileDevice::DeviceOpenWrite(const char* path) {
  return IsWritable() ? OpenFile(path, "wb", false) : TSmartPtr<IFile>();
}

TSmartPtr<IFile> CFileDevice::DeviceOpenReadWrite(const char* path) {
  // "wb+" truncates, so an existing file loses its contents on opening.
  return IsWritable() ? OpenFile(path, "wb+", false) : TSmartPtr<IFile>();
}

TSmartPtr<IFile> CFileDevice::DeviceCreateNew(const char* path) {
  return IsWritable() ? OpenFile(path, "wb+x", false) : TSmartPtr<IFile>();
}

bool CFileDevice::DeviceRemove(const char* path) {
  if (!IsWritable() || !path) return false;
  std::error_code error;
  // Removes a folder with everything in it. A missing name is no error but counts 0, hence the
  // second test; after a failure, part of the tree may already be gone.
  const std::uintmax_t removed = fs::remove_all(ResolvePath(path).GetCStr(), error);
  return !error && removed > 0;
}

bool CFileDevice::DeviceRename(const char* from, const char* to) {
  if (!IsWritable() || !from || !to) return false;
  // rename replaces an existing target file; DeviceRenameNew is the variant that refuses.
  return std::rename(ResolvePath(from).GetCStr(), ResolvePath(to).GetCStr()) == 0;
}

bool CFileDevice::DeviceRenameNew(const char* from, const char* to) {
  if (!IsWritable() || !from || !to) return false;
  const String source = ResolvePath(from);
  const String target = ResolvePath(to);
  if (::renameat2(AT_FDCWD, source.GetCStr(), AT_FDCWD, target.GetCStr(), RENAME_NOREPLACE) == 0) return true;
  // Only these two errors mean that the flag is unsupported; others, such as EEXIST for a taken
  // name, are final.
  if (errno != EINVAL && errno != ENOSYS) return false;
  // Linking before unlinking keeps the file reachable under at least one name throughout. If the
  // old name cannot be removed, the new one is taken back. Folders cannot be hard-linked, so for
  // them this path answers false.
  if (::link(source.GetCStr(), target.GetCStr()) != 0) return false;
  if (::unlink(source.GetCStr()) == 0) return true;
  ::unlink(target.GetCStr());
  return false;
}

bool CFileDevice::DeviceSyncFolder(const char* path) {
  if (!IsWritable() || !path) return false;
  const int folder = ::open(ResolvePath(path).GetCStr(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return false;
  const bool synced = ::fsync(folder) == 0;
  // close stands first so that it runs even when fsync failed; the other way round, && would skip
  // it and leak the descriptor.
  return ::close(folder) == 0 && synced;
}

TSmartPtr<IFile> CFileDevice::DeviceOpenDBWrite(const char* path) {
  // Uses the same path test as DeviceOpenDB, so a file is read back through the kind of stream
  // that wrote it.
  return IsWritable() ? OpenFile(path, "wb", IsCompressedDBPath(path)) : TSmartPtr<IFile>();
}

}  // namespace vost
