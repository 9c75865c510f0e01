// CDBParser: the statements that give parameters their values (typed
// declarations, "set", the values after a node statement) and the literal
// rules that turn token texts into numbers. These rules are the text
// language's own, not the variants' text forms: integers wrap at the target's
// width (computed unsigned), reals accumulate digit by digit in single
// precision. The statements take only what the parameter holds: a number
// whose digits pass its kind's range, a real that overflows to infinity, or a
// sum ("+=", "-=") past the range is refused with an error, and the parameter
// keeps its value, so a console line never stores a wrapped number.

#include "database/DBNode.h"
#include "database/DBParser.h"
#include "database/DBURL.h"
#include "foundation/Digits.h"
#include "foundation/MathConstants.h"
#include "foundation/VariantArray.h"
#include "foundation/VariantKinds.h"

#include <cmath>
#include <limits>

namespace vost {

/// What an integer parameter takes: the largest magnitude of a positive and
/// of a negative decimal, and the largest hexadecimal bit pattern.
struct SIntegerRange {
  const char* m_pszKind;
  u64 m_uPositive;
  u64 m_uNegative;
  u64 m_uHex;
};

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Both wrap in U: the low bits of the digits' wrapping sum.
template <typename U>
U ReadHex(const char* p) {
  return static_cast<U>(ReadDigits(p, 16));
}

template <typename U>
U ReadDecimal(const char* p) {
  return static_cast<U>(ReadDigits(p, 10));
}

bool IsHexText(const char* text) { return text[0] != 0 && (text[1] == 'x' || text[1] == 'X'); }

template <typename U>
U SignedRule(const char* text) {
  if (!text || !text[0]) return 0;
  if (IsHexText(text)) return ReadHex<U>(text + 2);
  bool negative = false;
  if (*text == '-') {
    negative = true;
    ++text;
  } else if (*text == '+') {
    ++text;
  }
  const U value = ReadDecimal<U>(text);
  return negative ? static_cast<U>(U(0) - value) : value;
}

template <typename U>
U UnsignedRule(const char* text) {
  if (!text || !text[0]) return 0;
  if (IsHexText(text)) return ReadHex<U>(text + 2);
  return IsDigit(text[0]) ? ReadDecimal<U>(text) : U(0);
}

/// Value tokens of each declaration keyword, indexed from TOKEN_TYPE_STRING.
struct SDeclaration {
  u32 m_uValues;
  enum ESet : u8 { kText, kNumber, kInt } m_eSet;
};

// clang-format off
const SDeclaration kDeclarations[] = {
    {1, SDeclaration::kText},    // string
    {1, SDeclaration::kText},    // stringw
    {1, SDeclaration::kNumber},  // int
    {1, SDeclaration::kInt},     // uint
    {1, SDeclaration::kInt},     // int64
    {1, SDeclaration::kInt},     // uint64
    {1, SDeclaration::kNumber},  // real
    {3, SDeclaration::kNumber},  // vec3
    {2, SDeclaration::kNumber},  // vec2
    {1, SDeclaration::kInt},     // bool
    {4, SDeclaration::kNumber},  // rect
    {3, SDeclaration::kNumber},  // rgb
    {4, SDeclaration::kNumber},  // argb
    {3, SDeclaration::kNumber},  // byte_rgb
    {4, SDeclaration::kNumber},  // byte_argb
};
// clang-format on
Color4 operator+(const Color4& x, const Color4& y) { return Color4{x.a + y.a, x.r + y.r, x.g + y.g, x.b + y.b}; }
Color4 operator-(const Color4& x, const Color4& y) { return Color4{x.a - y.a, x.r - y.r, x.g - y.g, x.b - y.b}; }

static_assert(sizeof(kDeclarations) / sizeof(kDeclarations[0]) == TOKEN_TYPE_BYTE_ARGB - TOKEN_TYPE_STRING + 1);

/// An integer literal's digits as the signed rule reads them, without
/// wrapping.
struct SIntegerText {
  u64 m_uMagnitude = 0;
  bool m_bNegative = false;
  bool m_bHex = false;
  /// The digits pass 64 bits.
  bool m_bPast64 = false;
};

SIntegerText ScanInteger(const char* text) {
  SIntegerText scan;
  if (!text || !text[0]) return scan;
  u64 base = 10;
  if (IsHexText(text)) {
    base = 16;
    scan.m_bHex = true;
    text += 2;
  } else if (*text == '-' || *text == '+') {
    scan.m_bNegative = *text == '-';
    ++text;
  }
  for (i32 digit; (digit = HexDigit(*text)) >= 0 && static_cast<u64>(digit) < base; ++text) {
    if (scan.m_uMagnitude > (~u64(0) - static_cast<u64>(digit)) / base) {
      scan.m_bPast64 = true;
      break;
    }
    scan.m_uMagnitude = scan.m_uMagnitude * base + static_cast<u64>(digit);
  }
  return scan;
}

constexpr u64 kAll = ~u64(0);
constexpr SIntegerRange kRangeInt{"int", 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
// The signed rule into an unsigned 32-bit value: "-1" is the two's
// complement.
constexpr SIntegerRange kRangeUInt{"uint", 0xFFFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
constexpr SIntegerRange kRangeBool{"bool", 0xFFFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
constexpr SIntegerRange kRangeByte{"byte", 0xFFFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
constexpr SIntegerRange kRangeInt64{"int64", 0x7FFFFFFFFFFFFFFFu, 0x8000000000000000u, kAll};
// The unsigned rule reads any text that starts with a sign as 0.
constexpr SIntegerRange kRangeUIntDeclared{"uint", 0xFFFFFFFFu, kAll, 0xFFFFFFFFu};
constexpr SIntegerRange kRangeUInt64Declared{"uint64", kAll, kAll, kAll};

bool Fits(const SIntegerText& scan, const SIntegerRange& range) {
  if (scan.m_bNegative && range.m_uNegative == kAll) return true;
  if (scan.m_bPast64) return false;
  const u64 most = scan.m_bHex ? range.m_uHex : (scan.m_bNegative ? range.m_uNegative : range.m_uPositive);
  return scan.m_uMagnitude <= most;
}

/// The literal as a signed 64-bit number: a hexadecimal text is the value of
/// the bit pattern it sets, `pattern`.
i64 SignedValue(const SIntegerText& scan, i64 pattern) {
  if (scan.m_bHex) return pattern;
  const i64 magnitude = static_cast<i64>(scan.m_uMagnitude);
  return scan.m_bNegative ? -magnitude : magnitude;
}

/// `present` with `value` added, subtracted or (any other operator) put in
/// its place.
i64 Combined(i64 present, i64 value, u32 op) {
  if (op == TOKEN_ADD_ASSIGN) return present + value;
  if (op == TOKEN_SUB_ASSIGN) return present - value;
  return value;
}

bool IsFinite(float x) { return std::isfinite(x); }
bool IsFinite(const Vec2& v) { return std::isfinite(v.x) && std::isfinite(v.y); }
bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(const Color4& c) {
  return std::isfinite(c.a) && std::isfinite(c.r) && std::isfinite(c.g) && std::isfinite(c.b);
}

}  // namespace

// --- Ranges -------------------------------------------------------------------------------

bool CDBParser::RefuseValue(u32 index, const char* kind, bool sum) {
  ErrorAt(index, Compose({"Value ", Token(index).text.GetCStr(), " refused! - ", sum ? "The sum is" : "It is",
                          " out of the range of ", kind, "."}));
  return false;
}

// --- Literal rules ---------------------------------------------------------------

u32 CDBParser::ReadSigned32(const char* text) { return SignedRule<u32>(text); }
u64 CDBParser::ReadSigned64(const char* text) { return SignedRule<u64>(text); }
u32 CDBParser::ReadUnsigned32(const char* text) { return UnsignedRule<u32>(text); }
u64 CDBParser::ReadUnsigned64(const char* text) { return UnsignedRule<u64>(text); }

float CDBParser::ReadReal(const char* text) {
  if (!text) return 0.0f;
  float sign = 1.0f;
  if (*text == '-') {
    sign = -1.0f;
    ++text;
  } else if (*text == '+') {
    ++text;
  }
  float value = 0.0f;
  for (; IsDigit(*text); ++text) value = value * 10.0f + static_cast<float>(*text - '0');
  if (text[0] == '.' && IsDigit(text[1])) {
    ++text;
    float scale = 1.0f;
    for (; IsDigit(*text); ++text) {
      scale = scale * 0.1f;
      value = value + scale * static_cast<float>(*text - '0');
    }
  }
  if (*text == '%') value = value * 0.01f;
  return sign * value;
}

float CDBParser::ReadByte(const char* text) {
  const u8 byte = static_cast<u8>(ReadSigned32(text) & 0xFFu);
  return static_cast<float>(byte) * (1.0f / 255.0f);
}

// --- Typed declarations -------------------------------------------------------------

void CDBParser::Declaration() {
  if (!Expect(1, SetOf(TOKEN_NAME))) return;
  const u32 code = Token(0).code;
  // A name token has no "." or "/": as a URL it is one relative segment, the
  // parameter leaf, which names a parameter of the current node itself. The
  // parameter is set there directly, as the setters by URL would set it.
  const String& name = Token(1).text;
  if (TokenCount() < 3) {
    SetDefault(code, name);
    return;
  }
  const SDeclaration& kind = kDeclarations[code - TOKEN_TYPE_STRING];
  if (!Expect(2, SetOf(TOKEN_ASSIGN))) return;
  const STokenSet set = kind.m_eSet == SDeclaration::kText     ? TOKENSET_TEXT
                        : kind.m_eSet == SDeclaration::kNumber ? TOKENSET_NUMBER
                                                               : SetOf(TOKEN_INT);
  if (ExpectValues(3, kind.m_uValues, set)) SetDeclared(code, name);
}

namespace {

/// What CDBNode's setter by URL does for a URL that is the parameter leaf
/// alone: the bag's setter on the start node, nothing without one.
template <typename Value, typename Field>
void SetOnNode(const CDBNodePtr& node, const String& name, void (CMetaData::*set)(const char*, Value, Field*),
               Value value) {
  if (CMetaData* bag = node.Get()) (bag->*set)(name.GetCStr(), value, nullptr);
}

}  // namespace

void CDBParser::SetDefault(u32 code, const String& name) {
  const CDBNodePtr& node = m_CurrentNode;
  switch (code) {
    case TOKEN_TYPE_STRING:
      return SetOnNode<const char*>(node, name, &CMetaData::SetString, "");
    case TOKEN_TYPE_STRINGW:
      return SetOnNode<const char16_t*>(node, name, &CMetaData::SetStringW, u"");
    case TOKEN_TYPE_INT:
      return SetOnNode<i32>(node, name, &CMetaData::SetI32, 0);
    case TOKEN_TYPE_UINT:
      return SetOnNode<u32>(node, name, &CMetaData::SetUI32, 0);
    case TOKEN_TYPE_INT64:
      return SetOnNode<i64>(node, name, &CMetaData::SetI64, 0);
    case TOKEN_TYPE_UINT64:
      return SetOnNode<u64>(node, name, &CMetaData::SetUI64, 0);
    case TOKEN_TYPE_REAL:
      return SetOnNode<float>(node, name, &CMetaData::SetReal, 0.0f);
    case TOKEN_TYPE_VEC3:
      return SetOnNode<const Vec3&>(node, name, &CMetaData::SetVec3, kVec3Zero);
    case TOKEN_TYPE_VEC2:
      return SetOnNode<const Vec2&>(node, name, &CMetaData::SetVec2, kVec2Zero);
    case TOKEN_TYPE_BOOL:
      return SetOnNode<bool>(node, name, &CMetaData::SetBool, false);
    case TOKEN_TYPE_RECT:
      return SetOnNode<const Rect&>(node, name, &CMetaData::SetRect, kRectZero);
    default:
      return SetOnNode<const Color4&>(node, name, &CMetaData::SetColor4, kColorWhite);  // the four colour keywords
  }
}

bool CDBParser::DeclaredValuesFit(u32 code) {
  const u32 count = kDeclarations[code - TOKEN_TYPE_STRING].m_uValues;
  auto fits = [this](u32 at, const SIntegerRange& range) {
    return Fits(ScanInteger(Token(at).text.GetCStr()), range) || RefuseValue(at, range.m_pszKind, false);
  };
  switch (code) {
    case TOKEN_TYPE_STRING:
    case TOKEN_TYPE_STRINGW:
      return true;
    case TOKEN_TYPE_INT:
      return fits(3, kRangeInt);
    case TOKEN_TYPE_UINT:
      return fits(3, kRangeUIntDeclared);
    case TOKEN_TYPE_INT64:
      return fits(3, kRangeInt64);
    case TOKEN_TYPE_UINT64:
      return fits(3, kRangeUInt64Declared);
    case TOKEN_TYPE_BOOL:
      return fits(3, kRangeBool);
    case TOKEN_TYPE_BYTE_RGB:
    case TOKEN_TYPE_BYTE_ARGB:
      for (u32 i = 0; i < count; ++i) {
        if (!fits(3 + i, kRangeByte)) return false;
      }
      return true;
    default:  // the kinds of reals
      for (u32 i = 0; i < count; ++i) {
        if (!IsFinite(ReadReal(Token(3 + i).text.GetCStr()))) return RefuseValue(3 + i, "real", false);
      }
      return true;
  }
}

void CDBParser::SetDeclared(u32 code, const String& name) {
  if (!DeclaredValuesFit(code)) return;
  const CDBNodePtr& node = m_CurrentNode;
  const String& first = Token(3).text;
  auto text = [this](u32 i) { return Token(3 + i).text.GetCStr(); };
  auto real = [&text](u32 i) { return ReadReal(text(i)); };
  auto byte = [&text](u32 i) { return ReadByte(text(i)); };
  switch (code) {
    case TOKEN_TYPE_STRING:
      return SetOnNode<const char*>(node, name, &CMetaData::SetString, first.GetCStr());
    // Each byte becomes one unit, sign-extended.
    case TOKEN_TYPE_STRINGW: {
      const StringW wide(first.GetCStr(), first.GetLength());
      return SetOnNode<const char16_t*>(node, name, &CMetaData::SetStringW, wide.GetCStr());
    }
    case TOKEN_TYPE_INT:
      return SetOnNode<i32>(node, name, &CMetaData::SetI32, static_cast<i32>(ReadSigned32(text(0))));
    case TOKEN_TYPE_UINT:
      return SetOnNode<u32>(node, name, &CMetaData::SetUI32, ReadUnsigned32(text(0)));
    case TOKEN_TYPE_INT64:
      return SetOnNode<i64>(node, name, &CMetaData::SetI64, static_cast<i64>(ReadSigned64(text(0))));
    case TOKEN_TYPE_UINT64:
      return SetOnNode<u64>(node, name, &CMetaData::SetUI64, ReadUnsigned64(text(0)));
    case TOKEN_TYPE_REAL:
      return SetOnNode<float>(node, name, &CMetaData::SetReal, real(0));
    case TOKEN_TYPE_VEC3:
      return SetOnNode<const Vec3&>(node, name, &CMetaData::SetVec3, Vec3{real(0), real(1), real(2)});
    case TOKEN_TYPE_VEC2:
      return SetOnNode<const Vec2&>(node, name, &CMetaData::SetVec2, Vec2{real(0), real(1)});
    case TOKEN_TYPE_BOOL:
      return SetOnNode<bool>(node, name, &CMetaData::SetBool, ReadSigned32(text(0)) != 0);
    case TOKEN_TYPE_RECT:
      return SetOnNode<const Rect&>(node, name, &CMetaData::SetRect, Rect{real(0), real(1), real(2), real(3)});
    case TOKEN_TYPE_RGB:
      return SetOnNode<const Color4&>(node, name, &CMetaData::SetColor4, Color4{1.0f, real(0), real(1), real(2)});
    case TOKEN_TYPE_ARGB:
      return SetOnNode<const Color4&>(node, name, &CMetaData::SetColor4, Color4{real(0), real(1), real(2), real(3)});
    case TOKEN_TYPE_BYTE_RGB:
      return SetOnNode<const Color4&>(node, name, &CMetaData::SetColor4, Color4{1.0f, byte(0), byte(1), byte(2)});
    default:  // byte_argb
      return SetOnNode<const Color4&>(node, name, &CMetaData::SetColor4, Color4{byte(0), byte(1), byte(2), byte(3)});
  }
}

// --- "set" -----------------------------------------------------------------------------

void CDBParser::SetStatement() {
  if (!m_CurrentNode.IsValid()) {
    ErrorAt(0, String("set : Current node is invalid."));
    return;
  }
  if (!Expect(1, TOKENSET_NAME) || !Expect(2, TOKENSET_ASSIGN)) return;
  if (TokenCount() >= 4 && Token(3).code == TOKEN_USERTAG) return;

  const String& target = Token(1).text;
  CDBURL url(target);
  url.SetParamLeaf(true);
  const CDBNodePtr node = m_CurrentNode.ResolveURL(url);
  if (!node.IsValid()) {
    ErrorAt(1, Compose({"set : Target node is invalid '", target.GetCStr(), "'."}));
    return;
  }
  // "set" changes parameters; it never makes one.
  CVariant* variant = node->Find(url.GetLeafName().GetCStr());
  if (!variant) {
    ErrorAt(1, Compose({"set : No parameter with name '", target.GetCStr(), "'."}));
    return;
  }
  u32 position = 3;
  AssignValue(variant, position, Token(2).code);
  node->Touch();
}

// --- Values after node statements ---------------------------------------------------------

void CDBParser::ApplyValues(u32 index) {
  if (!m_LastNode.IsValid() || TokenCount() <= index) return;
  if (!Expect(index, TOKENSET_ASSIGN)) return;
  const u32 op = Token(index).code;
  const CDBNodePtr node = m_LastNode;
  u32 position = index + 1;
  for (u32 i = 0; i < node->Count() && position < TokenCount(); ++i) {
    if (!AssignValue(node->GetValueAt(i), position, op)) break;
  }
  node->Touch();
}

bool CDBParser::ExpectValues(u32 position, u32 count, const STokenSet& set) {
  for (u32 i = 0; i < count; ++i) {
    if (!Expect(position + i, set)) return false;
  }
  return true;
}

template <typename T, typename Read>
bool CDBParser::Combine(T& present, u32& position, u32 op, u32 count, const STokenSet& set, Read read) {
  // Every value token is checked before anything changes.
  if (!ExpectValues(position, count, set)) return false;
  for (u32 i = 0; i < count; ++i) {
    if (!IsFinite(ReadReal(Token(position + i).text.GetCStr()))) return RefuseValue(position + i, "real", false);
  }
  const T value = read(position);
  T result = value;
  if (op == TOKEN_ADD_ASSIGN) {
    result = present + value;
  } else if (op == TOKEN_SUB_ASSIGN) {
    result = present - value;
  }
  if (!IsFinite(result)) return RefuseValue(position, "real", true);
  present = result;
  position += count;
  return true;
}

bool CDBParser::AssignInteger(i64& present, u32& position, u32 op, const SIntegerRange& range, i64 low, i64 high) {
  if (!ExpectValues(position, 1, SetOf(TOKEN_INT))) return false;
  const char* text = Token(position).text.GetCStr();
  const SIntegerText scan = ScanInteger(text);
  if (!Fits(scan, range)) return RefuseValue(position, range.m_pszKind, false);
  // "=" stores the pattern the signed rule gives ("-1" into a uint is its
  // two's complement); a sum is reckoned on the numbers and must land in
  // the range.
  const u32 bits = ReadSigned32(text);
  const i64 pattern = low < 0 ? static_cast<i64>(static_cast<i32>(bits)) : static_cast<i64>(bits);
  const i64 result =
      op == TOKEN_ADD_ASSIGN || op == TOKEN_SUB_ASSIGN ? Combined(present, SignedValue(scan, pattern), op) : pattern;
  if (result < low || result > high) return RefuseValue(position, range.m_pszKind, true);
  present = result;
  ++position;
  return true;
}

bool CDBParser::AssignValue(CVariant* variant, u32& position, u32 op) {
  if (!variant) return false;
  const STokenSet ints = SetOf(TOKEN_INT);
  auto real = [this](u32 at) { return ReadReal(Token(at).text.GetCStr()); };

  if (auto* v = KindCast<CVArrayUI32>(variant)) return AssignListValue(*v->m_pValue, position, op);
  if (auto* v = KindCast<TVariant<i32>>(variant)) {
    i64 value = *v->m_pValue;
    if (!AssignInteger(value, position, op, kRangeInt, std::numeric_limits<i32>::min(),
                       std::numeric_limits<i32>::max())) {
      return false;
    }
    *v->m_pValue = static_cast<i32>(value);
    return true;
  }
  if (auto* v = KindCast<TVariant<u32>>(variant)) {
    i64 value = *v->m_pValue;
    if (!AssignInteger(value, position, op, kRangeUInt, 0, std::numeric_limits<u32>::max())) return false;
    *v->m_pValue = static_cast<u32>(value);
    return true;
  }
  if (auto* v = KindCast<TVariant<Real32>>(variant)) {
    return Combine(*v->m_pValue, position, op, 1, TOKENSET_NUMBER, real);
  }
  if (auto* v = KindCast<TVariant<String>>(variant)) return AssignText(*v->m_pValue, position, op);
  if (auto* v = KindCast<TVariant<bool>>(variant)) {
    // The token is checked even though "+=" and "-=" are refused; any other
    // operator assigns, as for every kind.
    if (!ExpectValues(position, 1, ints) || op == TOKEN_ADD_ASSIGN || op == TOKEN_SUB_ASSIGN) return false;
    if (!Fits(ScanInteger(Token(position).text.GetCStr()), kRangeBool)) return RefuseValue(position, "bool", false);
    *v->m_pValue = ReadSigned32(Token(position++).text.GetCStr()) != 0;
    return true;
  }
  if (auto* v = KindCast<TVariant<Vec3>>(variant)) {
    auto read = [&real](u32 at) { return Vec3{real(at), real(at + 1), real(at + 2)}; };
    return Combine(*v->m_pValue, position, op, 3, TOKENSET_NUMBER, read);
  }
  if (auto* v = KindCast<TVariant<Vec2>>(variant)) {
    auto read = [&real](u32 at) { return Vec2{real(at), real(at + 1)}; };
    return Combine(*v->m_pValue, position, op, 2, TOKENSET_NUMBER, read);
  }
  if (auto* v = KindCast<TVariant<Color4>>(variant)) {
    auto read = [&real](u32 at) { return Color4{real(at), real(at + 1), real(at + 2), real(at + 3)}; };
    return Combine(*v->m_pValue, position, op, 4, TOKENSET_NUMBER, read);
  }
  return false;
}

bool CDBParser::AssignListValue(TArray<u32, 0, 8>& list, u32& position, u32 op) {
  if (!ExpectValues(position, 1, SetOf(TOKEN_INT))) return false;
  if (!Fits(ScanInteger(Token(position).text.GetCStr()), kRangeUInt)) return RefuseValue(position, "uint", false);
  const u32 value = ReadSigned32(Token(position).text.GetCStr());
  if (op == TOKEN_ADD_ASSIGN) {
    list.Append(value);
  } else if (op == TOKEN_SUB_ASSIGN) {
    const u32 at = list.Find(value);
    if (at != TArray<u32, 0, 8>::kNotFound) list.RemoveAt(at);
  } else {
    list.Clear();
    list.Append(value);
  }
  ++position;
  return true;
}

bool CDBParser::AssignText(String& text, u32& position, u32 op) {
  // The token is checked even though "-=" is refused.
  if (!ExpectValues(position, 1, TOKENSET_TEXT) || op == TOKEN_SUB_ASSIGN) return false;
  if (op == TOKEN_ADD_ASSIGN) {
    // A sum longer than a string holds would be stored cut short: it fails
    // like any value the parameter cannot take, and the text stays.
    const String& tail = Token(position).text;
    if (tail.GetLength() > String::kMaxLength - text.GetLength()) return false;
    text.Append(tail);
  } else {
    text = Token(position).text;
  }
  ++position;
  return true;
}

}  // namespace vost
