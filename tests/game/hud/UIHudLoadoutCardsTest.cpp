// The loadout picker's item cards: the stat cells' grid and the card
// description, the stat block's values by kind, the list card's culling,
// marker, colours and ammunition line, and the detail card's panel
// heights, header and pip bars, on the picker fixture's 600 x 160 blob.

#include "LoadoutPickerSupport.h"

#include <cmath>
#include <limits>

namespace vost::test {
namespace {

using Texts16 = std::vector<std::u16string>;

// Draws single cards through UIHudLoadout's static functions and judges them by the quads they
// leave behind. Quads records a draw call, then Blobs, Texts, Strings and Of sort the record by
// image or text, so each check works on positions, colours and wording instead of pixels. The
// fixture supplies the drawer, the item definitions and the setup values, which tests may change
// before drawing. Cell positions are pinned first by GetCellLayout, and a later test uses that
// same function to find where each kind's values belong.
class UIHudLoadoutCardsTest : public LoadoutPickerFixture {
 protected:
  /// The texts a stat block draws on a card at (100, 200, 600, 160), the
  /// labels left out.
  Texts16 Values(const CDBNodePtr& item, bool detail = false) {
    Texts16 values;
    const std::vector<Quad> quads = Quads([&] {
      UIHudLoadout::DrawStatBlock(m_Draw, item, Rect{100, 200, 600, 160}, detail, 1.0f);
    });
    // Label texts come out as their raw string keys, so a "ui_" prefix marks them. The search from
    // position 0 matches only at the start, so a value holding "ui_" further in would be kept.
    for (const std::u16string& text : Strings(quads)) {
      if (text.rfind(u"ui_", 0) != 0) values.push_back(text);
    }
    return values;
  }
};

TEST_F(UIHudLoadoutCardsTest, StatCellsFollowTheirCodeAndFlags) {
  // In the layout, a is the value's row and b the label's row, both down from the card's top; c is
  // the distance of both texts' centres from the right edge, d that of the bar's left end, and e
  // the bar's width. Cells 5 and -1 lie outside the known range and get cell 0's layout.
  const struct {
    i32 cell;
    bool first, second;
    UIHudLoadout::SCellLayout want;
  } cases[] = {
      {0, false, false, {52, 32, 176, 242, 132}},  {5, false, false, {52, 32, 176, 242, 132}},
      {-1, false, false, {52, 32, 176, 242, 132}}, {0, true, true, {52, 32, 204, 297, 186}},
      {4, false, true, {52, 32, 56, 152, 152}},    {1, true, false, {52, 32, 39, 105, 105}},
      {2, true, true, {100, 80, 204, 297, 186}},   {3, false, false, {100, 80, 44, 110, 110}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cell);
    const UIHudLoadout::SCellLayout got = UIHudLoadout::GetCellLayout(c.cell, c.first, c.second);
    EXPECT_EQ(got.a, c.want.a);
    EXPECT_EQ(got.b, c.want.b);
    EXPECT_EQ(got.c, c.want.c);
    EXPECT_EQ(got.d, c.want.d);
    EXPECT_EQ(got.e, c.want.e);
  }

  // The bar: left-middle on (right - D, top + A), E wide, the blob's height.
  const Rect card{100, 200, 600, 160};
  // The item is null here: a cell draws its given label and value without one.
  const std::vector<Quad> quads = Quads([&] {
    UIHudLoadout::DrawStatCell(m_Draw, nullptr, StringW(u"Label"), StringW(u"42"), 0, card, false, false, 1.0f);
  });
  bool bar = false;
  for (const Quad& q : Blobs(quads)) {
    const Rect b = Bounds(q);
    // The bar's left end is 700 - 242 = 458. Its middle is at 200 + 52 = 252, and with a height of
    // 160 its top is at 252 - 80 = 172.
    bar = bar || (std::fabs(b.x - 458.0f) < 0.01f && std::fabs(b.y - 172.0f) < 0.01f &&
                  std::fabs(b.width - 132.0f) < 0.01f && std::fabs(b.height - 160.0f) < 0.01f);
  }
  EXPECT_TRUE(bar) << "left-middle on (right - 242, top + 52), 132 wide";
  const std::vector<SDrawnText> texts = Texts(quads);
  // The label is drawn before the value, so index 0 is the label at 200 + 32 and index 1 the value
  // at 200 + 52.
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[1].m_sText, u"42");
  ExpectNear(texts[0].Middle(), Vec2{700 - 176, 232}, kGlyphSlack);
  ExpectNear(texts[1].Middle(), Vec2{700 - 176, 252}, kGlyphSlack);
}

TEST_F(UIHudLoadoutCardsTest, ADescriptionNotCentredStarts262LeftOfTheRightEdge) {
  // Two widths show that the indent is measured from the right edge and does not scale with the
  // card: the text starts at 700 - 262 = 438 on the wide card and at 400 - 262 = 138 on the narrow
  // one.
  for (const float width : {600.0f, 300.0f}) {
    const Rect card{100, 200, width, 160};
    const std::vector<SDrawnText> texts = Texts(Quads([&] {
      // The text has 56 characters, 280 wide at 5 a glyph, so it cannot fit on one line of 262.
      UIHudLoadout::DrawCardDescription(m_Draw, StringW(u"aaaaaaaaaa bbbbbbbbbb cccccccccc dddddddddd eeeeeeeeee f"),
                                        card, 7, false, 1.0f);
    }));
    ASSERT_GE(texts.size(), 2u) << "wrapped at 262 (52 glyphs a line at most)";
    EXPECT_NEAR(texts[0].m_First.x, card.x + width - 262.0f, kGlyphSlack);
    for (const SDrawnText& line : texts) EXPECT_LE(5.0f * static_cast<float>(line.m_sText.size()), 262.0f);
  }
}

TEST_F(UIHudLoadoutCardsTest, TheStatBlockShowsEachKindsValues) {
  CDBGameWeaponDef* frag = WeaponDef("grenade.frag");
  CDBGameWeaponDef* pistol = WeaponDef("weapon1h.pistol_a");
  frag->ReadFX();
  pistol->ReadFX();
  // A modifier of zero reads "--" while other modifiers carry their sign. An outfit without stats
  // falls back to its description, and the bare "outfit_stats" node, which is no item, shows
  // nothing.
  const struct {
    const char* item;
    Texts16 values;
  } cases[] = {
      {"outfit.steady", {u"100", u"20", u"--", u"-25%"}},
      {"outfit.quick", {u"0", u"0", u"+20%", u"+50%"}},
      {"outfit.slow", {u"0", u"0", u"-20%", u"--"}},
      {"outfit.still", {u"5", u"0", u"-100%", u"--"}},
      {"outfit.plain", {u"Plain desc"}},
      {"weapon1h.pistol_a", {u"12", u"4.0"}},
      {"outfit_stats", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    EXPECT_EQ(Values(Def(c.item)), c.values);
  }
  EXPECT_TRUE(Values(CDBNodePtr()).empty());

  // Damage: the detonation's and "dmg_min", each cut to a whole number.
  const struct {
    float detonation, minimum;
    const char16_t* want;
  } damages[] = {{0.0f, 12.7f, u"12"}, {80.6f, 0.0f, u"80"}, {40.0f, 5.5f, u"45"}};
  // The two damages are added and the fraction dropped, not rounded: 40 + 5.5 gives 45, where
  // rounding would give 46. The radius 4.4 is cut to 4 in the same way and comes before the
  // damage.
  for (const auto& d : damages) {
    frag->m_fHintDamage = d.detonation;
    frag->m_fDamageMin = d.minimum;
    frag->m_fHintRadius = 4.4f;
    EXPECT_EQ(Values(Def("grenade.frag")), (Texts16{u"4", d.want, u"Frag desc"}));
  }
  // 1e10 does not fit a 32-bit integer, so the shown health must stop at the largest one. The
  // number sits on the stats node but the card is drawn from the outfit, which is touched after
  // the edit and before the draw.
  Def("outfit_stats.steady")->SetReal("max_health", 1e10f);
  Def("outfit.steady").GetNode()->Touch();
  EXPECT_EQ(Values(Def("outfit.steady"))[0], u"2147483647");
}

TEST_F(UIHudLoadoutCardsTest, EachKindsCellsTakeTheirPlaces) {
  // The values' centres: a pistol's in cells 4 and 3 (second flag), a
  // grenade's in 0 and 1 with the description, an outfit's in 0 to 3.
  const struct {
    const char* item;
    std::vector<std::pair<i32, bool>> cells;
  } cases[] = {
      {"weapon1h.pistol_a", {{4, true}, {3, true}}},
      {"grenade.frag", {{0, false}, {1, false}}},
      {"outfit.steady", {{0, false}, {1, false}, {2, false}, {3, false}}},
  };
  const Rect card{100, 200, 600, 160};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    const std::vector<SDrawnText> texts =
        Texts(Quads([&] { UIHudLoadout::DrawStatBlock(m_Draw, Def(c.item), card, false, 1.0f); }));
    std::vector<const SDrawnText*> values;
    for (const SDrawnText& t : texts) {
      // The grenade's description is no cell value. Left in, it would upset the count and the
      // pairing by index below.
      if (t.m_sText.rfind(u"ui_", 0) != 0 && t.m_sText != u"Frag desc") values.push_back(&t);
    }
    ASSERT_EQ(values.size(), c.cells.size());
    for (size_t i = 0; i < values.size(); ++i) {
      // Values are paired with cells in drawing order. The pistol's first value, in cell 4 with
      // the second flag, is centred on x = 700 - 56 = 644 and y = 200 + 52 = 252.
      const UIHudLoadout::SCellLayout l = UIHudLoadout::GetCellLayout(c.cells[i].first, false, c.cells[i].second);
      ExpectNear(values[i]->Middle(), Vec2{700 - l.c, 200 + l.a}, kGlyphSlack);
    }
  }
}

TEST_F(UIHudLoadoutCardsTest, AListCardCullsItselfAndShowsItsItem) {
  // Touching the view's left edge counts as outside.
  std::vector<Quad> quads;
  Rect got;
  quads = Quads([&] {
    // A card 600 wide centred on -300 spans -600 to 0, so its right edge just meets the view.
    // Nothing is drawn, yet the rectangle is still returned in full.
    got = UIHudLoadout::DrawListCard(m_Draw, Def("weapon1h.pistol_a"), {-300, 300}, true, true, 1);
  });
  EXPECT_TRUE(quads.empty());
  ExpectRectNear(got, Rect{-600, 220, 600, 160});

  // The empty entry: the panel, the marker, "ui_help_none", no cells.
  for (const float bounce : {0.0f, 1.0f}) {
    m_Setup.m_fAbsSine = bounce;
    quads = Quads([&] { got = UIHudLoadout::DrawListCard(m_Draw, CDBNodePtr(), {512, 300}, true, true, 1); });
    const std::vector<Quad> blobs = Blobs(quads);
    ASSERT_EQ(blobs.size(), 2u);
    // The marker stands 5 left of the card's edge at 212 and swings out by up to 5 more with the
    // bounce: 207 at rest, 202 at the peak.
    EXPECT_NEAR(Bounds(blobs[1]).x, 212.0f - 5.0f - 5.0f * bounce, 0.01f) << "the marker";
    EXPECT_EQ(Strings(quads), Texts16{u"ui_help_none"});
  }
  quads = Quads([&] { UIHudLoadout::DrawListCard(m_Draw, CDBNodePtr(), {512, 300}, true, false, 1); });
  EXPECT_EQ(Blobs(quads).size(), 1u) << "no marker without the slot's match";

  // The kind line's colour follows the use; the cells stay opaque at the
  // card's 0.5.
  for (const bool inUse : {false, true}) {
    quads = Quads([&] { UIHudLoadout::DrawListCard(m_Draw, Def("weapon1h.pistol_a"), {512, 300}, inUse, true, 0.5f); });
    const std::vector<SDrawnText> texts = Texts(quads);
    const SDrawnText* kind = FindText(texts, u"Handgun");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->m_uColor, PackColor(inUse ? m_Setup.RGB_GREENTEXTLIGHT : m_Setup.RGB_BLUETEXTLIGHT, 0.5f));
    EXPECT_NEAR(kind->Right(), 812.0f - 5.0f, kGlyphSlack) << "right-middle at R - 5";
    const SDrawnText* name = FindText(texts, u"Pistol A");
    ASSERT_NE(name, nullptr);
    EXPECT_NEAR(name->m_First.x, 237.0f, kGlyphSlack);
    const SDrawnText* damage = FindText(texts, u"12");
    ASSERT_NE(damage, nullptr);
    // The top byte of a packed colour is its alpha. Fading the cells along with the card would
    // give about half of 0xFF here.
    EXPECT_EQ(damage->m_uColor >> 24, 0xFFu);
    const SDrawnText* ammo = FindText(texts, u"60");
    ASSERT_NE(ammo, nullptr);
    EXPECT_EQ(ammo->m_uColor, PackColor(inUse ? m_Setup.RGB_GREENDULL : m_Setup.RGB_BLUETEXTLIGHT, 0.5f));
    EXPECT_EQ(Of(quads, "TEST_BRAND").size(), 1u);
    EXPECT_EQ(Of(quads, "TEST_PISTOL").size(), 1u);
  }
}

TEST_F(UIHudLoadoutCardsTest, TheAmmunitionLineSaysXnForGrenadesAndNothingForNone) {
  const struct {
    const char* item;
    const char16_t* want;  // null: no line
  } cases[] = {{"grenade.frag", u"x3"}, {"weapon2h.rifle_a", u"120"}, {"weapon2h.rifle_b", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    const std::vector<SDrawnText> texts = Texts(Quads([&] {
      UIHudLoadout::DrawListCard(m_Draw, Def(c.item), {512, 300}, false, true, 1);
    }));
    bool found = false;
    // The line is sought by its left edge, not by its wording, so that the case without ammunition
    // proves the place itself is empty.
    for (const SDrawnText& t : texts) {
      // The line starts right of its blob: x0 + 25 + 600 + 4.
      if (std::fabs(t.m_First.x - (212.0f + 25.0f + 600.0f + 4.0f)) < kGlyphSlack) {
        found = true;
        if (c.want) {
          EXPECT_EQ(t.m_sText, c.want);
        }
      }
    }
    EXPECT_EQ(found, c.want != nullptr);
  }
}

TEST_F(UIHudLoadoutCardsTest, PipValuesRoundHalvesAwayAndStayWithinTen) {
  const struct {
    float value;
    i32 pips;
  } cases[] = {{7.4f, 7},  {7.5f, 8},        {12.0f, 10},
               {-3.0f, 0}, {2.0f * 2.0f, 4}, {2.0f * 1.25f, 3},
               {-0.5f, 0}, {1e30f, 10},      {std::numeric_limits<float>::quiet_NaN(), 0}};
  // The result is limited to 0 to 10 after rounding: -0.5 rounds to -1 and becomes 0. 1e30 is too
  // large for an i32 and NaN has no integer value, so neither may reach a plain conversion.
  for (const auto& c : cases) EXPECT_EQ(UIHudLoadout::GetPipValue(c.value), c.pips) << c.value;

  // The range bar of "eff_range" 7.4 with a blob of 20 by 10 (so the
  // pips stay on the screen): its frame, three pips and a half.
  SetBlobSize(40, 20);
  const std::vector<Quad> quads = Quads([&] {
    UIHudLoadout::DrawDetailCard(m_Draw, Def("weapon1h.pistol_a"), {512, 0}, nullptr, 1);
  });
  const float x = 522.0f - 264.0f;
  const float y = 4.0f * 9.0f + 22.0f;
  std::vector<Rect> range;
  for (const Quad& q : Blobs(quads)) {
    const Rect b = Bounds(q);
    const bool frame = std::fabs(b.x - x) < 0.01f && std::fabs(b.y - y) < 0.01f;
    // Pips sit one below the frame's top, which tells the two apart. Five whole pips at a step of
    // 21 end at 1 + 5 x 21 = 106, inside the 130 searched.
    const bool pip = std::fabs(b.y - (y + 1.0f)) < 0.01f && b.x > x && b.x < x + 130.0f;
    if (frame || pip) range.push_back(b);
  }
  // 7.4 rounds to 7 and each whole pip stands for 2, giving three whole pips and one cut to half
  // width. With the frame, drawn first, that makes five blobs.
  ASSERT_EQ(range.size(), 5u);
  ExpectRectNear(range[0], Rect{x, y, 20, 10});
  for (int i = 0; i < 3; ++i) ExpectRectNear(range[1 + i], Rect{x + 1.0f + 21.0f * i, y + 1.0f, 20, 10});
  ExpectRectNear(range[4], Rect{x + 1.0f + 21.0f * 3, y + 1.0f, 10, 10});
}

TEST_F(UIHudLoadoutCardsTest, TheDetailCardsHeightFollowsItsKind) {
  // Panel tiles follow each other at 159, so a hat's 636 is four of them and a weapon's 954 is
  // six. The bare "outfit_stats" node still draws a panel but reports a height of 0.
  const struct {
    const char* item;
    float height;
    size_t tiles;
  } cases[] = {{"hats.cap", 636, 4},
               {"grenade.frag", 794, 6},
               {"weapon1h.pistol_a", 954, 5},
               {"outfit.steady", 954, 5},
               {"outfit_stats", 0, 5}};
  // (A weapon's and an outfit's sixth tile, at 795, is below the screen.)
  for (const auto& c : cases) {
    SCOPED_TRACE(c.item);
    Rect got;
    const std::vector<Quad> quads = Quads([&] {
      got = UIHudLoadout::DrawDetailCard(m_Draw, Def(c.item), {512, 0}, nullptr, 1);
    });
    size_t tiles = 0;
    // Panel tiles are recognised by their left edge, 512 - 300 = 212.
    for (const Quad& q : Blobs(quads)) tiles += std::fabs(Bounds(q).x - 212.0f) < 0.01f ? 1 : 0;
    EXPECT_EQ(tiles, c.tiles);
    EXPECT_FLOAT_EQ(got.height, c.height);
    if (c.height > 0) ExpectRectNear(got, Rect{212, 0, 600, c.height});
  }
}

TEST_F(UIHudLoadoutCardsTest, TheDetailCardsHeaderNameAndIconPoint) {
  std::vector<Quad> quads = Quads([&] {
    UIHudLoadout::DrawDetailCard(m_Draw, Def("weapon1h.pistol_b"), {512, 0}, nullptr, 1);
  });
  Texts16 texts = Strings(quads);
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"ui_loadout_equipped"), texts.end());
  // The name holds percent signs, which would be mangled if it were ever used as a format string.
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"100% %d"), texts.end()) << "the name as written";
  EXPECT_EQ(Of(quads, "TEST_PISTOL").size(), 1u);

  Vec2 icon;
  // Passing a point changes the card: the header asks to choose, the icon is left out and its
  // centre is handed back, one tile of 159 plus 56 down.
  quads = Quads([&] { UIHudLoadout::DrawDetailCard(m_Draw, Def("weapon1h.pistol_b"), {512, 0}, &icon, 1); });
  texts = Strings(quads);
  EXPECT_NE(std::find(texts.begin(), texts.end(), u"ui_loadout_choose"), texts.end());
  EXPECT_TRUE(Of(quads, "TEST_PISTOL").empty());
  ExpectNear(icon, Vec2{512, 159 + 56});
}

}  // namespace
}  // namespace vost::test
