/*
 * Finds texture files through search paths and keeps the folder stack those paths may depend on.
 * Paths are normalised on entry, so later comparisons and joins can count on "/" separators and a
 * trailing "/". FindFile tries them in order and resolves those starting with ".." against the
 * folder pushed last, so PushDirectory has to come before such a lookup and PopDirectory after it.
 */
#include "files/TextureManagerBase.h"

#include "database/DBPath.h"
#include "files/FileSystem.h"
#include "foundation/Runtime.h"

namespace vost {

namespace {

/// "\\" to "/", then a trailing "/" unless there is one; empty stays empty.
String NormaliseSearchPath(const char* path) {
  String result = Path_Normalize(path);
  if (!result.IsEmpty() && result[result.GetLength() - 1] != '/') result.AppendChar('/');
  return result;
}

i32 FindLastSlash(const String& text) {
  for (i32 i = text.GetLength() - 1; i >= 0; --i) {
    if (text[i] == '/') return i;
  }
  return -1;
}

}  // namespace

VOST_DEFINE_RTTI(CTextureManagerBase, "CTextureManagerBase", IObject);

// Bit 0x10 is masked off before the comparison: 0x12 becomes 2 and sets the flag, while 6 stays 6
// and does not.
CTextureManagerBase::CTextureManagerBase(u32 mode) : m_uMode(mode), m_bEtc1Only((mode & ~0x10u) == 2 ? 1 : 0) {}

CTextureManagerBase::~CTextureManagerBase() = default;

void CTextureManagerBase::ReleaseTextureData(CTextureData*) {}

CTextureData* CTextureManagerBase::LoadTexture(const char*, u32) { return nullptr; }

bool CTextureManagerBase::GetPendingNames(TArray<String>&) { return false; }

CTextureData* CTextureManagerBase::CreateTextureData(CImage*, const String&, const Rect&) { return nullptr; }

bool CTextureManagerBase::HasSearchPath(const char* path) const {
  const String wanted = NormaliseSearchPath(path);
  if (wanted.IsEmpty()) return false;
  for (const String& stored : m_aSearchPaths) {
    if (EqualsFoldedAscii(stored.GetCStr(), stored.GetLength(), wanted.GetCStr(), wanted.GetLength())) return true;
  }
  return false;
}

void CTextureManagerBase::AddSearchPath(const char* path, u32 index) {
  if (index == kAppend && HasSearchPath(path)) return;
  m_bSearchPathsSet = 1;
  const String normalised = NormaliseSearchPath(path);
  if (normalised.IsEmpty()) return;
  // kAppend is above any real count, so it is replaced by the count and the path lands at the end.
  m_aSearchPaths.InsertAt(index < m_aSearchPaths.GetCount() ? index : m_aSearchPaths.GetCount(), normalised);
}

bool CTextureManagerBase::ResolveSearchPath(u32 index, String& out) const {
  const String& entry = m_aSearchPaths[index];
  const i32 length = entry.GetLength();
  if (length < 2 || entry[0] != '.' || entry[1] != '.') {
    out = entry;
    return true;
  }

  out.Clear();
  if (m_aDirectories.IsEmpty()) return false;
  out = m_aDirectories[m_aDirectories.GetCount() - 1];

  // Each "../" climbs one folder from the file's own.
  i32 p = 0;
  // With "data/chars/hero" on top, "../../tex/" cuts `out` to "data/chars" and then "data",
  // leaving p at 6; the "/" and the remaining "tex/" make "data/tex/". A top folder of "data" has
  // no slash to cut at, so even one "../" fails.
  while (p + 1 < length && entry[p] == '.' && entry[p + 1] == '.') {
    const i32 slash = FindLastSlash(out);
    if (slash < 0) {
      out.Clear();
      return false;
    }
    out = out.Mid(0, slash);
    p += 3;
    if (length - p < 2) break;
  }
  out.AppendChar('/');
  if (p < length) out.Append(entry.GetCStr() + p, length - p);
  return true;
}

bool CTextureManagerBase::FindFile(CFileSystem& fileSystem, const char* name, String& out) const {
  if (!name) {
    out.Clear();
    return false;
  }
  // Without search paths the name is accepted untested, so true does not prove that the file
  // exists.
  if (!m_bSearchPathsSet || fileSystem.Exists(name, false)) {
    out = name;
    return true;
  }

  // Only the file name is joined to a search path; folders given in `name` play no part from here
  // on.
  const String fileName = Path_GetFileName(Path_Normalize(name), true);
  for (u32 i = 0; i < m_aSearchPaths.GetCount(); ++i) {
    if (!ResolveSearchPath(i, out)) continue;
    out.Append(fileName);
    if (fileSystem.Exists(out.GetCStr(), false)) return true;
  }
  return false;
}

void CTextureManagerBase::PushDirectory(const char* filePath) {
  m_aDirectories.Append(Path_GetFolder(Path_Normalize(filePath), false));
}

void CTextureManagerBase::PopDirectory() {
  if (!m_aDirectories.IsEmpty()) m_aDirectories.RemoveAt(m_aDirectories.GetCount() - 1);
}

const String& CTextureManagerBase::GetCurrentDirectory() const {
  return m_aDirectories.IsEmpty() ? String::GetEmpty() : m_aDirectories[m_aDirectories.GetCount() - 1];
}

bool CTextureManagerBase::DropReference(CRefObject* object) {
  if (!object) return false;
  // Read before the count drops: 2 gives false and leaves 1, while 1 gives true and leaves 0.
  const bool last = object->m_uiRefCnt < 2;
  // An object nobody counted stays at 0 rather than wrapping round to a count
  // that would keep it alive for ever.
  if (object->m_uiRefCnt > 0) --object->m_uiRefCnt;
  return last;
}

}  // namespace vost
