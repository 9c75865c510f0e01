// CMetaData's typed getters and setters.

#include "database/MetaData.h"

#include "foundation/VariantKinds.h"

namespace vost {

namespace {

/// The value `variant` holds when it is of T's value kind (or a kind derived
/// from it), else null.
template <typename T>
const T* ValueOf(const CVariant* variant) {
  // The kind test is on TVariant<T>, not on the exact class, so a CVariantString and any other
  // kind derived from TVariant<String> both match. T must agree exactly: nothing is converted
  // here, and callers that accept several kinds ask once for each.
  const TVariant<T>* typed = KindCast<TVariant<T>>(variant);
  return typed ? typed->m_pValue : nullptr;
}

/// The first of `Types` that `variant` holds, widened to R; false when none.
template <typename R, typename... Types>
bool Widen(const CVariant* variant, R& result) {
  // The fold over || stops at the first type that matches, since the comma expression yields true.
  // When none matches, `result` is not written; GetInt and GetI64 rely on this by loading it with
  // the default beforehand.
  return ((ValueOf<Types>(variant) ? (result = static_cast<R>(*ValueOf<Types>(variant)), true) : false) || ...);
}

}  // namespace

// Returns a reference, either to the value inside the entry's variant or to `def` itself, so a
// temporary passed as `def` must not be used past the calling expression. A later SetString on the
// same entry assigns into that same value, and a kept reference then shows the new text.
const String& CMetaData::GetString(const char* name, const String& def) const {
  const String* value = ValueOf<String>(Find(name));
  return value ? *value : def;
}

const StringW& CMetaData::GetStringW(const char* name, const StringW& def) const {
  const StringW* value = ValueOf<StringW>(Find(name));
  return value ? *value : def;
}

float CMetaData::GetReal(const char* name, float def) const {
  const CVariant* variant = Find(name);
  if (const Real32* value = ValueOf<Real32>(variant)) return *value;
  // Fixed is the only other kind converted; an integer entry gives the default.
  if (const Fixed* value = ValueOf<Fixed>(variant)) return value->ToFloat();
  return def;
}

i32 CMetaData::GetInt(const char* name, i32 def) const {
  i32 result = def;
  // The outcome can be ignored because `result` already holds the default. A u32 of 0xFFFFFFFF
  // comes out as -1. The 64-bit kinds are not listed, so such an entry gives the default instead
  // of a cut value.
  Widen<i32, u32, i32, u16, i16, u8, i8>(Find(name), result);
  return result;
}

u32 CMetaData::GetUI32(const char* name, u32 def) const {
  // The bits GetInt gives: the narrow kinds widened by their own sign.
  i32 result = 0;
  // An i16 of -2 gives 0xFFFFFFFE, while a u16 of 0xFFFE gives 65534.
  return Widen<i32, i32, u32, u16, i16, u8, i8>(Find(name), result) ? static_cast<u32>(result) : def;
}

u64 CMetaData::GetUI64(const char* name, u64 def) const {
  // Through i64, so that each kind is widened by its own sign first.
  i64 result = 0;
  // An i32 of -1 gives all 64 bits set, but a u32 of 0xFFFFFFFF stays 4294967295. A u64 above the
  // i64 range passes through with its bits unchanged.
  return Widen<i64, u64, i64, u32, i32, u16, i16, u8, i8>(Find(name), result) ? static_cast<u64>(result) : def;
}

i64 CMetaData::GetI64(const char* name, i64 def) const {
  i64 result = def;
  Widen<i64, i64, u64, i32, u32, i16, u16, i8, u8>(Find(name), result);
  return result;
}

Vec3 CMetaData::GetVec3(const char* name, const Vec3& def) const {
  const CVariant* variant = Find(name);
  if (const Vec3* value = ValueOf<Vec3>(variant)) return *value;
  if (const Vec3x* value = ValueOf<Vec3x>(variant)) return ToFloat(*value);
  return def;
}

Vec2 CMetaData::GetVec2(const char* name, const Vec2& def) const {
  const CVariant* variant = Find(name);
  if (const Vec2* value = ValueOf<Vec2>(variant)) return *value;
  if (const Vec2x* value = ValueOf<Vec2x>(variant)) return ToFloat(*value);
  return def;
}

Color4 CMetaData::GetColor4(const char* name, const Color4& def) const {
  const Color4* value = ValueOf<Color4>(Find(name));
  return value ? *value : def;
}

bool CMetaData::GetBool(const char* name, bool def) const {
  // The pointer is tested, not the bool, so a stored false is returned as false and does not fall
  // back to the default.
  const bool* value = ValueOf<bool>(Find(name));
  return value ? *value : def;
}

// Shared body of the setters. T selects which present value can be overwritten, and Kind is the
// class made when there is none. NoteValueSet is called on each path that stored something and on
// no path that gave up.
template <typename Kind, typename T>
void CMetaData::SetTyped(const char* name, i32 length, const T& value, T* bound, bool replace) {
  if (length <= 0) return;
  // A name starting with '?' is not looked up, so each set of it appends another entry and
  // `replace` has no effect.
  const u32 index = name[0] == '?' ? kNotFound : IndexOf(name, length);
  if (index != kNotFound) {
    if (!replace) return;
    // Same value kind: the variant object stays and only its value changes, so holders of the
    // variant see the new value. `bound` is used only when a variant is made.
    if (TVariant<T>* present = KindCast<TVariant<T>>(m_Entries[index].m_spVariant.Get())) {
      *present->m_pValue = value;
      NoteValueSet();
      return;
    }
  }
  // Made before the entry is touched, so a failed allocation leaves the old value in place.
  TSmartPtr<CVariant> variant(new (std::nothrow) Kind(value, bound));
  if (!variant) return;
  if (index != kNotFound) {
    // An entry of another kind keeps its name and position; only its variant is exchanged.
    m_Entries[index].m_spVariant = variant;
    NoteValueSet();
    return;
  }
  CMetaName entryName(name, length);
  if (entryName.IsEmpty()) return;  // out of memory: a nameless entry would be dropped
  if (m_Entries.Append(SMetaEntry(std::move(entryName), variant))) NoteValueSet();
}

namespace {

/// The C-text forms' name: null is the empty name, and a text is cut where
/// a string would cut it.
i32 NameLength(const char* name) {
  const i32 length = String::UnitLength(name);
  return length < String::kMaxLength ? length : String::kMaxLength;
}

}  // namespace

// Defines both forms of a setter: the C-text form always replaces, the String form leaves that to
// the caller. ValueParam is how the value is passed, by value for scalars and by const reference
// for structs.
#define VOST_META_SETTER(Setter, Kind, Type, ValueParam)                                    \
  void CMetaData::Setter(const char* name, ValueParam value, Type* bound) {                 \
    SetTyped<Kind, Type>(name, NameLength(name), value, bound, true);                       \
  }                                                                                         \
  void CMetaData::Setter(const String& name, ValueParam value, Type* bound, bool replace) { \
    SetTyped<Kind, Type>(name.GetCStr(), name.GetLength(), value, bound, replace);          \
  }
VOST_META_SETTER(SetReal, CVariantReal, Real32, float)
VOST_META_SETTER(SetUI32, CVariantUI32, u32, u32)
VOST_META_SETTER(SetI32, CVariantI32, i32, i32)
VOST_META_SETTER(SetUI64, CVariantUI64, u64, u64)
VOST_META_SETTER(SetI64, CVariantI64, i64, i64)
VOST_META_SETTER(SetVec3, CVariantVec3, Vec3, const Vec3&)
VOST_META_SETTER(SetVec2, CVariantVec2, Vec2, const Vec2&)
VOST_META_SETTER(SetColor4, CVariantColor4, Color4, const Color4&)
VOST_META_SETTER(SetRect, CVariantRect, Rect, const Rect&)
VOST_META_SETTER(SetBool, CVariantBool, bool, bool)
#undef VOST_META_SETTER

void CMetaData::SetString(const char* name, const char* value, String* bound) {
  SetTyped<CVariantString, String>(name, NameLength(name), String(value), bound, true);
}

void CMetaData::SetString(const String& name, const String& value, String* bound, bool replace) {
  SetTyped<CVariantString, String>(name.GetCStr(), name.GetLength(), value, bound, replace);
}

void CMetaData::SetStringW(const char* name, const char16_t* value, StringW* bound) {
  // Only the value is 16-bit text; the name is narrow, and NameLength measures the name.
  SetTyped<CVariantStringW, StringW>(name, NameLength(name), StringW(value), bound, true);
}

void CMetaData::SetStringW(const String& name, const StringW& value, StringW* bound, bool replace) {
  SetTyped<CVariantStringW, StringW>(name.GetCStr(), name.GetLength(), value, bound, replace);
}

}  // namespace vost
