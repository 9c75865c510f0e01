#pragma once

// CTextVariableTable: the named live values that localised texts may embed as
// "{name}". Each name is bound once to a database parameter, found from the
// table's root node by a URL whose last segment names the parameter; names
// compare exactly (letter case counts), parameter names as the database
// compares them.
//
// Variables are never removed: templates compiled against the table keep
// their own counted references to the variables they name. The root is held
// by a counted reference. Allocates the map's store (room for 256 entries,
// then 64 more at a time) and one object per variable. A plain class; the
// locale manager derives from it. Main thread only.

#include "database/DBNodePtr.h"
#include "files/TextPart.h"
#include "foundation/Map.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

class CTextVariableTable {
 public:
  CTextVariableTable() = default;
  CTextVariableTable(const CTextVariableTable&) = delete;
  CTextVariableTable& operator=(const CTextVariableTable&) = delete;
  virtual ~CTextVariableTable() = default;

  /// The node that variable URLs are resolved from.
  void SetRoot(const CDBNodePtr& root) { m_Root = root; }
  const CDBNodePtr& GetRoot() const { return m_Root; }

  /// Binds `name` to the parameter `url` names from the root, shown as
  /// `kind` (ETextFormat). False when the name is taken or null, there is no
  /// root, the URL names no existing parameter, or the map cannot grow.
  bool AddVariable(const char* name, const char* url, u32 kind);
  /// The variable of that exact name, or null.
  TSmartPtr<CTextVariable> GetVariable(const char* name) const;
  TSmartPtr<CTextVariable> GetVariable(const String& name) const;
  bool HasVariable(const String& name) const;
  u32 GetVariableCount() const { return m_Variables.GetCount(); }

 private:
  using VariableMap = TMap<String, TSmartPtr<CTextVariable>, TStdHash<8, String>, TStdAllocator<256, 64>>;

  VariableMap m_Variables;
  CDBNodePtr m_Root;
};

}  // namespace vost
