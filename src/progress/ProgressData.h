#pragma once

// Helpers of the progress folder's own files (not for other folders): the
// database the progress works on, the fallback nodes under the root's child
// "static", and saturating counter steps.
//
// Every lookup of a definition or a progress node answers a usable node: a
// missing node, or one of another class, gives the shared fallback node of
// the wanted class, the child of "static" named after the class's kind name,
// made on first need. "static" lies outside "/savegame", so what is written
// to a fallback node is never saved. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/ClassRecord.h"
#include "foundation/Object.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"

namespace vost {

class CDBManager;

namespace ProgressData {

/// The application's database; null without an application or database.
CDBManager* GetDatabase();
/// The node `path` names in it ("/game.current"); null when missing.
CDBNodePtr GetNode(const char* path);
/// The fallback node made by the record `record`: found under "static",
/// replaced there when it is of another class, made when missing. Null only
/// without a database or when no node can be made.
CDBNodePtr GetFallbackNode(const CClassRecord& record, const CRTTI& type);

template <typename T>
TSmartPtr<T> GetFallback() {
  return TSmartPtr<T>(KindCast<T>(GetFallbackNode(T::ms_ClassRecord, T::ms_RTTI).Get()));
}

/// `node` as a T; null for a node of another class.
template <typename T>
TSmartPtr<T> As(const CDBNodePtr& node) {
  return TSmartPtr<T>(KindCast<T>(node.Get()));
}

/// `node` as a T when it is one, else the fallback.
template <typename T>
TSmartPtr<T> AsOrFallback(const CDBNodePtr& node) {
  TSmartPtr<T> result = As<T>(node);
  return result ? result : GetFallback<T>();
}

/// `value` held within the 32-bit range.
i32 Saturate(i64 value);
/// a + b, held within the 32-bit range.
inline i32 AddSaturating(i32 a, i32 b) { return Saturate(static_cast<i64>(a) + b); }

}  // namespace ProgressData

}  // namespace vost
