// CDBNodePtr: the one-line answers to "where was this defined".

#include "database/DBNodePtr.h"

namespace vost {

namespace {

/// "file(line) : 'name'" and the line end. The name is appended rather than
/// formatted, so that a long one is not cut short of its closing quote.
String SourceLine(const String& name) {
  // No source positions are kept: the file is empty and the line 0.
  String text;
  text.Format("%s(%d) : '", "", 0);
  text.Append(name);
  text.Append("'\r\n");
  return text;
}

}  // namespace

String CDBNodePtr::DescribeSource() const {
  if (IsNull()) return String("Who: Invalid node.\r\n");
  return SourceLine(GetName());
}

String CDBNodePtr::DescribeParamSource(const String& param) const {
  if (IsNull()) return String("Invalid node.\r\n");
  if (!Get()->Find(param.GetCStr())) {
    String text("Invalid parameter. '");
    text.Append(param);
    text.Append("'\r\n");
    return text;
  }
  return SourceLine(param);
}

}  // namespace vost
