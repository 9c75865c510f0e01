#include "files/LocaleLanguage.h"

#include "database/DBNode.h"
#include "foundation/Memory.h"
#include "foundation/TextEncoding.h"

namespace vost {

namespace {

String Utf8FromWide(const StringW& text) {
  const i32 size = WideUtf8Length(text.GetCStr());
  if (size <= 0) return String();
  auto* bytes = static_cast<char*>(Alloc(static_cast<size_t>(size)));
  if (!bytes) return String();
  WideToUtf8(bytes, size, text.GetCStr(), text.GetLength());
  String result(bytes, size);
  Free(bytes);
  return result;
}

}  // namespace

CLocaleLanguage::CLocaleLanguage(const CDBNodePtr& node) {
  if (node.IsNull()) return;
  m_sName = node.GetName();
  m_sFile = node->GetString("file", String::GetEmpty());
  m_sDisplayName = CDBNode::GetStringWFromStringByURL(node, CDBURL("name"), StringW::GetEmpty());
  m_sAsciiName = node->GetString("ascii_name", String::GetEmpty());
  if (m_sAsciiName.IsEmpty()) m_sAsciiName = Utf8FromWide(m_sDisplayName);
  m_bCJK = node->GetBool("cjk", false);
  m_bRightToLeft = node->GetBool("right_to_left", false);
}

}  // namespace vost
