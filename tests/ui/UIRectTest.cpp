// Screen rectangles and layouts of UI data on the UI drawer at 1024 x 768
// (UI scale 0.5, so a rectangle that has left the screen ends 5 units past
// its edge).

#include "UITestSupport.h"
#include "app/EngineGameApp.h"
#include "draw2d/Draw2D.h"
#include "ui/UILayout.h"

#include <ostream>

namespace vost {
inline std::ostream& operator<<(std::ostream& out, const Rect& r) {
  return out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}
}  // namespace vost

namespace vost::test {
namespace {

class UIRectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_spDraw->SetScreenSize(Rect{0, 0, 1024, 768}, true);
    ASSERT_EQ(UIScale::Get(), 0.5f);
    m_App.SetUIDrawer(m_spDraw.Get());
  }
  void TearDown() override {
    // The UI scale is the process's: back to 1 for the tests after.
    m_spDraw->SetScreenSize(Rect{0, 0, 2048, 1536}, true);
  }

  const CUI_rect* RectNode(const char* name) { return m_Data.As<CUI_rect>((std::string("rects.") + name).c_str()); }
  const CUI_layout* LayoutNode(const char* name) {
    return m_Data.As<CUI_layout>((std::string("layouts.") + name).c_str());
  }

  CEngineGameApp m_App{nullptr};
  TSmartPtr<CDraw2D> m_spDraw = new CDraw2D(1.0f, 1.0f);
  SUIData m_Data;
};

TEST_F(UIRectTest, RectanglesAnchorAndLeaveTheScreen) {
  struct SCase {
    const char* rect;
    /// Null: no transition.
    const SUITransition* transition;
    Rect expected;
  };
  const SUITransition out{1, 1, 1, 1}, left{1, 0, 1, 1}, half{0, 0, 0.5f, 0.5f}, leftHalf{1, 0, 0.5f, 0.5f},
      midway{0.5f, 0.5f, 1, 1};
  const SCase cases[] = {
      {"bare", nullptr, {0, 0, 0, 0}},
      {"bare", &out, {-5, -5, 0, 0}},
      {"bottomright", nullptr, {914, 698, 100, 50}},
      {"bottomright", &out, {1029, 773, 100, 50}},
      {"bottomright", &midway, {971.5f, 735.5f, 100, 50}},
      {"wide", nullptr, {0, 0, 984, 10}},
      {"bottomleft_tall", nullptr, {0, 80, 0, 588}},
      // Centred: leaves to the left, and only the top-left size scales.
      {"centre", nullptr, {462, 359, 100, 50}},
      {"centre", &left, {-105, 359, 100, 50}},
      {"centre", &half, {462, 359, 100, 50}},
      {"topleft", &half, {30, 40, 50, 25}},
      {"unknown_anchor", &leftHalf, {-105, 40, 50, 25}},
      {"topright", &out, {1029, -55, 100, 50}},
      {"fixed_x", &out, {924, -55, 100, 50}},
      {"bottomcenter", &out, {462, 773, 100, 50}},
      {"center_x", &out, {462, -55, 100, 50}},
      {"center_y", &out, {-105, 359, 100, 50}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.rect);
    const Rect r = RectNode(c.rect)->ComputeRect(c.transition);
    EXPECT_EQ(r, c.expected);
    // The same on the drawer given.
    EXPECT_EQ(RectNode(c.rect)->ComputeRect(m_spDraw.Get(), c.transition), c.expected);
  }
}

TEST_F(UIRectTest, WithoutTheUIDrawerTheScreenIsEmpty) {
  m_App.SetUIDrawer(nullptr);
  // 0 wide less the size; anchored on an empty screen.
  EXPECT_EQ(RectNode("wide")->ComputeRect(nullptr), (Rect{0, 0, -40, 10}));
  EXPECT_EQ(RectNode("bottomright")->ComputeRect(nullptr), (Rect{-110, -70, 100, 50}));
  EXPECT_EQ(RectNode("bottomright")->ComputeRect(m_spDraw.Get(), nullptr), (Rect{914, 698, 100, 50}));
}

TEST_F(UIRectTest, LayoutsSplitIntoRowsOrColumns) {
  struct SCase {
    const char* layout;
    i32 count;
    const SUITransition* transition;
    std::vector<Rect> cells;
  };
  const SUITransition squash{0, 0, 1, 0.5f};
  const SCase cases[] = {
      {"rows", 3, nullptr, {{10, 20, 200, 100}, {10, 120, 200, 100}, {10, 220, 200, 100}}},
      {"rows", 3, &squash, {{10, 20, 200, 50}, {10, 70, 200, 50}, {10, 120, 200, 50}}},
      // Inset: 5 to the right and 10 lower, 10 narrower and 20 lower.
      {"spaced", 3, nullptr, {{15, 30, 190, 80}, {15, 130, 190, 80}, {15, 230, 190, 80}}},
      // Insets beyond half the cell leave nothing, never less.
      {"tight", 2, nullptr, {{150, 20, 0, 0}, {150, 35, 0, 0}}},
      {"columns", 4, nullptr, {{10, 20, 75, 40}, {85, 20, 75, 40}, {160, 20, 75, 40}, {235, 20, 75, 40}}},
      {"rows", 0, nullptr, {}},
      {"rows", -2, nullptr, {}},
      {"columns", 0, nullptr, {}},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " " + std::to_string(c.count));
    const TArray<Rect> cells = LayoutNode(c.layout)->Layout(c.count, c.transition);
    EXPECT_EQ(std::vector<Rect>(cells.begin(), cells.end()), c.cells);
  }
}

}  // namespace
}  // namespace vost::test
