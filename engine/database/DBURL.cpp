#include "database/DBURL.h"

#include "database/DBManager.h"
#include "database/DBNodePtr.h"

namespace vost {

void CDBURL::Parse(const char* text) {
  if (!text) return;
  const char* at = text;
  if (*at == '/') {
    m_uFlags &= ~kRelative;
    ++at;
  } else {
    m_uFlags |= kRelative;
    if (at[0] == '.' && at[1] == '.') {
      m_Segments.Append(String(".."));
      at += 2;
    } else if (at[0] == '.') {
      ++at;
    }
  }
  while (*at) {
    // The first character belongs to the segment even when it is a dot.
    const char* start = at++;
    while (*at && *at != '.') ++at;
    m_Segments.Append(String(start, static_cast<i32>(at - start)));
    if (*at == '.') ++at;
  }
}

bool CDBURL::SetFromNode(const CDBNodePtr& node) {
  m_uFlags = 0;
  m_Segments.Clear();
  if (node.IsNull()) return false;

  // Collected from the node upwards, then reversed: a walk rather than a
  // recursion, so that a very deep tree cannot exhaust the stack.
  TArray<const String*> names;
  for (CMetaData* at = node.Get(); at; at = at->GetParent()) {
    CMetaData* parent = at->GetParent();
    if (!parent) {
      const CDBNode* top = KindCast<CDBNode>(at);
      CDBManager* database = top ? top->GetDatabase() : nullptr;
      if (database && database->GetRootNode() == top) break;  // the root adds nothing, named or not
    }
    if (at->GetName().IsEmpty() || !names.Append(&at->GetName())) return false;
  }
  if (!m_Segments.Reserve(names.GetCount())) return false;
  for (u32 i = names.GetCount(); i > 0; --i) m_Segments.Append(*names[i - 1]);
  return true;
}

void CDBURL::SetParamLeaf(bool leaf) {
  if (leaf) {
    m_uFlags |= kParamLeaf;
  } else {
    m_uFlags &= ~kParamLeaf;
  }
}

u32 CDBURL::GetDepth() const {
  const u32 count = m_Segments.GetCount();
  return IsParamLeaf() && count > 0 ? count - 1 : count;
}

const String& CDBURL::GetSegment(u32 index) const {
  return index < GetDepth() ? m_Segments[index] : String::GetEmpty();
}

String CDBURL::GetLeafName() const {
  if (!IsParamLeaf() || m_Segments.IsEmpty()) return String();
  return m_Segments[m_Segments.GetCount() - 1];
}

String CDBURL::ToString() const {
  String text(IsAbsolute() ? "/" : "");
  const u32 depth = GetDepth();
  for (u32 i = 0; i < depth; ++i) {
    if (i > 0) text.AppendChar('.');
    text.Append(m_Segments[i]);
  }
  return text;
}

}  // namespace vost
