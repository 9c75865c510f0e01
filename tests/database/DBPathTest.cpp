// The path helpers of the database loaders.

#include "database/DBPath.h"

#include <gtest/gtest.h>

using namespace vost;

TEST(DBPathTest, NormalizeTurnsBackslashesIntoSlashes) {
  EXPECT_STREQ(Path_Normalize("data\\db\\fx*.hxx").GetCStr(), "data/db/fx*.hxx");
  EXPECT_STREQ(Path_Normalize("a/b").GetCStr(), "a/b");
  // A null path yields an empty string, not a null pointer: EXPECT_STREQ tells the two apart.
  EXPECT_STREQ(Path_Normalize(nullptr).GetCStr(), "");
}

TEST(DBPathTest, FolderAndFileNameParts) {
  struct Case {
    const char* path;
    const char* folder;
    const char* folderWithSlash;
    const char* name;
    const char* nameWithoutExtension;
  };
  // The flag of Path_GetFolder matters most for "/root": without the slash its folder is "", the
  // same as for a bare name, while with it the folder is "/". An extension starts at the last dot
  // of the file name, so "a.tar.gz" becomes "a.tar", and the dot in "dir.d/file" cuts nothing.
  const Case cases[] = {
      {"data/db/a.hxx", "data/db", "data/db/", "a.hxx", "a"},
      {"a.tar.gz", "", "", "a.tar.gz", "a.tar"},
      {"data/db/", "data/db", "data/db/", "", ""},
      {"/root", "", "/", "root", "root"},
      {"dir.d/file", "dir.d", "dir.d/", "file", "file"},
      {"", "", "", "", ""},
      // Only "/" separates: the backslash is an ordinary character here.
      {"a\\b.c", "", "", "a\\b.c", "a\\b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_STREQ(Path_GetFolder(c.path, false).GetCStr(), c.folder);
    EXPECT_STREQ(Path_GetFolder(c.path, true).GetCStr(), c.folderWithSlash);
    EXPECT_STREQ(Path_GetFileName(c.path, true).GetCStr(), c.name);
    EXPECT_STREQ(Path_GetFileName(c.path, false).GetCStr(), c.nameWithoutExtension);
  }
}
