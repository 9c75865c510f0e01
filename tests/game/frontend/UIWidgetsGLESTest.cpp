// The shared widgets drawn on Mesa through the OpenGL ES drawer from the
// front end's generated plate at 1024 x 768: one sheet, its buttons
// captioned in the game's fonts, palette and English strings, compared
// with its golden picture (VOST_UPDATE_CONTENT=1 rewrites it), and a tinted
// face read back channel by channel.

#include "UITextPlateGLES.h"
#include "files/LocString.h"
#include "frontend/UIButton.h"
#include "frontend/UIDraw.h"
#include "ui/ValueSlider.h"

namespace vost::test {
namespace {

constexpr const char* kGolden = VOST_SOURCE_DIR "/tests/game/frontend/data/ui_widgets.png";

class UIWidgetsGLES : public UITextPlateGLES {
 protected:
  void SetUp() override {
    UITextPlateGLES::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(UseGameTexts({}, false));
  }

  static StringW Caption(const char* key) { return CLocString(key).ToString(); }

  static UIButton At(const Rect& r, u32 style, float press, float selection, bool fixed) {
    UIButton b;
    b.m_Rect = r;
    b.m_uStyle = style;
    b.m_fPress = press;
    b.m_fSelection = selection;
    b.m_bFixed = fixed;
    return b;
  }

  /// The sheet: back button, a button of each style, a pressed and a
  /// selected one, a scroll bar, the store button, the tap prompt and a
  /// long button.
  void DrawSheet() {
    UIButton back;
    back.m_Rect = UIDraw::BackButtonRect(*m_spUI);
    UIDraw::BackButton(m_Context, back);
    static constexpr const char* kCaptions[4] = {"ui_play", "ui_continue", "ui_respawn", "ui_quit_to_menu"};
    for (u32 style = 0; style < 4; ++style) {
      UIDraw::Button(m_Context, At(kStyleRects[style], style, 0, 0, true), Caption(kCaptions[style]));
    }
    UIDraw::Button(m_Context, At({40, 420, 350, 55}, 0, 1.0f, 0, false), Caption("ui_options_sound"));
    UIButton selected = At({40, 500, 350, 55}, 0, 0, 1.0f, false);
    selected.m_bSelected = true;
    UIDraw::Button(m_Context, selected, Caption("ui_options_controls"));
    m_spUI->m_iAlign = 0;
    UIDraw::DrawCursorFrame(*m_spUI, Rect{430, 420, 300, 80}, true);
    m_spUI->m_uColor0 = PackColor(m_Setup.RGB_BLACKBROWN, 1.0f);
    UIDraw::DrawRoundBox(*m_spUI, Rect{430, 100, 300, 200});
    m_spUI->m_uColor0 = PackColor(m_Setup.RGB_LIGHTGREEN, 1.0f);
    UIDraw::DrawAnchored(*m_spUI, Rect{760, 100, 180, 120});
    UIDraw::FillRect(*m_spUI, Rect{780, 120, 140, 80});
    CValueSlider slider;
    slider.SetRange(-1200, 0);
    slider.SetTarget(0, true, -400);
    UIDraw::ScrollBar(*m_spUI, Rect{980, 120, 12, 500}, slider, m_Setup, true, 1.0f);
    UIButton store;
    store.m_Rect = UIDraw::StoreButtonRect(*m_spUI);
    UIDraw::StoreButton(m_Context, store);
    UIDraw::TapToContinue(m_Context, Rect{312, 700, 400, 40}, 1.0f);
    UIDraw::DrawLongButton(*m_spUI, Rect{430, 600, 500, 55}, 0, 1.0f, 0.5f);
  }

  static constexpr Rect kStyleRects[4] = {
      {40, 100, 350, 55}, {40, 180, 350, 55}, {40, 260, 350, 55}, {40, 340, 350, 55}};
};

TEST_F(UIWidgetsGLES, TheSheetMatchesItsGoldenPicture) {
  UseGameFonts(TextRoot());
  ExpectGolden(Render([&](CDrawBase&) { DrawSheet(); }), kGolden, "ui_widgets.png");
}

TEST_F(UIWidgetsGLES, ATintedFaceReadsBackInThePalettesColour) {
  const Rect r = kStyleRects[3];
  const std::vector<u8> rows = Render([&](CDrawBase&) { UIDraw::Button(m_Context, At(r, 3, 0, 0, true), StringW()); });
  // Below the face's shine, away from its rim: the face texel is (58, 86,
  // 124), times the packed colour.
  ASSERT_EQ(rows.size(), size_t(kSheetWidth) * kSheetHeight * 4);
  const u32 x = u32(r.x + r.width * 0.5f);
  const u32 y = u32(r.y + r.height * 0.75f);
  const u8* pixel = &rows[(size_t(y) * kSheetWidth + x) * 4];
  const u32 packed = PackColor(m_Setup.RGB_POPUPBUTTON_DESATURATED, 1.0f);
  const float face[3] = {58, 86, 124};
  for (u32 c = 0; c < 3; ++c) {
    const float byte = float((packed >> (8 * c)) & 0xFF);
    EXPECT_NEAR(pixel[c], byte * face[c] / 255.0f, 3.0f) << "channel " << c;
  }
  EXPECT_LT(pixel[0], pixel[1]);
  EXPECT_LT(pixel[1], pixel[2]);
}

}  // namespace
}  // namespace vost::test
