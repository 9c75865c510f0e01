/*
 * Copies a language's settings out of its database node once, at construction.
 */
#include "files/LocaleLanguage.h"

#include "database/DBNode.h"

namespace vost {

CLocaleLanguage::CLocaleLanguage(const CDBNodePtr& node) {
  if (node.IsNull()) return;
  m_sName = node.GetName();
  m_sFile = node->GetString("file", String::GetEmpty());
  m_sDisplayName = CDBNode::GetStringWFromStringByURL(node, CDBURL("name"), StringW::GetEmpty());
  m_sAsciiName = node->GetString("ascii_name", String::GetEmpty());
  // Runs after the display name is read, because that name, encoded as UTF-8, is the fallback.
  if (m_sAsciiName.IsEmpty()) m_sAsciiName.AssignUtf8FromWide(m_sDisplayName);
  m_bCJK = node->GetBool("cjk", false);
  m_bRightToLeft = node->GetBool("right_to_left", false);
}

}  // namespace vost
