/*
 * Keeps the languages on offer and the string table of the current one, and hands out compiled
 * texts by id. Init reads the languages and registers the lexicon's variables; SetLanguage then
 * loads a table through CLocaleFile, swaps it in and moves the revision. Lookup passes that
 * revision out with each template, which is how a CLocString notices that its text is out of date.
 */
#include "files/LocaleManager.h"

#include "files/FileSystem.h"
#include "files/LocaleFile.h"
#include "platform/Platform.h"

#include <new>

namespace vost {

CLocaleManager* CLocaleManager::ms_pInstance = nullptr;

CLocaleManager::~CLocaleManager() {
  // Only the registered manager clears the pointer; destroying another one leaves it alone.
  if (ms_pInstance == this) ms_pInstance = nullptr;
}

// --- Set-up --------------------------------------------------------------------

bool CLocaleManager::Init(const CDBNodePtr& languages, const CDBNodePtr& lexicon) {
  for (u32 i = 0; i < languages.GetChildCount(); ++i) {
    TSmartPtr<CLocaleLanguage> language(new (std::nothrow) CLocaleLanguage(languages.GetChild(i)));
    // The first language of a name wins; a later one with the same name is dropped, as is one that
    // could not be allocated.
    if (language && !FindLanguage(language->GetName())) m_Languages.Append(language);
  }

  CDBManager* database = lexicon.GetDatabase();
  // The lexicon's database is preferred and the languages' is the fallback. With neither, Init
  // answers false, but the languages read above stay listed.
  if (!database) database = languages.GetDatabase();
  if (!database) return false;
  SetRoot(CDBNodePtr(database));

  for (u32 i = 0; i < lexicon.GetChildCount(); ++i) AddLexiconEntry(lexicon.GetChild(i));
  return true;
}

// The entry's node name becomes the variable's name. Init ignores the answer, so one refused entry
// does not stop those after it.
bool CLocaleManager::AddLexiconEntry(const CDBNodePtr& entry) {
  if (entry.IsNull()) return false;
  // Static because `format` may be bound to this default, which therefore has to outlive the call.
  // It matches no row in GetFormatKind and so means plain.
  static const String s_DefaultFormat("default");
  const String& url = entry->GetString("url", String::GetEmpty());
  const String& format = entry->GetString("format", s_DefaultFormat);
  return AddVariable(entry.GetName().GetCStr(), url.GetCStr(), GetFormatKind(format));
}

// Folds a to z to upper case before comparing: "decimal_1" becomes "DECIMAL_1" and gives
// kTextFormatDecimal1. A name that matches no row gives kTextFormatPlain, not an error.
u32 CLocaleManager::GetFormatKind(const String& name) {
  static constexpr struct {
    const char* name;
    u32 kind;
  } kKinds[] = {
      {"TIME_HHMMSS", kTextFormatTimeHMS}, {"TIME_MMSSMS", kTextFormatTimeMSh},
      {"CURRENCY", kTextFormatCurrency},   {"CURRENCY_NOPREFIX", kTextFormatCurrencyNoPrefix},
      {"DECIMAL_0", kTextFormatDecimal0},  {"DECIMAL_1", kTextFormatDecimal1},
      {"DECIMAL_2", kTextFormatDecimal2},  {"LOCSTRING", kTextFormatLocString},
  };
  String upper(name);
  char* chars = upper.GetBuffer();
  for (i32 i = 0; i < upper.GetLength(); ++i) {
    if (chars[i] >= 'a' && chars[i] <= 'z') chars[i] = static_cast<char>(chars[i] - 'a' + 'A');
  }
  for (const auto& entry : kKinds) {
    if (upper == entry.name) return entry.kind;
  }
  return kTextFormatPlain;
}

IFileSystem* CLocaleManager::GetFileSystem() const {
  // A file system set on the manager goes before the platform's device. Null is a possible answer,
  // and CLocaleFile::Load then fails.
  if (m_pFileSystem) return m_pFileSystem;
  CPlatform* platform = CPlatform::Get();
  return platform ? platform->GetFileDevice() : nullptr;
}

// --- Language --------------------------------------------------------------------

bool CLocaleManager::SetLanguage(const String& name, bool force) {
  // `force` reloads the table even when the language is already current.
  if (!force && m_spCurrentLanguage && m_spCurrentLanguage->GetName() == name) return true;
  CLocaleLanguage* language = FindLanguage(name);
  if (!language) return false;
  // Loaded in full before any member changes, so a failure leaves the old language, table and
  // revision in place.
  TSmartPtr<CStringTable> table = LoadStringTable(language->GetFile());
  if (!table) return false;
  // The old table goes here, and with it every template localised strings
  // still point at; the moved revision sends them to look again.
  m_spTable = table;
  ++m_uRevision;
  m_spCurrentLanguage = language;
  return true;
}

TSmartPtr<CStringTable> CLocaleManager::LoadStringTable(const String& path) {
  CLocaleFile file;
  if (!file.Load(GetFileSystem(), path.GetCStr())) return TSmartPtr<CStringTable>();
  TSmartPtr<CStringTable> table(new (std::nothrow) CStringTable());
  if (!table) return table;
  for (u32 i = 0; i < file.GetCount(); ++i) {
    const String& id = file.GetId(i);
    // The first text of an id wins; later duplicates are skipped before a template is compiled for
    // them.
    if (table->Has(id)) continue;
    // Add refuses a null template.
    table->Add(id, new (std::nothrow) CTextTemplate(file.GetText(i), *this));
  }
  return table;
}

// The template belongs to the table and goes with it at the next language change, so callers
// should hold it weakly, as CLocString does.
CTextTemplate* CLocaleManager::Lookup(const char* id, u32& revision) const {
  if (!m_spTable) {
    revision = 0;
    return nullptr;
  }
  // Set even when the id turns out to be null or unknown: a null result with a revision means no
  // such text, not no language.
  revision = m_uRevision;
  return id ? m_spTable->Find(String(id)) : nullptr;
}

bool CLocaleManager::HasString(const char* id) const { return m_spTable && id && m_spTable->Has(String(id)); }

// --- Languages on offer ------------------------------------------------------------

CLocaleLanguage* CLocaleManager::GetLanguage(u32 index) const {
  // An index past the end gives null, which the name getters below turn into an empty string.
  return index < m_Languages.GetCount() ? m_Languages[index].Get() : nullptr;
}

const String& CLocaleManager::GetLanguageName(u32 index) const {
  const CLocaleLanguage* language = GetLanguage(index);
  return language ? language->GetName() : String::GetEmpty();
}

const String& CLocaleManager::GetLanguageAsciiName(u32 index) const {
  const CLocaleLanguage* language = GetLanguage(index);
  return language ? language->GetAsciiName() : String::GetEmpty();
}

const StringW& CLocaleManager::GetLanguageDisplayName(u32 index) const {
  const CLocaleLanguage* language = GetLanguage(index);
  return language ? language->GetDisplayName() : StringW::GetEmpty();
}

// Empty until a SetLanguage has succeeded.
const String& CLocaleManager::GetCurrentLanguageName() const {
  return m_spCurrentLanguage ? m_spCurrentLanguage->GetName() : String::GetEmpty();
}

CLocaleLanguage* CLocaleManager::FindLanguage(const String& name) const {
  for (const TSmartPtr<CLocaleLanguage>& language : m_Languages) {
    if (language->GetName() == name) return language.Get();
  }
  return nullptr;
}

}  // namespace vost
