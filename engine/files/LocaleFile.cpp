/*
 * Loads a locale database into a database of its own and serves its texts by index.
 */
#include "files/LocaleFile.h"

#include "database/DBNode.h"
#include "database/DBURL.h"

#include <new>

namespace vost {

bool CLocaleFile::Load(IFileSystem* fileSystem, const char* path) {
  // The node goes before its database, and a Load that fails leaves no texts of an earlier file
  // behind.
  m_Strings.Reset();
  m_spDatabase.Reset();
  if (!fileSystem || !path) return false;
  TSmartPtr<CDBManager> database(new (std::nothrow) CDBManager());
  if (!database) return false;
  database->SetFileSystem(fileSystem);
  database->GetRootNode()->SetName(kRootName);
  if (!database->Load(path)) return false;
  // Kept only after loading succeeded; until then the local pointer alone owns the database.
  m_spDatabase = database;
  m_Strings = database->GetRoot().ResolveChild(kStringsName);
  return true;
}

const String& CLocaleFile::GetId(u32 index) const {
  const CDBNodePtr text = m_Strings.GetChild(index);
  return text ? text->GetString("id", String::GetEmpty()) : String::GetEmpty();
}

StringW CLocaleFile::GetText(u32 index) const {
  return CDBNode::GetStringWFromStringByURL(m_Strings.GetChild(index), CDBURL("data"), StringW::GetEmpty());
}

}  // namespace vost
