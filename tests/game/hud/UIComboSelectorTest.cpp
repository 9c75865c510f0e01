// The combo selector on the HUD fixture's 1024 x 768 screen (UI scale 0.5):
// its button is the aim-stick rectangle (904, 372.4, 100, 100), centre
// (954, 422.4); the world's combo state holds five specials in slots made
// in code (the first two ready, the third cooling down, the fourth
// running, the fifth locked); "HUD_combo_fail" plays a sample of its own on
// the application's UI sound bank; the controller is a test device.

#include "HudTestSupport.h"
#include "hud/UIComboSelector.h"
#include "hud/UIHudLayout.h"
#include "items/ComboState.h"
#include "items/DBComboPowerDef.h"
#include "services/RunObserver.h"

#include <cmath>
#include <string>
#include <vector>

namespace vost::test {
namespace {

// Drives the combo selector as the game would, with touches, ticks and a controller, and checks
// the result in the world's combo state, the selector's own fields, the quads drawn and the sounds
// started. A draw comes before a choice by touch: it gives the selector its button rectangle and
// the slices' squares, and finds the slice a finger or stick points at. Letting go then acts on
// that slice. Many tests set m_fOpen by hand to skip the opening; the others reach it through
// ticks, which draw nothing by themselves.
constexpr u16 kComboKey = 205;

/// Writes down the specials chosen, "slot name used|refused".
class CSpecialRecorder : public IRunObserver {
 public:
  // Registers itself for as long as it lives, and the destructor clears the observer so that no
  // report reaches a dead object. It does not put an earlier observer back, so a test keeps just
  // one, on its stack.
  CSpecialRecorder() { IRunObserver::Set(this); }
  ~CSpecialRecorder() { IRunObserver::Set(nullptr); }
  void OnPopupShown(const CMetaData&) override {}
  void OnScorePosted(const String&, i64, u64) override {}
  void OnSpecialChosen(i32 slot, const String& name, bool used) override {
    m_Lines.push_back(std::to_string(slot) + " " + name.GetCStr() + (used ? " used" : " refused"));
  }
  void OnCharacterHurt(const SRunHurt&) override {}
  void OnAIMode(const String&, u32, const char*, const char*) override {}
  std::vector<std::string> m_Lines;
};

// Builds the five slots, the images and the fail sound anew for each test, so a special triggered
// in one test is not running in the next. The helpers take offsets from the button's centre in UI
// units, which are half a pixel here.
class UIComboSelectorTest : public HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    const SImage images[] = {{"LEVELUP_RING", 128, 128}, {"COMBOBAR_BASE", 320, 48}, {"COMBOBAR_BASE_SMALL", 200, 32},
                             {"SLICE_BGFILL", 32, 32},   {"ADDITIVE_BLOB", 64, 64},  {"MM_PING", 32, 32}};
    float u = 0.0f;
    // Each tile is 0.01 wide and the next starts 0.02 further on (0, 0.02, 0.04 and so on), so no
    // two share any part of the sheet.
    for (const SImage& image : images) {
      m_aTiles.push_back(AddTile(image.m_pszName, {u, 0.8f, 0.01f, 0.01f}, image.m_uWidth, image.m_uHeight));
      u += 0.02f;
    }
    UIAtlas_Load(m_spTiles.Get());
    // The sample is made in one place and the UI sound's name is pointed at its path. The selector
    // finds it by name, while the test keeps the object itself to recognise it among the playing
    // sources.
    const CDBNodePtr fail = m_App.Path("ui_samples").FindOrCreateChild("sample", "HUD_combo_fail");
    static_cast<CDBResource*>(fail.GetNode())->SetObject(new CSample());
    m_App.Path("game.ui.sounds")->SetString("HUD_combo_fail", "/ui_samples.HUD_combo_fail");
    m_pFail = fail.GetResource();
    m_HudPlatform.m_pPad = &m_Pad;
    m_Input.AddBinding(UIComboSelector::kActionCombo, kComboKey, EUIImage::BUTTON_BACK);

    CComboState& combo = Combo();
    for (i32 i = 0; i < CComboState::kSlotCount; ++i) {
      const std::string name = "special" + std::to_string(i);
      CDBComboSpecialDef* special = KindCast<CDBComboSpecialDef>(
          m_App.Path("game.combo.specials").FindOrCreateChild("combo_special_def", name.c_str()).Get());
      special->SetReal("duration", 5.0f);
      special->SetReal("cooldown", 10.0f);
      CComboSlot& slot = *combo.GetSlot(i);
      slot.m_Special = special;
      slot.m_bAssigned = true;
      // Only the fifth slot is locked. With the cooldown and the running time set after the loop,
      // slots 0 and 1 are left as the two that can be chosen.
      slot.m_bLocked = i == 4;
    }
    combo.GetSlot(2)->m_fCooldownLeft = 4.0f;
    combo.GetSlot(3)->m_fActiveLeft = 2.0f;
    combo.m_iSelected = 0;
    m_Setup.RGB_MEDIUMGRAY = Color4{1, 0.4f, 0.4f, 0.4f};
    m_spSelector = UIComboSelector::Create();
    Draw();  // takes its rectangle
  }
  // The platform lets go of the pad and the selector is released before the base fixture takes
  // down the world and drawer they work with.
  void TearDown() override {
    m_HudPlatform.m_pPad = nullptr;
    m_spSelector.Reset();
    HudFixture::TearDown();
  }

  CComboState& Combo() { return *m_spWorld->m_spComboState; }
  UIComboSelector& Selector() { return *m_spSelector; }
  /// The fail sounds started since the last call.
  u32 Fails() {
    u32 count = 0;
    // A source counts by the identity of its sample, so other sounds the selector may start do not
    // disturb the number. Clearing the list afterwards makes the next call start from zero.
    for (CSoundSource* source = m_App.m_Sounds.GetActiveList().GetFirst(); source; source = source->GetNext()) {
      if (source->GetSample() == m_pFail) ++count;
    }
    m_App.m_Sounds.Clear();
    return count;
  }
  std::vector<Quad> Draw() {
    return Quads([&] { Selector().Draw(m_Draw); });
  }
  // The touch is copied into the fixture because the input context holds a pointer to it, which
  // must still be good after the caller's temporary is gone. The answer is whether the selector
  // took the touch.
  bool Report(const CTrackedTouch& touch) {
    m_Touch = touch;
    m_In.m_pTouch = &m_Touch;
    return Selector().OnTouch(m_In);
  }
  /// A finger held on the button at `offset` from its centre (UI units),
  /// then the open menu drawn.
  void Point(const Vec2& offset) {
    // Half a pixel to the unit: an offset of (-100, 100) puts the finger 50 px left of and below
    // the centre, at (904, 472.4).
    const Vec2 at = kCentre + offset * 0.5f;
    EXPECT_TRUE(Report(Touch(at, kCentre, true, CTrackedTouch::kHold)));
    Draw();
  }
  // The finger is lifted where it was held and still reported as a hold, so this goes the way of a
  // release after pointing and not of a tap. Call Point with the same offset first, or no slice
  // has been found.
  bool Lift(const Vec2& offset) { return Report(Touch(kCentre + offset * 0.5f, kCentre, false, CTrackedTouch::kHold)); }
  void Ticks(u32 count) {
    for (u32 i = 0; i < count; ++i) Selector().Update(m_Tick);
  }

  static constexpr Vec2 kCentre{954.0f, 422.4f};
  CPadDevice m_Pad;
  CTrackedTouch m_Touch;
  const IObject* m_pFail = nullptr;
  TSmartPtr<UIComboSelector> m_spSelector;
};

// Angles grow clockwise, since y runs down the screen. Open, the five slices and their gaps take 5
// x (0.75396 + 0.012566) = 3.83263 from 1.22518, which ends the arc at 5.05781; the rest of the
// circle, on the right, is the open side.
TEST_F(UIComboSelectorTest, TheSlicesLayOutClockwiseFromBelowRight) {
  EXPECT_NEAR(UIComboSelector::kSpan, 0.75396f, 1e-5f);
  EXPECT_NEAR(UIComboSelector::kFirstStart, 1.22518f, 1e-5f);
  EXPECT_NEAR(UIComboSelector::Gap(0.0f), 0.031415f, 1e-6f);
  EXPECT_NEAR(UIComboSelector::Gap(1.0f), 0.012566f, 1e-6f);
  const Rect r = Selector().GetRect();
  EXPECT_FLOAT_EQ(r.x, 904.0f);
  EXPECT_FLOAT_EQ(r.y, 372.4f);
  EXPECT_FLOAT_EQ(r.width, 100.0f);
  // Closed: the ring 10 units outside the button, 8 deep, the icons 30
  // outside it; open: 20 deep, the icons at 0.65 of the ring.
  const UIComboSelector::SSlice closed = UIComboSelector::Layout(r, 0.0f, 1, false);
  EXPECT_FLOAT_EQ(closed.m_fOuter, 60.0f);
  EXPECT_FLOAT_EQ(closed.m_fInner, 52.0f);
  EXPECT_NEAR(closed.m_fStart, 1.22518f + 0.75396f + 0.031415f, 1e-5f);
  // The label sits on the slice's middle angle. For slice 1 closed that is 2.01056 + 0.37698 =
  // 2.38754, which puts the icon near (888.4, 484.0), below and left of the button.
  const float middle = closed.m_fStart + UIComboSelector::kSpan / 2.0f;
  EXPECT_NEAR(closed.m_vLabel.x, 954.0f + 90.0f * std::cos(middle), 1e-3f);
  EXPECT_NEAR(closed.m_vLabel.y, 422.4f + 90.0f * std::sin(middle), 1e-3f);
  const UIComboSelector::SSlice open = UIComboSelector::Layout(r, 1.0f, 4, false);
  EXPECT_FLOAT_EQ(open.m_fInner, 40.0f);
  EXPECT_NEAR(open.m_fStart + open.m_fSpan, 5.05781f - 0.012566f, 1e-4f);
  // The wanted angles lie just under the exact three quarters of pi (2.35619) and two pi
  // (6.28319), and the tolerance is tight enough to tell them apart. Straight right gives a full
  // turn and not zero, which places it beyond the arc's end.
  EXPECT_NEAR(UIComboSelector::AngleOf(Vec2{-1, 1}, std::sqrt(2.0f)), 2.35615f, 1e-5f);
  EXPECT_NEAR(UIComboSelector::AngleOf(Vec2{1, 0}, 1.0f), 6.28295f, 1e-5f);
}

// The finger points down and left, at about 2.356, inside open slice 1, which runs from 1.99171 to
// 2.74567. Only the distance differs between the cases: 9, 100 and 130 units are 4.5, 50 and 65
// px.
TEST_F(UIComboSelectorTest, AReleaseOverAReadySliceSelectsItAndFarEnoughTriggersIt) {
  const float diagonal = std::sqrt(0.5f);
  struct SCase {
    const char* name;
    float units;
    i32 current;
    bool triggered;
  } cases[] = {
      {"within the dead zone: nothing", 9.0f, 0, false},
      {"100 units: selected only", 100.0f, 1, false},
      {"130 units: triggered", 130.0f, 1, true},
  };
  for (const SCase& c : cases) {
    // The case that triggers leaves the special running, so the slot and the current index are put
    // back before each case.
    Combo().m_iSelected = 0;
    Combo().GetSlot(1)->m_fActiveLeft = 0.0f;
    Combo().GetSlot(1)->m_fCooldownLeft = 0.0f;
    Selector().m_fOpen = 1.0f;
    const Vec2 offset{-c.units * diagonal, c.units * diagonal};
    Point(offset);
    EXPECT_EQ(Selector().m_iSelected, c.current == 1 ? 1 : -1) << c.name;
    EXPECT_TRUE(Lift(offset)) << c.name;
    EXPECT_EQ(Combo().GetSelectedIndex(), c.current) << c.name;
    EXPECT_EQ(Combo().GetSlot(1)->IsActive(), c.triggered) << c.name;
    EXPECT_EQ(Selector().m_iSelected, -1) << c.name;
    EXPECT_FALSE(Selector().m_bTouching) << c.name;
    // Letting go inside the dead zone is no declined choice, so it stays silent as the two
    // successful cases do.
    EXPECT_EQ(Fails(), 0u) << c.name;
  }
}

TEST_F(UIComboSelectorTest, AnUnavailableSliceOrTheOpenSideIsNeverSelected) {
  Selector().m_fOpen = 1.0f;
  // Slice 4 (locked), the last, above the button.
  const UIComboSelector::SSlice locked = UIComboSelector::Layout(Selector().GetRect(), 1.0f, 4, false);
  // The middle of slice 4 is at about 4.668, almost straight up from the button. The second
  // offset, (100, 0), points into the open side, where there is no slice at all.
  const float angle = locked.m_fStart + locked.m_fSpan / 2.0f;
  for (const Vec2 offset : {Vec2{100 * std::cos(angle), 100 * std::sin(angle)}, Vec2{100, 0}}) {
    Point(offset);
    EXPECT_EQ(Selector().m_iSelected, -1);
    EXPECT_TRUE(Lift(offset));
    EXPECT_EQ(Combo().GetSelectedIndex(), 0);
    EXPECT_EQ(Fails(), 1u) << "a declined choice";
    // The fail sound is held back for a while after it plays. Without clearing its timer the
    // second offset would be declined in silence and the count would be 0.
    for (UIComboSelector::SSound* sound : {&Selector().m_FailSound}) sound->m_fTimer = 0.0f;
  }
}

TEST_F(UIComboSelectorTest, TapsToggleTheMenuAndATapOnASliceChoosesIt) {
  EXPECT_TRUE(Report(Touch(kCentre, kCentre, false, CTrackedTouch::kTap)));
  EXPECT_TRUE(Selector().m_bToggled);
  u32 ticks = 0;
  while (Selector().GetOpen() < 1.0f && ticks < 100) Ticks(1), ++ticks;
  // Both loops wait for the exact end value, 1 or 0, and stop at 100 ticks so that a menu that
  // never arrives fails here and does not hang. Opening takes 15 ticks, closing 16.
  EXPECT_EQ(ticks, 15u);
  Draw();
  ASSERT_EQ(Selector().m_aSliceRects.GetCount(), 5u);
  const Rect square = Selector().m_aSliceRects[1];
  EXPECT_FLOAT_EQ(square.width, 50.0f);
  // A point near the square's lower left corner: the whole square answers a tap, not just the
  // icon's middle. A tap also triggers the special whatever its distance, where a held finger has
  // to travel far enough first.
  const Vec2 inside{square.x + 5.0f, square.y + 45.0f};
  EXPECT_TRUE(Report(Touch(inside, inside, false, CTrackedTouch::kTap)));
  EXPECT_EQ(Combo().GetSelectedIndex(), 1);
  EXPECT_TRUE(Combo().GetSlot(1)->IsActive());
  // A tap elsewhere closes the menu and passes on.
  EXPECT_FALSE(Report(Touch({100, 100}, {100, 100}, false, CTrackedTouch::kTap)));
  EXPECT_FALSE(Selector().m_bToggled);
  ticks = 0;
  while (Selector().GetOpen() > 0.0f && ticks < 100) Ticks(1), ++ticks;
  EXPECT_EQ(ticks, 16u);
  // The button's second tap closes it too.
  EXPECT_TRUE(Report(Touch(kCentre, kCentre, false, CTrackedTouch::kTap)));
  // No tick passes between the two taps, so the toggle turns back before the menu has begun to
  // open: it follows the taps and not how far open the menu is.
  EXPECT_TRUE(Report(Touch(kCentre, kCentre, false, CTrackedTouch::kTap)));
  EXPECT_FALSE(Selector().m_bToggled);
}

TEST_F(UIComboSelectorTest, EveryEntryTappedIsHeardUsedOrRefused) {
  CSpecialRecorder recorder;
  // The names are what the recorder writes after the slot number, so the two lines expected below
  // can be told apart.
  for (const i32 slot : {1, 4}) Combo().GetSlot(slot)->m_Special->SetString("name", slot == 1 ? "haste" : "frost");
  EXPECT_TRUE(Report(Touch(kCentre, kCentre, false, CTrackedTouch::kTap)));
  Ticks(15);
  Draw();
  ASSERT_EQ(Selector().m_aSliceRects.GetCount(), 5u);
  for (const i32 slice : {1, 4}) {  // ready; locked
    const Rect square = Selector().m_aSliceRects[slice];
    const Vec2 inside{square.x + 25.0f, square.y + 25.0f};
    EXPECT_TRUE(Report(Touch(inside, inside, false, CTrackedTouch::kTap)));
  }
  // The locked slot is reported as well, as refused, and in the order tapped; a refusal is not
  // dropped without a word.
  EXPECT_EQ(recorder.m_Lines, (std::vector<std::string>{"1 haste used", "4 frost refused"}));
  EXPECT_TRUE(Combo().GetSlot(1)->IsActive());
}

TEST_F(UIComboSelectorTest, FarFromTheButtonTheCurrentIconTurnsYellowAndAFullMeterRampsFromLightBlue) {
  Selector().m_fOpen = 1.0f;
  Selector().m_bFar = true;
  Draw();
  // This reads the colour the draw left set on the drawer, so it depends on the current icon's
  // yellow being the last one set.
  EXPECT_EQ(Draw2D().m_uColor0, 0xFF00FFFFu) << "red 255, green 255, blue 0";
  // A full meter ramps from (90, 200, 255), light blue, and the drawer's
  // word holds red in its low byte.
  Combo().m_iLevel = CComboState::kMaxLevel;
  u32 lightBlue = 0, orange = 0;
  for (const Quad& q : Of(Draw(), "COMBOBAR_BASE")) {
    for (const SDrawVertex& vertex : q) {
      const u32 red = vertex.color & 0xFF, blue = (vertex.color >> 16) & 0xFF;
      // Light blue's red is 90 (0x5A), under 0x60, and its blue is 255, over 0xF0. With the two
      // bytes swapped the same colour would count as orange, which must not appear.
      lightBlue += red < 0x60 && blue > 0xF0 ? 1 : 0;
      orange += red > 0xF0 && blue < 0x60 ? 1 : 0;
    }
  }
  EXPECT_GT(lightBlue, 0u);
  EXPECT_EQ(orange, 0u);
}

TEST_F(UIComboSelectorTest, TheOpenRingKeepsAsFarFromTheScreensEdgesAsTheButtonFromItsRight) {
  for (const Vec2 screen : {Vec2{1024, 768}, Vec2{1136, 640}, Vec2{480, 320}}) {
    Draw2D().SetScreenSize(Rect{0, 0, screen.x, screen.y}, false);
    Draw2D().OnScreenSize(screen);
    Selector().m_fOpen = 1.0f;
    const std::vector<Quad> quads = Draw();
    const Rect button = Selector().GetRect();
    // At 1024 x 768 the button ends at 1004, so the margin is 20 and the open ring must keep
    // within x 1004 and y 20 to 748.
    const float margin = screen.x - (button.x + button.width);
    ASSERT_GT(margin, 0.0f);
    u32 parts = 0;
    for (const char* image : {"COMBOBAR_BASE", "SLICE_BGFILL"}) {
      for (const Quad& q : Of(quads, image)) {
        ++parts;
        for (const SDrawVertex& vertex : q) {
          EXPECT_LE(vertex.x, screen.x - margin + 0.01f) << screen.x << " x " << screen.y;
          EXPECT_GE(vertex.y, margin - 0.01f) << screen.x << " x " << screen.y;
          EXPECT_LE(vertex.y, screen.y - margin + 0.01f) << screen.x << " x " << screen.y;
        }
      }
    }
    // Guards against an empty pass: with no ring or slice drawn, the loops above would have
    // checked nothing.
    EXPECT_GT(parts, 0u);
  }
}

TEST_F(UIComboSelectorTest, RepeatedDeclinesWithinASecondSoundOnce) {
  Selector().m_fOpen = 1.0f;
  const Vec2 offset{100, 0};  // the open side: nothing to select
  for (int i = 0; i < 3; ++i) {
    Point(offset);
    Lift(offset);
    // The three declines fall at 0, 10 and 20 ticks, all within half a second, so only the first
    // is heard. The 60 ticks further on let the sound's wait run out.
    Ticks(10);
  }
  EXPECT_EQ(Fails(), 1u);
  Ticks(60);
  Point(offset);
  Lift(offset);
  EXPECT_EQ(Fails(), 1u);
}

TEST_F(UIComboSelectorTest, TheControllerTriggersOnAQuickPressAndPointsWhileHeld) {
  m_Input.GetFadeState().m_uiMode = CGameInput::kModeGamepad;
  Combo().m_iSelected = 1;
  m_Pad.m_Held.insert(kComboKey);
  Ticks(6);  // 0.1 s
  m_Pad.m_Held.clear();
  // The key's release is noticed by the tick that first finds it up, so the special starts here
  // and not while the key is held.
  Ticks(1);
  EXPECT_TRUE(Combo().GetSlot(1)->IsActive()) << "a quick press triggers the current special";
  EXPECT_LT(Selector().GetOpen(), 0.5f);

  // Held, it opens; the stick toward the open side holds to the nearer
  // end of the arc.
  m_Pad.m_Held.insert(kComboKey);
  Ticks(20);
  EXPECT_FLOAT_EQ(Selector().GetOpen(), 1.0f);
  // The stick's y points up, against the screen's. (1, -0.2) is therefore slightly below right,
  // nearer the arc's start at 1.22518, while (1, 0.3) is above right, nearer its end at 5.05781.
  // Straight left lies on the arc and keeps its own angle.
  struct SCase {
    Vec2 stick;
    float angle;
  } cases[] = {{{1.0f, -0.2f}, 1.22518f}, {{1.0f, 0.3f}, 5.05781f}, {{-1.0f, 0.0f}, 3.14155f}};
  for (const SCase& c : cases) {
    m_Pad.m_avSticks[1] = c.stick;
    Ticks(1);
    EXPECT_TRUE(Selector().m_bHasDirection);
    EXPECT_NEAR(Selector().m_fAngle, c.angle, 1e-4f) << c.stick.x << " " << c.stick.y;
  }
  m_Pad.m_avSticks[1] = Vec2{0.3f, 0.2f};
  Ticks(1);
  EXPECT_FALSE(Selector().m_bHasDirection) << "inside the stick's dead zone";
}

TEST_F(UIComboSelectorTest, TheControllersKeyLetGoOverAReadySliceUsesItOnceAsTheMenuCloses) {
  // Let go with the stick still pointing at a ready slice: that tick takes
  // the special. The ticks after, while the menu closes past half open, do
  // not try it again: no refusal is heard or reported for a special just
  // used.
  CSpecialRecorder recorder;
  m_Input.GetFadeState().m_uiMode = CGameInput::kModeGamepad;
  m_Pad.m_Held.insert(kComboKey);
  m_Pad.m_avSticks[1] = Vec2{-0.7f, -0.7f};
  // As in play, a frame is drawn after each tick: the draw finds the slice
  // the stick points at.
  const auto frames = [&](u32 count) {
    for (u32 i = 0; i < count; ++i) {
      Ticks(1);
      Draw();
    }
  };
  frames(20);
  ASSERT_FLOAT_EQ(Selector().GetOpen(), 1.0f);
  ASSERT_EQ(Selector().m_iSelected, 1);
  m_Pad.m_Held.clear();
  // More ticks than closing needs, so the stretch from fully open to half open, where a second try
  // could happen, is covered.
  frames(30);
  EXPECT_LT(Selector().GetOpen(), 0.5f);
  ASSERT_EQ(recorder.m_Lines.size(), 1u);
  // The space matters: "refused" also ends in "used", and only " used" tells the two apart.
  EXPECT_NE(recorder.m_Lines[0].find(" used"), std::string::npos) << recorder.m_Lines[0];
  EXPECT_EQ(Fails(), 0u);
}

TEST_F(UIComboSelectorTest, ANewlyAvailableSpecialPingsFromTheCentreOpenOrClosed) {
  Combo().GetSlot(0)->m_fFlash = 0.5f;
  for (const float open : {0.0f, 1.0f}) {
    Selector().m_fOpen = open;
    const std::vector<Quad> pings = Of(Draw(), "MM_PING");
    ASSERT_EQ(pings.size(), 1u) << open;
    float x = 0.0f;
    // The mean of the corners is the ping's centre. It stays on the button's centre in both
    // states, not on the slice of the slot that flashes.
    for (const SDrawVertex& vertex : pings[0]) x += vertex.x / static_cast<float>(pings[0].size());
    EXPECT_NEAR(x, kCentre.x, 0.5f) << open;
  }
  Combo().GetSlot(0)->m_fFlash = 0.0f;
  EXPECT_TRUE(Of(Draw(), "MM_PING").empty());
}

TEST_F(UIComboSelectorTest, WithoutAComboStateTheRingDrawsAloneAndChoosingIsSilent) {
  m_spWorld->m_spComboState = nullptr;
  const std::vector<Quad> quads = Draw();
  EXPECT_EQ(Of(quads, "LEVELUP_RING").size(), 1u);
  EXPECT_TRUE(Of(quads, "COMBOBAR_BASE_SMALL").empty());
  Selector().m_fOpen = 1.0f;
  // The same direction that picks slice 1 elsewhere. With no slots to choose from, the release is
  // still taken but does not count as declined, so no fail sound plays.
  Point(Vec2{-100, 100});
  EXPECT_TRUE(Lift(Vec2{-100, 100}));
  EXPECT_EQ(Fails(), 0u);
}

}  // namespace
}  // namespace vost::test
