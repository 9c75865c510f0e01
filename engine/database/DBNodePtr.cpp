/*
 * Answers questions about the held bag and turns paths into nodes. Text goes from ResolveString
 * through a temporary CDBURL to ResolveURL, which picks the starting node and takes one
 * ResolveChild step per segment. GetNode is the type check behind the database and change counter
 * queries, so an absolute URL finds nothing from a bag that is no node.
 */
#include "database/DBNodePtr.h"

#include "database/DBManager.h"
#include "database/DBNode.h"
#include "database/DBURL.h"

namespace vost {

CDBNodePtr::CDBNodePtr(CDBNode* node) : m_spObject(node) {}

CDBNodePtr::CDBNodePtr(CDBManager* database) : m_spObject(database ? database->GetRootNode() : nullptr) {}

CDBNode* CDBNodePtr::GetNode() const { return KindCast<CDBNode>(m_spObject.Get()); }

CDBManager* CDBNodePtr::GetDatabase() const {
  const CDBNode* node = GetNode();
  return node ? node->GetDatabase() : nullptr;
}

const String& CDBNodePtr::GetName() const { return IsNull() ? String::GetEmpty() : m_spObject->GetName(); }

const String& CDBNodePtr::GetTypeName() const { return IsNull() ? String::GetEmpty() : m_spObject->GetTypeName(); }

u32 CDBNodePtr::GetChildCount() const { return IsNull() ? 0 : m_spObject->GetChildCount(); }

u32 CDBNodePtr::GetChangeCount() const {
  const CDBNode* node = GetNode();
  return node ? node->GetChangeCounter() : 0;
}

u32 CDBNodePtr::GetParamCount() const { return IsNull() ? 0 : m_spObject->Count(); }

String CDBNodePtr::GetParamTextAt(u32 index, const String& def) const {
  const CVariant* value = IsNull() ? nullptr : m_spObject->GetValueAt(index);
  return value ? value->ToString() : def;
}

void CDBNodePtr::ClearParams() const {
  if (IsValid()) m_spObject->Clear();
}

CDBNodePtr CDBNodePtr::GetParent() const { return CDBNodePtr(IsNull() ? nullptr : m_spObject->GetParent()); }

CDBNodePtr CDBNodePtr::GetChild(u32 index) const {
  return CDBNodePtr(IsNull() ? nullptr : m_spObject->GetChild(index));
}

bool CDBNodePtr::IndexOfChild(const CDBNodePtr& parent, const CDBNodePtr& child, u32& index) {
  if (parent.IsNull() || child.IsNull()) return false;
  // The count is read once, which holds because nothing in the loop changes the list.
  const u32 count = parent->GetChildCount();
  for (u32 i = 0; i < count; ++i) {
    if (parent->GetChild(i) == child.Get()) {
      index = i;
      return true;
    }
  }
  return false;
}

CDBNodePtr CDBNodePtr::ResolveChild(const char* name) const {
  if (IsNull()) return CDBNodePtr();
  // The parent step is written one way only; child names ignore letter case.
  if (name && name[0] == '.' && name[1] == '.' && name[2] == 0) return GetParent();
  return CDBNodePtr(m_spObject->FindChild(name));
}

CDBNodePtr CDBNodePtr::ResolveURL(const CDBURL& url) const {
  CDBNodePtr at(*this);
  if (url.IsAbsolute()) {
    CDBManager* database = GetDatabase();
    // Without a database the start is null, which also skips the loop below.
    at = database ? CDBNodePtr(database) : CDBNodePtr();
  }
  const u32 depth = url.GetDepth();
  // Stops at the first step that finds nothing. Segments "a", "..", "b" go down to "a", back up,
  // then to "b", so "a" must exist. With depth 0 the starting node itself is the answer.
  for (u32 i = 0; i < depth && at.IsValid(); ++i) at = at.ResolveChild(url.GetSegment(i).GetCStr());
  return at;
}

CDBNodePtr CDBNodePtr::ResolveString(const String& text) const {
  if (IsNull() || text.IsEmpty()) return CDBNodePtr();
  return ResolveURL(CDBURL(text));
}

CDBNodePtr CDBNodePtr::ResolveFromRoot(const CDBNodePtr& holder, const String& text) {
  // A null database gives a null reference, which ResolveString answers with null.
  return CDBNodePtr(holder.GetDatabase()).ResolveString(text);
}

}  // namespace vost
