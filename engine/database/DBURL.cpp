/*
 * Holds a node URL as a list of segments: the first kInlineSegments sit in m_aInline, later ones
 * in m_Overflow, and m_uCount covers both. Parse fills the list from text and SetFromNode from a
 * node's chain of parents, both through AppendSegment. With kParamLeaf set the last segment is the
 * leaf name, which GetDepth leaves out, and so do GetSegment and ToString.
 */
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
      AppendSegment("..", 2);
      at += 2;
    } else if (at[0] == '.') {
      ++at;
    }
  }
  // "a.b" gives "a" and "b"; "a..b" gives "a" and ".b", as the second dot starts a segment. A
  // single dot at the end adds nothing.
  while (*at) {
    // The first character belongs to the segment even when it is a dot.
    const char* start = at++;
    while (*at && *at != '.') ++at;
    AppendSegment(start, static_cast<i32>(at - start));
    if (*at == '.') ++at;
  }
}

bool CDBURL::AppendSegment(const char* text, i32 length) {
  if (m_uCount < kInlineSegments) {
    m_aInline[m_uCount].Assign(text, length);
  } else if (!m_Overflow.Append(String(text, length))) {
    return false;
  }
  // Reached only once the segment is stored, so a failed overflow append leaves the count as it
  // was.
  ++m_uCount;
  return true;
}

void CDBURL::ClearSegments() {
  for (u32 i = 0; i < m_uCount && i < kInlineSegments; ++i) m_aInline[i].Clear();
  m_Overflow.Clear();
  m_uCount = 0;
}

bool CDBURL::SetFromNode(const CDBNodePtr& node) {
  m_uFlags = 0;
  ClearSegments();
  if (node.IsNull()) return false;

  // Collected from the node upwards, then reversed: a walk rather than a
  // recursion, so that a very deep tree cannot exhaust the stack.
  TArray<const String*> names;
  for (CMetaData* at = node.Get(); at; at = at->GetParent()) {
    CMetaData* parent = at->GetParent();
    // Only a node without a parent can be the database's root; the top of a detached tree is not,
    // and its name becomes the first segment.
    if (!parent) {
      const CDBNode* top = KindCast<CDBNode>(at);
      CDBManager* database = top ? top->GetDatabase() : nullptr;
      if (database && database->GetRootNode() == top) break;  // the root adds nothing, named or not
    }
    if (at->GetName().IsEmpty() || !names.Append(&at->GetName())) return false;
  }
  // For c under b under the root, names holds c, b; read backwards it gives the segments b, c,
  // written "/b.c".
  for (u32 i = names.GetCount(); i > 0; --i) {
    const String& name = *names[i - 1];
    if (!AppendSegment(name.GetCStr(), name.GetLength())) {
      ClearSegments();
      return false;
    }
  }
  return true;
}

void CDBURL::SetParamLeaf(bool leaf) {
  if (leaf) {
    m_uFlags |= kParamLeaf;
  } else {
    m_uFlags &= ~kParamLeaf;
  }
}

// The count is tested first because 0 - 1 would wrap to a huge depth.
u32 CDBURL::GetDepth() const { return IsParamLeaf() && m_uCount > 0 ? m_uCount - 1 : m_uCount; }

const String& CDBURL::GetSegment(u32 index) const { return index < GetDepth() ? Segment(index) : String::GetEmpty(); }

const String& CDBURL::GetLeafName() const {
  if (!IsParamLeaf() || m_uCount == 0) return String::GetEmpty();
  return Segment(m_uCount - 1);
}

String CDBURL::ToString() const {
  String text(IsAbsolute() ? "/" : "");
  const u32 depth = GetDepth();
  for (u32 i = 0; i < depth; ++i) {
    if (i > 0) text.AppendChar('.');
    text.Append(Segment(i));
  }
  return text;
}

}  // namespace vost
