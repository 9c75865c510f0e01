#pragma once

// CEngineLocaleManager: the engine application's own locale tables, apart from
// the game's CLocaleManager. It keeps plain string tables (text id to the
// finished 16-bit text, nothing compiled) for whichever of its languages is
// selected, and serves the engine console's localisation exports: the
// character map ("charmap.txt": every distinct 16-bit unit the languages'
// texts use) and the definition header, which writes nothing.
//
// Language records are added by the owner (AddLanguage); the engine itself
// adds none, so an export walks whatever the owner placed there. Locale files
// are read through the manager's file system (the platform's file device
// unless one is set); exports are written only through the export file
// system the owner sets, never into the read-only data tree, and without one
// nothing is written.
//
// Owns its language records, the current table and the character set, all
// freed with it; neither file system is owned. Allocates a table per
// selection (the map's store: room for 256 entries, then 64 more at a time),
// the records and the set. Main thread only.

#include "files/FileSystem.h"
#include "foundation/Array.h"
#include "foundation/FileSystem.h"
#include "foundation/Map.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

/// Text id (compared exactly) to finished text, in insertion order.
using TPlainStringTable = TMap<String, StringW, TStdHashString<7>, TStdAllocator<256, 64>>;

/// One language the engine tables know: its name and its locale database
/// file (the layout the game's locale files use).
struct SEngineLanguage {
  String m_sName;
  String m_sFile;
};

class CEngineLocaleManager {
 public:
  static constexpr const char* kCharmapFileName = "charmap.txt";

  CEngineLocaleManager() = default;
  CEngineLocaleManager(const CEngineLocaleManager&) = delete;
  CEngineLocaleManager& operator=(const CEngineLocaleManager&) = delete;
  ~CEngineLocaleManager();

  // --- Set-up ----------------------------------------------------------------

  /// Appends a language record. Names are not checked for repeats: selection
  /// takes the first of a name.
  void AddLanguage(const char* name, const char* file);
  u32 GetLanguageCount() const { return m_Languages.GetCount(); }
  /// The record at `index`, or null.
  const SEngineLanguage* GetLanguage(u32 index) const;

  /// Where locale files are read from; not owned. Null (the default) means
  /// the platform's file device.
  void SetFileSystem(IFileSystem* fileSystem) { m_pFileSystem = fileSystem; }
  IFileSystem* GetFileSystem() const;
  /// Where exports are written; not owned. Null (the default): nothing is.
  void SetExportFileSystem(CFileSystem* fileSystem) { m_pExportFileSystem = fileSystem; }
  CFileSystem* GetExportFileSystem() const { return m_pExportFileSystem; }

  // --- Language --------------------------------------------------------------

  /// Makes the first language named `name` (exactly) current with a freshly
  /// loaded table and moves the revision. With `force` clear, naming the
  /// current language succeeds without reloading. False, changing nothing,
  /// when no language has that name. A locale file that does not load still
  /// selects the language, with an empty table.
  bool SelectLanguage(const char* name, bool force);
  /// Fills `table` from the language's locale file; a file that does not
  /// load leaves it as it is.
  void LoadStrings(const SEngineLanguage& language, TPlainStringTable& table) const;
  /// Stores the pair unless the id is there already (the first text stays).
  /// Null texts are taken as empty.
  static void AddString(TPlainStringTable& table, const char* id, const char16_t* text);

  const SEngineLanguage* GetCurrentLanguage() const { return m_pCurrentLanguage; }
  /// The current table, or null before the first selection.
  const TPlainStringTable* GetTable() const { return m_pTable; }
  /// Copies the current table's text for `id` into `text`; false, leaving it
  /// alone, when there is none.
  bool Lookup(const char* id, StringW& text) const;
  u32 GetRevision() const { return m_uRevision; }

  // --- Exports -----------------------------------------------------------------

  /// Appends to `set` every 16-bit unit of the table's texts that it does not
  /// hold yet, walking entries in insertion order and units in text order.
  static void CollectChars(const TPlainStringTable& table, TArray<u16>& set);
  /// Rebuilds the character set from every language in list order (each
  /// selected with force, so the last one that could be selected stays
  /// current), then writes it as "charmap.txt" into `directory` on the export
  /// file system: the UTF-8 byte-order mark, then per unit its own UTF-8
  /// encoding (1 to 3 bytes) and CR LF. Any file already there is replaced.
  /// `mode` and `flag` are the console's and change nothing written. Reports
  /// nothing; when the file cannot be opened, or the directory has a ".."
  /// step that would leave the export folder, nothing is written.
  void ExportCharmap(const char* directory, u32 mode, bool flag);
  /// The mode and flag the last ExportCharmap was given (0 and false before).
  u32 GetLastExportMode() const { return m_uLastExportMode; }
  bool GetLastExportFlag() const { return m_bLastExportFlag; }
  /// The character set of the last export, in order of first appearance.
  const TArray<u16>& GetCharacterSet() const { return m_CharacterSet; }
  /// "directory/charmap.txt": every "\\" turned into "/", one "/" between
  /// (an empty directory gives "/charmap.txt").
  static String MakeCharmapPath(const char* directory);

  /// Writes nothing: the engine has no definition header to export.
  void ExportDefinitionHeader(const char* path) { (void)path; }

 private:
  /// The first language named `name` exactly, or null.
  SEngineLanguage* FindLanguage(const char* name) const;
  void WriteCharmap(const String& path) const;

  TArray<SEngineLanguage*> m_Languages;
  SEngineLanguage* m_pCurrentLanguage = nullptr;
  TPlainStringTable* m_pTable = nullptr;
  u32 m_uRevision = 0;
  TArray<u16> m_CharacterSet;
  IFileSystem* m_pFileSystem = nullptr;
  CFileSystem* m_pExportFileSystem = nullptr;
  u32 m_uLastExportMode = 0;
  bool m_bLastExportFlag = false;
};

}  // namespace vost
