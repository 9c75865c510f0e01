/*
 * Checks which EGL context a thread gets from a context holder, when that context is made or let
 * go, and that the state shadow in front of GL follows it. The main thread gets the holder's main
 * context, another thread a second one that shares its objects, and a window's context can take
 * the main one's place until it is released. Several tests use the one shared holder, which
 * outlives them, so a test that makes another context current ends by making the shared one
 * current again.
 */
#include "GLTestSupport.h"
#include "gles/GLES.h"
#include "gles/GLState.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>

using namespace vost;
using vost::test::CGLTest;

using LinuxGLContext = CGLTest;

TEST_F(LinuxGLContext, TheMainThreadGetsAnOpenGLESContext) {
  CLinuxGLContext& shared = CLinuxGLContext::GetShared();
  EXPECT_TRUE(CLinuxGLContext::IsMainThread());
  EXPECT_EQ(eglGetCurrentContext(), shared.GetMainContext());
  EXPECT_EQ(shared.GetContext(), shared.GetMainContext());
  EXPECT_EQ(shared.SetCurrentContext(), shared.GetMainContext()) << "already current: the same context";
  const char* version = reinterpret_cast<const char*>(GLES::GetString(GL_VERSION));
  ASSERT_NE(version, nullptr);
  // Level 2 asked; Mesa answers with a later ES version, which runs ES 2.
  EXPECT_EQ(std::string(version).rfind("OpenGL ES ", 0), 0u) << version;
}

TEST_F(LinuxGLContext, AClearReadsBackAsTheClearColour) {
  // With 8 bits a channel the values read back are the fraction times 255: 0.2 gives 51 and 0.6
  // gives 153.
  GLES::ClearColor(1.0f, 0.2f, 0.0f, 0.6f);
  GLState::Clear(GL_COLOR_BUFFER_BIT);
  const std::vector<u8> pixels = ReadSurface();
  for (size_t i = 0; i < pixels.size(); i += 4) {
    ASSERT_EQ(pixels[i + 0], 255) << i;
    ASSERT_EQ(pixels[i + 1], 51) << i;
    ASSERT_EQ(pixels[i + 2], 0) << i;
    ASSERT_EQ(pixels[i + 3], 153) << i;
  }
}

TEST_F(LinuxGLContext, AnotherThreadGetsTheSecondContextWhichSharesObjects) {
  CLinuxGLContext& shared = CLinuxGLContext::GetShared();
  u32 buffer = 0;
  GLES::GenBuffers(1, &buffer);
  // GenBuffers just reserves a name; the first bind makes the object, without which IsBuffer would
  // say no here and on the worker.
  GLState::BindBuffer(GL_ARRAY_BUFFER, buffer);
  GLState::BindBuffer(GL_ARRAY_BUFFER, 0);
  ASSERT_TRUE(GLES::IsBuffer(buffer));

  EGLContext seen = EGL_NO_CONTEXT;
  bool mainThread = true, sharesBuffer = false;
  std::thread worker([&] {
    mainThread = CLinuxGLContext::IsMainThread();
    seen = shared.SetCurrentContext();
    // Straight to GL: the state layer's shadow belongs to the main context.
    sharesBuffer = glIsBuffer(buffer) == GL_TRUE;
    // A context stays current on its thread until released, and meanwhile cannot be made current
    // on another, so the worker lets it go before it ends.
    eglMakeCurrent(shared.GetDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglReleaseThread();
  });
  worker.join();
  EXPECT_FALSE(mainThread);
  EXPECT_NE(seen, EGL_NO_CONTEXT) << shared.GetFailure();
  EXPECT_EQ(seen, shared.GetSecondaryContext());
  EXPECT_NE(seen, shared.GetMainContext());
  EXPECT_TRUE(sharesBuffer);
  EXPECT_EQ(eglGetCurrentContext(), shared.GetMainContext()) << "the main thread keeps its context";
  GLES::DeleteBuffers(1, &buffer);
}

TEST(LinuxGLContextExit, TheDriversThreadsHaveEndedWhenTheLeakCheckerStopsTheProcess) {
  // Exit handlers run last registered first: one registered before the
  // display is made runs after the display's own, just before the leak
  // checker's (registered at start-up), and sees the threads it would stop.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit([] {
          // This folder has one entry for each thread of the process, so the distance between the
          // iterators is the thread count. It becomes the exit status: 1 means that the main
          // thread alone is left, while 100 stands for a context that could not be made.
          const auto threads = std::distance(std::filesystem::directory_iterator("/proc/self/task"),
                                             std::filesystem::directory_iterator());
          _exit(static_cast<int>(threads));
        });
        if (CLinuxGLContext::GetShared().SetCurrentContext() == EGL_NO_CONTEXT) _exit(100);
        std::exit(0);
      },
      ::testing::ExitedWithCode(1), "");
}

TEST(LinuxGLContextLevels, ALevelThatCannotBeHadGivesNoContext) {
  CLinuxGLContext holder;
  // The level is used when a context is next asked for; the calls below then give none and leave a
  // failure text.
  holder.SetAPI(4);
  EXPECT_EQ(holder.GetMainContext(), EGL_NO_CONTEXT);
  EXPECT_EQ(holder.SetCurrentContext(), EGL_NO_CONTEXT);
  EXPECT_NE(std::strlen(holder.GetFailure()), 0u);
  // Asked again at the next call, with the level set then.
  holder.SetAPI(3);
  EXPECT_NE(holder.GetMainContext(), EGL_NO_CONTEXT) << holder.GetFailure();
}

TEST(LinuxGLContextLevels, AHolderLetsGoOfItsContextWhenItEnds) {
  {
    CLinuxGLContext holder;
    ASSERT_NE(holder.SetCurrentContext(), EGL_NO_CONTEXT) << holder.GetFailure();
    EXPECT_EQ(eglGetCurrentContext(), holder.GetMainContext());
  }
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT);
  // The shared holder makes its own current again.
  EXPECT_EQ(CLinuxGLContext::GetShared().SetCurrentContext(), CLinuxGLContext::GetShared().GetMainContext());
}

TEST(LinuxGLContextLevels, AnotherContextOnTheMainThreadGetsAFreshStateShadow) {
  CLinuxGLContext& shared = CLinuxGLContext::GetShared();
  ASSERT_NE(shared.SetCurrentContext(), EGL_NO_CONTEXT) << shared.GetFailure();
  // Puts unit 3 into both the shared context and the shadow, so a shadow carried over to another
  // context would take the next call for unit 3 as already done.
  GLState::ActiveTexture(GL_TEXTURE3);
  {
    CLinuxGLContext holder;
    ASSERT_NE(holder.SetCurrentContext(), EGL_NO_CONTEXT) << holder.GetFailure();
    // The shadow was the shared context's: unit 3 is not this one's yet.
    GLState::ActiveTexture(GL_TEXTURE3);
    i32 active = 0;
    GLES::GetIntegerv(GL_ACTIVE_TEXTURE, &active);
    // With a stale shadow the call would be dropped and GL would still answer unit 0, where a new
    // context starts.
    EXPECT_EQ(active, GL_TEXTURE3);
  }
  ASSERT_EQ(shared.SetCurrentContext(), shared.GetMainContext());
  i32 active = 0;
  GLES::GetIntegerv(GL_ACTIVE_TEXTURE, &active);
  EXPECT_EQ(active, GL_TEXTURE0) << "the shared context put back to GL's start values with its shadow";
}

TEST(LinuxGLContextWindow, AWindowsContextServesEveryThreadUntilItIsReleased) {
  CLinuxGLContext& shared = CLinuxGLContext::GetShared();
  const EGLContext own = shared.GetMainContext();
  ASSERT_NE(own, EGL_NO_CONTEXT) << shared.GetFailure();
  // Another holder's context stands in for the window's; it has no surface.
  CLinuxGLContext window;
  const EGLContext windowContext = window.GetMainContext();
  ASSERT_NE(windowContext, EGL_NO_CONTEXT) << window.GetFailure();
  // The holder's own context is set aside, not ended: after the release below the same one comes
  // back as the main context.
  shared.UseWindow(shared.GetDisplay(), EGL_NO_SURFACE, windowContext);
  EXPECT_TRUE(shared.HasWindow());
  EXPECT_EQ(shared.GetMainContext(), windowContext);
  ASSERT_EQ(shared.SetCurrentContext(), windowContext);
  EXPECT_EQ(eglGetCurrentContext(), windowContext);

  u32 buffer = 0;
  GLES::GenBuffers(1, &buffer);
  GLState::BindBuffer(GL_ARRAY_BUFFER, buffer);
  GLState::BindBuffer(GL_ARRAY_BUFFER, 0);
  EGLContext seen = EGL_NO_CONTEXT;
  bool sharesBuffer = false;
  std::thread worker([&] {
    seen = shared.SetCurrentContext();
    sharesBuffer = glIsBuffer(buffer) == GL_TRUE;
    eglMakeCurrent(shared.GetDisplay(), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglReleaseThread();
  });
  worker.join();
  EXPECT_NE(seen, EGL_NO_CONTEXT) << shared.GetFailure();
  EXPECT_NE(seen, windowContext);
  EXPECT_EQ(seen, shared.GetSecondaryContext());
  EXPECT_TRUE(sharesBuffer) << "in the window context's share group";
  GLES::DeleteBuffers(1, &buffer);

  // A release naming another context must change nothing, so the window stays in use.
  shared.ReleaseWindow(own);
  EXPECT_TRUE(shared.HasWindow()) << "only the window's own context releases it";
  shared.ReleaseWindow(windowContext);
  EXPECT_FALSE(shared.HasWindow());
  EXPECT_EQ(eglGetCurrentContext(), EGL_NO_CONTEXT) << "the window's context let go";
  EXPECT_EQ(shared.GetMainContext(), own);
  EXPECT_NE(shared.GetSecondaryContext(), seen) << "the window's went with it";
  EXPECT_EQ(shared.SetCurrentContext(), own);
}
