#pragma once

// CLocaleManager: the game's source of translated text. It knows the
// languages on offer (read once from the language list), the text variables
// that translated texts may embed (read once from the lexicon, as a
// CTextVariableTable), and the current language with its compiled string
// table. Every installed table moves the revision by one, which is how
// localised strings (CLocString) notice a change of language.
//
// Selecting a language loads and compiles all of its texts at once, from the
// language's locale database file read through the manager's file system (the
// platform's file device unless one is set). A failed selection changes
// nothing. Text ids and language names compare exactly.
//
// One instance lives in the application context for the whole run and is
// registered as the global one; the global pointer does not own it and is
// cleared when that instance goes. Holds the languages and the current table
// by counted references; the file system is not owned. Main thread only.

#include "database/DBNodePtr.h"
#include "files/LocaleLanguage.h"
#include "files/StringTable.h"
#include "files/TextTemplate.h"
#include "files/TextVariableTable.h"
#include "foundation/Array.h"
#include "foundation/FileSystem.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CLocaleManager : public CTextVariableTable {
 public:
  CLocaleManager() = default;
  /// Unregisters itself when it is the global instance.
  ~CLocaleManager() override;

  // --- Global instance -------------------------------------------------------

  static void SetInstance(CLocaleManager* manager) { ms_pInstance = manager; }
  static CLocaleManager* Get() { return ms_pInstance; }
  static bool Exists() { return ms_pInstance != nullptr; }

  // --- Set-up ----------------------------------------------------------------

  /// Reads the languages (children of `languages`, a later one of an existing
  /// name dropped), then binds each child of `lexicon` as a text variable
  /// (AddLexiconEntry), resolving their URLs from the root of the lexicon's
  /// database, or of the language list's when the lexicon has none. False
  /// only when neither node belongs to a database (the languages stay).
  bool Init(const CDBNodePtr& languages, const CDBNodePtr& lexicon);
  /// Binds the variable named after the entry node to its "url", shown in the
  /// kind its "format" names (default "default"). False when the name is
  /// taken or the URL names no parameter.
  bool AddLexiconEntry(const CDBNodePtr& entry);
  /// The ETextFormat a lexicon "format" names, letter case aside; 0 (plain)
  /// for any name not listed.
  static u32 GetFormatKind(const String& name);

  /// Where locale files are read from; not owned. Null (the default) means
  /// the platform's file device.
  void SetFileSystem(IFileSystem* fileSystem) { m_pFileSystem = fileSystem; }
  IFileSystem* GetFileSystem() const;

  // --- Language --------------------------------------------------------------

  /// Makes `name` the current language, loading its texts. With `force`
  /// clear, naming the current language does nothing and succeeds. False,
  /// changing nothing, when no language has that name or its file does not
  /// load.
  bool SetLanguage(const String& name, bool force);
  /// The compiled texts of the locale file `path`, or null when it does not
  /// load. Placeholders bind to the variables that exist now.
  virtual TSmartPtr<CStringTable> LoadStringTable(const String& path);

  /// The current table's text for `id`, or null; `revision` receives the
  /// current revision (0 while no table is installed).
  CTextTemplate* Lookup(const char* id, u32& revision) const;
  bool HasString(const char* id) const;
  u32 GetRevision() const { return m_uRevision; }

  // --- Languages on offer ----------------------------------------------------
  // An index past the last language gives the shared empty string.

  u32 GetLanguageCount() const { return m_Languages.GetCount(); }
  const String& GetLanguageName(u32 index) const;
  const String& GetLanguageAsciiName(u32 index) const;
  const StringW& GetLanguageDisplayName(u32 index) const;
  /// The language at `index`, or null.
  CLocaleLanguage* GetLanguage(u32 index) const;
  /// The current language, or null before the first selection.
  CLocaleLanguage* GetCurrentLanguage() const { return m_spCurrentLanguage.Get(); }
  /// The current language's name; empty before the first selection.
  const String& GetCurrentLanguageName() const;

 protected:
  /// The first language named `name` exactly, or null.
  CLocaleLanguage* FindLanguage(const String& name) const;

 private:
  u32 m_uRevision = 0;
  TSmartPtr<CStringTable> m_spTable;
  TArray<TSmartPtr<CLocaleLanguage>> m_Languages;
  TSmartPtr<CLocaleLanguage> m_spCurrentLanguage;
  IFileSystem* m_pFileSystem = nullptr;

  static CLocaleManager* ms_pInstance;
};

}  // namespace vost
