#pragma once

// ILog: where engine code writes its text output (node dumps, reports).
// CStdLog is the log used when a caller gives none: it discards everything.
// Neither allocates or locks; a log's thread rules are its implementation's.
//
// CStdoutLog: the programs' log (the tools print their listings through it):
// each text is formatted whole, however long, and handed to Put, which
// writes it to the standard output; a program overrides Put to filter the
// text on its way. Allocates a block for a text of 512 bytes or more (and
// drops the text when that fails). One thread at a time.

#include "foundation/Object.h"

#include <cstdarg>
#include <cstddef>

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

class CStdoutLog : public ILog {
  VOST_DECLARE_RTTI()
 public:
  void Write(const char* format, va_list args) override;

 protected:
  /// The formatted text, `length` bytes (terminated after them); written to
  /// stdout as it is.
  virtual void Put(const char* text, size_t length);
};

}  // namespace vost
