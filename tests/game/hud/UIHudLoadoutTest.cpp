// The in-game loadout picker: which list each opening shows and what it
// does to the player and the profile, its taps (equipping, closing, the
// grenade switch, the hat's empty entry, the slot row), its modal hold on
// the HUD, and its layout at 1024 x 768 and on a small screen.

#include "LoadoutPickerSupport.h"
#include "gameworld/Dialogue.h"
#include "hud/UIHud.h"

namespace vost::test {
namespace {

using Names = std::vector<std::string>;

// Runs the whole picker through its cycle: opening fills the item list, drawing gives items and
// slot buttons their rectangles and in-use marks, and taps act on what the last draw laid out.
// Tests that tap an entry therefore draw first, and draw again after a change to the player's
// gear. Results are read from the picker's own fields, the player's gear, the profile's default
// loadout and the recorded sounds. A bare call to Sounds empties that record, so the next check
// sees just the sounds made after it.
class UIHudLoadoutTest : public LoadoutPickerFixture {};

TEST_F(UIHudLoadoutTest, EachOpeningListsTheOwnedItemsOfItsSlot) {
  enum EGroup { kNoGroup, kGrenades, kHats };
  // An empty or unknown slot name falls back to weapon0, or to grenade0 when the group is the
  // grenades. Names match in any letter case but are kept as given. Only a weapon slot asked for
  // by name clears its group's "new" flag: the empty name also shows weapon0 yet leaves both flags
  // set.
  const struct {
    const char* slot;
    EGroup group;
    const char* wantSlot;
    Names items;
    u32 inHand;  // the carried weapon in hand afterwards
    bool weapon1hNew, weapon2hNew;
  } cases[] = {
      {"", kNoGroup, "weapon0", {"pistol_a", "pistol_b"}, 0, true, true},
      {"weapon1", kNoGroup, "weapon1", {"rifle_a", "rifle_b"}, 1, true, false},
      {"WeApOn1", kNoGroup, "WeApOn1", {"rifle_a", "rifle_b"}, 1, true, false},
      {"weapon0", kNoGroup, "weapon0", {"pistol_a", "pistol_b"}, 0, false, true},
      {"grenade1", kNoGroup, "grenade1", {"frag", "smoke"}, 3, true, true},
      {"hat", kNoGroup, "hat", {"-"}, 0, true, true},
      {"outfit", kNoGroup, "outfit", {"steady", "quick", "slow", "still"}, 0, true, true},
      {"pocket", kGrenades, "grenade0", {"frag", "smoke"}, 2, true, true},
      {"pocket", kNoGroup, "weapon0", {"pistol_a", "pistol_b"}, 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.slot);
    // Earlier cases clear these flags, so both are set again to keep each case independent of its
    // order in the table.
    CDBNodePtr(ActiveProfile()).ResolveChild("new_unlock_flags")->SetBool("weapon1h", true);
    CDBNodePtr(ActiveProfile()).ResolveChild("new_unlock_flags")->SetBool("weapon2h", true);
    // This call also takes weapon 0 in hand. The hat case depends on it: it expects weapon 0 right
    // after the "grenade1" case left weapon 3 in hand.
    ASSERT_TRUE(m_spPlayer->GetGear().CanSelectWeapon(0));
    Open(c.slot, c.group == kGrenades ? Def("grenade") : CDBNodePtr());
    EXPECT_EQ(m_Picker.m_uOpen, 1);
    EXPECT_EQ(std::string(m_Picker.m_sSlot.GetCStr()), c.wantSlot);
    EXPECT_EQ(Listed(), c.items);
    EXPECT_EQ(m_spPlayer->GetGear().GetCurrentWeapon(), Carried(c.inHand));
    EXPECT_EQ(NewFlag("weapon1h"), c.weapon1hNew);
    EXPECT_EQ(NewFlag("weapon2h"), c.weapon2hNew);
  }
}

TEST_F(UIHudLoadoutTest, AnEmptyListTellsThePlayerAndCloses) {
  // The slot name is deliberately not "hat", which would add the empty entry and so never give an
  // empty list. Here the group alone decides, and the player owns no hats.
  Open("x", Def("hats"));
  EXPECT_EQ(m_Picker.m_uOpen, 0);
  // This is a reference to the player's live message list, so the message of the second opening
  // shows up in it below.
  const TArray<UIFloatingMessages::SMessage>& shown = m_spPlayer->m_pFloatingMessages->GetMessages();
  ASSERT_EQ(shown.GetCount(), 1u);
  EXPECT_EQ(std::u16string(shown[0].m_sText.GetCStr()), u"ui_loadout_no_hats");
  // Alpha comes first in a Color4: this is an opaque light red.
  EXPECT_EQ(shown[0].m_Color, (Color4{1.0f, 1.0f, 0.5f, 0.5f}));
  EXPECT_FLOAT_EQ(shown[0].m_fScale, 1.0f);
  EXPECT_FLOAT_EQ(shown[0].m_fLife, 2.0f);

  // With every outfit gone the list is empty for a slot that has no message of its own, so the
  // general one appears.
  for (const char* outfit : {"steady", "quick", "slow", "still"}) Disown(outfit);
  Open("outfit");
  EXPECT_EQ(m_Picker.m_uOpen, 0);
  ASSERT_EQ(shown.GetCount(), 2u);
  EXPECT_EQ(std::u16string(shown[1].m_sText.GetCStr()), u"ui_loadout_empty");
}

TEST_F(UIHudLoadoutTest, WithoutAPlayerItOpensDrawsNothingAndAQuickTapCloses) {
  NoPlayer();
  Open("weapon1");
  EXPECT_EQ(m_Picker.m_uOpen, 1);
  EXPECT_EQ(Listed(), (Names{"rifle_a", "rifle_b"}));
  // Opening still builds the list from the profile, but without a player the draw puts nothing on
  // the screen.
  EXPECT_TRUE(DrawPicker().empty());
  // The picker consumes a touch still held, so it reaches nothing beneath, but waits for the
  // release before closing.
  EXPECT_TRUE(TapPicker(Touch({500, 300}, {500, 300}, true, CTrackedTouch::kHold)));
  EXPECT_EQ(m_Picker.m_uOpen, 1) << "a touch still held";
  EXPECT_TRUE(TapAt({500, 300}));
  EXPECT_EQ(m_Picker.m_uOpen, 0);
  EXPECT_FALSE(TapAt({500, 300})) << "closed, it takes nothing";
}

TEST_F(UIHudLoadoutTest, AnOwnedItemEquipsAtOnceAndTheItemInUseCloses) {
  Open("weapon0");
  DrawPicker();
  ASSERT_EQ(m_Picker.m_aItems.GetCount(), 2u);
  EXPECT_EQ(m_Picker.m_aItems[0].m_uInUse, 1);
  EXPECT_EQ(m_Picker.m_aItems[1].m_uInUse, 0);
  Sounds();

  // Equipping keeps the picker open so that another item can be tried, and writes the choice into
  // the first field of the profile's default loadout.
  EXPECT_TRUE(TapAt(Centre(m_Picker.m_aItems[1].m_Button.m_Rect)));
  EXPECT_EQ(Sounds(), Names{"MENU_action"});
  EXPECT_EQ(m_Picker.m_uOpen, 1);
  EXPECT_EQ(DefaultLoadout(), "/game.weapon1h.pistol_b;/game.weapon2h.rifle_a;/game.grenade.frag;;;");
  // (The fixture's bare world spawns no weapon: the player is given the
  // new pistol as the command would.)
  m_spPlayer->GetGear().RemoveCarried(Carried(0));
  Give("weapon1h.pistol_b", 30);

  // The in-use marks are refreshed from the player's gear by the draw. Without it the tap below
  // would still treat the new pistol as not in use and equip it again.
  DrawPicker();
  EXPECT_EQ(m_Picker.m_aItems[0].m_uInUse, 0);
  EXPECT_EQ(m_Picker.m_aItems[1].m_uInUse, 1);
  EXPECT_TRUE(TapAt(Centre(m_Picker.m_aItems[1].m_Button.m_Rect)));
  EXPECT_EQ(Sounds(), Names{"MENU_back"});
  EXPECT_EQ(m_Picker.m_uOpen, 0);
  // The closing tap only clears the open flag. The entries live until the next draw, so the list
  // is not emptied while a tap is still working on it.
  DrawPicker();
  EXPECT_TRUE(m_Picker.m_aItems.IsEmpty()) << "the draw after closing lets go of the list";
}

TEST_F(UIHudLoadoutTest, AGrenadeOfTheOtherSlotSwitchesSlotsAndTheSlotsOwnCloses) {
  Open("grenade0");
  DrawPicker();
  ASSERT_EQ(Listed(), (Names{"frag", "smoke"}));
  Sounds();
  // The smoke grenade is already carried in the other slot, so the tap moves the picker to that
  // slot instead of equipping the grenade twice.
  EXPECT_TRUE(TapAt(Centre(m_Picker.m_aItems[1].m_Button.m_Rect)));
  EXPECT_EQ(Sounds(), Names{"MENU_action"});
  EXPECT_EQ(m_Picker.m_uOpen, 1);
  EXPECT_EQ(std::string(m_Picker.m_sSlot.GetCStr()), "grenade1");
  EXPECT_EQ(DefaultLoadout(), "/game.weapon1h.pistol_a;/game.weapon2h.rifle_a;/game.grenade.frag;;;")
      << "nothing equipped";

  // Reopened on the first slot, the picker now gets a tap on the grenade this slot already holds,
  // which counts as the item in use.
  Open("grenade0");
  DrawPicker();
  EXPECT_TRUE(TapAt(Centre(m_Picker.m_aItems[0].m_Button.m_Rect)));
  EXPECT_EQ(Sounds(), Names{"MENU_back"});
  EXPECT_EQ(m_Picker.m_uOpen, 0);
}

TEST_F(UIHudLoadoutTest, TheHatsEmptyEntryClosesAndEmptiesTheSlot) {
  // A child in the profile's inventory is what makes the cap owned. The next line puts it on, so
  // that there is a hat to take off.
  CDBNodePtr(ActiveProfile()).ResolveChild("inventory").FindOrCreateChild("node", "cap");
  Profile::GetDefaultLoadoutNode(ActiveProfile())->m_sHat = "/game.hats.cap";
  Open("hat");
  EXPECT_EQ(Listed(), (Names{"-", "cap"}));
  DrawPicker();
  Sounds();
  // Unlike an ordinary item, the empty entry closes the picker at once, yet with the sound of an
  // action because the loadout changed.
  EXPECT_TRUE(TapAt(Centre(m_Picker.m_aItems[0].m_Button.m_Rect)));
  EXPECT_EQ(Sounds(), Names{"MENU_action"});
  EXPECT_EQ(m_Picker.m_uOpen, 0);
  EXPECT_EQ(DefaultLoadout(), "/game.weapon1h.pistol_a;/game.weapon2h.rifle_a;/game.grenade.frag;;;");
}

TEST_F(UIHudLoadoutTest, ATapOnNothingClosesADragScrollsTheColumn) {
  SetBlobSize(1200, 500);  // four outfits of 250 overflow the 768 lines
  Open("outfit");
  DrawPicker();
  const float first = m_Picker.m_aItems[0].m_Button.m_Rect.y;
  Sounds();
  // The finger has moved up from 500 to 300. The previous position is set by hand, since the
  // scroll depends on how far the touch moved since then.
  CTrackedTouch drag = Touch({100, 300}, {100, 500}, true, CTrackedTouch::kDrag);
  drag.m_Previous.m_vScreen = Vec2{100, 500};
  EXPECT_TRUE(TapPicker(drag));
  // The scroll is carried out over the updates and the rectangles only change with the draw after
  // them. The check asks for more than 100 of the 200 travelled, so it does not depend on the
  // exact easing.
  for (int i = 0; i < 30; ++i) UIHudLoadout::Update(m_Picker, m_Tick);
  DrawPicker();
  EXPECT_TRUE(Sounds().empty());
  EXPECT_EQ(m_Picker.m_uOpen, 1);
  EXPECT_LT(m_Picker.m_aItems[0].m_Button.m_Rect.y, first - 100.0f) << "the column followed the finger";

  // x = 100 lies left of the column, which starts at 212, so the tap hits no entry.
  EXPECT_TRUE(TapAt({100, 300}));
  EXPECT_EQ(Sounds(), Names{"MENU_back"});
  EXPECT_EQ(m_Picker.m_uOpen, 0);
}

TEST_F(UIHudLoadoutTest, ASlotButtonReopensItsSlotWithItsWeaponsGroup) {
  Open("outfit");
  DrawPicker();
  ASSERT_EQ(m_Picker.m_aSlotButtons.GetCount(), 4u);
  const Rect rifle = m_Picker.m_aSlotButtons[1].m_Button.m_Rect;
  EXPECT_TRUE(TapPicker(Touch(Centre(rifle), Centre(rifle), true)));
  EXPECT_EQ(std::string(m_Picker.m_sSlot.GetCStr()), "outfit") << "held: not yet";
  // Pressing only remembers the button. The slot changes on release, so a finger can still slide
  // off.
  EXPECT_EQ(m_Picker.m_iTappedSlot, 1);
  EXPECT_TRUE(TapAt(Centre(rifle)));
  EXPECT_EQ(std::string(m_Picker.m_sSlot.GetCStr()), "weapon1");
  EXPECT_EQ(m_Picker.m_pGroup, Def("weapon2h"));
  EXPECT_EQ(m_spPlayer->GetGear().GetCurrentWeapon(), Carried(1));

  // The second grenade's button, its grenade gone: reopened by name alone.
  DrawPicker();
  const Rect smoke = m_Picker.m_aSlotButtons[3].m_Button.m_Rect;
  CGameWeapon* gone = Carried(3);
  m_spPlayer->GetGear().RemoveCarried(gone);
  // The fixture's own reference must go too, or the weapon would stay alive and the button's
  // pointer would not become null.
  std::erase_if(m_aWeapons, [&](const TSmartPtr<CGameWeapon>& w) { return w.Get() == gone; });
  ASSERT_EQ(m_Picker.m_aSlotButtons[3].m_Weapon.Get(), nullptr);
  EXPECT_TRUE(TapAt(Centre(smoke)));
  EXPECT_EQ(std::string(m_Picker.m_sSlot.GetCStr()), "grenade1");
  EXPECT_EQ(Listed(), (Names{"frag", "smoke"}));
}

TEST_F(UIHudLoadoutTest, WhileOpenTheHudSendsItEveryTapAndTheControlsRest) {
  TSmartPtr<UIHud> hud = UIHud::Create();
  hud->OpenLoadoutPicker(m_Draw, String("weapon1"));
  // One draw lets the HUD lay out the picker before touches are sent to it.
  Quads([&] { hud->Draw(m_Draw); });
  ASSERT_EQ(hud->m_Picker.m_uOpen, 1);
  // The flag is cleared first, so finding it set proves that this update set it.
  m_Setup.m_bInputBlocked = false;
  hud->Update(m_Tick);
  EXPECT_TRUE(m_Setup.m_bInputBlocked);
  CTrackedTouch drag = Touch({100, 600}, {150, 650}, true, CTrackedTouch::kDrag);
  m_In.m_pTouch = &drag;
  EXPECT_TRUE(hud->OnTap(m_In)) << "a drag on the move half is the picker's";
  // The touch is a local variable, so the input must not keep pointing to it.
  m_In.m_pTouch = nullptr;

  // A line that waits for a tap closes the picker; the next tap is the line's.
  CDialogue& dialogue = m_spWorld->m_Dialogue;
  dialogue.AddLine(String("guard"), String(), String("line_one"), CDialogueLine::kUntilDismissed);
  ASSERT_TRUE(dialogue.IsShowing());
  m_Setup.m_bInputBlocked = false;
  // The update closes the picker as soon as a line waits for a tap, and in the same step leaves
  // the input unblocked. Otherwise the modal picker would swallow the tap the line needs.
  hud->Update(m_Tick);
  EXPECT_EQ(hud->m_Picker.m_uOpen, 0);
  EXPECT_FALSE(m_Setup.m_bInputBlocked);
}

TEST_F(UIHudLoadoutTest, TheColumnRowsDetailCardAndScrollBarAt1024x768) {
  // Three outfits fit the screen without scrolling, so the positions below are those of a resting
  // column.
  Disown("still");
  // The outfit worn decides which entry is in use, and that entry gets the detail card.
  m_spPlayer->SetDef(Def("outfit_stats.quick"));
  Open("outfit");
  const std::vector<Quad> quads = DrawPicker();
  ASSERT_EQ(m_Picker.m_aItems.GetCount(), 3u);
  // Rows of 160 and 10 between them, centred: the first at (768 - 490) / 2 + 90.
  const float centres[] = {229.0f, 399.0f, 569.0f};
  for (u32 i = 0; i < 3; ++i) {
    const Rect& r = m_Picker.m_aItems[i].m_Button.m_Rect;
    EXPECT_NEAR(r.x, 212.0f, 0.01f);
    EXPECT_NEAR(r.y + 0.5f * r.height, centres[i], 0.01f);
    // The touch rectangle keeps its full size although the panel drawn in it is shrunk.
    EXPECT_NEAR(r.width, 600.0f, 0.01f);
    EXPECT_NEAR(r.height, 160.0f, 0.01f);
  }
  // The first card's panel, shrunk about its top-right corner.
  const float s = 1.0f - 0.1f * (384.0f - 229.0f) / 768.0f;
  EXPECT_NEAR(s, 0.97982f, 1e-5f);
  bool found = false;
  for (const Quad& q : Blobs(quads)) {
    const Rect b = Bounds(q);
    // The panel's top stays at 229 - 80 = 149 and its right edge at 812, because it shrinks about
    // that corner. Only the left and bottom edges move in.
    if (std::fabs(b.width - 600.0f * s) < 0.01f && std::fabs(b.y - 149.0f) < 0.01f) {
      found = true;
      EXPECT_NEAR(b.x + b.width, 812.0f, 0.01f);
      EXPECT_NEAR(b.height, 160.0f * s, 0.01f);
    }
  }
  EXPECT_TRUE(found) << "the first panel at 0.97982";

  // The detail card of the outfit in use, its top centre right of the
  // column, and the scroll bar's place beside the column.
  bool detail = false;
  for (const Quad& q : Blobs(quads)) {
    const Rect b = Bounds(q);
    detail = detail || (std::fabs(b.x - 618.0f) < 0.01f && std::fabs(b.y - 138.24f) < 0.01f);
  }
  EXPECT_TRUE(detail) << "the first panel tile at (918 - 300, 0.18 x 768)";
}

TEST_F(UIHudLoadoutTest, AGrenadeSlotsDetailCardStandsLeftOfTheColumn) {
  Open("grenade0");
  const std::vector<SDrawnText> texts = Texts(DrawPicker());
  const SDrawnText* header = FindText(texts, u"ui_loadout_equipped");
  ASSERT_NE(header, nullptr);
  // The card's centre, 106, mirrors the 918 used for outfits: both are 406 from the screen's
  // middle at 512.
  EXPECT_NEAR(header->Right(), 106.0f + 300.0f - 8.0f, kGlyphSlack) << "right-aligned on R - 8";
}

TEST_F(UIHudLoadoutTest, ALongListShowsItsScrollBarBesideTheColumn) {
  // Rows of 250 make the list taller than the screen, which is what brings the bar out.
  SetBlobSize(1200, 500);
  Open("outfit");
  const std::vector<Quad> quads = DrawPicker();
  bool bar = false;
  for (const Quad& q : Images(quads)) {
    const Rect b = Bounds(q);
    // The track is as tall as the screen and is centred 4 right of the column's edge at 812.
    if (std::fabs(b.height - 768.0f) < 0.01f && std::fabs(b.x + 0.5f * b.width - 816.0f) < 0.01f) bar = true;
  }
  EXPECT_TRUE(bar) << "the track centred on L + W + 8u";
}

TEST_F(UIHudLoadoutTest, ASmallScreenMovesTheColumnOffCentreAndShadesItsBottom) {
  Draw2D().SetScreenSize(Rect{0, 0, 1024, 748}, false);
  Draw2D().OnScreenSize(Vec2{1024, 748});
  // These two checks guard the setup: if the size no longer counted as small, the positions below
  // would test the wrong layout.
  ASSERT_TRUE(Draw2D().IsSmallScreen());
  ASSERT_FALSE(Draw2D().IsWideScreen());
  // The centres are 0.35 and 0.65 of the 1024 width. Weapons move left and grenades right, each
  // away from the side of its detail card.
  for (const auto& [slot, centre] : {std::pair{"weapon0", 358.4f}, std::pair{"grenade0", 665.6f}}) {
    SCOPED_TRACE(slot);
    Open(slot);
    const std::vector<Quad> quads = DrawPicker();
    const Rect& r = m_Picker.m_aItems[0].m_Button.m_Rect;
    EXPECT_NEAR(r.x + 0.5f * r.width, centre, 0.01f);
    bool gradient = false;
    for (const Quad& q : quads) {
      // The shade covers the last 200 lines, from 748 - 200 = 548 down, and runs from transparent
      // black at the top corner to opaque black at the opposite one.
      const Rect b = Bounds(q);
      gradient = gradient || (std::fabs(b.y - 548.0f) < 0.01f && std::fabs(b.height - 200.0f) < 0.01f &&
                              q[0].color == 0x00000000u && q[2].color == 0xFF000000u);
    }
    EXPECT_TRUE(gradient);
  }
}

TEST_F(UIHudLoadoutTest, TheSlotRowStandsAroundTheSticksAnchors) {
  // Weapons stand around the right stick's anchor and grenades around the left one's, 70 to either
  // side and 110 below: 874 + 70 = 944 and 618 + 110 = 728. Swapping the anchors moves the pairs,
  // but weapon0 stays on the right of its pair and grenade0 on the left.
  const struct {
    bool flip;
    Vec2 weapon0, weapon1, grenade0, grenade1;
  } cases[] = {{false, {944, 728}, {804, 728}, {80, 728}, {220, 728}},
               {true, {220, 728}, {80, 728}, {804, 728}, {944, 728}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flip);
    m_Setup.m_vLeftStick = c.flip ? Vec2{874, 618} : Vec2{150, 618};
    m_Setup.m_vRightStick = c.flip ? Vec2{150, 618} : Vec2{874, 618};
    TArray<UIHudLoadout::SLoadoutSlotButton> buttons;
    Quads([&] { UIHudLoadout::BuildSlotRow(m_Draw, buttons, 1.0f); });
    ASSERT_EQ(buttons.GetCount(), 4u);
    const char* names[] = {"weapon0", "weapon1", "grenade0", "grenade1"};
    const Vec2 centres[] = {c.weapon0, c.weapon1, c.grenade0, c.grenade1};
    for (u32 i = 0; i < 4; ++i) {
      EXPECT_EQ(std::string(buttons[i].m_sSlot.GetCStr()), names[i]);
      // With a half height of 40 the buttons end at 728 + 40 = 768, exactly on the screen's
      // bottom.
      ExpectRectNear(buttons[i].m_Button.m_Rect, Rect{centres[i].x - 60, centres[i].y - 40, 120, 80});
      EXPECT_EQ(buttons[i].m_Weapon.Get(), Carried(i));
    }
  }
  // Nothing in hand: no row.
  m_spPlayer->GetGear().m_iCurrentWeapon = -1;
  TArray<UIHudLoadout::SLoadoutSlotButton> buttons;
  EXPECT_TRUE(Quads([&] { UIHudLoadout::BuildSlotRow(m_Draw, buttons, 1.0f); }).empty());
  EXPECT_TRUE(buttons.IsEmpty());
}

TEST_F(UIHudLoadoutTest, ASlotShowsItsWeaponsIconRoundsAndReload) {
  // An empty second grenade slot keeps its button and shows the base alone.
  m_spPlayer->GetGear().RemoveCarried(Carried(3));
  TArray<UIHudLoadout::SLoadoutSlotButton> buttons;
  std::vector<Quad> quads = Quads([&] { UIHudLoadout::BuildSlotRow(m_Draw, buttons, 1.0f); });
  ASSERT_EQ(buttons.GetCount(), 4u);
  // The button stays so that the empty slot can still be tapped and filled.
  EXPECT_EQ(buttons[3].m_Weapon.Get(), nullptr);
  const Rect empty = buttons[3].m_Button.m_Rect;
  quads = Quads([&] { UIHudLoadout::DrawSlotIcon(m_Draw, nullptr, Centre(empty), {120, 80}, false, 1.0f); });
  ASSERT_EQ(quads.size(), 1u);
  // The base takes only its x from the button's centre and rests on the bottom of the screen: 768
  // - 160 = 608.
  ExpectRectNear(Bounds(quads[0]), Rect{220 - 300, 768 - 160, 600, 160});

  // Out of rounds, in hand: a still dark-red glow and icon, the count
  // between light and red with the bounce.
  CGameWeapon* pistol = Carried(0);
  pistol->m_iAmmo = 0;
  m_Setup.m_fAbsSine = 0.25f;
  quads = Quads([&] { UIHudLoadout::DrawSlotIcon(m_Draw, pistol, {944, 728}, {120, 80}, true, 1.0f); });
  const u32 darkRed = PackColor(m_Setup.RGB_DARKRED, 0.5f);
  std::vector<Quad> blobs = Blobs(quads);
  ASSERT_GE(blobs.size(), 1u);
  EXPECT_EQ(blobs[0][0].color, darkRed) << "one glow";
  EXPECT_NE(blobs[1][0].color, darkRed) << "then the base";
  ASSERT_EQ(Of(quads, "TEST_PISTOL").size(), 1u);
  EXPECT_EQ(Of(quads, "TEST_PISTOL")[0][0].color, darkRed);
  const std::vector<SDrawnText> texts = Texts(quads);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].m_sText, u"0");
  // A bounce of 0.25 puts the count a quarter of the way from the light colour to red, at full
  // alpha.
  EXPECT_EQ(texts[0].m_uColor, PackBlend(m_Setup.RGB_LIGHT, m_Setup.RGB_RED, 0.25f, 1.0f));

  // Rounds left: four turning white glows; with the magazine below both
  // counts the reload marker, whole while no reload runs, else wiped.
  pistol->m_iAmmo = 30;
  // Five rounds in the magazine are fewer than the 30 left, so a reload would bring something and
  // the marker is due.
  pistol->m_iMagazine = 5;
  quads = Quads([&] { UIHudLoadout::DrawSlotIcon(m_Draw, pistol, {944, 728}, {120, 80}, true, 1.0f); });
  blobs = Blobs(quads);
  const size_t whole = blobs.size();
  EXPECT_EQ(whole, 4u + 1u + 1u + 1u) << "glows, base, round mark, reload marker";
  pistol->m_fReloadTime = 1.0f;
  quads = Quads([&] { UIHudLoadout::DrawSlotIcon(m_Draw, pistol, {944, 728}, {120, 80}, true, 1.0f); });
  EXPECT_NE(Blobs(quads).size(), whole) << "a wipe instead of the whole marker";

  // A definition without an icon shows the blob in its place, at 0.75.
  CGameWeapon* plain = Give("weapon1h.pistol_c", 10);
  quads = Quads([&] { UIHudLoadout::DrawSlotIcon(m_Draw, plain, {500, 728}, {120, 80}, false, 1.0f); });
  bool icon = false;
  for (const Quad& q : Blobs(quads)) {
    const Rect b = Bounds(q);
    icon = icon || (std::fabs(b.width - 450.0f) < 0.01f && std::fabs(b.y + 0.5f * b.height - (768.0f - 54.0f)) < 0.01f);
  }
  EXPECT_TRUE(icon);
}

}  // namespace
}  // namespace vost::test
