#include "database/NamedTable.h"

#include "foundation/Assert.h"

#include <new>

namespace vost {

namespace {
constexpr u32 kEntryStore = 256;
}  // namespace

void CDBCommandCall::Init(u32 id, const CDBNodePtr& node, const TArray<SToken>* tokens) {
  m_node = node;
  m_uId = id;
  m_pTokens = tokens;
  m_uFlag = 1;
}

CNamedTable::CNamedTable() { m_Entries.Reserve(kEntryStore); }

CNamedTable::~CNamedTable() {
  // Collected first: an entry's listeners must not find a half-torn table.
  TArray<SEntry*> doomed;
  doomed.Reserve(m_Entries.GetCount());
  for (const auto& link : m_Entries) doomed.Append(link.m_value);
  m_Entries.Clear();
  for (SEntry* entry : doomed) delete entry;
}

CNamedTable::SEntry* CNamedTable::Find(const String& name) const {
  // Command words are typed in any case: "LOCDEF" runs "locdef".
  String key(name);
  key.ToLower();
  return m_Entries.Find(key, nullptr);
}

bool CNamedTable::Register(u32 id, const char* name, const char* help, CDBCommandListener& listener) {
  String key(name);
  key.ToLower();
  SEntry* entry = Find(key);
  const bool made = entry == nullptr;
  if (made) {
    entry = new (std::nothrow) SEntry();
    if (!entry) return false;
    if (!m_Entries.Add(key, entry)) {
      delete entry;
      return false;
    }
  }
  if (!entry->m_Listeners.Connect(listener)) {
    if (made) {
      m_Entries.Remove(key, entry);
      delete entry;
    }
    return false;
  }
  entry->m_uId = id;
  entry->m_strHelp = help;
  return true;
}

void CNamedTable::RemoveOwner(CDBCommandListener& listener) {
  struct SDoomed {
    String m_strName;
    SEntry* m_pEntry;
  };
  TArray<SDoomed> doomed;
  for (auto& link : m_Entries) {
    TEventHandler<CDBCommandCall>& listeners = link.m_value->m_Listeners;
    if (!listeners.Disconnect(listener)) continue;
    if (listeners.GetListenerCount() == 0) doomed.Append(SDoomed{link.m_key, link.m_value});
  }
  // A command being run may be among these: its firing stops once the entry
  // (and with it the event source) is gone.
  for (const SDoomed& d : doomed) {
    m_Entries.Remove(d.m_strName, d.m_pEntry);
    delete d.m_pEntry;
  }
}

}  // namespace vost
