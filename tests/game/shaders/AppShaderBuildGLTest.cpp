// Building the game's programs on Mesa: the build leaves every program
// object and standalone program for its first draw, which loads it; loaded
// all at once, each links with nothing logged. A program whose source does
// not compile is retried on every draw without stopping the draw, and a file
// name too long for its field is refused.

#include "../../gles/GLCallCounter.h"
#include "AppShaderTestSupport.h"
#include "shaders/AppProgramSetGLES.h"
#include "shaders/AppProgramsGLES.h"
#include "shaders/AppStandaloneGLES.h"

#include <fstream>

namespace vost {
namespace {

using test::AppShaderGL;

TEST_F(AppShaderGL, BuildLeavesEveryProgramForItsFirstDrawAndEachLinks) {
  for (const std::string& line : BuildLog()) ADD_FAILURE() << line;
  const u32 standalone[] = {FourCC("aGRO"), FourCC("aDSS"), FourCC("aDSH"), FourCC("aPRO"),
                            FourCC("aFOF"), FourCC("aFLA"), FourCC("aFAD"), FourCC("aBCF")};
  // Built again from an empty cache: the suite's other tests may have drawn
  // with any program.
  Device().ReloadShaders(1);
  BuildAppShaders();
  for (u32 i = 0; i < kAppProgramCount; ++i) {
    const SAppProgramSource& source = GetAppProgramSource(i);
    EXPECT_EQ(Program(source.m_uId), 0u) << test::TagName(source.m_uId);
    const CAppProgramGLES* object = GetAppProgramGLES(source.m_uId);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetId(), source.m_uId);
    EXPECT_STREQ(object->GetVertexFile(), source.m_pszVertex);
    EXPECT_STREQ(object->GetFragmentFile(), source.m_pszFragment);
  }
  for (u32 id : standalone) EXPECT_EQ(Program(id), 0u) << test::TagName(id);

  // The first draw of a program object and of a standalone program loads it.
  for (CShader* shader :
       {static_cast<CShader*>(&Manager().m_Matte), static_cast<CShader*>(&Manager().m_BoxCircleFadeout)}) {
    CRenderCall record = Record(*shader);
    ASSERT_TRUE(Begin(record));
    shader->EndGL(record);
  }
  EXPECT_NE(Program(FourCC("aMAT")), 0u);
  EXPECT_NE(Program(FourCC("aBCF")), 0u);
  EXPECT_EQ(Program(FourCC("aSHI")), 0u) << "no other program is loaded";

  LoadAppProgramsGLES();
  LoadAppStandaloneProgramsGLES();
  for (u32 i = 0; i < kAppProgramCount; ++i) {
    const u32 id = GetAppProgramSource(i).m_uId;
    EXPECT_NE(Program(id), 0u) << test::TagName(id);
  }
  for (u32 id : standalone) EXPECT_NE(Program(id), 0u) << test::TagName(id);
  EXPECT_TRUE(Log().empty());
}

/// A program object whose fragment source does not compile.
class CBrokenProgram : public CAppProgramCommon {};

TEST_F(AppShaderGL, AProgramThatDoesNotCompileIsRetriedAndTheDrawGoesOn) {
  {
    std::ofstream broken(DataFolder() / "shaders" / "Broken.fsh");
    broken << "precision mediump float;\nvoid main() { gl_FragColor = undeclared; }\n";
  }
  const u32 id = FourCC("tBRK");
  CBrokenProgram program;
  program.Load(id, "Matte.vsh", "Broken.fsh");
  ASSERT_EQ(Log().size(), 1u) << "the first failure is reported";
  EXPECT_EQ(Program(id), 0u);

  ASSERT_TRUE(Cache().UseById(FourCC("aMAT")) != -1);
  const u32 before = CurrentGLProgram();
  CRenderCall record = Record(Manager().m_Matte);
  test::CGLCallCounter counter;
  for (int draw = 0; draw < 2; ++draw) {
    counter.Reset();
    EXPECT_TRUE(program.EnsureLoadedAndApply(*m_spInstance, *m_spRenderEnv, record));
    EXPECT_EQ(counter[test::kGL_glCompileShader], 2u) << "both sources tried again, draw " << draw;
    EXPECT_EQ(counter[test::kGL_glUniform4f] + counter[test::kGL_glUniformMatrix4fv], 0u) << "nothing sent";
    EXPECT_EQ(CurrentGLProgram(), before);
  }
  EXPECT_EQ(Log().size(), 1u) << "later failures are not reported";

  // A file name longer than its field is refused, with nothing loaded.
  const std::string longName(CAppProgramGLES::kNameSize, 'x');
  CBrokenProgram refused;
  refused.Load(FourCC("tLNG"), longName.c_str(), "Matte.fsh");
  EXPECT_EQ(refused.GetId(), 0u);
  EXPECT_STREQ(refused.GetVertexFile(), "");
  EXPECT_EQ(Log().size(), 2u);
  EXPECT_FALSE(refused.EnsureLoaded());
}

}  // namespace
}  // namespace vost
