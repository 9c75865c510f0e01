/*
 * Parses a frame count with strtoull behind a check of its own, and prints log lines through
 * vfprintf.
 */
#include "platform/linux/RunReport.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace vost {
namespace Platform {

bool ParseFrameCount(const char* text, u32& out) {
  // strtoull alone would skip leading spaces and take a sign.
  if (!text || *text < '0' || *text > '9') return false;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // "12x" stops at the x; an overflow gives ULLONG_MAX, above the limit.
  if (*end || value > kMaxFrameCount) return false;
  out = static_cast<u32>(value);
  return true;
}

void Report(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}

}  // namespace Platform
}  // namespace vost
