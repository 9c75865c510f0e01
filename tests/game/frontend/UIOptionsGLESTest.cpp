// An options slider drawn on Mesa through the OpenGL ES drawer from the
// front end's generated plate at 1024 x 768, in the game's slider red: the
// bar is lit from its left end up to the value and dim past it, and the
// knob under the number is dark enough for the number's white.

#include "UITextPlateGLES.h"
#include "database/DBNode.h"
#include "frontend/UIOptionItem.h"

#include <cmath>

namespace vost::test {
namespace {

class UIOptionsGLES : public UITextPlateGLES {
 protected:
  void SetUp() override {
    UITextPlateGLES::SetUp();
    if (HasFatalFailure()) return;
    MakeDatabase();
    const CDBNodePtr root = m_pDatabase->GetRoot();
    m_Settings = root.FindOrCreateChild("node", "settings");
    m_Slider.m_node = root.FindOrCreateChild("node", "sfx_volume");
    m_Slider.m_node->SetString("type", "slider_unit");
    m_Slider.m_eKind = OPTION_SLIDER_UNIT;
    m_Slider.m_link = m_Settings;
    m_Slider.m_strParam = "volume";
    // A button's size at the sheet's UI scale of a half, mid-sheet.
    m_Slider.m_Rect = {337.0f, 300.0f, 350.0f, 75.0f};
    // The palette's slider red, as the game's data gives it.
    m_Setup.RGB_REDBAR = {1, 0.85f, 0.12f, 0.1f};
    m_Context.m_fAlpha = 1.0f;
  }
  void TearDown() override {
    m_Slider.m_node.Reset();
    m_Slider.m_link.Reset();
    m_Settings.Reset();
    UITextPlateGLES::TearDown();
  }

  /// The sheet with the slider at `value`.
  std::vector<u8> DrawAt(float value) {
    m_Settings->SetReal("volume", value);
    return Render([&](CDrawBase&) { m_Slider.Draw(m_Context); });
  }
  /// Relative luminance, 0 for black to 1 for white.
  static float Luminance(const std::array<u8, 3>& c) {
    return (0.2126f * float(c[0]) + 0.7152f * float(c[1]) + 0.0722f * float(c[2])) / 255.0f;
  }

  CDBNodePtr m_Settings;
  UIOptionItem m_Slider;
};

TEST_F(UIOptionsGLES, TheBarIsLitFromItsLeftEndUpToTheValue) {
  const Rect bar = UIOptionItem::GetSliderBar(m_Context, m_Slider.m_Rect);
  ASSERT_GT(bar.width, 100.0f);
  const float y = bar.y + 0.5f * bar.height;
  const float knob = 0.5f * m_spUI->GetTileSize(UIAtlas_GetTile(EUIImage::OPTIONS_SLIDER)).x + 2.0f;
  for (const float value : {0.0f, 0.3f, 0.75f, 1.0f}) {
    SCOPED_TRACE(testing::Message() << "at " << value);
    const std::vector<u8> rows = DrawAt(value);
    const float at = bar.x + value * bar.width;
    u32 lit = 0;
    u32 dim = 0;
    for (float x = bar.x + 1.0f; x < bar.x + bar.width - 1.0f; x += 2.0f) {
      if (std::fabs(x - at) < knob) continue;
      const float l = Luminance(At(rows, x, y));
      if (x < at) {
        ++lit;
        EXPECT_GT(l, 0.6f) << "x " << x << " below the value";
      } else {
        // The groove: the palette's slider red, whole.
        ++dim;
        const std::array<u8, 3> c = At(rows, x, y);
        EXPECT_NEAR(c[0], 217, 3) << "x " << x << " past the value";
        EXPECT_NEAR(c[1], 31, 3) << "x " << x << " past the value";
        EXPECT_NEAR(c[2], 26, 3) << "x " << x << " past the value";
        EXPECT_LT(l, 0.4f) << "x " << x << " past the value";
      }
    }
    EXPECT_EQ(lit == 0, value < 0.05f);
    EXPECT_EQ(dim == 0, value > 0.95f);
  }
}

TEST_F(UIOptionsGLES, TheNumbersKnobTakesWhiteText) {
  const Rect bar = UIOptionItem::GetSliderBar(m_Context, m_Slider.m_Rect);
  const std::vector<u8> rows = DrawAt(0.5f);
  // The drawer has no fonts here: where the number goes, from its top on
  // the knob's middle, lies the bare knob.
  const float x = bar.x + 0.5f * bar.width;
  const float top = bar.y + 0.5f * bar.height - 0.5f * m_spUI->GetTileSize(UIAtlas_GetTile(EUIImage::OPTIONS_SLIDER)).y;
  const u8 white[3] = {255, 255, 255};
  for (const float dx : {-12.0f, 0.0f, 12.0f}) {
    for (const float dy : {4.0f, 10.0f, 16.0f}) {
      const std::array<u8, 3> knob = At(rows, x + dx, top + dy);
      EXPECT_GE(Contrast(knob.data(), white), 4.5f) << dx << ", " << dy;
    }
  }
}

}  // namespace
}  // namespace vost::test
