// The scroll area's range from its content, following the end, moving items
// into the view along either axis, and its drag, release and hold input.

#include "frontend/TrackedTouch.h"
#include "frontend/UIContext.h"
#include "frontend/UIScrollArea.h"

#include <gtest/gtest.h>

namespace vost {
namespace {

// Feeds rectangles and touches straight into a scroll area and reads the outcome back from its
// slider, with no page or drawing around it. The area's rectangle is the view. AddContent does two
// jobs: it extends the content, which sets the slider's minimum, and it shifts the passed
// rectangle by the view's origin and the slider's value. A test that moves the slider adds its
// content first, so that there is a range to move in.
class UIScrollAreaTest : public ::testing::Test {
 protected:
  UIScrollAreaTest() { m_Area.SetRect({10, 50, 400, 300}); }

  /// `rows` rows of 100 from y 0, added in content coordinates.
  void AddRows(u32 first, u32 rows) {
    for (u32 i = first; i < first + rows; ++i) {
      // AddContent changes the rectangle it is given, so each row starts from a fresh one.
      Rect row{0, 100.0f * float(i), 400, 100};
      m_Area.AddContent(row);
    }
  }
  /// Settles the slider at rest.
  void Settle() {
    SUIUpdateContext update;
    update.m_fDt = 1.0f / 60.0f;
    for (int i = 0; i < 600; ++i) m_Area.Update(update);
  }

  UIScrollArea m_Area;
};

TEST_F(UIScrollAreaTest, TheRangeRunsFromTheViewMinusTheContentToZero) {
  AddRows(0, 2);
  // The view less the content is 300 - 200 = 100, but the minimum stops at 0, so short content has
  // no room to scroll.
  EXPECT_EQ(m_Area.m_Slider.GetMin(), 0.0f) << "content 200 in a view of 300";
  EXPECT_EQ(m_Area.m_Slider.GetMax(), 0.0f);
  AddRows(2, 3);
  EXPECT_EQ(m_Area.m_Slider.GetMin(), -200.0f) << "content to 500";
  EXPECT_EQ(m_Area.m_Slider.GetMax(), 0.0f);
}

TEST_F(UIScrollAreaTest, FollowingTheEndKeepsAListAtItsEnd) {
  m_Area.Init(true);
  m_Area.SetRect({10, 50, 400, 300});
  AddRows(0, 5);
  m_Area.m_Slider.SetTarget(0, true, -200.0f);
  Settle();
  ASSERT_EQ(m_Area.m_Slider.GetValue(), -200.0f);
  AddRows(5, 1);
  EXPECT_EQ(m_Area.m_Slider.GetTarget(), -300.0f);
  EXPECT_EQ(m_Area.m_Slider.GetValue(), -200.0f) << "it glides, it does not jump";
  Settle();
  EXPECT_NEAR(m_Area.m_Slider.GetValue(), -300.0f, 1.0f);

  // Without following, the target stays.
  UIScrollArea still;
  still.SetRect({10, 50, 400, 300});
  Rect big{0, 0, 400, 600};
  still.AddContent(big);
  EXPECT_EQ(still.m_Slider.GetTarget(), 0.0f);
}

TEST_F(UIScrollAreaTest, AddContentMovesItemsByTheViewOriginAndTheValue) {
  AddRows(0, 5);
  m_Area.m_Slider.SetTarget(0, true, -120.0f);
  Rect item{30, 200, 50, 20};
  EXPECT_TRUE(m_Area.AddContent(item));
  EXPECT_EQ(item.x, 30.0f);
  // This gives 130. Only the scrolling axis is shifted: x stays 30 although the view starts at x
  // 10.
  EXPECT_EQ(item.y, 200.0f + 50.0f - 120.0f);

  UIScrollArea across;
  across.m_Slider.SetHorizontal();
  across.SetRect({10, 50, 300, 100});
  Rect wide{0, 0, 800, 100};
  across.AddContent(wide);
  EXPECT_EQ(across.m_Slider.GetMin(), -500.0f);
  across.m_Slider.SetTarget(0, true, -100.0f);
  Rect cell{200, 5, 50, 50};
  EXPECT_FALSE(across.AddContent(cell));
  EXPECT_EQ(cell.x, 200.0f + 10.0f - 100.0f);
  EXPECT_EQ(cell.y, 5.0f);
}

TEST_F(UIScrollAreaTest, DragsReleasesAndHolds) {
  AddRows(0, 10);
  CTrackedTouch touch(3);
  touch.m_iState = CTrackedTouch::kDrag;
  touch.m_Start.m_vScreen = {100, 300};
  touch.m_Previous.m_vScreen = {100, 260};
  touch.m_Current.m_vScreen = {100, 250};
  SUIInputContext input;
  input.m_pTouch = &touch;
  EXPECT_TRUE(m_Area.HandleInput(input));
  EXPECT_TRUE(m_Area.m_bHeld);
  EXPECT_TRUE(m_Area.m_Slider.IsDragging());
  // The step is 250 - 260, from the previous point; measured from the start at 300 it would be
  // -50.
  EXPECT_EQ(m_Area.m_Slider.GetLastMove(), -10.0f) << "the per-update movement";

  // The state stays kDrag and m_bDown alone falls, which is enough to end the drag.
  touch.m_bDown = false;
  touch.m_Previous.m_vScreen = {100, 250};
  touch.m_Current.m_vScreen = {100, 235.5f};
  m_Area.m_Slider.SetFlingFromDrag(false);
  EXPECT_TRUE(m_Area.HandleInput(input));
  EXPECT_FALSE(m_Area.m_bHeld);
  EXPECT_FALSE(m_Area.m_Slider.IsDragging());
  EXPECT_EQ(m_Area.m_Slider.GetReleaseVelocity(), -14.5f) << "the last movement";

  touch.m_iState = CTrackedTouch::kHold;
  touch.m_bDown = true;
  // A hold marks the area as held but is not taken, so the result and m_bHeld have to be checked
  // separately.
  EXPECT_FALSE(m_Area.HandleInput(input));
  EXPECT_TRUE(m_Area.m_bHeld);
  touch.m_iState = CTrackedTouch::kTap;
  EXPECT_FALSE(m_Area.HandleInput(input));
}

}  // namespace
}  // namespace vost
