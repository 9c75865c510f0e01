/*
 * Log packs its variable arguments for the virtual Write; CStdoutLog formats them there and passes
 * the finished text to Put.
 */
#include "foundation/Log.h"

#include "foundation/Runtime.h"

#include <cstdio>
#include <new>

namespace vost {

VOST_DEFINE_RTTI(ILog, "ILog", IObject);
VOST_DEFINE_RTTI(CStdLog, "CStdLog", ILog);
VOST_DEFINE_RTTI(CStdoutLog, "CStdoutLog", ILog);

void ILog::Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Write(format, args);
  va_end(args);
}

void CStdLog::Write(const char*, va_list) {}

void CStdoutLog::Write(const char* format, va_list args) {
  char local[512];
  va_list copy;
  // Formatting uses up a va_list, so the first pass takes a copy and args stays fresh for the
  // second.
  va_copy(copy, args);
  const int length = VSNPrintf(local, sizeof local, format, copy);
  va_end(copy);
  if (length <= 0) return;
  const size_t size = static_cast<size_t>(length) + 1;
  // 511 characters plus the terminator just fit; 512 need the heap block.
  if (size <= sizeof local) {
    Put(local, size - 1);
    return;
  }
  char* text = new (std::nothrow) char[size];
  if (!text) return;
  VSNPrintf(text, size, format, args);
  Put(text, size - 1);
  delete[] text;
}

void CStdoutLog::Put(const char* text, size_t length) { std::fwrite(text, 1, length, stdout); }

}  // namespace vost
