// The HUD page over the HUD fixture: what its draw shows at each alpha and
// health, the tint, the script verbs and the page's fade, the mission
// countdown and the stopwatch against the world's pause, the rating stars
// kept below the mission clocks, and its taps and keys: the pause button,
// the interaction areas, the conversation box.

#include "../frontend/OptionsTestSupport.h"
#include "../frontend/RecordingOperations.h"
#include "HudTestSupport.h"
#include "draw2d/DrawTypes.h"
#include "frontend/UIRating.h"
#include "hud/UIHud.h"
#include "items/ComboState.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"
#include "notices/UIHudEvents.h"
#include "objects/GameObject.h"

#include <algorithm>

namespace vost::test {
namespace {

/// A game object that says whether it can be used and counts its uses.
class CUsableObject : public CGameObject {
 public:
  // Read afresh on each call, so a test can make the object decline in the middle of its run by
  // clearing the flag.
  bool CanBeUsed() const override { return m_bUsable; }
  // The comma operator counts the call first and then yields true, so a use always reports
  // success; the character passed in is ignored.
  bool Interact(CGameCharacter*) override { return ++m_iUses, true; }
  bool m_bUsable = true;
  int m_iUses = 0;
};

// Replaces the combo's damage flash with a plain number, so a test can set the red flash without
// playing out any damage.
class CFlashingCombo : public CComboState {
 public:
  explicit CFlashingCombo(CGameWorld* world) : CComboState(world) {}
  float GetDamageFlash() const override { return m_fFlash; }
  float m_fFlash = 0.0f;
};

/// A rating screen that keeps the strip its last draw was given.
class CStripRating : public UIRating {
 public:
  // Nothing is drawn. A null area means the default strip; m_Area then keeps the value of an
  // earlier draw, so m_bArea has to be checked before it.
  void Draw(CDraw2D*, const float (&)[kStarCount], const Rect* area) override {
    ++m_iDraws;
    m_bArea = area != nullptr;
    if (area) m_Area = *area;
  }
  int m_iDraws = 0;
  bool m_bArea = false;
  Rect m_Area;
};

// The page lives between the base fixture's set-up and tear-down. The two phases are fixed numbers
// here, so the alpha of anything that pulses can be worked out in advance.
class UIHudTest : public HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    m_spHud = UIHud::Create();
    ASSERT_TRUE(m_spHud);
    m_Setup.m_fPulse = 0.8f;
    m_Setup.m_fAbsSine = 0.6f;
  }
  void TearDown() override {
    // The page is released before the base fixture takes down what it was created over.
    m_spHud.Reset();
    HudFixture::TearDown();
  }
  UIHud& Hud() { return *m_spHud; }
  std::vector<Quad> DrawHud() {
    return Quads([&] { Hud().Draw(m_Draw); });
  }
  void Step(int updates) {
    for (int i = 0; i < updates; ++i) Hud().Update(m_Tick);
  }
  // The page works on a copy, so temporaries can be passed in, but whatever it writes into the
  // touch is lost. A test that needs to read the touch afterwards sets m_pTouch itself. The
  // pointer is cleared before returning because the copy dies with this call.
  bool TapHud(const CTrackedTouch& touch) {
    CTrackedTouch copy = touch;
    m_In.m_pTouch = &copy;
    const bool taken = Hud().OnTap(m_In);
    m_In.m_pTouch = nullptr;
    return taken;
  }
  /// Quads drawn in the colour `color` (every corner).
  static std::vector<Quad> InColour(const std::vector<Quad>& quads, u32 color) {
    std::vector<Quad> out;
    for (const Quad& q : quads) {
      // A quad with a gradient has corners of different colours and is left out; this finds flat
      // fills such as the tint.
      if (std::all_of(q.begin(), q.end(), [&](const SDrawVertex& v) { return v.color == color; })) out.push_back(q);
    }
    return out;
  }
  /// The highest alpha of the quads' red corners: the vignette's outer ring.
  static u32 RedAlpha(const std::vector<Quad>& quads) {
    u32 alpha = 0;
    for (const Quad& q : quads) {
      for (const SDrawVertex& v : q) {
        // Colours are packed as alpha, blue, green, red from the top byte down, so 0x0000FF below
        // the alpha is pure red. The blue tint of the first test, 0x7FFF0000, is not counted.
        if ((v.color & 0x00FFFFFFu) == 0x0000FFu) alpha = std::max(alpha, v.color >> 24);
      }
    }
    return alpha;
  }
  /// Whether any of the widgets' images was drawn.
  bool AnyWidget(const std::vector<Quad>& quads) {
    // One image found is enough. The list covers the pause button, the heart and the health bar,
    // which stand for the page's widgets as a whole.
    for (const char* name : {"BUTTON_BASE", "ICON_HUDPAUSE", "HEART_STATE_1", "HEALTHBAR_MID"}) {
      if (!Of(quads, name).empty()) return true;
    }
    return false;
  }

  TSmartPtr<UIHud> m_spHud;
};

TEST_F(UIHudTest, FadedOutOnlyTheLowHealthOverlayAndTheTintAreDrawn) {
  // 50 is the highest health in these tests that still brings up the vignette, so the overlay is
  // there to be seen without its red fill.
  SetHealth(50.0f);
  Hud().SetScreenTint(Color4{0.5f, 0.0f, 0.0f, 1.0f}, 0.0f);
  // Hiding sets the page's own alpha to 0 at once, with no update needed before the draw.
  Hud().OnScriptVerb("hide", 0);
  std::vector<Quad> quads = DrawHud();
  EXPECT_FALSE(AnyWidget(quads));
  // The pulse 0.8 times the ring's 0.9 gives 0.72 of full alpha; the page's alpha of 0 takes no
  // part in it.
  EXPECT_EQ(RedAlpha(quads), DrawColorByte(0.8f * 0.9f)) << "the pulse's vignette";
  EXPECT_EQ(InColour(quads, 0x7FFF0000u).size(), 1u) << "the tint over the screen";

  Hud().OnScriptVerb("show", 0);
  EXPECT_TRUE(AnyWidget(DrawHud()));
  m_Draw.m_fAlpha = 0.75f;
  DrawHud();
  EXPECT_EQ(m_Draw.m_fAlpha, 0.75f) << "the pages after the HUD keep the root's opacity";
}

TEST_F(UIHudTest, LowHealthPulsesThenFlashesRed) {
  // With the fixture's sine of 0.6 this is 0.7 x 0.4 = 0.28, the alpha of the flat red fill
  // expected at 20 health.
  const float red = std::clamp(0.6f + 0.1f, 0.0f, 1.0f) * 0.4f;
  // Pulse and combo flash add up and stop at 1 before the ring's 0.9 is applied: at 50 health with
  // a flash of 0.5, 0.8 + 0.5 = 1.3 becomes 1, so the ring is 0.9. At full health the flash alone
  // gives 0.5 x 0.9 = 0.45. The rows at 51 and 50 stand on either side of the vignette's limit.
  const struct {
    float health;
    float comboFlash;
    u32 vignette;  // the outer ring's alpha byte, 0: none
    bool fade;
  } cases[] = {{100.0f, 0.0f, 0, false},
               {51.0f, 0.0f, 0, false},
               {50.0f, 0.0f, DrawColorByte(0.8f * 0.9f), false},
               {20.0f, 0.0f, DrawColorByte(0.8f * 0.9f), true},
               {100.0f, 0.5f, DrawColorByte(0.5f * 0.9f), false},
               {50.0f, 0.5f, DrawColorByte(0.9f), false}};
  TSmartPtr<CFlashingCombo> combo(new CFlashingCombo(m_spWorld.Get()));
  m_spWorld->m_spComboState = combo.Get();
  // The health bar's glow is pure red as well and would be picked up by RedAlpha, so the widgets
  // are hidden for the whole test.
  Hud().OnScriptVerb("hide", 0);
  for (const auto& c : cases) {
    SetHealth(c.health);
    combo->m_fFlash = c.comboFlash;
    const std::vector<Quad> quads = DrawHud();
    // The fill is pure red too, so the highest alpha is the larger of ring and fill; at 20 health
    // the ring's 0.72 wins over 0.28. The next check finds the fill by its exact colour.
    EXPECT_EQ(RedAlpha(quads), std::max(c.vignette, c.fade ? DrawColorByte(red) : 0u)) << c.health;
    EXPECT_EQ(InColour(quads, (DrawColorByte(red) << 24) | 0xFFu).size(), c.fade ? 1u : 0u) << c.health;
  }
  SetHealth(20.0f);
  // The health stays at 20, where both ring and fill were just drawn, so their absence can come
  // from the pause alone.
  m_spWorld->m_bUpdateSuspended = true;
  EXPECT_EQ(RedAlpha(DrawHud()), 0u) << "nothing while the world is paused";
}

TEST_F(UIHudTest, WithThePickerOpenOnlyThePickerDraws) {
  // Health this low would bring both the vignette and the fill if the picker did not keep them
  // away.
  SetHealth(10.0f);
  Hud().m_Picker.m_uOpen = 1;
  const std::vector<Quad> quads = DrawHud();
  EXPECT_FALSE(AnyWidget(quads));
  EXPECT_EQ(RedAlpha(quads), 0u) << "no low-health overlay over the picker";
  CTrackedTouch touch = Touch({1, 1}, {1, 1});
  // A lifted tap closes a visible message box when it gets there, so a box still visible after the
  // tap proves that the picker was asked first.
  Hud().m_MessageBox.m_uVisible = 1;
  EXPECT_TRUE(TapHud(touch)) << "the open picker takes every tap";
  EXPECT_EQ(Hud().m_MessageBox.m_uVisible, 1) << "the picker alone answers";
}

TEST_F(UIHudTest, TintFadesOverItsSecondsOrTakesItsColourAtOnce) {
  // The components run alpha, red, green, blue: this is opaque blue.
  const Color4 blue{1.0f, 0.0f, 0.0f, 1.0f};
  // A length of 0 and one far below a single update both have to show the colour before any
  // Update. A new page for each keeps the first colour from passing for the second.
  for (const float seconds : {0.0f, 0.0001f}) {
    const TSmartPtr<UIHud> hud = UIHud::Create();
    hud->SetScreenTint(blue, seconds);
    EXPECT_EQ(hud->m_Tint.m_Current, blue) << seconds;
  }
  // The fade starts from transparent black and covers 30 updates of 1/60 s. After 15 of them alpha
  // and blue both stand at 0.5, as the whole colour is blended and not just its alpha.
  Hud().SetScreenTint(blue, 0.5f);
  EXPECT_EQ(Hud().m_Tint.m_Current, (Color4{0, 0, 0, 0}));
  Step(15);
  EXPECT_NEAR(Hud().m_Tint.m_Current.a, 0.5f, 1e-5f);
  EXPECT_NEAR(Hud().m_Tint.m_Current.b, 0.5f, 1e-5f);
  // These 30 updates run 15 past the end; the tint must stop on the exact target and not
  // overshoot.
  Step(30);
  EXPECT_EQ(Hud().m_Tint.m_Current, blue);
}

TEST_F(UIHudTest, VerbsFadeThePageInAnyLetterCase) {
  Hud().OnScriptVerb("HIDE", 0);
  EXPECT_EQ(Hud().m_fAlpha, 0.0f);
  Hud().OnScriptVerb("FadeIn", 0);
  // The page fades by 4 per second, 4/60 an update: 14 updates reach about 0.93 and the 15th
  // reaches 1.
  Step(14);
  EXPECT_LT(Hud().m_fAlpha, 1.0f);
  Step(1);
  EXPECT_EQ(Hud().m_fAlpha, 1.0f) << "a quarter second, on the 15th update";

  Hud().OnScriptVerb("fadeout", 0);
  // 6 x 4/60 = 0.4 has gone from the full alpha.
  Step(6);
  EXPECT_NEAR(Hud().m_fAlpha, 0.6f, 1e-5f);
  // Turning back goes on from the current 0.6 and does not jump to 0 or 1 first.
  Hud().OnScriptVerb("fadein", 0);
  Step(1);
  EXPECT_NEAR(Hud().m_fAlpha, 0.6f + 4.0f / 60.0f, 1e-5f) << "turned back";

  // The number passed is taken as a flag: 3 is stored as 1.
  Hud().OnScriptVerb("Tutorial_Sneak", 3);
  EXPECT_EQ(Hud().m_aTutorials[UIHud::kTutorialSneak].m_uShown, 1);
  Hud().OnScriptVerb("CUTSCENE", 1);
  EXPECT_EQ(Hud().m_uCutscene, 1);
  // This verb disables whatever its number is; the 0 here does not mean off.
  Hud().OnScriptVerb("disable_weaponsel", 0);
  EXPECT_EQ(Hud().m_WeaponSelection.m_uEnabled, 0);
  // An unknown verb and a null one are ignored and leave the page visible.
  Hud().OnScriptVerb("unknown", 1);
  Hud().OnScriptVerb(nullptr, 1);
  EXPECT_EQ(Hud().m_uVisible, 1);
}

TEST_F(UIHudTest, MissionTimerRunsItsScriptOnceWhenItRunsOut) {
  const CDBNodePtr scripts = m_App.Path("hud_scripts");
  m_App.Path("hud_scripts.time_up");
  m_spWorld->m_ScriptManager.Start(m_spWorld.Get(), scripts, m_spWorld.Get());
  // The number of running scripts stands for the number of starts, so a second start would show as
  // 2.
  const auto runs = [&] { return m_spWorld->m_ScriptManager.GetRunning().GetCount(); };

  Hud().SetMissionTimer(String("timer"), 0, String("time_up"));
  EXPECT_EQ(Hud().m_Countdown.m_uActive, 0) << "0 s is no countdown";
  Hud().SetMissionTimer(String("timer"), 1, String("time_up"));
  EXPECT_EQ(Hud().m_Countdown.m_uActive, 1);
  Step(60);
  EXPECT_EQ(runs(), 0u) << "60 steps of 1/60 s leave a sliver in single precision";
  Step(1);
  EXPECT_EQ(runs(), 1u);
  // By now 121 updates have passed: 1 - 121/60 is about -1.02. The clock stays active and counts
  // on below zero, so the script has to start on the crossing and not whenever the time is
  // negative.
  Step(60);
  EXPECT_EQ(runs(), 1u) << "once";
  EXPECT_EQ(Hud().m_Countdown.m_uActive, 1);
  EXPECT_LT(Hud().m_Countdown.m_fRemaining, -0.9f);
}

TEST_F(UIHudTest, APausedWorldStopsTheTimersButNotTheFades) {
  Hud().SetMissionTimer(String("timer"), 5, String("none"));
  Hud().SetStopwatch(String("watch"), 1, 1);
  Hud().OnScriptVerb("tutorial_move", 1);
  UIHudEvents::OnKillBonus(10);
  // The world is paused by its counter here; the low-health test pauses it by the
  // m_bUpdateSuspended byte.
  m_spWorld->m_iUpdateSuspendCount = 1;
  Step(30);
  EXPECT_EQ(Hud().m_Countdown.m_fRemaining, 5.0f);
  EXPECT_EQ(Hud().m_Stopwatch.m_fElapsed, 0.0f);
  // 30 updates are half a second. The tutorial's cycle and the kill bonus's flash both move by 0.5
  // in that time, though the mission clocks stand still.
  EXPECT_NEAR(Hud().m_aTutorials[UIHud::kTutorialMove].m_fCycle, 0.5f, 1e-5f);
  EXPECT_NEAR(UIHudEvents::GetKillBonusFlash(), 0.5f, 1e-5f);
  m_spWorld->m_iUpdateSuspendCount = 0;
  Step(30);
  EXPECT_NEAR(Hud().m_Countdown.m_fRemaining, 4.5f, 1e-5f);
  EXPECT_NEAR(Hud().m_Stopwatch.m_fElapsed, 0.5f, 1e-5f);
  // The flash belongs to UIHudEvents and not to this page, so it is run down here to keep it out
  // of later tests.
  UIHudEvents::Update(1.0f);
}

TEST_F(UIHudTest, ThePauseButtonPausesWhenATapThatBeganOnItLifts) {
  CRecordingOperations commands;
  m_In.m_pOperations = &commands;
  // Drawing gives the button its place, {256, 648, 90, 90}, which the taps are then compared with.
  DrawHud();
  const Vec2 on{300, 690};
  const Vec2 off{100, 100};
  // The first point is where the finger is now and the second where it went down. This one lifts
  // on the button but began at (100, 100), so it is swallowed without pausing.
  EXPECT_TRUE(TapHud(Touch(on, off))) << "taken";
  EXPECT_TRUE(commands.m_aRun.empty()) << "but it began elsewhere";
  // The third argument means the finger is still down: the button is pressed and lights up, but
  // the command waits for the lift.
  EXPECT_TRUE(TapHud(Touch(on, on, true)));
  EXPECT_EQ(Hud().m_PauseButton.m_uPressed, 1);
  Step(15);
  EXPECT_EQ(Hud().m_PauseButton.m_fHighlight, 1.0f);
  EXPECT_TRUE(commands.m_aRun.empty()) << "held";
  EXPECT_TRUE(TapHud(Touch(on, on)));
  EXPECT_EQ(commands.m_aRun, (std::vector<std::string>{"pause"}));
  EXPECT_EQ(Hud().m_PauseButton.m_uPressed, 0);
  // (256, 648) is the exact top left corner of the button's rectangle.
  EXPECT_TRUE(TapHud(Touch({256, 648}, {256, 648}))) << "the edges count";

  // Emptied so that the key's command is counted by itself.
  commands.m_aRun.clear();
  EXPECT_TRUE(Hud().OnAction(Key(kKeyPause), m_In));
  EXPECT_EQ(commands.m_aRun, (std::vector<std::string>{"pause"}));
  EXPECT_FALSE(Hud().OnAction(Key(kKeyOther), m_In));
  // The desktop's keyboard plays with touch play's source: its keys are the
  // same actions.
  commands.m_aRun.clear();
  EXPECT_TRUE(Hud().OnAction(Event_Key{kKeyPause, Event_Key::kFlagDown, 2}, m_In));
  EXPECT_EQ(commands.m_aRun, (std::vector<std::string>{"pause"}));
}

TEST_F(UIHudTest, AnInteractionTapUsesTheTargetUnlessItDeclines) {
  TSmartPtr<CUsableObject> object(new CUsableObject());
  m_spPlayer->GetGear().m_pTouchObject = object.Get();
  DrawHud();
  // The area is put in by hand after the draw, so the test does not depend on where the prompt is
  // drawn. It reaches from x 500 to 540: 520 is inside, 600 is not.
  Hud().m_Interact.m_aRects.Append(Rect{500, 300, 40, 40});
  EXPECT_TRUE(TapHud(Touch({520, 320}, {520, 320})));
  EXPECT_EQ(object->m_iUses, 1);
  EXPECT_EQ(m_App.PlayedNames(), (std::vector<std::string>{"MENU_action"}));
  EXPECT_FALSE(TapHud(Touch({520, 320}, {520, 320}, false, CTrackedTouch::kDrag))) << "taps only";
  EXPECT_FALSE(TapHud(Touch({600, 320}, {600, 320}))) << "outside every area";
  object->m_bUsable = false;
  // A target that declines leaves the tap untaken, so it can go on to something else.
  EXPECT_FALSE(TapHud(Touch({520, 320}, {520, 320})));
  EXPECT_EQ(object->m_iUses, 1);

  object->m_bUsable = true;
  EXPECT_TRUE(Hud().OnAction(Key(kKeyConfirm), m_In)) << "the confirm key interacts";
  EXPECT_EQ(object->m_iUses, 2);
  // With a player the same key was refused in the pause button's test; the missing player is what
  // makes the page take it.
  NoPlayer();
  EXPECT_TRUE(Hud().OnAction(Key(kKeyOther), m_In)) << "without a player every controller key is taken";
}

TEST_F(UIHudTest, AWaitingLineAdvancesOnlyOnceItHasBeenSeen) {
  CDialogue& dialogue = m_spWorld->m_Dialogue;
  dialogue.AddLine(String("guard"), String(), String("line_one"), CDialogueLine::kUntilDismissed);
  dialogue.AddLine(String("guard"), String(), String("line_two"), CDialogueLine::kUntilDismissed);
  ASSERT_TRUE(dialogue.IsShowing());
  // The limit lies between 0.1 and 0.13 s. A tap before it is still taken, but leaves both lines
  // in the queue and makes no sound: the one sound expected at the end belongs to the second tap.
  dialogue.GetQueue()[0]->m_fElapsed = 0.1f;
  EXPECT_TRUE(TapHud(Touch({5, 5}, {5, 5})));
  EXPECT_EQ(dialogue.GetQueue().GetCount(), 2u) << "too fresh";
  dialogue.GetQueue()[0]->m_fElapsed = 0.13f;
  EXPECT_TRUE(TapHud(Touch({5, 5}, {5, 5})));
  EXPECT_EQ(dialogue.GetQueue().GetCount(), 1u);
  EXPECT_EQ(m_App.PlayedNames(), (std::vector<std::string>{"MENU_action"}));
}

TEST_F(UIHudTest, TheHistoryButtonExpandsTheBoxAndTheExpandedPanelCollapsesOrScrolls) {
  UIConversationBox& box = Hud().m_Conversation;
  // The places are set by hand and nothing is drawn, so the taps meet exactly these two
  // rectangles.
  box.m_Panel = Rect{100, 500, 400, 150};
  box.m_HistoryButton = Rect{520, 500, 60, 60};
  // Set to false as a marker: opening the box has to put it back to true.
  box.m_Scroll.m_bFollowEnd = false;
  EXPECT_FALSE(TapHud(Touch({700, 100}, {700, 100}))) << "outside both";
  EXPECT_TRUE(TapHud(Touch({550, 530}, {550, 530}, false, CTrackedTouch::kHold))) << "taken, not a tap";
  EXPECT_FALSE(box.m_bExpanded);
  EXPECT_TRUE(TapHud(Touch({550, 530}, {550, 530})));
  EXPECT_TRUE(box.m_bExpanded);
  EXPECT_TRUE(box.m_Scroll.m_bFollowEnd) << "the scroll area started again";
  EXPECT_EQ(m_App.PlayedNames(), (std::vector<std::string>{"MENU_action"}));

  // The drag began 40 pixels lower, inside the panel. It goes to the page directly and not through
  // TapHud, whose copy would hide the claim.
  CTrackedTouch drag = Touch({200, 560}, {200, 600}, true, CTrackedTouch::kDrag);
  m_In.m_pTouch = &drag;
  EXPECT_TRUE(Hud().OnTap(m_In));
  m_In.m_pTouch = nullptr;
  EXPECT_TRUE(drag.m_bClaimed) << "the box owns the drag";
  EXPECT_TRUE(box.m_bExpanded);
  // Lifting a plain tap on the panel closes it, where the drag just before left it open.
  EXPECT_TRUE(TapHud(Touch({200, 560}, {200, 560})));
  EXPECT_FALSE(box.m_bExpanded);
}

TEST_F(UIHudTest, AVisibleMessageBoxTakesEveryTapFirst) {
  CRecordingOperations commands;
  m_In.m_pOperations = &commands;
  // The draw puts the pause button under the tap at (300, 690), which would pause if the message
  // box let it through.
  DrawHud();
  Hud().m_MessageBox.m_uVisible = 1;
  EXPECT_TRUE(TapHud(Touch({300, 690}, {300, 690})));
  EXPECT_TRUE(commands.m_aRun.empty());
  EXPECT_EQ(Hud().m_MessageBox.m_uVisible, 0);
}

TEST_F(UIHudTest, AnEmptyGrenadeGivesWayToTheNextGrenadeTypeWithAmmunition) {
  struct CHeldWeapon : public CGameWeapon {
    explicit CHeldWeapon(CWorld* world) { m_pWorld = world; }
  };
  // Filled in the same order as the player's gear, so an index here is also the weapon's index
  // there.
  std::vector<TSmartPtr<CGameWeapon>> weapons;
  // The definition is set both as the node and as the typed pointer, and the weapon is complete,
  // with its ammunition, before it joins the gear.
  const auto give = [&](const char* name, bool grenade, i32 ammo) {
    CDBGameWeaponDef* def =
        KindCast<CDBGameWeaponDef>(m_App.GetDBManager()->GetRoot().FindOrCreateChild("game_weapon_def", name).Get());
    def->m_bGrenade = grenade;
    TSmartPtr<CGameWeapon> weapon(new CHeldWeapon(m_spWorld.Get()));
    weapon->SetDef(CDBNodePtr(def));
    weapon->m_pWeaponDef = def;
    weapon->m_iAmmo = ammo;
    m_spPlayer->GetGear().AddWeapon(weapon.Get());
    weapons.push_back(weapon);
  };
  give("rifle", false, 30);
  give("frag", true, 0);
  give("smoke", true, 0);
  give("flash", true, 2);
  ASSERT_EQ(m_spPlayer->GetGear().GetCurrentWeapon(), nullptr);
  Step(1);
  EXPECT_EQ(m_spPlayer->GetGear().GetCurrentWeapon(), weapons[0].Get()) << "no weapon in hand: the first";

  ASSERT_TRUE(m_spPlayer->GetGear().CanSelectWeapon(1));
  // The flash has 2 rounds, but the search looks no further than the next grenade in the list, the
  // empty smoke, and so changes nothing.
  Step(1);
  EXPECT_EQ(m_spPlayer->GetGear().GetCurrentWeapon(), weapons[1].Get())
      << "the next grenade is empty too: keep the frag";
  weapons[2]->m_iAmmo = 1;
  Step(1);
  EXPECT_EQ(m_spPlayer->GetGear().GetCurrentWeapon(), weapons[2].Get()) << "smoke has some";
  weapons[2]->m_iAmmo = 0;
  weapons[1]->m_iAmmo = 1;
  // The frag has a round again, yet the grenade after the smoke is the flash, now empty, so the
  // smoke stays in hand.
  weapons[3]->m_iAmmo = 0;
  Step(1);
  EXPECT_EQ(m_spPlayer->GetGear().GetCurrentWeapon(), weapons[2].Get()) << "the first grenade after it is empty";
  ASSERT_TRUE(m_spPlayer->GetGear().CanSelectWeapon(3));
  // After the flash the search starts again at the front, passes over the rifle because it is no
  // grenade, and takes the frag with its one round.
  Step(1);
  EXPECT_EQ(m_spPlayer->GetGear().GetCurrentWeapon(), weapons[1].Get()) << "round from the list's start";
}

TEST_F(UIHudTest, TheRatingStarsStandBelowTheMissionClocks) {
  TSmartPtr<CStripRating> rating(new CStripRating());
  m_App.GetContext().m_spRatingScreen = rating.Get();
  DrawHud();
  ASSERT_EQ(rating->m_iDraws, 1);
  EXPECT_FALSE(rating->m_bArea) << "no clocks: the strip 20 pixels below the top";

  // The countdown's column at 1024 x 768 runs from y 10 through its label
  // (30) and value (50) to 78, in raw pixels, where the default strip
  // {384, 20, 256, 76.8} would put the middle star over the value.
  const TArray<Rect> strip = UIRating::GetStarCells(Draw2D(), nullptr);
  ASSERT_EQ(strip.GetCount(), 3u);
  // The point (512, 50) is the middle of the screen's width at the height of the countdown's
  // value. Lying inside the second cell, it proves that the default strip would collide.
  EXPECT_TRUE(strip[1].x <= 512.0f && 512.0f <= strip[1].x + strip[1].width && strip[1].y <= 50.0f &&
              50.0f <= strip[1].y + strip[1].height)
      << "the default strip's middle star stands over the value";
  Hud().SetMissionTimer(String("ESCAPE"), 10, String("time_up"));
  DrawHud();
  ASSERT_TRUE(rating->m_bArea);
  EXPECT_FLOAT_EQ(rating->m_Area.x, 384.0f);
  // The strip keeps its x, width and height; just its top moves, from 20 to the column's end at
  // 78.
  EXPECT_FLOAT_EQ(rating->m_Area.y, 78.0f);
  EXPECT_FLOAT_EQ(rating->m_Area.width, 256.0f);
  EXPECT_FLOAT_EQ(rating->m_Area.height, 76.8f);

  Hud().SetStopwatch(String(""), 1, 1);
  DrawHud();
  // 78 + 48 = 126: the stopwatch lengthens the same column and the strip moves down with it.
  EXPECT_FLOAT_EQ(rating->m_Area.y, 126.0f) << "a stopwatch without a label adds 48";
  // The context lets go of the recorder before the test's own pointer to it ends.
  m_App.GetContext().m_spRatingScreen.Reset();
}

}  // namespace
}  // namespace vost::test
