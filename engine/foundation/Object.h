#pragma once

// The root of the engine's class tree and its run-time type records.
//
// The engine does not use the language's RTTI. A class that wants to be
// recognised at run time declares one static CRTTI record naming its nearest
// recorded ancestor; a type test walks that chain. Records are compared by
// address only, so two classes with the same display name are still distinct.

#include "foundation/Types.h"

namespace vost {

/// A class's type record: display name and the record of its nearest ancestor
/// that has one. Only the root record ("vost::IObject") has a null parent.
struct CRTTI {
  const char* m_pszName;
  const CRTTI* m_pParent;
};

/// Base of every engine class. Holds nothing but its table of virtual
/// operations; its GetRTTI answers with the root record.
class IObject {
 public:
  IObject() = default;
  IObject(const IObject&) = default;
  IObject& operator=(const IObject&) = default;
  virtual ~IObject() = default;

  virtual const CRTTI* GetRTTI() const { return &ms_RTTI; }

  static const CRTTI ms_RTTI;
};

/// True when `wanted` lies on the record chain of `object`; false for null.
inline bool IsKindOf(const IObject* object, const CRTTI* wanted) {
  if (!object) return false;
  for (const CRTTI* r = object->GetRTTI(); r; r = r->m_pParent) {
    if (r == wanted) return true;
  }
  return false;
}

/// The type test on a type record: `type` is `wanted` or descends from it.
inline bool IsTypeKindOf(const CRTTI* type, const CRTTI* wanted) {
  for (const CRTTI* r = type; r; r = r->m_pParent) {
    if (r == wanted) return true;
  }
  return false;
}

template <typename T>
inline bool IsKindOf(const IObject* object) {
  return IsKindOf(object, &T::ms_RTTI);
}

/// The cast form of the type test: `object` as a T, or null when it is null or
/// not of T's kind. T must declare its own record.
template <typename T>
inline T* KindCast(IObject* object) {
  return IsKindOf(object, &T::ms_RTTI) ? static_cast<T*>(object) : nullptr;
}

template <typename T>
inline const T* KindCast(const IObject* object) {
  return IsKindOf(object, &T::ms_RTTI) ? static_cast<const T*>(object) : nullptr;
}

}  // namespace vost

/// In a class body: gives the class its own type record.
#define VOST_DECLARE_RTTI()           \
 public:                              \
  static const ::vost::CRTTI ms_RTTI; \
  const ::vost::CRTTI* GetRTTI() const override { return &ms_RTTI; }

/// In one source file: defines the record of `Class`, displayed as `name`,
/// whose parent is the record of `Parent`.
#define VOST_DEFINE_RTTI(Class, name, Parent) const ::vost::CRTTI Class::ms_RTTI = {name, &Parent::ms_RTTI}

/// For class templates and header-only classes: declares and defines at once.
#define VOST_INLINE_RTTI(name, Parent)                               \
 public:                                                             \
  static constexpr ::vost::CRTTI ms_RTTI = {name, &Parent::ms_RTTI}; \
  const ::vost::CRTTI* GetRTTI() const override { return &ms_RTTI; }
