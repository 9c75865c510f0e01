#include "files/LocString.h"

#include "database/DBNode.h"
#include "files/LocaleManager.h"
#include "foundation/TextEncoding.h"

namespace vost {

CLocString& CLocString::operator=(const CLocString& other) {
  if (&other != this) SetKey(other.m_sKey);
  return *this;
}

void CLocString::SetKey(const String& key) {
  m_sKey = key;
  m_uRevision = 0;
  // The compiled text belongs to the old key; kept, it would be shown for the
  // new one whenever no lookup can run (an empty key, no manager).
  m_Template.Reset();
}

void CLocString::SetKey(const char* key) { SetKey(key ? String(key) : String()); }

const char16_t* CLocString::c_str() {
  Resolve();
  return m_sText.GetCStr();
}

StringW CLocString::ToString() {
  Resolve();
  return m_sText;
}

void CLocString::Resolve() {
  CLocaleManager* manager = CLocaleManager::Get();
  const bool current = m_Template.Get() && !m_sText.IsEmpty() && manager && m_uRevision == manager->GetRevision();
  if (!current && manager && !m_sKey.IsEmpty()) m_Template = manager->Lookup(m_sKey.GetCStr(), m_uRevision);

  if (const CTextTemplate* text = m_Template.Get()) {
    m_sText.Clear();
    text->Render(m_sText);
    return;
  }
  // No translation: the key itself, widened in pieces so that the text's own
  // buffer is reused.
  m_sText.Clear();
  char16_t units[64];
  for (i32 at = 0; at < m_sKey.GetLength(); at += 64) {
    const i32 count = m_sKey.GetLength() - at < 64 ? m_sKey.GetLength() - at : 64;
    NarrowToWide(units, count, m_sKey.GetCStr() + at);
    m_sText.Append(units, count);
  }
}

CLocString GetLocStringByURL(const CDBNodePtr& start, const CDBURL& url, const String& def) {
  CDBURL copy(url);
  return CLocString(CDBNode::GetStringByURL(start, copy, def));
}

}  // namespace vost
