#pragma once

// CLocaleFile: reads one language's locale database file: an ordinary database
// file loaded into a fresh database of its own, whose root is named "locale".
// The root's node "strings" holds one child per text, with the parameters
// "id" (the text id) and "data" (the text, UTF-8); the children's own names
// mean nothing. Both locale managers read their tables through it.
//
// Holds the loading database (counted) and the "strings" node until it is
// destroyed; the file system is not owned. Main thread only.

#include "database/DBManager.h"
#include "database/DBNodePtr.h"
#include "foundation/FileSystem.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CLocaleFile {
 public:
  static constexpr const char* kRootName = "locale";
  static constexpr const char* kStringsName = "strings";

  CLocaleFile() = default;
  CLocaleFile(const CLocaleFile&) = delete;
  CLocaleFile& operator=(const CLocaleFile&) = delete;

  /// Loads `path` through `fileSystem`. False when there is no file system or
  /// the file does not load; a file without "strings" loads with no texts.
  bool Load(IFileSystem* fileSystem, const char* path);

  /// Texts in file order.
  u32 GetCount() const { return m_Strings.GetChildCount(); }
  /// The id of text `index`; empty when it has none.
  const String& GetId(u32 index) const;
  /// Text `index` decoded from UTF-8; empty when it has none.
  StringW GetText(u32 index) const;

 private:
  // Released in reverse order: the node before its database.
  TSmartPtr<CDBManager> m_spDatabase;
  CDBNodePtr m_Strings;
};

}  // namespace vost
