#pragma once

// Path helpers of the database loaders (also used by the texture loaders):
// slash normalisation and the folder and file-name parts of a path. Paths
// here are plain text: nothing is resolved or checked against the disk. Each
// returns a new string; none keeps state.

#include "foundation/String.h"

namespace vost {

/// A copy of `text` in which every backslash became "/" (null: empty).
String Path_Normalize(const char* text);

/// The text before the last "/", with that "/" when `keepSlash` is set; empty
/// when the path has no "/".
String Path_GetFolder(const String& path, bool keepSlash);

/// The text after the last "/" (the whole path when it has none); without
/// `keepExtension` cut before the last "." of that name.
String Path_GetFileName(const String& path, bool keepExtension);

}  // namespace vost
