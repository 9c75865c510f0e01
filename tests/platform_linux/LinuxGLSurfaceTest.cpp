// The view's framebuffer: registered with the platform as its render target,
// presented once the display is ready.

#include "../foundation/ExternalTool.h"
#include "../gles/GLCallCounter.h"
#include "GLTestSupport.h"
#include "gles/GLES.h"
#include "gles/GLES20_RenderTarget.h"
#include "gles/GLState.h"
#include "platform/linux/LinuxPlatform.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vost;
using vost::test::CGLCallCounter;
using vost::test::ScratchDir;

namespace {

// The platform is a member of the fixture, so each test has one of its own, with its data and user
// folders inside that test's scratch directory.
class LinuxGLSurface : public vost::test::CGLTest {
 protected:
  void SetUp() override {
    SLinuxSettings settings = SLinuxSettings::FromEnvironment();
    settings.m_sDataFolder = (m_Scratch.GetPath() / "data").c_str();
    settings.m_sUserFolder = (m_Scratch.GetPath() / "user").c_str();
    // The platform is made before the base's set-up: the first test expects the surface to be its
    // default target, and its screen size to be reported, as soon as the body starts.
    m_spPlatform = std::make_unique<CLinuxPlatform>(settings);
    CGLTest::SetUp();
  }
  void TearDown() override {
    // The reverse of SetUp: the base cleans up while the platform still lives.
    CGLTest::TearDown();
    m_spPlatform.reset();
  }

  ScratchDir m_Scratch;
  std::unique_ptr<CLinuxPlatform> m_spPlatform;
};

TEST_F(LinuxGLSurface, ItsTargetIsThePlatformsDefaultOne) {
  auto* view = KindCast<GLES20_RenderTarget>(m_spPlatform->GetDefaultRenderTarget());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view, m_Surface.GetRenderTarget());
  EXPECT_EQ(view->GetType(), IRenderTarget::kTypeView);
  EXPECT_EQ(view->GetFramebuffer(), m_Surface.GetFramebuffer());
  EXPECT_EQ(view->GetWidth(), kWidth);
  EXPECT_EQ(view->GetHeight(), kHeight);
  EXPECT_TRUE(view->HasDepth());
  EXPECT_TRUE(view->HasStencil()) << "one buffer holds depth and stencil";
  EXPECT_EQ(m_spPlatform->GetScreenWidth(), i32(kWidth));
  EXPECT_EQ(m_spPlatform->GetScreenHeight(), i32(kHeight));

  // Made again at another size, it registers and reports again.
  ASSERT_TRUE(m_Surface.Create(20, 10));
  EXPECT_EQ(m_spPlatform->GetDefaultRenderTarget(), m_Surface.GetRenderTarget());
  EXPECT_EQ(m_spPlatform->GetScreenWidth(), 20);

  m_Surface.Destroy();
  EXPECT_EQ(m_spPlatform->GetDefaultRenderTarget(), nullptr);
  // The view pointer dates from before the second Create, so this also relies on the surface
  // keeping one target object through re-creation and Destroy.
  EXPECT_FALSE(view->IsValid());
}

TEST_F(LinuxGLSurface, PresentingWaitsForTheDisplayAndKeepsTheColour) {
  GLES::ClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  GLState::Clear(GL_COLOR_BUFFER_BIT);
  // Counting starts after the clear, so the clear's own GL calls cannot spoil the zero expected of
  // the first Present.
  CGLCallCounter counter;
  m_spPlatform->Present();
  EXPECT_EQ(counter.Total(), 0u) << "not before EnablePresent";

  m_spPlatform->EnablePresent();
  // With framebuffer 0 bound, the surface's framebuffer found bound below can only be the work of
  // Present.
  GLState::BindFramebuffer(GL_FRAMEBUFFER, 0);
  m_spPlatform->Present();
  EXPECT_EQ(counter[vost::test::kGL_glInvalidateFramebuffer], 1u) << "depth and stencil let go";
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(u32(bound), m_Surface.GetFramebuffer());
  const std::vector<u8> pixels = ReadSurface();
  // Four bytes are one RGBA pixel: the clear colour 0, 1, 0, 1 reads back as 0, 255, 0, 255.
  EXPECT_EQ(std::vector<u8>(pixels.begin(), pixels.begin() + 4), (std::vector<u8>{0, 255, 0, 255}));
}

}  // namespace
