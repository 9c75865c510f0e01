/*
 * Cuts paths by plain text search for the last "/"; a backslash is an ordinary character to both
 * part getters, so a path that may hold one goes through Path_Normalize first.
 */
#include "database/DBPath.h"

namespace vost {

namespace {

/// Index of the last `unit` in `text`, or -1.
i32 FindLast(const String& text, char unit) {
  for (i32 i = text.GetLength() - 1; i >= 0; --i) {
    if (text[i] == unit) return i;
  }
  return -1;
}

}  // namespace

String Path_Normalize(const char* text) {
  String result(text);
  result.ReplaceChar('\\', '/');
  return result;
}

String Path_GetFolder(const String& path, bool keepSlash) {
  const i32 slash = FindLast(path, '/');
  if (slash < 0) return String();
  return path.Mid(0, keepSlash ? slash + 1 : slash);
}

String Path_GetFileName(const String& path, bool keepExtension) {
  String name = path.Mid(FindLast(path, '/') + 1, -1);
  if (!keepExtension) {
    // Searched in the name alone, so a dot in a folder never cuts: "a.b/c" gives "c", "x.tar.gz"
    // gives "x.tar".
    const i32 dot = FindLast(name, '.');
    if (dot >= 0) name = name.Mid(0, dot);
  }
  return name;
}

}  // namespace vost
