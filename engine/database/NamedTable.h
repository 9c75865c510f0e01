#pragma once

// CNamedTable: the console command table of the database. Each command name
// (compared exactly, letter case included) has an entry with the command's id
// within its registrant's set, a help text for the console's listing, and an
// event source whose listeners are the registrants: running a command fires
// that source with a CDBCommandCall. One name may have several registrants;
// they are called in registration order and tell their commands apart by id.
//
// Entries are separate blocks that never move, so a running command survives
// anything its handlers do to the table: registering or removing commands and
// listeners, or destroying a listener, the entry or the table (TEventHandler
// firing rules). An entry goes away when RemoveOwner takes out its last
// listener; a listener that is destroyed leaves its entries in place.
//
// Listeners are not owned; entry and listener keep links to each other, and
// whichever dies first unlinks itself. The table allocates its entry store
// (256 entries at construction, then 64 more at a time) and one block per
// entry. Main thread only.

#include "database/DBNodePtr.h"
#include "database/Tokenizer.h"
#include "foundation/Array.h"
#include "foundation/Event.h"
#include "foundation/Map.h"
#include "foundation/MapPolicies.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

/// What a command's handlers receive.
struct CDBCommandCall {
  /// The current node of the text that issued the command.
  CDBNodePtr m_node;
  u32 m_uId = 0;
  /// The statement's tokens: token 0 is the command name, the rest are the
  /// arguments. Valid for the call only.
  const TArray<SToken>* m_pTokens = nullptr;
  u8 m_uFlag = 0;

  void Init(u32 id, const CDBNodePtr& node, const TArray<SToken>* tokens);
};

using CDBCommandListener = TEventListener<CDBCommandCall>;

class CNamedTable {
 public:
  /// The id of an entry that was never given one.
  static constexpr u32 kNoId = 0xFFFFFFFFu;

  struct SEntry {
    u32 m_uId = kNoId;
    String m_strHelp;
    TEventHandler<CDBCommandCall> m_Listeners;
  };

  CNamedTable();
  /// Frees every entry; each unlinks itself from its remaining listeners.
  ~CNamedTable();
  CNamedTable(const CNamedTable&) = delete;
  CNamedTable& operator=(const CNamedTable&) = delete;

  /// Adds `listener` to the command `name`, stored lower-cased (made when
  /// missing), and sets the
  /// command's id and help, replacing those of an earlier registration. A
  /// listener registered twice is listed once. False, with nothing changed,
  /// when the table or the entry's list cannot grow.
  bool Register(u32 id, const char* name, const char* help, CDBCommandListener& listener);
  /// Takes `listener` out of every command; a command left without listeners
  /// is removed.
  void RemoveOwner(CDBCommandListener& listener);

  /// The entry of `name`, letter case ignored ("A" to "Z"), or null.
  SEntry* Find(const String& name) const;
  u32 GetCount() const { return m_Entries.GetCount(); }

  /// Calls `visit(name, entry)` for every entry in store order; `visit` must
  /// not change the table.
  template <typename F>
  void ForEach(F&& visit) const {
    for (const auto& link : m_Entries) visit(link.m_key, *link.m_value);
  }

 private:
  using Entries = TMap<String, SEntry*, TStdHash<8, String>, TStdAllocator<256, 64>>;

  Entries m_Entries;
};

}  // namespace vost
