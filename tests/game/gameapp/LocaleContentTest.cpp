// The game's text tables as the game reads them: every text written in a
// table's source is a child of its "strings" node, where the locale reads
// texts, and no id is given twice. A text nested one level too deep (an
// entry opened before the previous one is closed) still compiles, but the
// game never finds it and shows its key instead.

#include "files/FileDevice.h"
#include "files/LocaleFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>

namespace vost::test {
namespace {

TEST(LocaleContentTest, EveryTextIsOneTopLevelEntryOfItsTable) {
  const std::filesystem::path folder = VOST_SOURCE_DIR "/data/locale";
  u32 tables = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".hxx") continue;
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    ++tables;

    CFileDevice device(folder.string().c_str(), nullptr);
    CLocaleFile file;
    ASSERT_TRUE(file.Load(&device, name.c_str()));
    std::set<std::string> read;
    for (u32 i = 0; i < file.GetCount(); ++i) {
      EXPECT_TRUE(read.insert(file.GetId(i).GetCStr()).second) << "id given twice: " << file.GetId(i).GetCStr();
    }

    std::ifstream source(entry.path());
    const std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    const std::regex id("string id = \"([^\"]*)\"");
    u32 written = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), id); it != std::sregex_iterator(); ++it) {
      ++written;
      EXPECT_TRUE(read.count((*it)[1].str())) << "not a text of \"strings\": " << (*it)[1].str();
    }
    EXPECT_EQ(written, file.GetCount());
  }
  EXPECT_GE(tables, 2u);
}

}  // namespace
}  // namespace vost::test
