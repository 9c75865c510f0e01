// The loadout page: its cards for each slot with the other slot's weapon
// locked, the preferred card, the grid's layout, taps, keys and back, the
// weapon panel's bars, numbers and ownership marks, the purchase pop, and
// the store command, read from the recording device at 1024 x 768.

#include "LoadoutTestSupport.h"
#include "database/DBManager.h"
#include "frontend/UIArmorSelect.h"
#include "frontend/UILoadout.h"
#include "frontend/UIMinimap.h"
#include "frontend/UIStore.h"

#include <cmath>
#include <limits>
#include <optional>

namespace vost::test {
namespace {

using L = UILoadout;

class UILoadoutTest : public LoadoutFixture {
 protected:
  void SetUp() override {
    LoadoutFixture::SetUp();
    m_spPage = UILoadout::Create(m_App);
    ASSERT_TRUE(m_spPage);
  }
  void TearDown() override {
    m_spPage.Reset();
    LoadoutFixture::TearDown();
  }
  UILoadout& Page() { return *m_spPage; }
  void Update() override { Page().Update(m_Update); }
  /// "fe_weaponselect" with its slot (none without one), faded in and drawn
  /// once.
  std::vector<Quad> Open(std::optional<i32> slot) {
    Page().Show(true);
    if (slot) Page().SetWeaponSlot(*slot);
    Updates(20);
    return Quads([&] { Page().Draw(m_Draw); });
  }
  std::vector<Quad> Redraw() {
    return Quads([&] { Page().Draw(m_Draw); });
  }
  L::Entry& Card(u32 i) { return Page().GetEntries()[i]; }
  std::string Chosen() {
    for (const L::Entry& e : Page().GetEntries())
      if (e.m_bChosen && e.m_Def.Get()) return e.m_Def.Get()->GetName().GetCStr();
    return "";
  }
  std::string PanelWeapon() {
    CDBGameWeaponDef* w = Page().GetPanel().m_Weapon.Get();
    return w ? w->GetName().GetCStr() : "";
  }
  bool Tap(const Rect& r) {
    TapAt(r);
    return Page().OnTap(m_Context);
  }
  std::string Weapon1() { return Profile::GetLoadoutWeapon(Player(), 1).GetCStr(); }

  TSmartPtr<UILoadout> m_spPage;
};

TEST_F(UILoadoutTest, AnySlotButZeroIsTheSecondary) {
  for (i32 slot : {-1, 2, 16}) {
    SCOPED_TRACE(slot);
    Open(slot);
    EXPECT_TRUE(Card(2).m_bLocked) << "the primary's card";
    EXPECT_FALSE(Card(1).m_bLocked);
    EXPECT_EQ(Chosen(), "rifle") << "the secondary's weapon";
    // Equipped into the secondary slot.
    Profile::GetActiveLoadout(Player())->SetString("weapon1", "");
    EXPECT_TRUE(Tap(Card(1).m_Rect));
    EXPECT_EQ(Weapon1(), "rifle");
    Profile::GetActiveLoadout(Player())->SetString("weapon1", "rifle");
    Page().Show(false);
    Updates(20);
  }
}

TEST_F(UILoadoutTest, SecondarySlotListsEveryWeaponLocksThePrimaryAndChoosesTheSecondary) {
  const std::vector<Quad> quads = Open(1);
  ASSERT_EQ(Page().GetEntries().GetCount(), 3u);
  const char* names[] = {"shotgun", "rifle", "cannon"};
  for (u32 i = 0; i < 3; ++i) EXPECT_STREQ(Card(i).m_Def.Get()->GetName().GetCStr(), names[i]);
  EXPECT_FALSE(Card(0).m_bLocked);
  EXPECT_FALSE(Card(1).m_bLocked);
  EXPECT_TRUE(Card(2).m_bLocked) << "the primary's card";
  EXPECT_EQ(Chosen(), "rifle");
  EXPECT_EQ(PanelWeapon(), "rifle");
  EXPECT_EQ(Page().GetCursor(), 1);
  // The rifle (card 1, column 0, x 10 before the area's shift) glides to
  // -(10 - 0.5 x 768).
  EXPECT_FLOAT_EQ(Page().GetScrollArea().m_Slider.GetTarget(), 374.0f);
  EXPECT_EQ(Page().GetScrollTarget(), -1);
  // The locked card is filled black at half the page's alpha and marked
  // with the tick.
  const Rect locked = Card(2).m_Rect;
  bool filled = false;
  for (const Quad& q : Of(quads, m_pFlat)) {
    const Rect b = Bounds(q);
    filled = filled || (q[0].color == 0x7F000000u && std::fabs(b.x - locked.x) < 0.01f &&
                        std::fabs(b.width - locked.width) < 0.01f);
  }
  EXPECT_TRUE(filled);
  const std::vector<Quad> tick = Of(quads, Tile(EUIImage::ICON_YES_ACCEPT));
  ASSERT_EQ(tick.size(), 1u);
  EXPECT_EQ(tick[0][0].color, Pack(m_Setup.RGB_LIGHTGREEN));
}

TEST_F(UILoadoutTest, ThePreferredCardFallsBackToAnAffordableThenAnyUnlockedCard) {
  struct Case {
    const char* weapon1;
    i32 credits;
    bool onlyCannon;
    i32 chosen;
  } cases[] = {{"rifle", 1000, false, 1}, {"", 1000, false, 1}, {"", 0, false, 0}, {"", 1000, true, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "weapon1 '" << c.weapon1 << "' credits " << c.credits);
    Profile::GetActiveLoadout(Player())->SetString("weapon1", c.weapon1);
    SetCredits(c.credits);
    if (c.onlyCannon) KeepOnly("game.weapon2h", {"cannon"});
    Page().SetWeaponSlot(0);
    Open(1);
    EXPECT_EQ(Page().GetPreferredIndex(1), c.chosen);
    const bool any = c.chosen >= 0;
    EXPECT_EQ(Page().GetCursor(), any ? c.chosen : -1);
    EXPECT_EQ(PanelWeapon(), any ? Card(static_cast<u32>(c.chosen)).m_Def.Get()->GetName().GetCStr() : "");
    Page().SetCursor(-1);
  }
  // With every card locked the panel asks for a weapon and continue is
  // locked.
  const std::vector<Quad> quads = Redraw();
  EXPECT_EQ(Page().GetContinueButton().m_uStyle, UIButton::kStyleGray);
  Played();
  EXPECT_TRUE(Tap(Page().GetContinueButton().m_Rect));
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_locked"});
  EXPECT_TRUE(Page().IsShown());
}

TEST_F(UILoadoutTest, LockedCardsAreNeverChosenAndTheSlotZeroListLocksTheSecondary) {
  Open(1);
  Played();
  EXPECT_TRUE(Tap(Card(2).m_Rect));
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_locked"});
  EXPECT_EQ(Chosen(), "rifle");
  // The keys skip the locked cannon: right from the rifle wraps to the
  // shotgun, and from there finds nothing else to go to.
  Page().SetCursor(1);
  EXPECT_TRUE(Page().OnAction(Key(L::kActionRight), m_Context));
  EXPECT_EQ(Page().GetCursor(), 0);
  EXPECT_EQ(Chosen(), "shotgun");
  for (u32 action : {L::kActionRight, L::kActionLeft, L::kActionUp}) {
    EXPECT_TRUE(Page().OnAction(Key(action), m_Context)) << action;
    EXPECT_EQ(Page().GetCursor(), 0) << action;
  }
  EXPECT_TRUE(Page().OnAction(Key(L::kActionDown), m_Context));
  EXPECT_EQ(Page().GetCursor(), 1);
  EXPECT_EQ(Played(), (std::vector<std::string>{"MENU_navigate", "MENU_navigate"}));

  // "fe_weaponselect" without a slot edits slot 0 with cards built for it.
  Page().Show(false);
  Updates(20);
  Open(std::nullopt);
  EXPECT_EQ(Page().GetWeaponSlot(), 0);
  EXPECT_TRUE(Card(1).m_bLocked) << "the secondary's rifle";
  EXPECT_FALSE(Card(2).m_bLocked);
  EXPECT_EQ(Chosen(), "cannon");
}

TEST_F(UILoadoutTest, TapsChooseThenEquipOrAskForThePurchase) {
  Open(1);
  Played();
  Updates(30);
  ASSERT_FLOAT_EQ(Page().GetPanel().m_fBarTimer, 1.0f);
  // The shotgun: chosen first, then the purchase asked for; it costs more
  // than the player has.
  EXPECT_TRUE(Tap(Card(0).m_Rect));
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_action"});
  EXPECT_EQ(Chosen(), "shotgun");
  EXPECT_FLOAT_EQ(Page().GetPanel().m_fBarTimer, 0.0f);
  EXPECT_TRUE(Tap(Card(0).m_Rect));
  EXPECT_EQ(Played(), std::vector<std::string>{});
  EXPECT_EQ(AwaitingPurchase(), nullptr) << "told it cannot be afforded";
  SetCredits(5000);
  EXPECT_TRUE(Tap(Card(0).m_Rect));
  EXPECT_EQ(AwaitingPurchase(), Weapon("shotgun"));
  EXPECT_TRUE(Page().IsShown());

  // The owned rifle: equipped into the edited slot, the page closes.
  Profile::GetActiveLoadout(Player())->SetString("weapon1", "");
  EXPECT_TRUE(Tap(Card(1).m_Rect));
  EXPECT_TRUE(Tap(Card(1).m_Rect));
  EXPECT_EQ(Played(), (std::vector<std::string>{"MENU_action", "MENU_action"}));
  EXPECT_EQ(Weapon1(), "rifle");
  EXPECT_FALSE(Page().IsShown());
  EXPECT_FALSE(Page().OnTap(m_Context)) << "hidden";
}

TEST_F(UILoadoutTest, AFailedLoadoutWriteKeepsThePageOpen) {
  // The active loadout's name is taken by a node that is no loadout.
  CDBNodePtr(Player()).ResolveChild("loadouts").FindOrCreateChild("node", "missing");
  Player()->SetString("active_loadout", "missing");
  Open(1);
  Played();
  EXPECT_FALSE(Page().EquipOrBuySelected());
  EXPECT_TRUE(Page().IsShown());
  Redraw();
  EXPECT_TRUE(Tap(Page().GetContinueButton().m_Rect));
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_locked"});
  EXPECT_TRUE(Page().IsShown());
}

TEST_F(UILoadoutTest, SixCardsAlternateRowsAndTheKeysWrap) {
  KeepOnly("game.weapon2h", {});
  Load("loadout_six.hxx");
  UpdateMaxima();
  Open(1);
  ASSERT_EQ(Page().GetEntries().GetCount(), 6u);
  // Laid out with scroll value 0 in the draw that built the list.
  const Rect want[] = {
      {20, 160, 272.5f, 142}, {20, 322, 272.5f, 142}, {322.5f, 160, 272.5f, 142}, {322.5f, 322, 272.5f, 142}};
  for (u32 i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(Card(i).m_Rect.x, want[i].x);
    EXPECT_FLOAT_EQ(Card(i).m_Rect.y, want[i].y);
    EXPECT_FLOAT_EQ(Card(i).m_Rect.width, want[i].width);
    EXPECT_FLOAT_EQ(Card(i).m_Rect.height, want[i].height);
  }
  // A touch that ends outside every card leaves no cursor; right then
  // goes to card 1, left to the last card.
  Touch(Vec2{500, 700}, Vec2{500, 700}, false);
  EXPECT_TRUE(Page().OnTap(m_Context));
  EXPECT_EQ(Page().GetCursor(), -1);
  Played();
  EXPECT_TRUE(Page().OnAction(Key(L::kActionRight), m_Context));
  EXPECT_EQ(Page().GetCursor(), 1);
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_navigate"});
  Page().SetCursor(-1);
  EXPECT_TRUE(Page().OnAction(Key(L::kActionLeft), m_Context));
  EXPECT_EQ(Page().GetCursor(), 5);
  // Up from an upper card and down from a lower one move nothing.
  Page().SetCursor(2);
  EXPECT_TRUE(Page().OnAction(Key(L::kActionUp), m_Context));
  Page().SetCursor(3);
  EXPECT_TRUE(Page().OnAction(Key(L::kActionDown), m_Context));
  EXPECT_EQ(Page().GetCursor(), 3);
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_navigate"});
  // Card 4 (column 2, x 615 before the shift) is scrolled toward
  // -(615 - 384).
  Page().SetCursor(2);
  EXPECT_TRUE(Page().OnAction(Key(L::kActionRight), m_Context));
  EXPECT_EQ(Page().GetCursor(), 4);
  Redraw();
  EXPECT_FLOAT_EQ(Page().GetScrollArea().m_Slider.GetTarget(), -231.0f);
  // Back closes.
  Played();
  EXPECT_TRUE(Page().OnBack(m_Context));
  EXPECT_FALSE(Page().IsShown());
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_back"});
}

TEST_F(UILoadoutTest, TheListAreaAndHeaderFollowTheScreen) {
  struct Case {
    float w, h;
    Rect header, list;
  } cases[] = {{1024, 768, {0, 106, 1024, 40}, {0, 141.5f, 1024, 344}},
               {1280, 720, {0, 52.5f, 1280, 37.5f}, {0, 85.78125f, 1280, 322.5f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    Draw2D().SetScreenSize(Rect{0, 0, c.w, c.h}, false);
    Draw2D().OnScreenSize(Vec2{c.w, c.h});
    Page().SetShownImmediate(true);
    const std::vector<Quad> quads = Redraw();
    u32 found = 0;
    for (const Quad& q : Of(quads, m_pFlat)) {
      const Rect b = Bounds(q);
      for (const Rect& want : {c.header, c.list}) {
        found += (q[0].color == 0x7F000000u && std::fabs(b.y - want.y) < 0.01f &&
                  std::fabs(b.height - want.height) < 0.01f && std::fabs(b.width - want.width) < 0.01f)
                     ? 1u
                     : 0u;
      }
    }
    EXPECT_EQ(found, 2u) << "the header and the list's backing, black at half the fade";
  }
}

TEST_F(UILoadoutTest, TheEntryListInsertsOnlyWithinItsCount) {
  L::EntryList list;
  EXPECT_EQ(list.InsertAt(1), nullptr);
  EXPECT_EQ(list.InsertAt(-1), nullptr);
  ASSERT_NE(list.InsertAt(0), nullptr);
  list[0].m_fHighlight = 0.5f;
  L::Entry* first = list.InsertAt(0);
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->m_bChosen);
  EXPECT_EQ(first->m_fHighlight, 0.0f);
  EXPECT_EQ(list[1].m_fHighlight, 0.5f) << "moved up";
  EXPECT_NE(list.InsertAt(2), nullptr);
  EXPECT_EQ(list.GetCount(), 3u);
}

// --- The weapon panel ----------------------------------------------------------------------

class UILoadoutPanelTest : public UILoadoutTest {
 protected:
  /// The panel's filled cells by row (DPS, fire rate, heatsink) and
  /// colour (green, blue, pale blue).
  struct SCells {
    u32 cells[3][3] = {};
  };
  SCells Cells(const std::vector<Quad>& quads, const Rect& panel) {
    SCells out;
    const u32 colours[3] = {Pack(m_Setup.RGB_LIGHTGREEN), Pack(m_Setup.RGB_BRIGHTBLUE), Pack(m_Setup.RGB_SPLASHBLUE)};
    for (const Quad& q : Of(quads, m_pFlat)) {
      const Rect b = Bounds(q);
      // Rows start 75 units down and are 92 apart; bars 24 lower.
      const float row = (b.y - (panel.y + 37.5f + 12.0f)) / 46.0f;
      const i32 r = static_cast<i32>(std::lround(row));
      if (r < 0 || r > 2 || std::fabs(row - static_cast<float>(r)) > 0.1f) continue;
      for (u32 c = 0; c < 3; ++c) out.cells[r][c] += q[0].color == colours[c] ? 1u : 0u;
    }
    return out;
  }
  std::vector<Quad> Panel(const char* weapon, float growth, const Rect& panel) {
    return Quads(
        [&] { L::WeaponPanel::DrawContents(m_Draw, panel, Weapon(weapon), "ui_secondary_weapon", 1.0f, growth); });
  }
  const Rect m_Panel{100, 400, 700, 280};
};

TEST_F(UILoadoutPanelTest, TheRifleAtUpgradeFourAndAHalfFillsItsBarsInHalfASecond) {
  const SStatBarValues dps = L::GetDpsStat(Weapon("rifle"));
  EXPECT_FLOAT_EQ(dps.base, 50.0f);
  EXPECT_FLOAT_EQ(dps.current, 56.75f);
  EXPECT_FLOAT_EQ(dps.potential, 65.0f);
  EXPECT_FLOAT_EQ(dps.maximum, 80.0f) << "the cannon's";
  const struct {
    float growth;
    u32 green, blue, pale;
  } cases[] = {{1.0f, 25, 3, 4}, {0.5f, 12, 2, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.growth);
    const SCells cells = Cells(Panel("rifle", c.growth, m_Panel), m_Panel);
    EXPECT_EQ(cells.cells[0][0], c.green);
    EXPECT_EQ(cells.cells[0][1], c.blue);
    EXPECT_EQ(cells.cells[0][2], c.pale);
    EXPECT_EQ(cells.cells[1][0], static_cast<u32>(40 * c.growth)) << "fire rate: no upgrade, the top rate";
    EXPECT_EQ(cells.cells[2][0] + cells.cells[2][1] + cells.cells[2][2], 1u)
        << "the cannon never overheats, so every other heatsink shows its first cell";
  }
  // The page's updates restart the bars with the weapon and grow them at 2
  // per second: half-way after 15 steps of 1/60 s.
  Open(1);
  Page().ChooseEntry(Card(1));
  Updates(15);
  EXPECT_NEAR(Page().GetPanel().m_fBarTimer, 0.5f, 1e-5f);
}

TEST_F(UILoadoutPanelTest, NumbersRatingsAndTheCog) {
  Panel("rifle", 1.0f, m_Panel);
  // The last number written is the kill count: the rifle is owned.
  EXPECT_EQ(Text(), u"17");
  EXPECT_EQ(ToDisplayInt(Weapon("rifle")->GetUIScore(0.45f)), 2);
  EXPECT_EQ(ToDisplayInt(Weapon("cannon")->GetUIScore(0.0f)), std::numeric_limits<i32>::max());
  const SStatBarValues heat = L::GetHeatsinkStat(Weapon("cannon"));
  EXPECT_EQ(heat.maximum, std::numeric_limits<float>::max());
  // The cannon's bars: DPS and fire rate all green, every cell.
  const SCells cannon = Cells(Panel("cannon", 1.0f, m_Panel), m_Panel);
  EXPECT_EQ(cannon.cells[0][0], 40u);
  EXPECT_EQ(cannon.cells[1][0], 40u);
  for (const float saved : {-1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    Profile::SetUpgradeLevel(Player(), String("rifle"), saved);
    EXPECT_EQ(L::GetUpgrade(Weapon("rifle")), 0.0f) << saved;
  }
}

TEST_F(UILoadoutPanelTest, AnUnaffordableWeaponTintsThePanelAndShowsItsPrice) {
  const std::vector<Quad> quads = Panel("shotgun", 1.0f, m_Panel);
  bool tinted = false;
  for (const Quad& q : Of(quads, m_pFlat)) {
    const Rect b = Bounds(q);
    tinted = tinted || (q[0].color == ((30u << 24) | 0x3232C8u) && b.width == m_Panel.width);
  }
  EXPECT_TRUE(tinted) << "red at 0.12";
  const std::vector<Quad> bar = Of(quads, Tile(EUIImage::COSTBAR_STRETCH));
  ASSERT_EQ(bar.size(), 1u);
  EXPECT_EQ(bar[0][0].color, 0xFF1E1E78u) << "the unaffordable bar";
  EXPECT_TRUE(Of(quads, Tile(EUIImage::ICON_KILLCOUNT)).empty());
  // Without a weapon: the panel, its title and the request only.
  const std::vector<Quad> empty =
      Quads([&] { L::WeaponPanel::DrawContents(m_Draw, m_Panel, nullptr, "ui_primary_weapon", 1.0f, 1.0f); });
  EXPECT_EQ(Of(empty, Tile(EUIImage::BRICK_EQUIPPED)).size(), 1u);
  EXPECT_TRUE(Of(empty, m_pFlat).empty());
  EXPECT_EQ(Text(), u"ui_wpn_please_equip");
}

TEST_F(UILoadoutPanelTest, CardsShowTheirOwnershipLevelAndPurchasePop) {
  Open(1);
  // The shotgun's card: grey texts, the price, no level mark.
  std::vector<Quad> quads = Quads([&] { Page().DrawCard(m_Draw, Card(0)); });
  EXPECT_EQ(Of(quads, Tile(EUIImage::COSTBAR_STRETCH)).size(), 1u);
  EXPECT_TRUE(Of(quads, Tile(EUIImage::ICON_LEVELCOG_SMALL)).empty());
  // A free weapon not owned: the level mark in dark grey, no price.
  CDBNodePtr cannon = CDBNodePtr(Player()).ResolveChild("inventory").ResolveChild("cannon");
  CDBNodePtr::RemoveFromParent(cannon);
  quads = Quads([&] { Page().DrawCard(m_Draw, Card(2)); });
  EXPECT_TRUE(Of(quads, Tile(EUIImage::COSTBAR_STRETCH)).empty());
  const std::vector<Quad> cog = Of(quads, Tile(EUIImage::ICON_LEVELCOG_SMALL));
  ASSERT_EQ(cog.size(), 1u);
  EXPECT_EQ(cog[0][0].color, Pack(m_Setup.RGB_DARKGRAY));
  // Level 10: the gold cog.
  Profile::SetUpgradeLevel(Player(), String("rifle"), 10.0f);
  quads = Quads([&] { Page().DrawCard(m_Draw, Card(1)); });
  EXPECT_EQ(Of(quads, Tile(EUIImage::ICON_LEVELCOG_GOLD)).size(), 1u);

  // Bought through the confirmation: the icon pops at 1.5 half-way, none
  // drawn in its place, and the price is gone.
  Page().ChooseEntry(Card(0));
  Redraw();
  EXPECT_EQ(Page().GetContinueButton().m_uStyle, UIButton::kStyleGray) << "the shotgun, not owned";
  SetCredits(5000);
  ASSERT_TRUE(Profile::Purchase(&m_App, Player(), Weapon("shotgun")));
  EXPECT_EQ(Credits(), 0);
  EXPECT_FLOAT_EQ(Weapon("shotgun")->m_fHighlight, 1.0f);
  Weapon("shotgun")->m_fHighlight = 0.5f;
  quads = Quads([&] { Page().DrawCard(m_Draw, Card(0)); });
  const std::vector<Quad> icon = Of(quads, m_spTiles->FindTile("TEST_SHOTGUN"));
  ASSERT_EQ(icon.size(), 1u);
  EXPECT_NEAR(Bounds(icon[0]).width, 150.0f, 0.01f) << "100 at scale 1.5";
  EXPECT_EQ(icon[0][0].color >> 24, 255u);
  EXPECT_TRUE(Of(quads, Tile(EUIImage::COSTBAR_STRETCH)).empty());
  Updates(30);
  EXPECT_EQ(Weapon("shotgun")->m_fHighlight, 0.0f);
  Redraw();
  EXPECT_EQ(Page().GetContinueButton().m_uStyle, UIButton::kStyleNormal) << "the shotgun, bought";
}

TEST_F(UILoadoutPanelTest, TheCountLabelCentresTheIconAndNumberTogether) {
  const Rect r{100, 100, 140, 48};
  const std::vector<Quad> quads = Quads([&] { UIMinimap::DrawCountLabel(m_Draw, r, 42); });
  const std::vector<Quad> icon = Of(quads, Tile(EUIImage::ICON_LEVEL));
  ASSERT_EQ(icon.size(), 1u);
  const Rect b = Bounds(icon[0]);
  EXPECT_NEAR(b.y + 0.5f * b.height, 124.0f, 0.01f);
  // The icon (20 wide), the gap (4) and the number, centred together.
  EXPECT_EQ(Text(), u"42");
  const float tw = std::min(Draw2D().GetTextBuilder().Measure(), 140.0f - 24.0f);
  EXPECT_NEAR(b.x, 170.0f - 0.5f * (24.0f + tw), 0.01f);
}

// --- The store link ------------------------------------------------------------------------

TEST_F(UILoadoutTest, TheStoreCommandReachesEveryPageAndLeavesWithThem) {
  CNamedTable& commands = m_App.GetDBManager()->GetCommands();
  TSmartPtr<UILoadout> second = UILoadout::Create(m_App);
  ASSERT_NE(commands.Find(String("fe_open_store")), nullptr);
  Open(1);
  Played();
  // The test platform has no store: nothing opens and nothing plays.
  m_App.ExecuteCommandLine(String("fe_open_store"));
  EXPECT_FALSE(Page().GetStore()->IsShown());
  EXPECT_TRUE(Page().OnAction(Key(L::kActionStore), m_Context));
  EXPECT_FALSE(Page().GetStore()->IsShown());
  EXPECT_EQ(Played(), std::vector<std::string>{});
  second.Reset();
  EXPECT_NE(commands.Find(String("fe_open_store")), nullptr) << "this page still listens";
  m_spPage.Reset();
  EXPECT_EQ(commands.Find(String("fe_open_store")), nullptr);
}

TEST_F(UILoadoutTest, OnlyTheShownPageOpensItsStoreAndOnlyWithPayments) {
  TSmartPtr<UIArmorSelect> armour = UIArmorSelect::Create(m_App);
  ASSERT_TRUE(armour);
  Open(1);
  Played();
  m_OptionsPlatform.m_Store.m_bPayments = true;
  m_App.ExecuteCommandLine(String("fe_open_store"));
  EXPECT_TRUE(Page().GetStore()->IsShown());
  EXPECT_FALSE(armour->GetStore()->IsShown()) << "hidden";
  EXPECT_EQ(Played(), std::vector<std::string>{}) << "the command plays nothing";
  // The store button and the store action open it with a sound.
  Page().GetStore()->Show(false);
  EXPECT_TRUE(Tap(Page().GetStoreButton().m_Rect));
  EXPECT_TRUE(Page().GetStore()->IsShown());
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_action"});
  Page().GetStore()->Show(false);
  m_OptionsPlatform.m_Store.m_bPayments = false;
  EXPECT_TRUE(Tap(Page().GetStoreButton().m_Rect));
  EXPECT_FALSE(Page().GetStore()->IsShown());
  EXPECT_EQ(Played(), std::vector<std::string>{});
}

}  // namespace
}  // namespace vost::test
