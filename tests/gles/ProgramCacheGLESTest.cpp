// The program cache on Mesa, reading its sources from a scratch data folder.

#include "../files/FileTestSupport.h"
#include "../platform_linux/GLTestSupport.h"
#include "GLCallCounter.h"
#include "files/FileDevice.h"
#include "foundation/FourCC.h"
#include "gles/GLES.h"
#include "gles/GLState.h"
#include "gles/ProgramCacheGLES.h"

#include <gtest/gtest.h>

#include <string>

using namespace vost;
using namespace vost::test;

namespace {

// Checks that the cache builds programs from shader files, finds them again by id, switches
// between them and frees them, on a real GL context. The fixture writes small shaders whose
// fragment colour is constant, so one pixel read back tells which source was used. Tests load
// programs through the cache, then compare its answers with three witnesses: the driver's own
// state, a count of files opened and a count of GL calls. A call counter sees just the calls made
// after it is created, so its place in a test matters.
const char* const kPositionVertex =
    "attribute vec2 a_position;\n"
    "void main() { gl_Position = vec4(a_position, 0.0, 1.0); }\n";

// The colour is pasted in as text, so it must be four comma-separated GLSL numbers. The precision
// line is required: GLSL ES gives fragment shaders no default float precision.
std::string SolidFragment(const char* rgba) {
  return std::string("precision mediump float;\nvoid main() { gl_FragColor = vec4(") + rgba + "); }\n";
}

// A file device that counts what is opened through it.
class CCountingDevice : public CFileDevice {
 public:
  using CFileDevice::CFileDevice;
  TSmartPtr<IFile> Open(const char* path, bool compressed) override {
    // Counted before the base class tries the file, so attempts that fail count too.
    ++m_uOpens;
    return CFileDevice::Open(path, compressed);
  }
  u32 m_uOpens = 0;
};

class ProgramCacheGLES : public CGLTest {
 protected:
  void SetUp() override {
    CGLTest::SetUp();
    // A fatal failure in the base SetUp only returns from that function. Stopping here leaves the
    // cache null, which TearDown's reset accepts.
    if (HasFatalFailure()) return;
    m_spFiles = std::make_unique<CCountingDevice>(m_Scratch.GetPath().c_str(), m_Scratch.GetPath().c_str());
    m_spCache = std::make_unique<CProgramCacheGLES>(m_spFiles.get());
    m_spCache->SetLog(&m_Log);
    Write("shaders/pos.vsh", kPositionVertex);
    Write("shaders/red.fsh", SolidFragment("1.0, 0.0, 0.0, 1.0"));
    Write("shaders/vost/blue.fsh", SolidFragment("0.0, 0.0, 1.0, 1.0"));
    // In both folders: the game's own folder wins.
    Write("shaders/both.fsh", SolidFragment("0.0, 1.0, 0.0, 1.0"));
    // White here against green in "shaders/" makes the colour tell which folder was read.
    Write("shaders/vost/both.fsh", SolidFragment("1.0, 1.0, 1.0, 1.0"));
  }
  void TearDown() override {
    // The cache deletes GL objects: it ends while the context is current.
    m_spCache.reset();
    CGLTest::TearDown();
  }

  void Write(const std::string& name, const std::string& text) { WriteFile(m_Scratch.GetPath(), name, ToBytes(text)); }

  // Fills the surface through `program` and answers the colour of its
  // middle pixel, read back from GL.
  std::array<u8, 4> DrawWith(CProgramGLES* program) {
    static const float kQuad[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    // Use answers 1 after a switch and 0 when the program was already current; both are fine here,
    // and just -1 fails.
    EXPECT_EQ(m_spCache->Use(program) >= 0, true);
    const i32 location = m_spCache->GetAttribLocation(program, "a_position");
    EXPECT_GE(location, 0);
    // Blending, depth, culling or a colour mask left by earlier drawing could change or drop the
    // pixel. With them neutral, it holds exactly what the fragment shader wrote.
    GLState::Disable(GL_BLEND);
    GLState::Disable(GL_DEPTH_TEST);
    GLState::Disable(GL_CULL_FACE);
    GLState::SetColorMask(1, 1, 1, 1);
    // With a buffer bound, GL would read the kQuad pointer below as an offset into that buffer
    // instead of as client memory.
    GLState::BindBuffer(GL_ARRAY_BUFFER, 0);
    GLState::EnableVertexAttribArray(static_cast<u32>(location));
    GLES::VertexAttribPointer(static_cast<u32>(location), 2, GL_FLOAT, false, 0, kQuad);
    GLES::DrawArrays(GL_TRIANGLE_STRIP, 0, 4);
    GLState::DisableVertexAttribArray(static_cast<u32>(location));
    // Starts as zeros. The colours expected by the tests have alpha 255, so a pixel that was not
    // filled in cannot match one.
    std::array<u8, 4> pixel{};
    EXPECT_TRUE(m_Surface.ReadPixels(kWidth / 2, kHeight / 2, 1, 1, pixel.data()));
    return pixel;
  }

  // Asks the driver directly, not the cache, so a cache whose record has drifted from GL is
  // caught.
  i32 CurrentGLProgram() {
    GLint program = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    return program;
  }

  ScratchDir m_Scratch;
  CRecordLog m_Log;
  // Declared before the cache, which is given raw pointers to this device and to the log: members
  // are destroyed in reverse order, so the cache goes first.
  std::unique_ptr<CCountingDevice> m_spFiles;
  std::unique_ptr<CProgramCacheGLES> m_spCache;
};

constexpr u32 kCopy = FourCCMsbFirst("COPY");
constexpr u32 kGaus = FourCCMsbFirst("GAUS");

}  // namespace

// Needs no GL context, hence no fixture. The first letter lands in the top byte: G, A, U, S are
// 0x47, 0x41, 0x55, 0x53, giving 0x47415553.
TEST(ProgramIds, AreMultiCharacterConstantsInTheirBuckets) {
  EXPECT_EQ(kGaus, 0x47415553u);
  EXPECT_EQ(kCopy, 0x434F5059u);
  EXPECT_EQ(CProgramCacheGLES::ProgramMap::GetBucket(kGaus), 132u);
  EXPECT_EQ(CProgramCacheGLES::ProgramMap::GetBucket(kCopy), 125u);
  EXPECT_EQ(CProgramCacheGLES::ProgramMap::GetBucket(FourCCMsbFirst("EMRP")), 218u);
  EXPECT_EQ(CProgramCacheGLES::ProgramMap::kBucketCount, 256u);
}

TEST_F(ProgramCacheGLES, BuildsProgramsThatDrawTheirSourcesColours) {
  CProgramGLES* red = m_spCache->Load(kCopy, "pos.vsh", "red.fsh");
  ASSERT_NE(red, nullptr) << m_Log.m_Text;
  EXPECT_EQ(m_spCache->GetCurrent(), nullptr) << "Load makes nothing current";
  EXPECT_EQ(DrawWith(red), (std::array<u8, 4>{255, 0, 0, 255}));

  // A source only under "shaders/vost/" is found; one in both folders is
  // taken from "shaders/".
  CProgramGLES* blue = m_spCache->Load("pos.vsh", "blue.fsh");
  ASSERT_NE(blue, nullptr) << m_Log.m_Text;
  EXPECT_EQ(DrawWith(blue), (std::array<u8, 4>{0, 0, 255, 255}));
  CProgramGLES* green = m_spCache->Load("pos.vsh", "both.fsh");
  ASSERT_NE(green, nullptr) << m_Log.m_Text;
  EXPECT_EQ(DrawWith(green), (std::array<u8, 4>{0, 255, 0, 255}));
  EXPECT_EQ(m_spCache->GetUniformLocation(green, "u_nothing"), -1);
  EXPECT_EQ(m_spCache->GetAttribLocation(green, "a_nothing"), -1);
  // Neither the unknown names, answered with -1, nor the fallback to the second folder for
  // blue.fsh is logged as an error.
  EXPECT_TRUE(m_Log.m_Text.empty());
}

TEST_F(ProgramCacheGLES, ANamedProgramIsFoundAgainWithoutItsFiles) {
  CProgramGLES* first = m_spCache->Load(kCopy, "pos.vsh", "red.fsh");
  ASSERT_NE(first, nullptr);
  const u32 opens = m_spFiles->m_uOpens;
  // The id alone decides: the file names are not compared with those of the first Load, and not
  // even a failed open is attempted.
  EXPECT_EQ(m_spCache->Load(kCopy, "missing.vsh", "missing.fsh"), first);
  EXPECT_EQ(m_spFiles->m_uOpens, opens);

  // Anonymous programs are built every time.
  CProgramGLES* a = m_spCache->Load("pos.vsh", "red.fsh");
  CProgramGLES* b = m_spCache->Load("pos.vsh", "red.fsh");
  ASSERT_NE(a, nullptr);
  EXPECT_NE(a, b);
  EXPECT_NE(a->m_uProgram, b->m_uProgram);
  // One named program and two anonymous ones.
  EXPECT_EQ(m_spCache->GetProgramCount(), 3u);
}

TEST_F(ProgramCacheGLES, SourcesHoldOneTo32765Bytes) {
  // The text ends by opening a line comment, so the padding of x's sets the exact length and the
  // shader still compiles. 32765 bytes is the last length accepted, 32766 the first refused.
  const std::string body = std::string(kPositionVertex) + "//";
  Write("shaders/longest.vsh", body + std::string(32765 - body.size(), 'x'));
  Write("shaders/too_long.vsh", body + std::string(32766 - body.size(), 'x'));
  Write("shaders/empty.vsh", "");
  String text;
  EXPECT_TRUE(m_spCache->ReadSource("shaders/longest.vsh", text));
  EXPECT_EQ(text.GetLength(), 32765);
  EXPECT_FALSE(m_spCache->ReadSource("shaders/too_long.vsh", text));
  EXPECT_FALSE(m_spCache->ReadSource("shaders/empty.vsh", text));
  EXPECT_FALSE(m_spCache->ReadSource("shaders/absent.vsh", text));
  EXPECT_NE(m_spCache->Load("longest.vsh", "red.fsh"), nullptr) << m_Log.m_Text;

  // An empty or too long source under "shaders/" counts as missing: the
  // search goes on in "shaders/vost/".
  Write("shaders/vost/too_long.vsh", kPositionVertex);
  Write("shaders/vost/empty.vsh", kPositionVertex);
  for (const char* name : {"too_long.vsh", "empty.vsh"}) {
    String path(name);
    // The path is both input and output: on success it becomes the full name of the file found,
    // and on failure it stays as given.
    ASSERT_TRUE(m_spCache->FindSource(path, text)) << name;
    EXPECT_EQ(path, (std::string("shaders/vost/") + name).c_str());
    EXPECT_EQ(text, kPositionVertex);
  }
  String missing("absent.vsh");
  EXPECT_FALSE(m_spCache->FindSource(missing, text));
  EXPECT_EQ(missing, "absent.vsh");

  CGLCallCounter calls;
  EXPECT_EQ(m_spCache->Load(kGaus, "absent.vsh", "red.fsh"), nullptr);
  EXPECT_EQ(calls.Total(), 0u) << "no GL object for a missing source";
}

TEST_F(ProgramCacheGLES, UseByIdAndUse) {
  CProgramGLES* copy = m_spCache->Load(kCopy, "pos.vsh", "red.fsh");
  CProgramGLES* gaus = m_spCache->Load(kGaus, "pos.vsh", "blue.fsh");
  CProgramGLES* anonymous = m_spCache->Load("pos.vsh", "blue.fsh");
  ASSERT_TRUE(copy && gaus && anonymous);

  CGLCallCounter calls;
  EXPECT_EQ(m_spCache->UseById(kCopy), 1);
  EXPECT_EQ(CurrentGLProgram(), static_cast<i32>(copy->m_uProgram));
  EXPECT_EQ(m_spCache->UseById(kCopy), 0);
  EXPECT_EQ(m_spCache->Use(copy), 0);
  // Three requests for the same program cost one glUseProgram.
  EXPECT_EQ(calls[kGL_glUseProgram], 1u);
  // An unknown id answers -1 and leaves the current program in place, in the cache and in GL.
  EXPECT_EQ(m_spCache->UseById(FourCCMsbFirst("NONE")), -1);
  EXPECT_EQ(m_spCache->GetCurrent(), copy);
  EXPECT_EQ(CurrentGLProgram(), static_cast<i32>(copy->m_uProgram));
  EXPECT_EQ(m_spCache->UseById(kGaus), 1);
  EXPECT_EQ(m_spCache->GetCurrent(), gaus);

  EXPECT_EQ(m_spCache->Use(anonymous), 1);
  EXPECT_EQ(CurrentGLProgram(), static_cast<i32>(anonymous->m_uProgram));
  // Null unbinds. It answers -1 when a program was current and 0 when none was, so a negative
  // result from Use does not mean that nothing changed.
  EXPECT_EQ(m_spCache->Use(nullptr), -1);
  EXPECT_EQ(CurrentGLProgram(), 0);
  calls.Reset();
  EXPECT_EQ(m_spCache->Use(nullptr), 0);
  EXPECT_EQ(calls[kGL_glUseProgram], 0u);

  // UseById compares ids: a program made current by Use is recognised.
  m_spCache->Use(gaus);
  calls.Reset();
  EXPECT_EQ(m_spCache->UseById(kGaus), 0);
  EXPECT_EQ(calls[kGL_glUseProgram], 0u);
}

TEST_F(ProgramCacheGLES, ReleasingNamedProgramsKeepsAnonymousOnes) {
  CProgramGLES* anonymous = m_spCache->Load("pos.vsh", "red.fsh");
  CProgramGLES* copy = m_spCache->Load(kCopy, "pos.vsh", "red.fsh");
  CProgramGLES* gaus = m_spCache->Load(kGaus, "pos.vsh", "blue.fsh");
  ASSERT_TRUE(anonymous && copy && gaus);
  // The GL names are copied now because the two program pointers must not be followed after the
  // release.
  const u32 copyName = copy->m_uProgram, gausName = gaus->m_uProgram;
  // Makes one of the programs about to be released the current one, the harder case for the
  // release.
  ASSERT_EQ(m_spCache->UseById(kGaus), 1);

  m_spCache->ReleaseNamedPrograms();
  EXPECT_EQ(m_spCache->GetCurrent(), nullptr);
  EXPECT_EQ(m_spCache->GetProgramCount(), 1u);
  EXPECT_EQ(m_spCache->UseById(kCopy), -1);
  EXPECT_EQ(m_spCache->UseById(kGaus), -1);
  EXPECT_FALSE(glIsProgram(copyName));
  EXPECT_TRUE(glIsProgram(anonymous->m_uProgram));
  EXPECT_EQ(DrawWith(anonymous), (std::array<u8, 4>{255, 0, 0, 255}));
  // GL keeps the program that was in use until another one is.
  EXPECT_FALSE(glIsProgram(gausName));

  // Named programs come back from their files on the next Load.
  CProgramGLES* again = m_spCache->Load(kGaus, "pos.vsh", "both.fsh");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(m_spCache->UseById(kGaus), 1);
  // Green comes from both.fsh. Had the old program under this id survived, the pixel would be
  // blue.
  EXPECT_EQ(DrawWith(again), (std::array<u8, 4>{0, 255, 0, 255}));
}

TEST_F(ProgramCacheGLES, FailuresDeleteWhatTheyMadeAndReportTheInfoLog) {
  Write("shaders/broken.fsh", "precision mediump float;\nvoid main() { gl_FragColor = undeclared_thing; }\n");
  // The fragment shader reads a varying the vertex shader never declares.
  Write("shaders/unlinked.fsh",
        "precision mediump float;\nvarying vec4 v_colour;\n"
        "void main() { gl_FragColor = v_colour; }\n");
  CGLCallCounter calls;
  EXPECT_EQ(m_spCache->Load(kCopy, "pos.vsh", "broken.fsh"), nullptr);
  // Both shaders exist by the time the fragment source fails to compile, so both must be deleted,
  // and no program object is made yet.
  EXPECT_EQ(calls[kGL_glCreateShader], 2u);
  EXPECT_EQ(calls[kGL_glDeleteShader], 2u);
  EXPECT_EQ(calls[kGL_glCreateProgram], 0u);
  EXPECT_NE(m_Log.m_Text.find("shaders/broken.fsh"), std::string::npos) << m_Log.m_Text;
  EXPECT_NE(m_Log.m_Text.find("undeclared_thing"), std::string::npos) << m_Log.m_Text;
  EXPECT_NE(std::string(CProgramCacheGLES::GetLastInfoLog()).find("undeclared_thing"), std::string::npos);

  // Cleared so that the text found below can come only from the link failure.
  m_Log.m_Text.clear();
  calls.Reset();
  EXPECT_EQ(m_spCache->Load(kCopy, "pos.vsh", "unlinked.fsh"), nullptr);
  // Reaching glCreateProgram under the same id shows that the failed Load before it left no entry
  // behind.
  EXPECT_EQ(calls[kGL_glCreateProgram], 1u);
  EXPECT_EQ(calls[kGL_glDeleteProgram], 1u);
  EXPECT_EQ(calls[kGL_glDeleteShader], 2u);
  EXPECT_NE(m_Log.m_Text.find("does not link"), std::string::npos) << m_Log.m_Text;
  EXPECT_EQ(m_spCache->GetProgramCount(), 0u);
  EXPECT_EQ(m_spCache->UseById(kCopy), -1);
}

TEST_F(ProgramCacheGLES, EndingTheCacheDeletesEveryProgram) {
  ASSERT_NE(m_spCache->Load("pos.vsh", "red.fsh"), nullptr);
  ASSERT_NE(m_spCache->Load(kCopy, "pos.vsh", "red.fsh"), nullptr);
  ASSERT_EQ(m_spCache->UseById(kCopy), 1);
  // Created after the loads, so it counts just what ending the cache does.
  CGLCallCounter calls;
  m_spCache.reset();
  EXPECT_EQ(calls[kGL_glDeleteProgram], 2u);
  // Two shaders for each of the two programs: they are not shared, even though both programs use
  // the same sources, and they live until their program ends.
  EXPECT_EQ(calls[kGL_glDeleteShader], 4u);
  // Deleting a program in use only marks it, and GL would go on reporting its name. Zero shows
  // that it was also unbound.
  EXPECT_EQ(CurrentGLProgram(), 0);
}
