#pragma once

// The text forms of values: the exact texts that variants print and that the
// database text writer stores. Each form is the C formatter's output for a
// fixed format, made in a local buffer of 128 characters and so cut after
// 127. The wide forms are the same texts with one 16-bit unit per character.
// Only the result string allocates. Reentrant.

#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

/// "%d" (8- and 16-bit values promote to this form, sign-extended).
String ToString(i32 value);
/// "%u" (8- and 16-bit unsigned values are zero-extended).
String ToString(u32 value);
/// "%lld".
String ToString(i64 value);
/// "%llu".
String ToString(u64 value);
/// "true" or "false".
String ToString(bool value);
/// "%.2f" of the value as a double.
String ToString(float value);

StringW ToStringW(i32 value);
StringW ToStringW(u32 value);
StringW ToStringW(i64 value);
StringW ToStringW(u64 value);
StringW ToStringW(bool value);
StringW ToStringW(float value);

}  // namespace vost
