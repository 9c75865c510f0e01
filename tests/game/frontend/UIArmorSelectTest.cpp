// The armour page: its cards in database order with the equipped outfit
// selected, the cards' bars, powers and marks, the power panel, taps, keys
// and back, the purchase pop, and the store command, read from the
// recording device at 1024 x 768.

#include "LoadoutTestSupport.h"
#include "database/DBManager.h"
#include "draw2d/ScreenBlur.h"
#include "frontend/UIArmorSelect.h"
#include "frontend/UIStore.h"
#include "items/DBComboPowerDef.h"

#include <cmath>

namespace vost::test {
namespace {

using A = UIArmorSelect;

class UIArmorSelectTest : public LoadoutFixture {
 protected:
  void SetUp() override {
    LoadoutFixture::SetUp();
    m_spPage = UIArmorSelect::Create(m_App);
    ASSERT_TRUE(m_spPage);
  }
  void TearDown() override {
    m_spPage.Reset();
    LoadoutFixture::TearDown();
  }
  UIArmorSelect& Page() { return *m_spPage; }
  void Update() override { Page().Update(m_Update); }
  std::vector<Quad> Open() {
    Page().Show(true);
    Updates(20);
    return Redraw();
  }
  std::vector<Quad> Redraw() {
    return Quads([&] { Page().Draw(m_Draw); });
  }
  A::Entry& Card(u32 i) { return Page().GetEntries()[i]; }
  std::string Selected() {
    CDBGameEquipmentDef* def = Page().GetChosenDef();
    return def ? def->GetName().GetCStr() : "";
  }
  bool Tap(const Rect& r) {
    TapAt(r);
    return Page().OnTap(m_Context);
  }
  std::string Equipped() { return Profile::GetLoadoutOutfit(Player()).GetCStr(); }
  CPlateTile* TestTile(const char* name) { return m_spTiles->FindTile(name); }

  TSmartPtr<UIArmorSelect> m_spPage;
};

TEST_F(UIArmorSelectTest, TheEquippedOutfitIsSelectedElseTheFirst) {
  const struct {
    const char* outfit;
    const char* selected;
    i32 index;
  } cases[] = {{"medium", "medium", 1}, {"heavy", "heavy", 2}, {"", "light", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outfit);
    Profile::GetActiveLoadout(Player())->SetString("outfit", c.outfit);
    Page().Show(false);
    Open();
    ASSERT_EQ(Page().GetEntries().GetCount(), 3u);
    EXPECT_EQ(Selected(), c.selected);
    EXPECT_EQ(Page().GetCursor(), c.index);
    for (u32 i = 0; i < 3; ++i) EXPECT_EQ(Card(i).m_bChosen, static_cast<i32>(i) == c.index) << i;
  }
}

TEST_F(UIArmorSelectTest, CardsShowTheirBarsPowersAndMarks) {
  Open();
  // Speeds are written as percentages, rounded in single precision: the
  // last text of an owned card that is not equipped.
  Profile::GetActiveLoadout(Player())->SetString("outfit", "light");
  CDBNodePtr(Player()).ResolveChild("inventory").FindOrCreateChild("node", "heavy");
  const struct {
    u32 card;
    const char16_t* speed;
  } speeds[] = {{1, u"85%"}, {2, u"29%"}};
  for (const auto& s : speeds) {
    SCOPED_TRACE(s.card);
    Quads([&] { Page().DrawCardContents(m_Draw, Card(s.card), Card(s.card).m_Rect); });
    EXPECT_EQ(Text(), s.speed);
  }
  CDBNodePtr heavy = CDBNodePtr(Player()).ResolveChild("inventory").ResolveChild("heavy");
  CDBNodePtr::RemoveFromParent(heavy);
  Profile::GetActiveLoadout(Player())->SetString("outfit", "medium");
  const u32 green = Pack(m_Setup.RGB_LIGHTGREEN);
  const u32 grey = Pack(m_Setup.RGB_DARKGRAY);
  // The heavy outfit: the longest armour bar (all 20 cells), both powers
  // granted and the special without a cooldown left out.
  // Drawn on screen: the drawer drops what lies beyond it.
  const Rect content{100, 100, 350, 250};
  std::vector<Quad> quads = Quads([&] { Page().DrawCardContents(m_Draw, Card(2), content); });
  u32 armourCells = 0;
  for (const Quad& q : Of(quads, m_pFlat)) {
    const Rect b = Bounds(q);
    const float rowY = content.y + 0.23f * content.height + 46.0f + 12.0f;
    if (q[0].color == green && std::fabs(b.y - rowY) < 1.0f) ++armourCells;
  }
  EXPECT_EQ(armourCells, 20u);
  const std::vector<Quad> heal = Of(quads, TestTile("TEST_HEAL"));
  const std::vector<Quad> shield = Of(quads, TestTile("TEST_SHIELD"));
  ASSERT_EQ(heal.size(), 1u);
  ASSERT_EQ(shield.size(), 1u);
  EXPECT_EQ(heal[0][0].color, green);
  EXPECT_EQ(shield[0][0].color, green);
  EXPECT_TRUE(Of(quads, TestTile("TEST_IDLE")).empty());
  // The medium outfit: "max_health" 0 draws no armour bar; it grants
  // nothing; its cost is paid, so no price; it is equipped.
  quads = Quads([&] { Page().DrawCardContents(m_Draw, Card(1), content); });
  const std::vector<Quad> icons = Of(quads, Tile(EUIImage::ICON_ARMOR));
  EXPECT_EQ(icons.size(), 1u);
  EXPECT_EQ(Of(quads, TestTile("TEST_HEAL"))[0][0].color, grey);
  EXPECT_TRUE(Of(quads, Tile(EUIImage::COSTBAR_STRETCH)).empty());
  EXPECT_EQ(Of(quads, Tile(EUIImage::ICON_YES_ACCEPT)).size(), 1u);
  EXPECT_EQ(Text(), u"ui_loadout_equipped");
  // The heavy outfit, not owned and dearer than the credits: its price.
  quads = Quads([&] { Page().DrawCardContents(m_Draw, Card(2), content); });
  EXPECT_EQ(Of(quads, Tile(EUIImage::COSTBAR_STRETCH)).size(), 1u);
}

TEST_F(UIArmorSelectTest, ThePowerPanelSplitsItsWidthAmongThePowers) {
  Profile::GetActiveLoadout(Player())->SetString("outfit", "heavy");
  const std::vector<Quad> quads = Open();
  // {0, 532, 1024, 60}: two cells of 492 from x 20.
  const std::vector<Quad> heal = Of(quads, TestTile("TEST_HEAL"));
  const std::vector<Quad> shield = Of(quads, TestTile("TEST_SHIELD"));
  // The card's power row draws each at half size; the panel at full size.
  auto panelIcon = [](const std::vector<Quad>& all) {
    for (const Quad& q : all)
      if (Bounds(q).width > 39.0f) return Bounds(q);
    return Rect{};
  };
  const Rect h = panelIcon(heal);
  const Rect s = panelIcon(shield);
  EXPECT_NEAR(h.x + 0.5f * h.width, 20.0f + 0.3f * 492.0f * 0.5f, 0.01f);
  EXPECT_NEAR(s.x + 0.5f * s.width, 20.0f + 492.0f + 0.3f * 492.0f * 0.5f, 0.01f);
  EXPECT_NEAR(h.y + 0.5f * h.height, 532.0f + 30.0f, 0.01f);
  // With nothing selected only the faint background.
  const std::vector<Quad> empty = Quads([&] { A::DrawPowerPanel(m_Draw, Rect{0, 532, 1024, 60}, nullptr); });
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(Of(empty, m_pFlat).size(), 1u);
  EXPECT_EQ(empty[0][0].color, PackWhite(0.2f));
}

TEST_F(UIArmorSelectTest, PowerListsMarkWhatTheStatsDefinitionNames) {
  const TArray<SPowerRecord> light = A::BuildPowerList(Outfit("light"));
  ASSERT_EQ(light.GetCount(), 2u) << "the special without a cooldown is left out";
  EXPECT_TRUE(light[0].m_bGranted);
  EXPECT_FALSE(light[1].m_bGranted);
  EXPECT_EQ(light[0].m_pIcon, TestTile("TEST_HEAL"));
  EXPECT_EQ(A::BuildPowerList(nullptr).GetCount(), 0u);
  const CDBNodePtr list = m_App.Path("game.outfit_stats.heavy.combo_specials");
  EXPECT_TRUE(A::ListHasNode(list, m_App.Path("game.combo.specials.shield").GetNode()));
  EXPECT_FALSE(A::ListHasNode(list, m_App.Path("game.combo.specials.idle").GetNode()));
  EXPECT_FALSE(A::ListHasNode(list, nullptr));
  list->SetString("s2", "/game.nowhere");
  EXPECT_FALSE(A::ListHasNode(list, m_App.Path("game.combo.specials.idle").GetNode()));
}

TEST_F(UIArmorSelectTest, TapsSelectThenEquipOrAskForThePurchase) {
  Open();
  Played();
  // A touch inside a card that is not lifted only moves the cursor.
  const Vec2 c{Card(0).m_Rect.x + 10.0f, Card(0).m_Rect.y + 10.0f};
  Touch(c, c, true);
  EXPECT_TRUE(Page().OnTap(m_Context));
  EXPECT_EQ(Page().GetCursor(), 0);
  EXPECT_EQ(Selected(), "medium");
  EXPECT_EQ(Played(), std::vector<std::string>{});
  // The heavy outfit: selected, then the purchase asked for.
  EXPECT_TRUE(Tap(Card(2).m_Rect));
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_action"});
  EXPECT_EQ(Selected(), "heavy");
  EXPECT_TRUE(Tap(Card(2).m_Rect));
  EXPECT_EQ(Played(), std::vector<std::string>{});
  EXPECT_EQ(AwaitingPurchase(), nullptr) << "2000 credits needed";
  SetCredits(2000);
  EXPECT_TRUE(Tap(Card(2).m_Rect));
  EXPECT_EQ(AwaitingPurchase(), Outfit("heavy"));
  // The owned light outfit: equipped, the page closes.
  EXPECT_TRUE(Tap(Card(0).m_Rect));
  EXPECT_TRUE(Tap(Card(0).m_Rect));
  EXPECT_EQ(Played(), (std::vector<std::string>{"MENU_action", "MENU_action"}));
  EXPECT_EQ(Equipped(), "light");
  EXPECT_FALSE(Page().IsShown());
  EXPECT_EQ(Page().GetChosenDef(), nullptr);
}

TEST_F(UIArmorSelectTest, KeysWrapFromNoCursorAndBackCloses) {
  Open();
  Touch(Vec2{1000, 760}, Vec2{1000, 760}, false);
  EXPECT_TRUE(Page().OnTap(m_Context));
  EXPECT_EQ(Page().GetCursor(), -1);
  Played();
  EXPECT_TRUE(Page().OnAction(Key(A::kActionNext), m_Context));
  EXPECT_EQ(Page().GetCursor(), 0);
  EXPECT_EQ(Selected(), "light");
  Page().SetCursor(-1);
  EXPECT_TRUE(Page().OnAction(Key(A::kActionPrevious), m_Context));
  EXPECT_EQ(Page().GetCursor(), 2);
  EXPECT_EQ(Played(), (std::vector<std::string>{"MENU_navigate", "MENU_navigate"}));
  EXPECT_TRUE(Page().OnAction(Key(A::kActionConfirm), m_Context)) << "not owned: the purchase is asked for";
  EXPECT_TRUE(Page().IsShown());
  EXPECT_TRUE(Page().OnBack(m_Context));
  EXPECT_FALSE(Page().IsShown());
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_back"});
  EXPECT_FALSE(Page().OnAction(Key(A::kActionNext), m_Context)) << "hidden";
  // Shown again: the cards are rebuilt in database order.
  Updates(20);
  Open();
  ASSERT_EQ(Page().GetEntries().GetCount(), 3u);
  EXPECT_STREQ(Card(0).m_Def.Get()->GetName().GetCStr(), "light");
  EXPECT_STREQ(Card(2).m_Def.Get()->GetName().GetCStr(), "heavy");
}

TEST_F(UIArmorSelectTest, ABoughtOutfitPopsAndItsPriceGoes) {
  Open();
  SetCredits(2000);
  ASSERT_TRUE(Profile::Purchase(&m_App, Player(), Outfit("heavy")));
  Outfit("heavy")->m_fHighlight = 0.5f;
  const std::vector<Quad> quads = Quads([&] { Page().DrawCard(m_Draw, Card(2)); });
  const std::vector<Quad> icon = Of(quads, TestTile("TEST_HEAVY"));
  ASSERT_EQ(icon.size(), 1u);
  EXPECT_NEAR(Bounds(icon[0]).width, 60.0f * 1.25f, 0.01f);
  EXPECT_TRUE(Of(quads, Tile(EUIImage::COSTBAR_STRETCH)).empty());
  Updates(30);
  EXPECT_EQ(Outfit("heavy")->m_fHighlight, 0.0f);
  Page().ChooseEntry(Card(2));
  Redraw();
  EXPECT_EQ(Page().GetContinueButton().m_uStyle, UIButton::kStyleNormal);
}

TEST_F(UIArmorSelectTest, InGamepadModeTheCursorFrameFollowsTheGamepadFade) {
  Open();
  m_Input.GetFadeState().m_uiMode = CGameInput::kModeGamepad;
  m_Input.GetFadeState().m_fFade = 0.5f;
  const float fade = m_Input.GetGamepadFade();
  ASSERT_EQ(fade, 0.5f);
  Card(0).m_fSelection = 1.0f;
  const std::vector<Quad> quads = Quads([&] { Page().DrawCardContents(m_Draw, Card(0), Rect{100, 100, 350, 250}); });
  const std::vector<Quad> frame = Of(quads, Tile(EUIImage::FRAME_CURSOR_CORNER));
  ASSERT_FALSE(frame.empty());
  EXPECT_EQ(frame[0][0].color, PackWhite(fade));
}

TEST_F(UIArmorSelectTest, ShowingCapturesTheScreenBehindAgain) {
  // Each time the page shows, the blurred picture behind it is taken anew:
  // the screen it covers has changed since it last showed.
  CScreenBlur* backdrop = Page().GetBackdrop();
  ASSERT_NE(backdrop, nullptr);
  for (bool immediate : {false, true}) {
    SCOPED_TRACE(immediate);
    Page().Show(false);
    backdrop->m_bDirty = 0;
    if (immediate) {
      Page().SetShownImmediate(true);
    } else {
      Page().Show(true);
    }
    EXPECT_EQ(backdrop->m_bDirty, 1);
  }
}

TEST_F(UIArmorSelectTest, TheStoreCommandReachesBothPagesAndLeavesWithThem) {
  CNamedTable& commands = m_App.GetDBManager()->GetCommands();
  ASSERT_NE(commands.Find(String("fe_open_store")), nullptr);
  Open();
  Played();
  m_App.ExecuteCommandLine(String("fe_open_store"));
  EXPECT_FALSE(Page().GetStore()->IsShown()) << "no payments on the test platform";
  EXPECT_EQ(Played(), std::vector<std::string>{});
  m_spPage.Reset();
  EXPECT_EQ(commands.Find(String("fe_open_store")), nullptr);
}

}  // namespace
}  // namespace vost::test
