#pragma once

// CSaveDocument: one save file as read, before anything of it reaches the
// database: the "savegame" node it holds and whether its digest matched.
// Counted; holds the node by a counted reference. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"

namespace vost {

class CChunkReader;
class CDBManager;

class CSaveDocument : public CRefObject {
 public:
  explicit CSaveDocument(const char* name) : m_sName(name) {}

  /// Reads the node (an object file) from the reader's stream with
  /// `database`'s registry, as outside input (no templates, nothing cut
  /// short); true when there was one. A cut names itself in m_pszRefusal.
  bool Read(CChunkReader& reader, CDBManager* database);

  /// The file's digest matched this device's key (false for documents read
  /// without a digest).
  bool m_bDigestValid = false;
  CDBNodePtr m_spNode;
  bool m_bLoaded = false;
  /// "SaveDataA", "SaveDataB" (the two slots) or "Cloud".
  String m_sName;
  /// Why the load refused the file (size, digest frame, tag or version,
  /// data), as the log names it; null while nothing was refused.
  const char* m_pszRefusal = nullptr;
};

}  // namespace vost
