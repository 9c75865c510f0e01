// The loading screen's hint panel drawn on Mesa in the game's own fonts and
// English hints, at the screen size the game opens at: the body's large
// letters stand apart below the title and end inside the panel. Written at
// their full size, two lines of them reach 10 pixels past the panel's
// bottom, which is the screen's.

#include "../frontend/UITextPlateGLES.h"
#include "files/LocaleManager.h"
#include "states/AppStateLoad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace vost::test {
namespace {

constexpr u32 kHintWide = 1334;
constexpr u32 kHintHigh = 750;

class LoadHintPanelGLES : public UITextPlateGLES {
 protected:
  void SetUp() override {
    UITextPlateGLES::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(UseScreen(kHintWide, kHintHigh));
    ASSERT_NO_FATAL_FAILURE(UseGameTexts({"ui_screens.hxx"}));
  }

  /// The panel drawn with the given title and body keys ("" for none).
  std::vector<u8> Panel(CAppStateLoad& load, const Rect& panel, const char* title, const char* body) {
    load.GetHintTitle().SetKey(title);
    load.GetHintBody().SetKey(body);
    Render([&](CDrawBase&) { load.DrawHintPanel(*m_spUI, panel, 1.0f); });  // the fonts at the screen's scale
    return Render([&](CDrawBase&) { load.DrawHintPanel(*m_spUI, panel, 1.0f); });
  }

  /// The first and last rows where `ink` differs from `bare`; {-1, -1} for none.
  static std::array<int, 2> InkRows(const std::vector<u8>& bare, const std::vector<u8>& ink) {
    std::array<int, 2> rows{-1, -1};
    for (u32 y = 0; y < kHintHigh; ++y) {
      const size_t from = size_t(y) * kHintWide * 4;
      if (!std::equal(bare.begin() + from, bare.begin() + from + kHintWide * 4, ink.begin() + from)) {
        if (rows[0] < 0) rows[0] = int(y);
        rows[1] = int(y);
      }
    }
    return rows;
  }
};

TEST_F(LoadHintPanelGLES, EachHintsBodyStandsApartBelowItsTitleAndEndsInsideThePanel) {
  // The panel is drawn high on the screen, so that a body running past its
  // bottom shows rather than leaving the screen.
  const float scale = UIScale::Get();
  const Rect panel{0.0f, 200.0f, float(kHintWide), 210.0f * scale};
  const float inside = panel.y + panel.height - 20.0f * scale;
  CAppStateLoad load("load", m_pTextApp);
  const std::vector<u8> bare = Panel(load, panel, "", "");
  for (const char* hint : {"hint_cover", "hint_nests", "hint_ammo"}) {
    SCOPED_TRACE(hint);
    const std::string title = std::string(hint) + "_title";
    const std::string body = std::string(hint) + "_body";
    const std::array<int, 2> titleRows = InkRows(bare, Panel(load, panel, title.c_str(), ""));
    const std::array<int, 2> bodyRows = InkRows(bare, Panel(load, panel, "", body.c_str()));
    ASSERT_GE(titleRows[0], int(panel.y)) << "the title is drawn";
    ASSERT_GE(bodyRows[0], int(panel.y)) << "the body is drawn";
    EXPECT_GT(bodyRows[0], titleRows[1] + 1) << "a clear row between title and body";
    EXPECT_LE(float(bodyRows[1]), inside + 1.0f) << "the body ends within the panel's margin";
  }
}

}  // namespace
}  // namespace vost::test
