// The images the game's database names by text, as data/db holds them:
// each is one of the front end's plate (data/art/ui). A name the plate
// lacks finds no tile, and the screen that draws it leaves its place empty
// without a word.

#include "foundation/Types.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace vost::test {
namespace {

TEST(ImageContentTest, EveryImageTheDatabaseNamesIsOneOfThePlates) {
  const std::filesystem::path art = VOST_SOURCE_DIR "/data/art/ui";
  const std::regex named("string (box|icon) = \"([^\"]+)\"");
  u32 names = 0;
  for (const auto& entry : std::filesystem::directory_iterator(VOST_SOURCE_DIR "/data/db")) {
    if (entry.path().extension() != ".hxx") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream source(entry.path());
    const std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    for (auto it = std::sregex_iterator(text.begin(), text.end(), named); it != std::sregex_iterator(); ++it) {
      ++names;
      const std::string image = (*it)[2].str();
      EXPECT_TRUE(std::filesystem::exists(art / (image + ".png"))) << image;
    }
  }
  EXPECT_GE(names, 50u);
}

}  // namespace
}  // namespace vost::test
