// CDBNode: a node written as database text, and the string escape it uses.

#include "database/DBNode.h"

#include "database/DBManager.h"
#include "database/DBTemplate.h"
#include "database/DBTextOut.h"
#include "database/DBURL.h"
#include "foundation/Log.h"

namespace vost {

namespace {

/// The word before a node's name: its kind name; for a template whether it
/// is a registered kind. Null when the class has no kind name.
const char* KindWordOf(const CMetaData& bag) {
  if (const CDBTemplate* tmpl = KindCast<CDBTemplate>(&bag)) {
    return tmpl->GetKindRecord().m_uTag != 0 ? "template" : "/*dormant*/template";
  }
  const CClassRecord* record = bag.GetClassRecord();
  return record ? record->m_pszKindName : nullptr;
}

/// The absolute URL (or, for a bag that is no node, nothing) with `useURL`;
/// otherwise, and when no URL can be made, the name.
String DisplayNameOf(CMetaData& bag, bool useURL) {
  if (useURL) {
    CDBNode* node = KindCast<CDBNode>(&bag);
    if (!node) return String();
    CDBURL url;
    if (url.SetFromNode(CDBNodePtr(node))) return url.ToString();
  }
  return bag.GetName();
}

void WriteNode(CDBTextOut& out, CMetaData& bag, bool recurse, u32 indent, bool useURL) {
  out.PutIndent(indent);
  if (const char* kind = KindWordOf(bag)) {
    out.Put(kind);
    out.PutChar(' ');
  }
  out.Put(DisplayNameOf(bag, useURL));
  out.EndLine();
  out.PutIndent(indent);
  out.Put("{");
  out.EndLine();

  out.PutParameters(bag, indent + 1, "", "");

  for (u32 i = 0; i < bag.GetChildCount(); ++i) {
    CMetaData* child = bag.GetChild(i);
    if (!child) continue;
    if (recurse) {
      out.EndLine();
      WriteNode(out, *child, true, indent + 1, false);
      continue;
    }
    out.PutIndent(indent + 1);
    const char* kind = KindWordOf(*child);
    out.Put(kind);
    out.PutChar(' ');
    out.Put(child->GetName());
    out.EndLine();
  }

  out.PutIndent(indent);
  out.Put("}");
  out.EndLine();
}

}  // namespace

void CDBNode::WriteText(const CDBNodePtr& node, ILog* log, bool recurse, u32 indent, bool useURL) {
  // Without a log nothing would be kept anyway.
  if (!node || !log) return;
  CDBTextOut out(*log);
  WriteNode(out, *node.Get(), recurse, indent, useURL);
}

String CDBNode::EscapeString(const String& text) {
  String escaped;
  const i32 length = static_cast<i32>(CDBTextOut::GetQuotableLength(text.GetCStr(), text.GetLength()));
  for (i32 i = 0; i < length; ++i) {
    const char* escape = CDBTextOut::GetEscape(text[i]);
    if (escape) {
      escaped.Append(escape);
    } else {
      escaped.AppendChar(text[i]);
    }
  }
  return escaped;
}

void CDBManager::ExportText(const CDBNodePtr& node, ILog* log, bool recurse, bool useURL) {
  CDBNode::WriteText(node, log, recurse, 0, useURL);
}

}  // namespace vost
