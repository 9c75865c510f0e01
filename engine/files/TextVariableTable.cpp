/*
 * Binds names to live database values: a name is resolved to its value object once, when it is
 * added, and later lookups only hand out the shared variable.
 */
#include "files/TextVariableTable.h"

#include "database/DBNode.h"
#include "database/DBURL.h"

#include <new>

namespace vost {

bool CTextVariableTable::AddVariable(const char* name, const char* url, u32 kind) {
  if (!name) return false;
  const String key(name);
  if (HasVariable(key) || m_Root.IsNull()) return false;
  CDBURL address(url);
  // Set before the lookup, so that the URL's last segment is taken as a parameter, not a node.
  address.SetParamLeaf(true);
  CVariant* value = CDBNode::FindParamByURL(m_Root, address);
  if (!value) return false;
  TSmartPtr<CTextVariable> variable(new (std::nothrow) CTextVariable(value, kind));
  if (!variable) return false;
  return m_Variables.Insert(key, variable);
}

TSmartPtr<CTextVariable> CTextVariableTable::GetVariable(const char* name) const {
  return name ? GetVariable(String(name)) : TSmartPtr<CTextVariable>();
}

TSmartPtr<CTextVariable> CTextVariableTable::GetVariable(const String& name) const {
  return m_Variables.Find(name, TSmartPtr<CTextVariable>());
}

bool CTextVariableTable::HasVariable(const String& name) const {
  // Only receives the result; the answer is whether the key was found.
  TSmartPtr<CTextVariable> found;
  return m_Variables.Find(name, found);
}

}  // namespace vost
