// The main menu page: its layout at the fade and screen shapes, the cursor
// table, taps and confirm running the buttons' commands through the
// console, the challenge flag the play button clears, and back; then what
// its draw puts where: the panels, the loadout with its placeholders and
// their pulse, the play block and the options button.

#include "OptionsTestSupport.h"
#include "RecordingOperations.h"
#include "database/DBNode.h"
#include "frontend/LocValues.h"
#include "frontend/UIMainMenu.h"
#include "items/Inventory.h"
#include "platform/InputDevice.h"
#include "progress/Profile.h"
#include "progress/ProfileNodes.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace vost::test {
namespace {

using M = UIMainMenu;

// Each test gets a new page made from the fixture's application and drives it by hand: Update
// moves the fade, Draw or Layout places the cells and buttons, and taps and actions go in through
// the shared context. Played() hands over the sounds since it was last asked, so a test that skips
// a read finds old sounds mixed into its next one.
class UIMainMenuTest : public OptionsFixture {
 protected:
  void SetUp() override {
    // The base comes first, because the page is created from its application.
    OptionsFixture::SetUp();
    m_spPage = UIMainMenu::Create(m_App);
    ASSERT_TRUE(m_spPage);
    m_Update.m_fDt = 1.0f / 60.0f;
    m_Update.m_pServices = &m_App;
  }
  void TearDown() override {
    // The page is let go before the base takes down the application it was made from.
    m_spPage.Reset();
    OptionsFixture::TearDown();
  }
  UIMainMenu& Page() { return *m_spPage; }
  /// Faded in and drawn once, so laid out at rest.
  void FadeIn() {
    // Twenty steps of a sixtieth make a third of a second, enough to bring the fade to 1. Draw
    // then does the pending layout, which sets the rectangles and the commands; without it the
    // buttons would have nothing to run. The last call drops any sound made so far, so tests start
    // from an empty list.
    for (int i = 0; i < 20; ++i) Page().Update(m_Update);
    Page().Draw(m_Draw);
    Played();
  }
  // Both touch points lie at the rectangle's centre. The tap must be taken wherever it lands, so a
  // page that should refuse one has to be tested with Touch and OnTap directly.
  void TapAt(const Rect& r) {
    const Vec2 c{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    Touch(c, c, false);
    EXPECT_TRUE(Page().OnTap(m_Context));
  }
  // A missing flag reads as false, so a test must set it to true before it can see it cleared.
  bool Challenge() { return CDBNode::GetBoolByURL(m_App.Path("game.ui"), CDBURL("is_challenge"), false); }

  TSmartPtr<UIMainMenu> m_spPage;
  SUIUpdateContext m_Update;
};

// Widths follow the screen's shape: 0.4 of 1024 is 409.6, while the wide screen takes 0.35 of
// 1334, which is 466.9. At half fade the left column still starts off screen at -167.04, and at
// full fade it rests at 50.176. The right column ends at 564.224 + 409.6 = 973.824, leaving the
// same 50.176 on its side.
TEST_F(UIMainMenuTest, ColumnsSlideInMirroredAndRestAtTheMargin) {
  struct Case {
    float w, h, fade, left, right, width;
  } cases[] = {
      {1024, 768, 0.5f, -167.04f, 781.44f, 409.6f},
      {1024, 768, 1.0f, 50.176f, 564.224f, 409.6f},
      {1334, 750, 1.0f, 130.732f, 736.368f, 466.9f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " fade " << c.fade);
    const Rect view{0, 0, c.w, c.h};
    Page().SetFade(c.fade);
    // Wide means broader than 16:10, compared by cross-multiplying: 10240 > 12288 fails for 1024 x
    // 768, and 13340 > 12000 holds for 1334 x 750.
    Page().Layout(view, c.w * 10.0f > c.h * 16.0f);
    const Rect& left = Page().GetButton(M::kLeaderboard).m_Rect;
    const Rect& right = Page().GetCell(M::kRightColumn);
    EXPECT_NEAR(left.x, c.left, 1e-3f);
    EXPECT_NEAR(right.x, c.right, 1e-3f);
    EXPECT_NEAR(left.width, c.width, 1e-3f);
    EXPECT_NEAR(left.y, 0.3f * c.h, 1e-3f);
    EXPECT_NEAR(left.height, 0.6f * c.h, 1e-3f);
    EXPECT_EQ(right.y, left.y);
    EXPECT_NEAR(c.w - (right.x + right.width), left.x, 1e-3f) << "mirror images";
    // The layout itself puts the cursor on play and marks the level button as visited, then clears
    // the request for a layout. The draw tests rely on that mark to keep the level button from
    // pulsing.
    EXPECT_EQ(Page().GetSelected(), M::kPlay);
    EXPECT_NE(Page().GetButton(M::kLevel).m_uFlags & M::kVisited, 0u);
    EXPECT_FALSE(Page().IsLayoutNeeded());
  }
}

// The commands are empty in a new page and appear with its first layout. The list below is in the
// order of the button constants, so adding or moving a button means changing it too.
TEST_F(UIMainMenuTest, CellsLieInsideTheirBlocksAndCommandsAreSetByTheLayout) {
  EXPECT_TRUE(Page().GetButton(M::kPlay).m_sCommand.IsEmpty());
  FadeIn();
  const char* commands[] = {"fe_social",      "fe_weaponselect 0", "fe_weaponselect 1", "fe_armorselect",
                            "fe_levelselect", "fe_startstage",     "fe_options"};
  for (u32 i = 0; i < M::kButtonCount; ++i) EXPECT_EQ(Page().GetButton(i).m_sCommand, commands[i]) << i;
  // Shared edges count as inside, so a cell may fill its block right up to the border.
  const auto inside = [](const Rect& in, const Rect& out) {
    return in.x >= out.x && in.y >= out.y && in.x + in.width <= out.x + out.width &&
           in.y + in.height <= out.y + out.height;
  };
  const Rect& block = Page().GetCell(M::kLoadoutBlock);
  for (u32 cell : {M::kPrimaryCell, M::kSecondaryCell, M::kArmourCell, M::kCreditsStrip})
    EXPECT_TRUE(inside(Page().GetCell(cell), block)) << cell;
  // Strictly less: a gap has to remain between the two weapon cells, and likewise between the
  // floor button and the play button further down.
  EXPECT_LT(Page().GetCell(M::kPrimaryCell).y + Page().GetCell(M::kPrimaryCell).height,
            Page().GetCell(M::kSecondaryCell).y);
  const Rect& play = Page().GetCell(M::kPlayBlock);
  EXPECT_TRUE(inside(Page().GetButton(M::kLevel).m_Rect, play));
  EXPECT_TRUE(inside(Page().GetButton(M::kPlay).m_Rect, play));
  EXPECT_LT(Page().GetButton(M::kLevel).m_Rect.x + Page().GetButton(M::kLevel).m_Rect.width,
            Page().GetButton(M::kPlay).m_Rect.x);
  const Rect& options = Page().GetButton(M::kOptions).m_Rect;
  EXPECT_EQ(options, (Rect{1024 - 75, 0, 75, 75})) << "150 units at UI scale 0.5";
}

TEST_F(UIMainMenuTest, TheOutfitsPictureReachesThirtyPixelsPastItsCellAndTheOutfitsStayClearOfTheWeapons) {
  // The picture's box reaches 30 pixels past the armour cell's sides on
  // every screen; the game's outfits, standing figures fitted into it by
  // their height, keep off the weapon cells beside it.
  const auto overlap = [](const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
  };
  // The proportions are read from the real picture, so replacing the art with a broader figure is
  // tested here as well. A PNG's first 24 bytes hold its signature, the header chunk's length and
  // name, then the width at byte 16 and the height at byte 20; a missing or shorter file stops the
  // test.
  std::ifstream png(VOST_SOURCE_DIR "/data/art/ui/ARMOR_HEAVY.png", std::ios::binary);
  unsigned char header[24] = {};
  png.read(reinterpret_cast<char*>(header), sizeof(header));
  ASSERT_TRUE(png);
  // PNG numbers are four bytes, highest first. Only the low two are read, enough for sides up to
  // 65535 pixels.
  const auto word = [&header](int at) { return float((header[at + 2] << 8) | header[at + 3]); };
  const float aspect = word(16) / word(20);
  for (const Vec2 screen : {Vec2{960, 640}, Vec2{1024, 768}, Vec2{1334, 750}, Vec2{2048, 1536}, Vec2{4096, 3072}}) {
    SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
    // The drawer is given the same screen as the layout, so both work from one size.
    Draw2D().OnScreenSize(screen);
    Page().SetFade(1.0f);
    Page().Layout(Rect{0, 0, screen.x, screen.y}, screen.x * 10.0f > screen.y * 16.0f);
    const Rect& armour = Page().GetCell(M::kArmourCell);
    const Rect picture = UIMainMenu::ArmourPicture(armour);
    EXPECT_NEAR(armour.x - picture.x, 30.0f, 1e-3f);
    EXPECT_NEAR(picture.width, armour.width + 60.0f, 1e-3f);
    // The largest size with the picture's proportions that fits the box. With an aspect of 0.5, a
    // box of 200 x 300 gives min(200, 150) = 150 wide and 300 high, centred with 25 pixels left
    // free on each side.
    const float w = std::min(picture.width, picture.height * aspect);
    const float h = w / aspect;
    const Rect outfit{picture.x + 0.5f * (picture.width - w), picture.y + 0.5f * (picture.height - h), w, h};
    EXPECT_FALSE(overlap(outfit, Page().GetCell(M::kPrimaryCell)));
    EXPECT_FALSE(overlap(outfit, Page().GetCell(M::kSecondaryCell)));
  }
  // Back to the screen size the other tests count on.
  Draw2D().OnScreenSize(Vec2{1024, 768});
}

TEST_F(UIMainMenuTest, AResetOrAFadeLaysOutAgainWithTheCursorOnPlay) {
  FadeIn();
  // Moved off play first, so that finding the cursor on play later proves a new layout ran. An
  // update at full fade must not ask for one, or the player's selection would be lost at every
  // tick.
  Page().SetSelected(M::kArmour);
  Page().Update(m_Update);
  EXPECT_FALSE(Page().IsLayoutNeeded()) << "at rest";
  Page().Reset(nullptr);
  ASSERT_TRUE(Page().IsLayoutNeeded());
  // Reset only asks for the layout; the next draw carries it out.
  Page().Draw(m_Draw);
  EXPECT_EQ(Page().GetSelected(), M::kPlay);
  EXPECT_FLOAT_EQ(m_Draw.m_fAlpha, 1.0f);
}

// The return value and the cursor are separate matters. Up and down are handled even where the
// cursor has nowhere to go, while left and right report false even when they move it: right on the
// leaderboard selects the primary weapon and still returns false. With nothing selected, down
// leaves the cursor at -1.
TEST_F(UIMainMenuTest, TheCursorFollowsItsTableAndLeftAndRightAreLeftToThePagesBehind) {
  FadeIn();
  struct Case {
    i32 from;
    u32 action;
    i32 to;
    bool handled;
  } cases[] = {
      {M::kArmour, M::kActionUp, M::kOptions, true},
      {M::kArmour, M::kActionDown, M::kPlay, true},
      {M::kArmour, M::kActionRight, M::kArmour, false},
      {M::kLeaderboard, M::kActionUp, M::kLeaderboard, true},
      {M::kLeaderboard, M::kActionDown, M::kLeaderboard, true},
      {M::kLeaderboard, M::kActionLeft, M::kLeaderboard, false},
      {M::kLeaderboard, M::kActionRight, M::kPrimary, false},
      {M::kSecondary, M::kActionLeft, M::kLeaderboard, false},
      {M::kSecondary, M::kActionDown, M::kLevel, true},
      {M::kPlay, M::kActionLeft, M::kLevel, false},
      {M::kOptions, M::kActionDown, M::kArmour, true},
      {-1, M::kActionDown, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "from " << c.from << " action " << c.action);
    // Each case sets its own start, so the rows do not depend on their order.
    Page().SetSelected(c.from);
    EXPECT_EQ(Page().OnAction(Key(c.action), m_Context), c.handled);
    EXPECT_EQ(Page().GetSelected(), c.to);
    const std::vector<std::string> navigate = {"MENU_navigate"};
    // Only a real move makes a sound. Reading the list here also empties it for the next case.
    EXPECT_EQ(Played(), c.to != c.from ? navigate : std::vector<std::string>{});
  }
}

TEST_F(UIMainMenuTest, TapsAndConfirmAskTheRootForTheButtonsOperations) {
  CRecordingOperations commands;
  // The recorder takes the root's place and keeps each operation as text, so nothing is really
  // opened or started.
  m_Context.m_pOperations = &commands;
  FadeIn();
  // Set beforehand, so the test can tell which button clears it.
  m_App.Path("game.ui")->SetBool("is_challenge", true);

  // The centre is at (4, 102), left of the resting columns, which start at x 50.176, and above
  // their top at y 230.4.
  TapAt(Rect{2, 100, 4, 4});
  EXPECT_TRUE(commands.m_aRun.empty()) << "off every button: taken, nothing run";
  EXPECT_TRUE(Played().empty());

  // A tap marks its button as visited. That mark is what later stops an empty slot's pulse.
  EXPECT_EQ(Page().GetButton(M::kSecondary).m_uFlags & M::kVisited, 0u);
  TapAt(Page().GetButton(M::kSecondary).m_Rect);
  EXPECT_NE(Page().GetButton(M::kSecondary).m_uFlags & M::kVisited, 0u);
  EXPECT_TRUE(Challenge()) << "only the play button clears it";

  TapAt(Page().GetButton(M::kPlay).m_Rect);
  EXPECT_FALSE(Challenge());
  // Both taps in their order, with the one off the buttons leaving no entry.
  EXPECT_EQ(commands.m_aRun, (std::vector<std::string>{"fe_weaponselect 1", "fe_startstage"}));
  EXPECT_EQ(Played(), (std::vector<std::string>{"MENU_action", "MENU_action"}));

  Page().SetSelected(M::kArmour);
  EXPECT_TRUE(Page().OnAction(Key(M::kActionConfirm), m_Context));
  // -1 stands for no selection. Confirm must check for it before it looks up a button, and still
  // reports the action as handled.
  Page().SetSelected(-1);
  EXPECT_TRUE(Page().OnAction(Key(M::kActionConfirm), m_Context)) << "nothing selected: handled, nothing run";
  EXPECT_EQ(commands.m_aRun.back(), "fe_armorselect");
  // Two taps and one confirm: the confirm without a selection added neither an operation nor a
  // sound.
  EXPECT_EQ(commands.m_aRun.size(), 3u);
  EXPECT_EQ(Played(), std::vector<std::string>{"MENU_action"});

  // Every button asks for what the command it is named after does.
  commands.m_aRun.clear();
  for (u32 i = 0; i < M::kButtonCount; ++i) {
    Page().SetSelected(static_cast<i32>(i));
    EXPECT_TRUE(Page().OnAction(Key(M::kActionConfirm), m_Context));
  }
  EXPECT_EQ(commands.m_aRun,
            (std::vector<std::string>{"fe_social", "fe_weaponselect 0", "fe_weaponselect 1", "fe_armorselect",
                                      "fe_levelselect", "fe_startstage", "fe_options"}));
  // Without a receiver the confirm is still handled, so the page has to check the pointer before
  // it asks.
  m_Context.m_pOperations = nullptr;
  Page().SetSelected(M::kOptions);
  EXPECT_TRUE(Page().OnAction(Key(M::kActionConfirm), m_Context)) << "no root behind the page: nothing asked";
}

// There is no FadeIn here on purpose: the options button is selected, but its command is still
// empty. The confirm is handled, yet it neither asks for an operation nor plays the action sound.
TEST_F(UIMainMenuTest, BeforeTheFirstLayoutAButtonRunsNothing) {
  CRecordingOperations commands;
  m_Context.m_pOperations = &commands;
  Page().SetSelected(M::kOptions);
  EXPECT_TRUE(Page().OnAction(Key(M::kActionConfirm), m_Context));
  EXPECT_TRUE(commands.m_aRun.empty());
  EXPECT_TRUE(Played().empty());
}

TEST_F(UIMainMenuTest, AHiddenPageTakesNoInputAndBackIsTakenWhileShown) {
  FadeIn();
  EXPECT_TRUE(Page().OnBack(m_Context));
  EXPECT_TRUE(Page().OnAction(Key(M::kActionBack), m_Context));
  EXPECT_FALSE(Page().OnAction(Key(3), m_Context)) << "an action the page has no use for";
  Page().Show(false);
  // The same empty spot that a shown page accepts in the tap test, so the refusal comes from
  // hiding the page and not from the place touched.
  Touch({2, 100}, {2, 100}, false);
  EXPECT_FALSE(Page().OnTap(m_Context));
  EXPECT_FALSE(Page().OnAction(Key(M::kActionUp), m_Context));
  EXPECT_FALSE(Page().OnBack(m_Context));
}

// --- Drawing ---------------------------------------------------------------------------------

class UIMainMenuDrawTest : public UIMainMenuTest {
 protected:
  // The order counts: the page first, then the images and tiles, then the registry through which
  // the page finds them. The setup ends with the page faded in but not drawn, so button and cell
  // rectangles hold their resting places only after a test's first DrawPage.
  void SetUp() override {
    UIMainMenuTest::SetUp();
    // Names with their sizes in pixels. Expectations depend on these: the 64 pixel options icon,
    // for instance, has to come out 32 wide at UI scale 0.5.
    AddImages({{"MENU_LEADERBOARD", 96, 96},
               {"MENU_LOADOUT", 96, 96},
               {"MENU_PLAY", 96, 96},
               {"MENUBTN_WEAPON", 420, 110},
               {"MENUBTN_ARMOR", 420, 110},
               {"MENUBTN_LEVEL", 420, 110},
               {"MENUBTN_PLAY", 420, 110},
               {"ICON_CONTINUE", 64, 64},
               {"ICON_OPTIONS", 64, 64},
               {"ICON_CURRENCY_SMALL", 16, 16},
               {"ARMOR_LIGHT", 160, 160},
               {"WPN_ASSAULT_A", 256, 96},
               {"LOGO_DRELVANE", 512, 160},
               {"FADING_LINE", 256, 4},
               {"ICON_PROFILEDEFAULT", 96, 96},
               {"ICON_LEVELCOG_BASE", 60, 60},
               {"ICON_LEVELCOG_RIM", 60, 60}},
              0.46f);
    // The shapes are picked to tell scaling rules apart: the rifle is twice as wide as the pistol,
    // so a shared scale shows, and the suit is twice as tall as wide, so its height limits the
    // fit.
    m_pRifle = AddTile("TEST_RIFLE", {0.46f, 0.5f, 0.01f, 0.01f}, 400, 100);
    m_pPistol = AddTile("TEST_PISTOL", {0.48f, 0.5f, 0.01f, 0.01f}, 200, 100);
    m_pSuit = AddTile("TEST_SUIT", {0.5f, 0.5f, 0.01f, 0.01f}, 100, 200);
    m_App.SetPlateRegistry(m_spTiles.Get());
    Load("main_menu.hxx");
    // Colours that differ from one another and from white, so a quad's colour shows which of them
    // it was drawn with.
    m_Setup.RGB_LBTINT = Color4{1.0f, 0.2f, 0.4f, 0.6f};
    m_Setup.RGB_DARKBLUE = Color4{1.0f, 0.0f, 0.0f, 0.3f};
    m_Setup.RGB_COIN = Color4{1.0f, 1.0f, 0.8f, 0.0f};
    // The sine's peak, where the glow is strongest and its alpha easiest to work out.
    m_Setup.m_fAbsSine = 1.0f;
    for (int i = 0; i < 20; ++i) Page().Update(m_Update);
  }
  void TearDown() override {
    // The application lets go of the registry before the base teardown, so it is not left pointing
    // at tiles that are gone.
    m_App.SetPlateRegistry(nullptr);
    UIMainMenuTest::TearDown();
  }
  /// The default loadout's slots; an empty name empties the slot.
  void Equip(const char* primary, const char* secondary, const char* outfit) {
    CDB_profile* profile = GetActiveProfile().Get();
    // A failed assertion in a helper leaves only the helper; the test that called it goes on.
    ASSERT_NE(profile, nullptr);
    // The profile template's list of loadouts.
    CDBNodePtr(profile).FindOrCreateChild("node", "loadouts");
    TSmartPtr<CDBGameLoadout> loadout = Profile::GetLoadout(profile, String("default"));
    ASSERT_TRUE(loadout);
    // Slot 0 is the primary weapon and slot 1 the secondary.
    loadout->SetWeapon(String(primary), 0);
    loadout->SetWeapon(String(secondary), 1);
    loadout->SetString("outfit", outfit);
  }
  // Draws the page once and returns that draw's quads. The device keeps the same draw for
  // Additive, which therefore has to be read before the next call replaces it.
  std::vector<Quad> DrawPage() {
    return Quads([&] { Page().Draw(m_Draw); });
  }
  // This overload hides the base's version by name, which is why searches by tile pointer spell
  // out UIDrawFixture::Of.
  std::vector<Quad> Of(const std::vector<Quad>& quads, EUIImage image) { return UIDrawFixture::Of(quads, Tile(image)); }
  /// The quads drawn with additive blending.
  std::vector<Quad> Additive() {
    std::vector<Quad> out;
    for (const SRecordedDraw& draw : Device().m_aDraws) {
      // The whole blend word is compared, so only draws in exactly this blend state count. Quads
      // keep their drawing order.
      if (draw.m_uBlendWord == CDrawBase::GetBlendWord(1))
        out.insert(out.end(), draw.m_aQuads.begin(), draw.m_aQuads.end());
    }
    return out;
  }
  static Vec2 Centre(const Rect& r) { return {r.x + 0.5f * r.width, r.y + 0.5f * r.height}; }
  static void ExpectRect(const Rect& got, const Rect& want, const char* what) {
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
    EXPECT_NEAR(got.width, want.width, 1e-3f) << what;
    EXPECT_NEAR(got.height, want.height, 1e-3f) << what;
  }
  // Compares centres only, so a picture's place can be tested apart from its scale.
  static void ExpectCentre(const Quad& quad, const Vec2& want, const char* what) {
    const Vec2 got = Centre(Bounds(quad));
    EXPECT_NEAR(got.x, want.x, 1e-3f) << what;
    EXPECT_NEAR(got.y, want.y, 1e-3f) << what;
  }

  // Set by AddTile in SetUp and used to pick out the quads of each test item.
  CPlateTile* m_pRifle = nullptr;
  CPlateTile* m_pPistol = nullptr;
  CPlateTile* m_pSuit = nullptr;
};

TEST_F(UIMainMenuDrawTest, AFullLoadoutDrawsItsIconsAndNoPlaceholders) {
  Equip("test_rifle", "test_pistol", "test_suit");
  // Makes the inventory entry where the profile has none. Level 3.75 is three whole levels and
  // three quarters of the next, and that fraction is what fills the ring.
  CDBNodePtr(GetActiveProfile().Get())
      .FindOrCreateChild("node", "inventory")
      .FindOrCreateChild("node", "test_pistol")
      ->SetReal("upgrade", 3.75f);
  const std::vector<Quad> quads = DrawPage();
  EXPECT_TRUE(Additive().empty()) << "nothing pulses";
  EXPECT_TRUE(Of(quads, EUIImage::WPN_ASSAULT_A).empty());
  EXPECT_TRUE(Of(quads, EUIImage::ARMOR_LIGHT).empty());

  // Each button's backdrop stretched over it, white at no highlight.
  const struct {
    u32 button;
    EUIImage image;
  } backs[] = {
      {M::kArmour, EUIImage::MENUBTN_ARMOR}, {M::kLevel, EUIImage::MENUBTN_LEVEL}, {M::kPlay, EUIImage::MENUBTN_PLAY}};
  for (const auto& back : backs) {
    const std::vector<Quad> tile = Of(quads, back.image);
    ASSERT_EQ(tile.size(), 1u) << back.button;
    ExpectRect(Bounds(tile[0]), Page().GetButton(back.button).m_Rect, "backdrop");
    EXPECT_EQ(tile[0][0].color, 0xFFFFFFFFu);
  }
  // Both weapon buttons use the same backdrop picture, so they are told apart by drawing order:
  // the primary comes first.
  const std::vector<Quad> weapons = Of(quads, EUIImage::MENUBTN_WEAPON);
  ASSERT_EQ(weapons.size(), 2u);
  ExpectRect(Bounds(weapons[0]), Page().GetButton(M::kPrimary).m_Rect, "primary");
  ExpectRect(Bounds(weapons[1]), Page().GetButton(M::kSecondary).m_Rect, "secondary");

  // Both weapons at the scale that fits the wider one into its cell.
  const Rect& cell = Page().GetCell(M::kPrimaryCell);
  // One scale serves both slots, set by the rifle. In a cell of 200 x 60 it would be min(0.5, 0.6)
  // = 0.5, drawing the rifle 200 wide and the pistol 100. Fitting the pistol alone would give 0.6
  // and make it look too large beside the rifle.
  const float scale = std::min(cell.width / 400.0f, cell.height / 100.0f);
  const std::vector<Quad> rifle = UIDrawFixture::Of(quads, m_pRifle);
  const std::vector<Quad> pistol = UIDrawFixture::Of(quads, m_pPistol);
  ASSERT_EQ(rifle.size(), 1u);
  ASSERT_EQ(pistol.size(), 1u);
  EXPECT_NEAR(Bounds(rifle[0]).width, 400.0f * scale, 1e-2f);
  EXPECT_NEAR(Bounds(pistol[0]).width, 200.0f * scale, 1e-2f) << "the pistol at the rifle's scale";
  ExpectCentre(rifle[0], Centre(cell), "rifle");
  ExpectCentre(pistol[0], Centre(Page().GetCell(M::kSecondaryCell)), "pistol");

  // Each weapon's upgrade cog at its cell's bottom-right corner less 20
  // units (10); only the pistol's, upgraded part of a level, has a ring of
  // progress around its rim.
  const std::vector<Quad> cogs = Of(quads, EUIImage::ICON_LEVELCOG_BASE);
  ASSERT_EQ(cogs.size(), 2u);
  for (u32 i = 0; i < 2; ++i) {
    const Rect& c = Page().GetCell(i == 0 ? M::kPrimaryCell : M::kSecondaryCell);
    ExpectCentre(cogs[i], Vec2{c.x + c.width - 10.0f, c.y + c.height - 10.0f}, "cog");
  }
  // One rim for each cog would make two; anything above that is the pistol's ring.
  EXPECT_GT(Of(quads, EUIImage::ICON_LEVELCOG_RIM).size(), 2u);

  // The armour picture reaches 30 pixels beyond its cell on each side and
  // 80 scaled units (40) above and below; the tall suit fits its height.
  const Rect& armour = Page().GetCell(M::kArmourCell);
  const std::vector<Quad> suit = UIDrawFixture::Of(quads, m_pSuit);
  ASSERT_EQ(suit.size(), 1u);
  const Rect picture{armour.x - 30.0f, armour.y - 40.0f, armour.width + 60.0f, armour.height + 80.0f};
  // The smaller ratio wins: a box of 200 x 300 gives min(2, 1.5) = 1.5, so the suit is 150 x 300.
  // The 50 and 100 below are half its own size, leading from the centre to the top-left corner.
  const float fit = std::min(picture.width / 100.0f, picture.height / 200.0f);
  ExpectRect(Bounds(suit[0]),
             Rect{Centre(picture).x - 50.0f * fit, Centre(picture).y - 100.0f * fit, 100.0f * fit, 200.0f * fit},
             "suit");
}

TEST_F(UIMainMenuDrawTest, EmptySlotsShowPlaceholdersAndPulseUntilOpened) {
  CRecordingOperations commands;
  m_Context.m_pOperations = &commands;
  // Three kinds of empty slot: no weapon name, a name that matches no weapon, and no outfit name.
  Equip("", "missing_weapon", "");
  std::vector<Quad> quads = DrawPage();
  const std::vector<Quad> weapons = Of(quads, EUIImage::WPN_ASSAULT_A);
  ASSERT_EQ(weapons.size(), 2u) << "a name that finds no weapon is no weapon";
  // The first byte is the alpha: 0x7F is 127 of 255, about half. The outfit's placeholder has the
  // same grey but is opaque.
  EXPECT_EQ(weapons[0][0].color, 0x7F606060u) << "grey at half the page's alpha";
  const std::vector<Quad> armour = Of(quads, EUIImage::ARMOR_LIGHT);
  ASSERT_EQ(armour.size(), 1u);
  EXPECT_EQ(armour[0][0].color, 0xFF606060u);

  // At the sine's peak the three empty slots glow at 40 %; the level
  // button, visited by the layout, never does.
  std::vector<Quad> glow = Additive();
  ASSERT_EQ(glow.size(), 3u);
  for (const Quad& q : glow) EXPECT_EQ(q[0].color, PackWhite(0.4f));
  EXPECT_EQ(Of(glow, EUIImage::MENUBTN_ARMOR).size(), 1u);
  EXPECT_EQ(Of(glow, EUIImage::MENUBTN_WEAPON).size(), 2u);
  ExpectRect(Bounds(Of(glow, EUIImage::MENUBTN_ARMOR)[0]), Page().GetButton(M::kArmour).m_Rect, "armour glow");

  m_Setup.m_fAbsSine = 0.5f;
  // The context's alpha is set to zero so that it cannot be the source of the result. The glow
  // must come from the page's fade: 0.5 fade times 0.5 sine times 0.4 gives 0.1.
  m_Draw.m_fAlpha = 0.0f;
  Page().SetFade(0.5f);
  DrawPage();
  glow = Additive();
  ASSERT_EQ(glow.size(), 3u);
  EXPECT_EQ(glow[0][0].color, PackWhite(0.5f * 0.5f * 0.4f)) << "the page's alpha times the phase";

  // Back to full fade, then drawn again before the tap: the buttons slide with the fade, so the
  // tap needs their resting rectangles.
  for (int i = 0; i < 20; ++i) Page().Update(m_Update);
  DrawPage();
  TapAt(Page().GetButton(M::kPrimary).m_Rect);
  EXPECT_EQ(commands.m_aRun, std::vector<std::string>{"fe_weaponselect 0"});
  DrawPage();
  glow = Additive();
  // The slot is still empty; only the visited mark has changed. A glow needs both an empty slot
  // and a button not yet visited.
  EXPECT_EQ(glow.size(), 2u) << "the opened slot stops pulsing";
  EXPECT_TRUE(Of(glow, EUIImage::MENUBTN_LEVEL).empty());
}

TEST_F(UIMainMenuDrawTest, HighlightTintsTheBackdropAndGrowsTheOptionsIcon) {
  Equip("test_rifle", "test_pistol", "test_suit");
  // The first draw does the layout. The press is then written straight into the button, and with
  // no update in between, the next draw shows exactly that value.
  DrawPage();
  Page().GetButton(M::kArmour).m_fPress = 1.0f;
  std::vector<Quad> quads = DrawPage();
  // A full press goes all the way from white to the tint, at full alpha.
  EXPECT_EQ(Of(quads, EUIImage::MENUBTN_ARMOR)[0][0].color,
            PackBlend(m_Setup.RGB_WHITE, m_Setup.RGB_LBTINT, 1.0f, 1.0f))
      << "pressed";
  const std::vector<Quad> plain = Of(quads, EUIImage::ICON_OPTIONS);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0][0].color, PackColor(m_Setup.RGB_LIGHTGREEN, 1.0f));
  ExpectCentre(plain[0], Centre(Page().GetButton(M::kOptions).m_Rect), "options icon");
  EXPECT_NEAR(Bounds(plain[0]).width, 32.0f, 1e-3f);

  // In gamepad mode the selection counts, not the press: the cursor frame
  // shows around the selected options button and its icon grows by a fifth.
  m_Input.GetFadeState().m_uiMode = CGameInput::kModeGamepad;
  // The cursor's own fade is set to full, so the frame is not held back by it.
  m_Input.GetFadeState().m_fFade = 1.0f;
  UIMenuButton& options = Page().GetButton(M::kOptions);
  options.m_fSelection = 1.0f;
  quads = DrawPage();
  // The armour button's press is still 1 here, so the white backdrop shows that the input mode
  // decides which of the two values is used.
  EXPECT_EQ(Of(quads, EUIImage::MENUBTN_ARMOR)[0][0].color, 0xFFFFFFFFu) << "the press no longer counts";
  const std::vector<Quad> grown = Of(quads, EUIImage::ICON_OPTIONS);
  ASSERT_EQ(grown.size(), 1u);
  // 32 x 1.2 = 38.4 pixels.
  EXPECT_NEAR(Bounds(grown[0]).width, 32.0f * 1.2f, 1e-3f);
  EXPECT_FALSE(Of(quads, EUIImage::FRAME_CURSOR_CORNER).empty()) << "the cursor frame";
}

TEST_F(UIMainMenuDrawTest, InTouchPlayAKeyShowsTheCursorFrameOnTheSelection) {
  Equip("test_rifle", "test_pistol", "test_suit");
  m_Input.OnTouchInput();
  m_Input.GetFadeState().m_fFade = 1.0f;
  // The selection is full from the start, but in touch play it must neither draw the frame nor
  // grow the icon.
  Page().GetButton(M::kOptions).m_fSelection = 1.0f;
  EXPECT_TRUE(Of(DrawPage(), EUIImage::FRAME_CURSOR_CORNER).empty()) << "touch play shows presses";
  // The desktop keyboard's arrow, with touch play's source.
  m_Input.OnKeyInput(Event_Key{kKeyRight, Event_Key::kFlagDown, CGameInput::kModeTouch});
  const std::vector<Quad> quads = DrawPage();
  EXPECT_FALSE(Of(quads, EUIImage::FRAME_CURSOR_CORNER).empty()) << "the cursor frame";
  const std::vector<Quad> grown = Of(quads, EUIImage::ICON_OPTIONS);
  ASSERT_EQ(grown.size(), 1u);
  EXPECT_NEAR(Bounds(grown[0]).width, 32.0f * 1.2f, 1e-3f) << "the selected button's highlight";
}

TEST_F(UIMainMenuDrawTest, ThePlayBlockSetsTheFloorTextsValuesAndCentresItsIcons) {
  Equip("test_rifle", "test_pistol", "test_suit");
  // Stored from zero: 4 is the fifth floor, and chapter 0 the first chapter.
  GetProfileStatistics(GetActiveProfile().Get())->m_iSelectedFloor = 4;
  GetProfileStatistics(GetActiveProfile().Get())->m_iSelectedChapter = 0;
  const std::vector<Quad> quads = DrawPage();
  // The draw leaves the numbers for its texts in this shared node, so they can be read after it.
  // The floor count travels under the name "credits", so a later text that shows real credits has
  // to set its own value first.
  const CDBNodePtr values = LocValues::GetNode(&m_App);
  ASSERT_TRUE(values);
  EXPECT_EQ(values->GetInt("floor", -1), 5) << "floors are counted from 1";
  EXPECT_EQ(values->GetInt("credits", -1), 12) << "the chapter's floor count";

  const std::vector<Quad> go = Of(quads, EUIImage::ICON_CONTINUE);
  ASSERT_EQ(go.size(), 1u);
  ExpectCentre(go[0], Centre(Page().GetButton(M::kPlay).m_Rect), "play icon");
  const std::vector<Quad> logo = Of(quads, EUIImage::LOGO_DRELVANE);
  ASSERT_EQ(logo.size(), 1u);
  // The middle of the screen's width, and half of the 230.4 pixels above the columns, which is
  // 115.2.
  ExpectCentre(logo[0], Vec2{512.0f, 0.5f * 0.3f * 768.0f}, "logo in the header band");

  // The titles: loadout and play from the left of their blocks, the
  // leaderboard ending at its panel's right edge; the coin in its colour.
  const std::vector<Quad> loadout = Of(quads, EUIImage::MENU_LOADOUT);
  ASSERT_EQ(loadout.size(), 1u);
  const Rect strip = UIMainMenu::TitleStrip(Page().GetCell(M::kLoadoutBlock));
  // Four pixels in from the strip's left edge. The leaderboard's title keeps the same four pixels
  // from its right edge, so the two titles mirror each other.
  EXPECT_NEAR(Bounds(loadout[0]).x, strip.x + 4.0f, 1e-3f);
  EXPECT_NEAR(Centre(Bounds(loadout[0])).y, Centre(strip).y, 1e-3f);
  EXPECT_EQ(loadout[0][0].color, 0xFF7F7F7Fu) << "grey without highlight";
  const std::vector<Quad> board = Of(quads, EUIImage::MENU_LEADERBOARD);
  ASSERT_EQ(board.size(), 1u);
  const Rect panel = UIMainMenu::TitleStrip(Page().GetButton(M::kLeaderboard).m_Rect);
  EXPECT_NEAR(Bounds(board[0]).x + Bounds(board[0]).width, panel.x + panel.width - 4.0f, 1e-3f);
  const std::vector<Quad> coin = Of(quads, EUIImage::ICON_CURRENCY_SMALL);
  ASSERT_EQ(coin.size(), 1u);
  // The coin takes its colour from the setup, at the page's full alpha.
  EXPECT_EQ(coin[0][0].color, PackColor(m_Setup.RGB_COIN, 1.0f));
}

}  // namespace
}  // namespace vost::test
