// CDBManager: loading database files (compiled object files and text
// sources) through the file system it is given.

#include "database/DBManager.h"

#include "database/DBParser.h"
#include "database/DBPath.h"
#include "foundation/FileSystem.h"
#include "foundation/ReadAheadStream.h"

#include <cstring>

namespace vost {

namespace {

/// The name ends in ".hxx" or ".inl", "A" to "Z" folded.
bool IsTextSourceName(const char* path) {
  const size_t length = std::strlen(path);
  if (length < 4) return false;
  char ending[5];
  for (size_t i = 0; i < 4; ++i) {
    const char c = path[length - 4 + i];
    ending[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  ending[4] = 0;
  return std::strcmp(ending, ".hxx") == 0 || std::strcmp(ending, ".inl") == 0;
}

}  // namespace

TSmartPtr<CDBNode> CDBManager::LoadBinary(const char* path) {
  if (!path || !m_pFileSystem) return TSmartPtr<CDBNode>();
  TSmartPtr<IFile> file = m_pFileSystem->OpenDB(path);
  if (!file || !file->GetStream()) return TSmartPtr<CDBNode>();
  // An object file is read a few bytes at a time, and each read of a
  // compressed file would be a call into zlib: the file is read a window at
  // a time, each window read while it is still in the cache (a whole large
  // file taken into memory first cost a block of its size and a second pass
  // over memory). A read that fails part way ends the file there, as it
  // would reading the file itself.
  CReadAheadStream bytes(file->GetStream());
  // The file closes when `file` goes; the node does not need it.
  return ReadNode(&bytes);
}

bool CDBManager::LoadFile(const char* path, const CDBNodePtr& target) {
  CDBNode* node = target.GetNode();
  if (!node) return false;
  if (path && IsTextSourceName(path)) return LoadTextFile(path, target);
  TSmartPtr<CDBNode> loaded = LoadBinary(path);
  if (!loaded) return false;
  node->Merge(loaded.Get());
  return true;
}

bool CDBManager::Load(const char* path) { return LoadFile(path, GetRoot()); }

bool CDBManager::LoadDatabase(const char* name) {
  if (!name) return false;
  String folder;
  String pattern;
  if (std::strchr(name, '*')) {
    pattern = name;
    folder = Path_GetFolder(Path_Normalize(name), true);
  } else {
    folder = name;
    folder.AppendChar('/');
    pattern = folder;
    pattern.Append("*.hxx");
  }

  TArray<String> sources;
  if (m_pFileSystem && m_pFileSystem->FindFiles(pattern.GetCStr(), sources) > 0) {
    return LoadTextSources(folder, sources);
  }

  // Each try reads an object file, even the name itself when it ends like a
  // text source (a pattern): its header then refuses it.
  CDBNode* root = m_spRoot.Get();
  auto mergeIntoRoot = [this, root](const char* file) {
    TSmartPtr<CDBNode> loaded = LoadBinary(file);
    if (!loaded || !root) return false;
    root->Merge(loaded.Get());
    return true;
  };
  String path(name);
  path.Append(".qvc");
  if (mergeIntoRoot(path.GetCStr())) return true;
  path = name;
  path.Append(".qvb");
  if (mergeIntoRoot(path.GetCStr())) return true;
  // A bare folder name is no file.
  return std::strchr(name, '.') && mergeIntoRoot(name);
}

// --- Text sources --------------------------------------------------------------
// A short-lived parser per call. Its messages go to the text listener; the
// answer is true whatever the sources hold.

namespace {

void ConnectListener(CDBParser& parser, TEventListener<String>* listener) {
  if (listener) parser.GetOutputEvent().Connect(*listener);  // a second connect is ignored
}

}  // namespace

bool CDBManager::LoadTextFile(const char* path, const CDBNodePtr& target) {
  // Imports of the source are relative to its folder and read once.
  const String folder = Path_GetFolder(Path_Normalize(path), true);
  CDBParser parser(this);
  if (!folder.IsEmpty()) parser.EnableImportTracking(folder);
  ConnectListener(parser, m_pTextListener);
  parser.ImportInto(String(path), target, 0);
  return true;
}

bool CDBManager::LoadTextSources(const String& folder, const TArray<String>& names) {
  CDBParser parser(this);
  parser.EnableImportTracking(folder);
  ConnectListener(parser, m_pTextListener);
  for (const String& name : names) parser.ImportList(folder + name, 0);
  return true;
}

}  // namespace vost
