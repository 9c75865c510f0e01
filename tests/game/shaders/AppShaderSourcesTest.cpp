// The game's shader sources pass the reference GLSL ES 1.00 front end, and
// every file the program catalogue names is there (in the game's folder or,
// for the shared fragment sources, the engine's).

#include "../../foundation/ExternalTool.h"
#include "shaders/AppProgramSetGLES.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vost {
namespace {

const std::filesystem::path kGameSources = std::filesystem::path(VOST_SOURCE_DIR) / "data/archives/shaders/shaders";

TEST(AppShaderSources, PassTheReferenceCompilerAsGLSLES100) {
  std::string vertex, fragment;
  u32 count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kGameSources)) {
    if (!entry.is_regular_file()) continue;
    (entry.path().extension() == ".vsh" ? vertex : fragment) += " '" + entry.path().string() + "'";
    ++count;
  }
  // 29 vertex and 29 fragment files of the program objects, 8 pairs of the
  // standalone programs.
  EXPECT_EQ(count, 74u);
  // No #version line: the reference front end reads them as ES 100.
  test::RunTool("glslangValidator -S vert" + vertex);
  test::RunTool("glslangValidator -S frag" + fragment);
}

TEST(AppShaderSources, EveryCataloguedFileExists) {
  for (u32 i = 0; i < kAppProgramCount; ++i) {
    const SAppProgramSource& source = GetAppProgramSource(i);
    for (const char* file : {source.m_pszVertex, source.m_pszFragment}) {
      EXPECT_TRUE(std::filesystem::exists(kGameSources / file) || std::filesystem::exists(kGameSources / "vost" / file))
          << file;
    }
  }
}

}  // namespace
}  // namespace vost
