/*
 * Keeps a list of languages with the string table of the selected one, and exports the characters
 * their texts use. SelectLanguage fills a new table from the language's locale file and swaps it
 * in, and Lookup reads that table. ExportCharmap runs the same selection over the whole list to
 * gather characters, then writes them out one per line. A language must be added before it can be
 * selected.
 */
#include "files/EngineLocaleManager.h"

#include "files/FileDevice.h"
#include "files/LocaleFile.h"
#include "files/ReplaceFile.h"
#include "foundation/MemoryStream.h"
#include "foundation/TextEncoding.h"
#include "platform/Platform.h"

#include <new>

namespace vost {

CEngineLocaleManager::~CEngineLocaleManager() {
  delete m_pTable;
  for (SEngineLanguage* language : m_Languages) delete language;
}

// --- Set-up --------------------------------------------------------------------

void CEngineLocaleManager::AddLanguage(const char* name, const char* file) {
  SEngineLanguage* language = new (std::nothrow) SEngineLanguage{String(name), String(file)};
  // The list holds plain pointers that the destructor deletes, so an entry it could not take is
  // freed here.
  if (language && !m_Languages.Append(language)) delete language;
}

const SEngineLanguage* CEngineLocaleManager::GetLanguage(u32 index) const {
  return index < m_Languages.GetCount() ? m_Languages[index] : nullptr;
}

IFileSystem* CEngineLocaleManager::GetFileSystem() const {
  if (m_pFileSystem) return m_pFileSystem;
  CPlatform* platform = CPlatform::Get();
  return platform ? platform->GetFileDevice() : nullptr;
}

SEngineLanguage* CEngineLocaleManager::FindLanguage(const char* name) const {
  const String wanted(name);
  for (SEngineLanguage* language : m_Languages) {
    if (language->m_sName == wanted) return language;
  }
  return nullptr;
}

// --- Language --------------------------------------------------------------------

bool CEngineLocaleManager::SelectLanguage(const char* name, bool force) {
  // Without `force`, choosing the current language again keeps its table and the revision; with
  // it, the file is read anew.
  if (!force && m_pCurrentLanguage && m_pCurrentLanguage->m_sName == String(name)) return true;
  SEngineLanguage* language = FindLanguage(name);
  if (!language) return false;
  TPlainStringTable* table = new (std::nothrow) TPlainStringTable();
  if (!table) return false;
  // Filled before the old table is deleted, so the failures above leave the current language
  // untouched. LoadStrings reports nothing: when the file cannot be loaded, the switch still
  // happens, to an empty table.
  LoadStrings(*language, *table);
  delete m_pTable;
  m_pTable = table;
  m_pCurrentLanguage = language;
  ++m_uRevision;
  return true;
}

void CEngineLocaleManager::LoadStrings(const SEngineLanguage& language, TPlainStringTable& table) const {
  CLocaleFile file;
  if (!file.Load(GetFileSystem(), language.m_sFile.GetCStr())) return;
  for (u32 i = 0; i < file.GetCount(); ++i) {
    AddString(table, file.GetId(i).GetCStr(), file.GetText(i).GetCStr());
  }
}

void CEngineLocaleManager::AddString(TPlainStringTable& table, const char* id, const char16_t* text) {
  table.Insert(String(id), StringW(text));
}

bool CEngineLocaleManager::Lookup(const char* id, StringW& text) const {
  return m_pTable && id && m_pTable->Find(String(id), text);
}

// --- Exports -----------------------------------------------------------------------

void CEngineLocaleManager::CollectChars(const TPlainStringTable& table, TArray<u16>& set) {
  for (const auto& entry : table) {
    const StringW& text = entry.m_value;
    for (i32 i = 0; i < text.GetLength(); ++i) {
      const u16 unit = static_cast<u16>(text[i]);
      // Keeps each unit once, in the order first seen: the text "abca" adds a, b, c to an empty
      // set.
      if (set.Find(unit) == TArray<u16>::kNotFound) set.Append(unit);
    }
  }
}

String CEngineLocaleManager::MakeCharmapPath(const char* directory) {
  String path;
  path.AssignPath(directory);
  if (path.IsEmpty() || path[path.GetLength() - 1] != '/') path.Append("/");
  path.Append(kCharmapFileName);
  return path;
}

void CEngineLocaleManager::ExportCharmap(const char* directory, u32 mode, bool flag) {
  // The console's mode and flag once chose other outputs; this one has none
  // and only keeps what was asked.
  m_uLastExportMode = mode;
  m_bLastExportFlag = flag;
  const String path = MakeCharmapPath(directory);
  // Starts afresh, so characters from an earlier export do not carry over.
  m_CharacterSet.Clear();
  for (const SEngineLanguage* language : m_Languages) {
    // Success means m_pTable is set, which the dereference relies on. Each pass replaces the
    // current table, so the last language selected here stays current after the export.
    if (SelectLanguage(language->m_sName.GetCStr(), true)) CollectChars(*m_pTable, m_CharacterSet);
  }
  WriteCharmap(path);
}

void CEngineLocaleManager::WriteCharmap(const String& path) const {
  CFileSystem* fileSystem = m_pExportFileSystem;
  // Exports stay inside the export folder, never reaching the data beside it.
  if (!fileSystem || PathClimbsOut(path.GetCStr())) return;
  CMemoryStream content;
  content.WriteAll("\xEF\xBB\xBF", 3);
  for (const u16 unit : m_CharacterSet) {
    // Each unit on its own, so a surrogate is written as a 3-byte sequence.
    const char16_t wide = static_cast<char16_t>(unit);
    // One UTF-16 unit takes at most 3 bytes in UTF-8, and CR and LF make 5: U+20AC fills the line
    // with E2 82 AC 0D 0A.
    char line[5];
    const i32 length = Utf16ToUtf8Length(&wide, 1);
    Utf16ToUtf8(line, length, &wide, 1);
    line[length] = '\r';
    line[length + 1] = '\n';
    content.WriteAll(line, static_cast<u32>(length + 2));
  }
  // Put in place whole; a folder of that name is left alone, as the rename
  // over it fails.
  ReplaceFile(*fileSystem, path, content.GetData(), content.GetLength());
}

}  // namespace vost
