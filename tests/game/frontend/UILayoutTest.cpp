// The screens' layouts at 1024 x 768 (UI scale 0.5, gap 20) with the
// default button 350 x 55, and the node lookups with ".." and boxes.

#include "../gameworld/DBPath.h"
#include "../items/ComboTestSupport.h"
#include "UIDrawSupport.h"
#include "database/DBManager.h"
#include "frontend/NodeLookup.h"
#include "frontend/UILayout.h"

namespace vost::test {
namespace {

// Checks rectangle arithmetic and node lookups against values worked out by hand. The layout tests
// build parent nodes in a database owned by the fixture, pass them or plain counts to UILayout
// with the fixture's drawer, and compare the results through ExpectRect. The lookup test uses an
// application instead, because a box's name has to be resolved to a tile through the registry
// given to that application.
class UILayoutTest : public UIDrawFixture {
 protected:
  /// A node with `count` plain children.
  CDBNodePtr Parent(const char* name, u32 count) {
    CDBNodePtr node = FindOrMakePath(m_Database.GetRoot(), name);
    for (u32 i = 0; i < count; ++i) node.FindOrCreateChild("node", ("c" + std::to_string(i)).c_str());
    return node;
  }

  // GoogleTest makes a new fixture for each test, so nodes built in one test are not seen by
  // another.
  CDBManager m_Database;
};

// EXPECT rather than ASSERT, so one failure still reports the remaining sides, each tagged with
// `what`.
void ExpectRect(const Rect& r, float x, float y, float w, float h, const char* what) {
  EXPECT_FLOAT_EQ(r.x, x) << what;
  EXPECT_FLOAT_EQ(r.y, y) << what;
  EXPECT_FLOAT_EQ(r.width, w) << what;
  EXPECT_FLOAT_EQ(r.height, h) << what;
}

TEST_F(UILayoutTest, ColumnsAndRowsOfDefaultButtons) {
  const TArray<Rect> column = UILayout::CentredColumn(Draw2D(), 3, {});
  ASSERT_EQ(column.GetCount(), 3u);
  // Three buttons and two gaps take 3 x 55 + 2 x 20 = 205, so the top is 384 - 102.5 = 281.5 and
  // the step is 55 + 20 = 75.
  for (u32 i = 0; i < 3; ++i) ExpectRect(column[i], 337, 281.5f + 75.0f * float(i), 350, 55, "centred");
  const TArray<Rect> corner = UILayout::CornerButtonRow(Draw2D(), 1, {0, 50});
  ASSERT_EQ(corner.GetCount(), 1u);
  ExpectRect(corner[0], 724, 680.5f, 350, 55, "corner, (0, 50) is the default size");
  const TArray<Rect> list = UILayout::ListColumn(Draw2D(), 2, {100, 40});
  ExpectRect(list[1], 462, 60, 100, 40, "list");
  const TArray<Rect> left = UILayout::BottomLeftRow(Draw2D(), 2, {100, 40});
  // The margin is 10 from both edges: x adds one step of 100 + 20, and y is 768 - 40 - 10.
  ExpectRect(left[1], 10 + 120, 768 - 50, 100, 40, "bottom left");
  const TArray<Rect> right = UILayout::BottomRightRow(Draw2D(), 2, {100, 40});
  // Index 0 is the rightmost button; later ones go left, the reverse of the bottom left row.
  ExpectRect(right[0], 1024 - 110, 718, 100, 40, "bottom right");
  ExpectRect(right[1], 1024 - 110 - 120, 718, 100, 40, "bottom right, second");
  ExpectRect(UILayout::LeftEdgeRect(Draw2D()), 0, 324, 100, 120, "left edge");
  ExpectRect(UILayout::RightEdgeRect(Draw2D()), 924, 324, 100, 120, "right edge");
  EXPECT_EQ(UILayout::CentredColumn(Draw2D(), 0, {}).GetCount(), 0u);
}

TEST_F(UILayoutTest, TwoColumnsPutTheLargerHalfOnTheLeft) {
  const TArray<Rect> five = UILayout::TwoColumns(Draw2D(), Parent("five", 5));
  ASSERT_EQ(five.GetCount(), 5u);
  for (u32 i = 0; i < 3; ++i) ExpectRect(five[i], 81, 281.5f + 75.0f * float(i), 350, 55, "left");
  // Each column is centred on its own height: two buttons take 130, so the right one starts at 384
  // - 65 = 319, not level with the left. Its x is 768 - 175 = 593.
  for (u32 i = 0; i < 2; ++i) ExpectRect(five[3 + i], 593, 319 + 75.0f * float(i), 350, 55, "right");
  const TArray<Rect> one = UILayout::TwoColumns(Draw2D(), Parent("one", 1));
  ASSERT_EQ(one.GetCount(), 1u);
  EXPECT_FLOAT_EQ(one[0].x, 81);
}

TEST_F(UILayoutTest, PopupsAndSplits) {
  Rect text;
  const TArray<Rect> buttons = UILayout::PopupButtonRects(Draw2D(), 2, {100, 100, 600, 400}, text);
  ASSERT_EQ(buttons.GetCount(), 2u);
  ExpectRect(buttons[0], 225, 355, 350, 55, "first");
  ExpectRect(buttons[1], 225, 420, 350, 55, "second");
  // The text area ends where the first button starts: 100 + 255 = 355.
  ExpectRect(text, 100, 100, 600, 255, "text");
  // Passes the same `text` again, so the call must overwrite the earlier result even when there
  // are no buttons.
  UILayout::PopupButtonRects(Draw2D(), 0, {100, 100, 600, 400}, text);
  ExpectRect(text, 100, 100, 600, 400, "text without buttons");
  const Vec2 block = UILayout::PopupButtonBlockSize(Draw2D(), 2);
  // Two buttons of 55 with 10 between them; the popup's gap is half that of the columns.
  EXPECT_FLOAT_EQ(block.y, 120);
  EXPECT_FLOAT_EQ(UILayout::PopupButtonBlockSize(Draw2D(), 0).y, 0);

  const TArray<Rect> cells = UILayout::SplitRow(3, {0, 0, 300, 30});
  ASSERT_EQ(cells.GetCount(), 3u);
  // Cells start 100 apart but are 99 wide, which leaves one unit between neighbours. SplitRows
  // below leaves no such gap.
  for (u32 i = 0; i < 3; ++i) ExpectRect(cells[i], 100.0f * float(i), 0, 99, 30, "cell");
  // The extent ends with the last cell, at 200 + 99 = 299.
  ExpectRect(UILayout::SplitRowExtent(3, {0, 0, 300, 30}), 0, 0, 299, 30, "extent");
  ExpectRect(UILayout::SplitRowExtent(0, {0, 0, 300, 30}), 0, 0, 300, 30, "no cells");
  const TArray<Rect> rows = UILayout::SplitRows({0, 0, 90, 300}, 3);
  ASSERT_EQ(rows.GetCount(), 3u);
  for (u32 i = 0; i < 3; ++i) ExpectRect(rows[i], 0, 100.0f * float(i), 90, 100, "row");
  EXPECT_EQ(UILayout::SplitRows({0, 0, 90, 300}, 0).GetCount(), 0u);
}

TEST_F(UILayoutTest, NodeColumnFollowsEachChildsSizeAlignmentAndStep) {
  CDBNodePtr parent = Parent("column", 0);
  // Sizes in nodes are unscaled, so this 100 becomes 50 on the screen. It only serves to centre
  // the column; children without a height keep the default 55.
  parent->SetReal("height", 100);
  CDBNodePtr left = parent.FindOrCreateChild("node", "left");
  left->SetReal("width", 200);
  left->SetReal("height", 60);
  left->SetBool("align_left", true);
  left->SetReal("inc_y", 2);
  CDBNodePtr right = parent.FindOrCreateChild("node", "right");
  right->SetBool("align_right", true);
  CDBNodePtr plain = parent.FindOrCreateChild("node", "plain");
  plain->SetReal("width", 400);
  const TArray<Rect> rects = UILayout::NodeColumn(Draw2D(), parent);
  ASSERT_EQ(rects.GetCount(), 3u);
  // Centred by the parent's height (50 scaled) per child: 150 + 2 gaps.
  const float top = 384 - (150 + 40) * 0.5f;
  // align_left puts the right edge on the centre line at 512, and align_right puts the left edge
  // there.
  ExpectRect(rects[0], 512 - 100, top, 100, 30, "align_left");
  // A child's inc_y multiplies its own height plus gap: (30 + 20) x 2 = 100 down to the next
  // child.
  ExpectRect(rects[1], 512, top + (30 + 20) * 2, 350, 55, "align_right, after inc_y 2");
  ExpectRect(rects[2], 512 - 100, top + 100 + 75, 200, 55, "centred");
  // A null parent gives an empty list.
  EXPECT_EQ(UILayout::NodeColumn(Draw2D(), CDBNodePtr()).GetCount(), 0u);
  EXPECT_FLOAT_EQ(UILayout::GetIncY(plain), 1.0f);
}

/// The lookups read boxes through the application's plate registry.
class NodeLookupTest : public UIDrawFixture {
 protected:
  void SetUp() override {
    UIDrawFixture::SetUp();
    m_App.SetPlateRegistry(m_spTiles.Get());
  }
  void TearDown() override {
    // Cleared before the base fixture is torn down, so the application does not keep a pointer to
    // the fixture's tiles.
    m_App.SetPlateRegistry(nullptr);
    UIDrawFixture::TearDown();
  }

  // Declared before the application, which takes its address, and therefore destroyed after it.
  CComboPlatform m_Platform;
  CComboApp m_App{&m_Platform};
};

TEST_F(NodeLookupTest, StepsToTheParentAndReadsBoxes) {
  CDBNodePtr root = m_App.GetDBManager()->GetRoot();
  CDBNodePtr defs = m_App.Path("defs");
  CDBNodePtr item = defs.FindOrCreateChild("box", "item");
  item->SetString("box", "POPUP_BUTTON");
  CDBNodePtr icon = item.FindOrCreateChild("box", "Icon");
  icon->SetString("box", "button_back");
  item.FindOrCreateChild("node", "plain");

  EXPECT_EQ(FindChildOrParent(item, "..").Get(), defs.Get());
  EXPECT_EQ(FindChildOrParent(item, "ICON").Get(), icon.Get()) << "names ignore letter case";
  EXPECT_TRUE(FindChildOrParent(item, "..X").IsNull()) << "only \"..\" exactly is the parent";
  EXPECT_TRUE(FindChildOrParent(CDBNodePtr(), "..").IsNull());

  // The fallback differs from both boxes' tiles, so a returned default cannot be mistaken for a
  // successful lookup.
  IObject* def = Tile(EUIImage::ICON_LOCK);
  EXPECT_EQ(FindChildByPathInType(root, "..", def), def) << "the root has no parent";
  EXPECT_EQ(FindChildByPathInType(item, "plain", def), def) << "not a box";
  EXPECT_EQ(FindChildByPathInType(defs, "..", def), def) << "a plain parent";
  // The path and the stored "button_back" are both lower case, yet they find the node "Icon" and
  // the tile BUTTON_BACK.
  EXPECT_EQ(FindChildByPathInType(item, "icon", def), Tile(EUIImage::BUTTON_BACK)) << "a box child";
  EXPECT_EQ(FindChildByPathInType(icon, "..", def), Tile(EUIImage::POPUP_BUTTON)) << "a box parent";
}

}  // namespace
}  // namespace vost::test
