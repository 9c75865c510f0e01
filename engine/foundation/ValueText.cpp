#include "foundation/ValueText.h"

#include "foundation/Runtime.h"

namespace vost {

namespace {

// Buffer of the scalar forms (127 characters and the terminator).
constexpr size_t kShortText = 128;

void Print(char* buffer, size_t size, i32 value) { SNPrintf(buffer, size, "%d", value); }
void Print(char* buffer, size_t size, u32 value) { SNPrintf(buffer, size, "%u", value); }
void Print(char* buffer, size_t size, i64 value) { SNPrintf(buffer, size, "%lld", static_cast<long long>(value)); }
void Print(char* buffer, size_t size, u64 value) {
  SNPrintf(buffer, size, "%llu", static_cast<unsigned long long>(value));
}
void Print(char* buffer, size_t size, bool value) { StrCopy(buffer, size, value ? "true" : "false"); }
void Print(char* buffer, size_t size, float value) { SNPrintf(buffer, size, "%.2f", static_cast<double>(value)); }

template <size_t kSize, typename V>
String NarrowText(const V& value) {
  char buffer[kSize];
  buffer[0] = 0;
  Print(buffer, kSize, value);
  return String(buffer, static_cast<i32>(StrLen(buffer)));
}

// The texts are ASCII, so widening each byte gives the same characters.
template <size_t kSize, typename V>
StringW WideText(const V& value) {
  char buffer[kSize];
  buffer[0] = 0;
  Print(buffer, kSize, value);
  return StringW(buffer, static_cast<i32>(StrLen(buffer)));
}

}  // namespace

String ToString(i32 value) { return NarrowText<kShortText>(value); }
String ToString(u32 value) { return NarrowText<kShortText>(value); }
String ToString(i64 value) { return NarrowText<kShortText>(value); }
String ToString(u64 value) { return NarrowText<kShortText>(value); }
String ToString(bool value) { return NarrowText<kShortText>(value); }
String ToString(float value) { return NarrowText<kShortText>(value); }

StringW ToStringW(i32 value) { return WideText<kShortText>(value); }
StringW ToStringW(u32 value) { return WideText<kShortText>(value); }
StringW ToStringW(i64 value) { return WideText<kShortText>(value); }
StringW ToStringW(u64 value) { return WideText<kShortText>(value); }
StringW ToStringW(bool value) { return WideText<kShortText>(value); }
StringW ToStringW(float value) { return WideText<kShortText>(value); }

}  // namespace vost
