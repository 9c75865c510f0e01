#pragma once

// ILog: where engine code writes its text output (node dumps, reports).
// CStdLog is the log used when a caller gives none: it discards everything.
// Neither allocates or locks; a log's thread rules are its implementation's.

#include "foundation/Object.h"

#include <cstdarg>

namespace vost {

class ILog : public IObject {
  VOST_DECLARE_RTTI()
 public:
  /// printf-style; formats nothing itself, it hands the arguments to Write.
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)));

  virtual void Write(const char* format, va_list args) = 0;
};

class CStdLog : public ILog {
  VOST_DECLARE_RTTI()
 public:
  void Write(const char* format, va_list args) override;
};

}  // namespace vost
