// Building the game's programs on Mesa: the build loads every program
// object and standalone program but the circular fade, each linking with
// nothing logged, and each program object draws nothing once at its load; the
// circular fade loads at its first draw. A program whose source does not
// compile is retried on every draw without stopping the draw, and a file
// name too long for its field is refused.

#include "../../gles/GLCallCounter.h"
#include "AppShaderTestSupport.h"
#include "shaders/AppProgramSetGLES.h"
#include "shaders/AppProgramsGLES.h"

#include <fstream>

namespace vost {
namespace {

using test::AppShaderGL;

TEST_F(AppShaderGL, BuildLoadsEveryProgramButTheCircularFadeAndEachLinks) {
  for (const std::string& line : BuildLog()) ADD_FAILURE() << line;
  // Built again from an empty cache: the suite's other tests may have drawn
  // with any program.
  Device().ReloadShaders(1);
  ASSERT_EQ(Program(FourCC("aMAT")), 0u);
  test::CGLCallCounter counter;
  BuildAppShaders();
  for (u32 i = 0; i < kAppProgramCount; ++i) {
    const SAppProgramSource& source = GetAppProgramSource(i);
    EXPECT_NE(Program(source.m_uId), 0u) << test::TagName(source.m_uId);
    const CAppProgramGLES* object = GetAppProgramGLES(source.m_uId);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetId(), source.m_uId);
    EXPECT_STREQ(object->GetVertexFile(), source.m_pszVertex);
    EXPECT_STREQ(object->GetFragmentFile(), source.m_pszFragment);
  }
  EXPECT_EQ(counter[test::kGL_glDrawArrays], kAppProgramCount) << "one empty draw after each program object's load";
  for (u32 id : {FourCC("aGRO"), FourCC("aDSS"), FourCC("aDSH"), FourCC("aPRO"), FourCC("aFOF"), FourCC("aFLA"),
                 FourCC("aFAD")}) {
    EXPECT_NE(Program(id), 0u) << test::TagName(id);
  }
  EXPECT_EQ(Program(FourCC("aBCF")), 0u);

  CRenderCall record = Record(Manager().m_BoxCircleFadeout);
  ASSERT_TRUE(Begin(record));
  EXPECT_EQ(CurrentId(), FourCC("aBCF"));
  Manager().m_BoxCircleFadeout.EndGL(record);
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
