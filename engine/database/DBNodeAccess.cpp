// CDBNode: typed access to one parameter anywhere in the tree, by URL.

#include "database/DBNode.h"

namespace vost {

namespace {

/// The node that holds the parameter `url` names (its last segment, marked as
/// the leaf here), or null. Kept as a reference: a parameter of a node that
/// only the resolution reached must outlive the call that reads it.
CDBNodePtr ResolveHolder(const CDBNodePtr& start, CDBURL& url) {
  url.SetParamLeaf(true);
  return start.ResolveURL(url);
}

}  // namespace

// --- Getters -------------------------------------------------------------------

const String& CDBNode::GetStringByURL(const CDBNodePtr& start, CDBURL& url, const String& def) {
  const CDBNodePtr holder = ResolveHolder(start, url);
  return holder ? holder->GetString(url.GetLeafName().GetCStr(), def) : def;
}

const StringW& CDBNode::GetStringWByURL(const CDBNodePtr& start, CDBURL& url, const StringW& def) {
  const CDBNodePtr holder = ResolveHolder(start, url);
  return holder ? holder->GetStringW(url.GetLeafName().GetCStr(), def) : def;
}

StringW CDBNode::GetStringWFromStringByURL(const CDBNodePtr& start, CDBURL& url, const StringW& def) {
  const CDBNodePtr holder = ResolveHolder(start, url);
  if (!holder) return def;
  const String& text = holder->GetString(url.GetLeafName().GetCStr(), String::GetEmpty());
  if (text.IsEmpty()) return def;
  StringW wide;
  wide.AssignWideFromUtf8(text.GetCStr());
  return wide;
}

// The getters that pass their default through the bag's getter of one type.
#define VOST_DB_URL_GETTER(Getter, BagGetter, Type, DefParam)                  \
  Type CDBNode::Getter(const CDBNodePtr& start, CDBURL& url, DefParam def) {   \
    const CDBNodePtr holder = ResolveHolder(start, url);                       \
    return holder ? holder->BagGetter(url.GetLeafName().GetCStr(), def) : def; \
  }
VOST_DB_URL_GETTER(GetRealByURL, GetReal, float, float)
VOST_DB_URL_GETTER(GetBoolByURL, GetBool, bool, bool)
VOST_DB_URL_GETTER(GetUI32ByURL, GetUI32, u32, u32)
VOST_DB_URL_GETTER(GetIntByURL, GetInt, i32, i32)
VOST_DB_URL_GETTER(GetI64ByURL, GetI64, i64, i64)
VOST_DB_URL_GETTER(GetVec2ByURL, GetVec2, Vec2, const Vec2&)
VOST_DB_URL_GETTER(GetVec3ByURL, GetVec3, Vec3, const Vec3&)
VOST_DB_URL_GETTER(GetColor4ByURL, GetColor4, Color4, const Color4&)
#undef VOST_DB_URL_GETTER

// --- Setters -------------------------------------------------------------------
// No bound storage: a parameter made here owns its value.

#define VOST_DB_URL_SETTER(Setter, BagSetter, ValueParam, Pass)                  \
  void CDBNode::Setter(const CDBNodePtr& start, CDBURL& url, ValueParam value) { \
    const CDBNodePtr holder = ResolveHolder(start, url);                         \
    if (holder) holder->BagSetter(url.GetLeafName().GetCStr(), Pass);            \
  }
VOST_DB_URL_SETTER(SetStringByURL, SetString, const char*, value)
VOST_DB_URL_SETTER(SetStringByURL, SetString, const String&, value.GetCStr())
VOST_DB_URL_SETTER(SetStringWByURL, SetStringW, const char16_t*, value)
VOST_DB_URL_SETTER(SetStringWByURL, SetStringW, const StringW&, value.GetCStr())
VOST_DB_URL_SETTER(SetRealByURL, SetReal, float, value)
VOST_DB_URL_SETTER(SetBoolByURL, SetBool, bool, value)
VOST_DB_URL_SETTER(SetI32ByURL, SetI32, i32, value)
VOST_DB_URL_SETTER(SetUI32ByURL, SetUI32, u32, value)
VOST_DB_URL_SETTER(SetI64ByURL, SetI64, i64, value)
VOST_DB_URL_SETTER(SetUI64ByURL, SetUI64, u64, value)
VOST_DB_URL_SETTER(SetVec2ByURL, SetVec2, const Vec2&, value)
VOST_DB_URL_SETTER(SetVec3ByURL, SetVec3, const Vec3&, value)
VOST_DB_URL_SETTER(SetColor4ByURL, SetColor4, const Color4&, value)
VOST_DB_URL_SETTER(SetRectByURL, SetRect, const Rect&, value)
#undef VOST_DB_URL_SETTER

// --- Lookups and links -----------------------------------------------------------

bool CDBNode::HasParamByURL(const CDBNodePtr& start, CDBURL& url) {
  const CDBNodePtr holder = ResolveHolder(start, url);
  return holder && holder->Find(url.GetLeafName().GetCStr()) != nullptr;
}

CVariant* CDBNode::FindParamByURL(const CDBNodePtr& start, const CDBURL& url) {
  const CDBNodePtr holder = start.ResolveURL(url);
  return holder ? holder->Find(url.GetLeafName().GetCStr()) : nullptr;
}

void CDBNode::CheckParamByURL(const CDBNodePtr& start, CDBURL& url, const String&) { HasParamByURL(start, url); }

CDBNodePtr CDBNode::GetLinkByURL(const CDBNodePtr& start, const CDBURL& url, const CDBNodePtr& def) {
  if (start.IsNull()) return def;
  CDBURL copy(url);
  const String& text = GetStringByURL(start, copy, String::GetEmpty());
  if (text.IsEmpty()) return def;
  // From the start, not from the node holding the text; a text naming no node
  // is an answer of its own, not a reason for the default.
  return start.ResolveString(text);
}

}  // namespace vost
