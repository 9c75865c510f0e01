// CScreenBlur on Mesa: a checkerboard in the main target, blurred into the
// blur's targets by the engine's Gaussian programs, read back and compared
// with numpy's separable convolution (clamped edges, 8-bit rounding after
// each pass).

#include "../../gles/ShaderSupportGLES.h"
#include "draw2d/ScreenBlur.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace vost::test {
namespace {

// Runs with the GL device set up by the base class and needs no state of its own.
class ScreenBlurGLES : public CEngineShaderTest {};

// The first weight belongs to the centre sample and each later one to both neighbours at that
// distance, so three weights make a five-sample kernel. Padding by n - 1 edge values keeps every
// shifted range inside the array. Rounding happens inside blur(), because the first pass is stored
// in 8 bits before the second reads it.
constexpr char kReference[] = R"(import sys, numpy as np
w, h = int(sys.argv[2]), int(sys.argv[3])
weights = [float(x) for x in sys.argv[4:]]
img = np.fromfile(sys.argv[1], dtype=np.uint8).reshape(h, w).astype(np.float64)
def blur(a, axis):
    n = len(weights)
    padded = np.pad(a, [(n - 1, n - 1) if ax == axis else (0, 0) for ax in range(2)], mode='edge')
    out = np.zeros_like(a)
    for i in range(-(n - 1), n):
        out += weights[abs(i)] * np.take(padded, range(n - 1 + i, n - 1 + i + a.shape[axis]), axis=axis)
    return np.clip(np.floor(out + 0.5), 0, 255)
print(' '.join(str(int(v)) for v in blur(blur(img, 1), 0).ravel()))
)";

TEST_F(ScreenBlurGLES, CheckerboardMatchesNumpysSeparableConvolution) {
  const u32 w = Device().GetWidth();
  const u32 h = Device().GetHeight();
  ASSERT_GT(w, 0u);
  SRenderTargetDesc desc;
  desc.m_uFlags = CScreenBlur::kTargetFlags;
  desc.m_uWidth = w;
  desc.m_uHeight = h;
  desc.m_iSampleCount = 1;
  TSmartPtr<IRenderTarget> main = Device().CreateRenderTarget(desc);
  ASSERT_TRUE(main);
  // Held here: the platform lets go of the view's target while ours is set.
  TSmartPtr<IRenderTarget> view(CPlatform::Get()->GetDefaultRenderTarget());
  CPlatform::Get()->SetDefaultRenderTarget(main.Get());

  // Cells of 4 x 4 pixels, white and black, counted from GL's bottom left.
  Device().SetRenderTarget(main.Get(), false, false);
  // With the scissor on, glClear fills one cell at a time, so the board needs no shader or
  // geometry.
  glEnable(GL_SCISSOR_TEST);
  std::vector<u8> source(w * h);
  for (u32 y = 0; y < h; y += 4) {
    for (u32 x = 0; x < w; x += 4) {
      const bool white = ((x / 4) + (y / 4)) % 2 == 0;
      glScissor(GLint(x), GLint(y), 4, 4);
      glClearColor(white ? 1.0f : 0.0f, white ? 1.0f : 0.0f, white ? 1.0f : 0.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      // The extra bounds cut off cells that overhang a size not divisible by 4, just as GL clips
      // the clear.
      for (u32 j = y; j < y + 4 && j < h; ++j) {
        for (u32 i = x; i < x + 4 && i < w; ++i) source[j * w + i] = white ? 255 : 0;
      }
    }
  }
  // Left on, the scissor would confine the blur's own drawing to the last cell.
  glDisable(GL_SCISSOR_TEST);
  Device().SetRenderTarget(nullptr, false, false);

  TSmartPtr<CScreenBlur> blur(CScreenBlur::Create(0));
  ASSERT_TRUE(blur->m_spTargetB);
  blur->Draw(nullptr, Color4{1, 1, 1, 1}, 2.6f, false);
  // Pins the kernel size, so that the comparison covers a blur with real neighbours.
  ASSERT_EQ(blur->m_Blur.m_uTaps, 3u);
  Device().SetRenderTarget(blur->m_spTargetB.Get(), false, false);
  std::vector<u8> rgba(w * h * 4);
  glReadPixels(0, 0, GLsizei(w), GLsizei(h), GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  Device().SetRenderTarget(nullptr, false, false);
  CPlatform::Get()->SetDefaultRenderTarget(view.Get());

  const std::filesystem::path dir = m_Scratch.GetPath();
  std::ofstream(dir / "reference.py") << kReference;
  std::ofstream(dir / "source.raw", std::ios::binary)
      .write(reinterpret_cast<const char*>(source.data()), std::streamsize(source.size()));
  std::ostringstream command;
  command << "'" << VOST_REFERENCE_PYTHON << "' '" << (dir / "reference.py").string() << "' '"
          << (dir / "source.raw").string() << "' " << w << " " << h;
  // The reference takes the blur's own weights, so this test checks the convolution and not how
  // the weights are derived.
  for (u32 i = 0; i < blur->m_Blur.m_uTaps; ++i) command << " " << blur->m_Blur.m_afWeights[i];
  std::istringstream reference(RunTool(command.str()));
  u32 compared = 0;
  for (u32 i = 0; i < w * h; ++i) {
    // Extraction at the end of the output leaves the variable untouched, so -1 marks a missing
    // value.
    int want = -1;
    reference >> want;
    ASSERT_GE(want, 0) << "reference ended at " << i;
    // The board is grey, so red alone is enough; rows need no flip because source and readback
    // both start at the bottom.
    EXPECT_NEAR(rgba[i * 4], want, 2) << "pixel " << i % w << "," << i / w;
    ++compared;
  }
  EXPECT_EQ(compared, w * h);
}

}  // namespace
}  // namespace vost::test
