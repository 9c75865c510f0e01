// CDBParser: the statements that give parameters their values (typed
// declarations, "set", the values after a node statement) and the literal
// rules that turn token texts into numbers. These rules are the text
// language's own, not the variants' text forms: integers wrap at the target's
// width (computed unsigned), reals accumulate digit by digit in single
// precision.

#include "database/DBNode.h"
#include "database/DBParser.h"
#include "database/DBURL.h"
#include "foundation/MathConstants.h"
#include "foundation/VariantArray.h"
#include "foundation/VariantKinds.h"

namespace vost {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// The hexadecimal digit's value, or -1.
i32 HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

template <typename U>
U ReadHex(const char* p) {
  U value = 0;
  for (i32 d; (d = HexDigit(*p)) >= 0; ++p) value = value * 16u + static_cast<U>(d);
  return value;
}

template <typename U>
U ReadDecimal(const char* p) {
  U value = 0;
  for (; IsDigit(*p); ++p) value = value * 10u + static_cast<U>(*p - '0');
  return value;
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
static_assert(sizeof(kDeclarations) / sizeof(kDeclarations[0]) == TOKEN_TYPE_BYTE_ARGB - TOKEN_TYPE_STRING + 1);

}  // namespace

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
  CDBURL url(Token(1).text);
  const CDBNodePtr& node = m_CurrentNode;

  if (TokenCount() < 3) {
    switch (code) {
      case TOKEN_TYPE_STRING:
        CDBNode::SetStringByURL(node, url, "");
        break;
      case TOKEN_TYPE_STRINGW:
        CDBNode::SetStringWByURL(node, url, u"");
        break;
      case TOKEN_TYPE_INT:
        CDBNode::SetI32ByURL(node, url, 0);
        break;
      case TOKEN_TYPE_UINT:
        CDBNode::SetUI32ByURL(node, url, 0);
        break;
      case TOKEN_TYPE_INT64:
        CDBNode::SetI64ByURL(node, url, 0);
        break;
      case TOKEN_TYPE_UINT64:
        CDBNode::SetUI64ByURL(node, url, 0);
        break;
      case TOKEN_TYPE_REAL:
        CDBNode::SetRealByURL(node, url, 0.0f);
        break;
      case TOKEN_TYPE_VEC3:
        CDBNode::SetVec3ByURL(node, url, kVec3Zero);
        break;
      case TOKEN_TYPE_VEC2:
        CDBNode::SetVec2ByURL(node, url, kVec2Zero);
        break;
      case TOKEN_TYPE_BOOL:
        CDBNode::SetBoolByURL(node, url, false);
        break;
      case TOKEN_TYPE_RECT:
        CDBNode::SetRectByURL(node, url, kRectZero);
        break;
      default:
        CDBNode::SetColor4ByURL(node, url, kColorWhite);
        break;  // the four colour keywords
    }
    return;
  }

  const SDeclaration& kind = kDeclarations[code - TOKEN_TYPE_STRING];
  if (!Expect(2, SetOf(TOKEN_ASSIGN))) return;
  const STokenSet& set = kind.m_eSet == SDeclaration::kText     ? TOKENSET_TEXT
                         : kind.m_eSet == SDeclaration::kNumber ? TOKENSET_NUMBER
                                                                : SetOf(TOKEN_INT);
  // Every value is checked before anything is set.
  for (u32 i = 0; i < kind.m_uValues; ++i) {
    if (!Expect(3 + i, set)) return;
  }

  auto text = [this](u32 i) { return Token(3 + i).text.GetCStr(); };
  auto real = [&text](u32 i) { return ReadReal(text(i)); };
  auto byte = [&text](u32 i) { return ReadByte(text(i)); };
  switch (code) {
    case TOKEN_TYPE_STRING:
      CDBNode::SetStringByURL(node, url, Token(3).text);
      break;
    case TOKEN_TYPE_STRINGW:
      // Each byte becomes one unit, sign-extended.
      CDBNode::SetStringWByURL(node, url, StringW(Token(3).text.GetCStr(), Token(3).text.GetLength()));
      break;
    case TOKEN_TYPE_INT:
      CDBNode::SetI32ByURL(node, url, static_cast<i32>(ReadSigned32(text(0))));
      break;
    case TOKEN_TYPE_UINT:
      CDBNode::SetUI32ByURL(node, url, ReadUnsigned32(text(0)));
      break;
    case TOKEN_TYPE_INT64:
      CDBNode::SetI64ByURL(node, url, static_cast<i64>(ReadSigned64(text(0))));
      break;
    case TOKEN_TYPE_UINT64:
      CDBNode::SetUI64ByURL(node, url, ReadUnsigned64(text(0)));
      break;
    case TOKEN_TYPE_REAL:
      CDBNode::SetRealByURL(node, url, real(0));
      break;
    case TOKEN_TYPE_VEC3:
      CDBNode::SetVec3ByURL(node, url, Vec3{real(0), real(1), real(2)});
      break;
    case TOKEN_TYPE_VEC2:
      CDBNode::SetVec2ByURL(node, url, Vec2{real(0), real(1)});
      break;
    case TOKEN_TYPE_BOOL:
      CDBNode::SetBoolByURL(node, url, ReadSigned32(text(0)) != 0);
      break;
    case TOKEN_TYPE_RECT:
      CDBNode::SetRectByURL(node, url, Rect{real(0), real(1), real(2), real(3)});
      break;
    case TOKEN_TYPE_RGB:
      CDBNode::SetColor4ByURL(node, url, Color4{1.0f, real(0), real(1), real(2)});
      break;
    case TOKEN_TYPE_ARGB:
      CDBNode::SetColor4ByURL(node, url, Color4{real(0), real(1), real(2), real(3)});
      break;
    case TOKEN_TYPE_BYTE_RGB:
      CDBNode::SetColor4ByURL(node, url, Color4{1.0f, byte(0), byte(1), byte(2)});
      break;
    default:
      CDBNode::SetColor4ByURL(node, url, Color4{byte(0), byte(1), byte(2), byte(3)});
      break;  // byte_argb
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

bool CDBParser::AssignValue(CVariant* variant, u32& position, u32 op) {
  if (!variant) return false;
  const bool add = op == TOKEN_ADD_ASSIGN;
  const bool sub = op == TOKEN_SUB_ASSIGN;
  const u32 p = position;
  // Checks `count` value tokens of `set` before anything changes.
  auto expect = [this, p](u32 count, const STokenSet& set) {
    for (u32 i = 0; i < count; ++i) {
      if (!Expect(p + i, set)) return false;
    }
    return true;
  };
  auto text = [this, p](u32 i) { return Token(p + i).text.GetCStr(); };
  auto real = [&text](u32 i) { return ReadReal(text(i)); };

  if (auto* v = KindCast<CVArrayUI32>(variant)) {
    if (!expect(1, SetOf(TOKEN_INT))) return false;
    const u32 value = ReadSigned32(text(0));
    TArray<u32, 0, 8>& array = *v->m_pValue;
    if (add) {
      array.Append(value);
    } else if (sub) {
      const u32 at = array.Find(value);
      if (at != TArray<u32, 0, 8>::kNotFound) array.RemoveAt(at);
    } else {
      array.Clear();
      array.Append(value);
    }
    position = p + 1;
    return true;
  }
  if (auto* v = KindCast<TVariant<i32>>(variant)) {
    if (!expect(1, SetOf(TOKEN_INT))) return false;
    const u32 value = ReadSigned32(text(0));
    const u32 present = static_cast<u32>(*v->m_pValue);
    *v->m_pValue = static_cast<i32>(add ? present + value : sub ? present - value : value);
    position = p + 1;
    return true;
  }
  if (auto* v = KindCast<TVariant<u32>>(variant)) {
    if (!expect(1, SetOf(TOKEN_INT))) return false;
    const u32 value = ReadSigned32(text(0));  // "-1" gives the two's complement
    u32& present = *v->m_pValue;
    present = add ? present + value : sub ? present - value : value;
    position = p + 1;
    return true;
  }
  if (auto* v = KindCast<TVariant<Real32>>(variant)) {
    if (!expect(1, TOKENSET_NUMBER)) return false;
    const float value = real(0);
    float& present = *v->m_pValue;
    present = add ? present + value : sub ? present - value : value;
    position = p + 1;
    return true;
  }
  if (auto* v = KindCast<TVariant<String>>(variant)) {
    if (!expect(1, TOKENSET_TEXT) || sub) return false;
    if (add) {
      v->m_pValue->Append(Token(p).text);
    } else {
      *v->m_pValue = Token(p).text;
    }
    position = p + 1;
    return true;
  }
  if (auto* v = KindCast<TVariant<bool>>(variant)) {
    if (!expect(1, SetOf(TOKEN_INT)) || add || sub) return false;
    *v->m_pValue = ReadSigned32(text(0)) != 0;
    position = p + 1;
    return true;
  }
  if (auto* v = KindCast<TVariant<Vec3>>(variant)) {
    if (!expect(3, TOKENSET_NUMBER)) return false;
    const Vec3 value{real(0), real(1), real(2)};
    Vec3& present = *v->m_pValue;
    present = add ? present + value : sub ? present - value : value;
    position = p + 3;
    return true;
  }
  if (auto* v = KindCast<TVariant<Vec2>>(variant)) {
    if (!expect(2, TOKENSET_NUMBER)) return false;
    const Vec2 value{real(0), real(1)};
    Vec2& present = *v->m_pValue;
    present = add ? present + value : sub ? present - value : value;
    position = p + 2;
    return true;
  }
  if (auto* v = KindCast<TVariant<Color4>>(variant)) {
    if (!expect(4, TOKENSET_NUMBER)) return false;
    const Color4 value{real(0), real(1), real(2), real(3)};
    Color4& c = *v->m_pValue;
    if (add) {
      c = Color4{c.a + value.a, c.r + value.r, c.g + value.g, c.b + value.b};
    } else if (sub) {
      c = Color4{c.a - value.a, c.r - value.r, c.g - value.g, c.b - value.b};
    } else {
      c = value;
    }
    position = p + 4;
    return true;
  }
  return false;
}

}  // namespace vost
