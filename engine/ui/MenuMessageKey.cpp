/*
 * Hashes and compares message keys so that a borrowed C text finds the owned key with the same
 * bytes.
 */
#include "ui/MenuMessageKey.h"

#include <cstring>

namespace vost {

u32 CMenuMessageKey::GetBucket() const {
  if (!m_bBorrowed) return TStdHashString<6>::GetBucket<TValueCompare<String>>(m_sText);
  if (!m_pszBorrowed || !m_pszBorrowed[0]) return 0;
  u32 h = 5381;
  for (const char* c = m_pszBorrowed; *c; ++c)
    h = h * 33 + static_cast<u32>(static_cast<i32>(static_cast<signed char>(*c)));
  const u32 x = FoldHash(h) & (kBucketCount - 1);
  // The result stays below 64: 63 gives 63 ^ 15 = 48.
  return x ^ (x >> 2);
}

bool CMenuMessageKey::operator==(const CMenuMessageKey& other) const {
  if (!m_bBorrowed && !other.m_bBorrowed) return m_sText == other.m_sText;
  const char* a = GetText();
  const char* b = other.GetText();
  // Two null texts match here; strcmp must not get a null.
  if (a == b) return true;
  if (!a || !b) return false;
  return std::strcmp(a, b) == 0;
}

}  // namespace vost
