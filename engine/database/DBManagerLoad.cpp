// CDBManager: loading database files (compiled object files and text
// sources) through the file system it is given.

#include "database/DBManager.h"

#include "database/DBPath.h"
#include "foundation/FileSystem.h"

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
  if (!file) return TSmartPtr<CDBNode>();
  // The file closes when `file` goes; the node does not need it.
  return ReadNode(file->GetStream());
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
// TEXT PATH: parsing needs the parser object (CDBParser), which these two
// functions make once it exists. Until then they parse nothing and answer what
// the text path answers: true, whatever the sources hold.
//
// What they are to do with it:
//  - LoadTextFile: folder = Path_GetFolder(Path_Normalize(path), true); a
//    CDBParser on this database; when the folder is not empty,
//    EnableImportTracking(folder); connect m_pTextListener (when set and not
//    connected already) to the parser's output event; ImportInto(path,
//    target, echo off); destroy the parser; true.
//  - LoadTextSources: a CDBParser on this database; EnableImportTracking
//    (folder), also when empty; connect m_pTextListener as above; for each
//    name in list order ImportList(folder + name, echo off); destroy the
//    parser; true.
// The parser opens text imports through GetFileSystem() and hands compiled
// imports back to Load and LoadFile.

bool CDBManager::LoadTextFile(const char* path, const CDBNodePtr& target) {
  (void)path;
  (void)target;
  return true;
}

bool CDBManager::LoadTextSources(const String& folder, const TArray<String>& names) {
  (void)folder;
  (void)names;
  return true;
}

}  // namespace vost
