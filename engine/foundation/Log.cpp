#include "foundation/Log.h"

namespace vost {

VOST_DEFINE_RTTI(ILog, "ILog", IObject);
VOST_DEFINE_RTTI(CStdLog, "CStdLog", ILog);

void ILog::Log(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Write(format, args);
  va_end(args);
}

void CStdLog::Write(const char*, va_list) {}

}  // namespace vost
