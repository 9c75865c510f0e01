/*
 * Converts versions between dotted text, four 16-bit parts and one weighted integer. Parse fills
 * the parts through ReadPart, and whether the build part is absent then selects the three-part or
 * four-part form in ToString, ToInt and Decrement.
 */
#include "foundation/Version.h"

#include "foundation/Digits.h"

namespace vost {

namespace {

// Reads one piece. The digits wrap instead of overflowing on long runs;
// only the low 16 bits are kept anyway.
u16 ReadPart(const String& piece) {
  const char* text = piece.GetCStr();
  if (ReadNumberBase(text) == 16) return static_cast<u16>(ReadDigits(text, 16));
  bool negative = false;
  if (*text == '+' || *text == '-') negative = *text++ == '-';
  const u32 value = static_cast<u32>(ReadDigits(text, 10));
  // Negation wraps modulo 65536, so "-1" gives 65535, the absent marker.
  return static_cast<u16>(negative ? 0 - value : value);
}

}  // namespace

void CVersion::Set(i32 major, i32 minor, i32 patch, i32 build) {
  m_uParts[0] = static_cast<u16>(major);
  m_uParts[1] = static_cast<u16>(minor);
  m_uParts[2] = static_cast<u16>(patch);
  m_uParts[3] = static_cast<u16>(build);
}

void CVersion::Parse(const String& text) {
  Clear();
  const TArray<String> pieces = SplitString(text, '.', false);
  // Returning here keeps the absent parts that Clear has just set.
  if (pieces.GetCount() < 3) return;
  const u32 parts = pieces.GetCount() >= 4 ? 4 : 3;
  for (u32 i = 0; i < parts; ++i) m_uParts[i] = ReadPart(pieces[i]);
}

String CVersion::ToString() const {
  String text;
  if (HasBuild()) {
    text.Format("%d.%d.%d.%d", m_uParts[0], m_uParts[1], m_uParts[2], m_uParts[3]);
  } else {
    text.Format("%d.%d.%d", m_uParts[0], m_uParts[1], m_uParts[2]);
  }
  return text;
}

u32 CVersion::ToInt() const {
  const u32 major = m_uParts[0];
  const u32 minor = m_uParts[1];
  const u32 patch = m_uParts[2];
  // An absent build must stay out of the sum, or its 65535 would be added as a digit.
  if (!HasBuild()) return major * 100 + minor * 10 + patch;
  return major * 1000 + minor * 100 + patch * 10 + m_uParts[3];
}

bool CVersion::Decrement() {
  const u32 current = ToInt();
  if (current == 0) return false;
  // For 1.10.0, ToInt gives 200, so w is 199 and the parts become 1.9.9.
  u32 w = current - 1;
  // The lowest present part takes the last digit.
  for (i32 i = HasBuild() ? 3 : 2; i >= 0; --i) {
    m_uParts[i] = static_cast<u16>(w % 10);
    w /= 10;
  }
  return true;
}

}  // namespace vost
