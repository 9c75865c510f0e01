// The game input: which key events mean which action, the prompt images and
// their table's buckets, held actions, the input mode's cross-fade and the
// controller variant of a prompt text.

#include "../gameapp/AppTestSupport.h"
#include "draw2d/PlateTile.h"
#include "draw2d/TileMap.h"
#include "input/GameInput.h"
#include "platform/InputDevice.h"

namespace vost::test {
namespace {

// Drives CGameInput and its fade state directly with hand-made key events and fixed ticks. Key
// lookups and prompt images depend on SetupBindings, which reads the global UI image table, so
// SPromptImages has to exist before the setup that should find its images. Held actions are read
// from the platform's input device and prompt texts from a started app, hence the SAppWorld in
// those two tests. The fade tests need neither: they set a target mode, run Update and check on
// which tick the shown mode and its fade change, ten ticks being one full fade.
constexpr float kStep = 1.0f / 60.0f;

// The source defaults to the gamepad, so tests of touch play have to pass kModeTouch themselves.
Event_Key Key(u16 code, u16 flags, u32 source = CGameInput::kModeGamepad) { return Event_Key{code, flags, source}; }

/// The UI image table filled from a map with the prompt images `names`.
class SPromptImages {
 public:
  explicit SPromptImages(std::initializer_list<const char*> names) : m_spMap(new CTileMap()) {
    for (const char* name : names) m_spMap->AddTile(String(name), new CPlateTile());
    UIAtlas_Load(m_spMap.Get());
  }
  // The table is global and outlives this object, so it is emptied here. A test that expects no
  // prompt images would otherwise depend on which test ran before it.
  ~SPromptImages() { UIAtlas_Clear(); }
  CPlateTile* Tile(const char* name) const { return m_spMap->FindTile(name); }

 private:
  TSmartPtr<CTileMap> m_spMap;
};

TEST(GameInputTest, KeyEventsMatchTheirActions) {
  CGameInput input;
  input.SetupBindings();
  struct Case {
    u32 action;
    Event_Key key;
    bool matches;
  };
  // Code 4 appears with two flag values: with 3 it matches action 19 alone, with 1 it matches both
  // 19 and 12. A match therefore has to look at the flags as well as the code.
  const Case cases[] = {
      {0, Key(16, 1), false},   // no action
      {1, Key(16, 0), false},   // key up
      {1, Key(16, 1), true},    // A down
      {19, Key(4, 3), true},    // stick up
      {12, Key(4, 3), false},   // ...is no pad key
      {19, Key(4, 1), true},    // pad up
      {12, Key(4, 1), true},    // ...both
      {6, Key(32, 1), true},    // B
      {6, Key(64, 1), true},    // the second back key
      {2, Key(8192, 1), true},  // fire
      {21, Key(16, 1), false},  // past the last action
  };
  for (const Case& c : cases) {
    EXPECT_EQ(input.IsKeyBoundToAction(c.action, c.key), c.matches) << c.action << " " << c.key.m_uiCode;
  }
  EXPECT_FALSE(input.IsActionPressed(0));
  EXPECT_EQ(input.FindBinding(0), nullptr);
}

TEST(GameInputTest, ASecondSetupAddsNoCodeTwiceAndFillsMissingImages) {
  CGameInput input;
  input.SetupBindings();
  // The first setup ran with no images in the table, so action 6 has its keys but no picture.
  EXPECT_EQ(input.FindBinding(6), nullptr);
  EXPECT_EQ(input.GetImages().GetCount(), 0u);

  SPromptImages images{"IOS_A", "IOS_B"};
  // The same object is set up again, now with two images available. Action 6 must still have two
  // keys and not four, while its missing image is filled in. Action 3 has a key but no image in
  // the table, so it stays null and is left out of the count of 2.
  input.SetupBindings();
  ASSERT_NE(input.GetKeys(6), nullptr);
  EXPECT_EQ(input.GetKeys(6)->GetCount(), 2u);
  EXPECT_EQ(input.GetKeys(3)->GetCount(), 1u);
  EXPECT_EQ(input.FindBinding(6), images.Tile("IOS_B"));
  EXPECT_EQ(input.FindBinding(1), images.Tile("IOS_A"));
  EXPECT_EQ(input.FindBinding(3), nullptr);
  EXPECT_EQ(input.GetImages().GetCount(), 2u);
}

TEST(GameInputTest, ThePromptImageTableHashesTheActionBytes) {
  // Fixed bucket numbers for two actions make a change to the hash or to the table's size show up
  // here.
  EXPECT_EQ(CGameInput::ImageMap::GetBucket(1), 59u);
  EXPECT_EQ(CGameInput::ImageMap::GetBucket(6), 205u);
}

TEST(GameInputTest, AHeldActionFollowsTheInputDevice) {
  SAppWorld world;
  CGameInput input;
  input.SetupBindings();
  EXPECT_FALSE(input.IsActionPressed(2));
  // No key event is sent: the held state is set on the device itself, with the code that the first
  // test lists for action 2.
  world.platform->m_Input.m_uiDown = 8192;
  EXPECT_TRUE(input.IsActionPressed(2));
  EXPECT_FALSE(input.IsActionPressed(1));
}

TEST(GameInputTest, TheFirstModeFadesIn) {
  FadeState fade;
  // With no earlier mode to fade out, the target becomes the shown mode at once, and its fade
  // starts from zero.
  fade.SetTarget(CGameInput::kModeTouch);
  EXPECT_EQ(fade.m_uiMode, CGameInput::kModeTouch);
  EXPECT_EQ(fade.m_fFade, 0.0f);
  for (int tick = 1; tick <= 10; ++tick) {
    fade.Update(kStep);
    // The comparison with 1 is exact, so the tenth step has to land on 1 precisely, without a
    // rounding remainder, and no earlier step may reach it.
    EXPECT_EQ(fade.m_fFade == 1.0f, tick == 10) << tick;
  }
}

TEST(GameInputTest, SwitchingModesFadesOutThenIn) {
  CGameInput input;
  FadeState& fade = input.GetFadeState();
  fade.SetTarget(CGameInput::kModeTouch);
  for (int tick = 0; tick < 10; ++tick) fade.Update(kStep);
  ASSERT_EQ(input.GetTouchFade(), 1.0f);

  fade.SetTarget(CGameInput::kModeGamepad);
  for (int tick = 1; tick <= 10; ++tick) {
    fade.Update(kStep);
    // The old mode stays the shown one until its fade-out ends on the tenth tick. The gamepad's
    // fade reads 0 all that time, including the tick of the switch, so the whole change takes
    // twenty ticks.
    EXPECT_EQ(fade.m_uiMode, tick == 10 ? CGameInput::kModeGamepad : CGameInput::kModeTouch) << tick;
    EXPECT_EQ(input.GetGamepadFade(), 0.0f) << tick;
  }
  for (int tick = 1; tick <= 10; ++tick) {
    fade.Update(kStep);
    EXPECT_EQ(input.GetGamepadFade() == 1.0f, tick == 10) << tick;
  }
  EXPECT_TRUE(input.IsGamepadMode());
}

TEST(GameInputTest, ATouchDuringTheFadeOutShowsTouchAgain) {
  FadeState fade;
  fade.SetTarget(CGameInput::kModeTouch);
  for (int tick = 0; tick < 10; ++tick) fade.Update(kStep);
  fade.SetTarget(CGameInput::kModeGamepad);
  for (int tick = 0; tick < 3; ++tick) fade.Update(kStep);
  ASSERT_LT(fade.m_fFade, 1.0f);
  // Going back to the mode still on show cancels the switch and jumps to full fade instead of
  // climbing back over several ticks.
  fade.SetTarget(CGameInput::kModeTouch);
  EXPECT_EQ(fade.m_fFade, 1.0f);
  EXPECT_EQ(fade.m_uiMode, CGameInput::kModeTouch);
  // One more tick proves that the gamepad target is gone: had it been kept, the fade would drop
  // again here.
  fade.Update(kStep);
  EXPECT_EQ(fade.m_fFade, 1.0f);
  EXPECT_EQ(fade.m_uiMode, CGameInput::kModeTouch);
}

TEST(GameInputTest, TheKeySelectionShowsWithTheControllerAndAfterAKeyInTouchPlay) {
  CGameInput input;
  const auto ticks = [&](int n) {
    for (int tick = 0; tick < n; ++tick) input.GetFadeState().Update(kStep);
  };
  EXPECT_EQ(input.GetSelectionFade(), 0.0f) << "no input yet";
  // A key whose source is touch play leaves the mode at touch but still brings up the selection.
  input.OnKeyInput(Key(kKeyDown, Event_Key::kFlagDown, CGameInput::kModeTouch));
  ticks(10);
  EXPECT_EQ(input.GetTouchFade(), 1.0f);
  EXPECT_EQ(input.GetSelectionFade(), 1.0f) << "a key of touch play";
  input.OnTouchInput();
  EXPECT_EQ(input.GetSelectionFade(), 0.0f);
  EXPECT_EQ(input.GetTouchFade(), 1.0f) << "the touch controls stay";
  input.OnKeyInput(Key(kKeyA, 0, CGameInput::kModeGamepad));
  // Twenty ticks cover ten for the touch controls to fade out and ten for the controller's
  // elements to fade in.
  ticks(20);
  EXPECT_EQ(input.GetSelectionFade(), 1.0f) << "controller mode, even from a key let go";
  ticks(5);
  input.OnTouchInput();
  ticks(3);
  EXPECT_EQ(input.GetSelectionFade(), input.GetGamepadFade()) << "fading out with the controller's elements";
  EXPECT_LT(input.GetSelectionFade(), 1.0f);
}

TEST(GameInputTest, APromptShowsTheControllerTextInControllerMode) {
  SAppWorld world;
  CApp& app = world.Start();
  CGameInput& input = app.GetGameInput();
  input.GetFadeState().SetTarget(CGameInput::kModeTouch);
  EXPECT_EQ(input.GetPromptKey("ui_fire").GetKey(), String("ui_fire"));
  EXPECT_EQ(StringW(input.GetPromptKey("ui_fire").c_str()), StringW(u"Tap to fire"));
  // The mode is written directly to skip the fade, since the prompt follows the shown mode and not
  // the target.
  input.GetFadeState().m_uiMode = CGameInput::kModeGamepad;
  EXPECT_EQ(input.GetPromptKey("ui_fire").GetKey(), String("ui_fire_GAMEPAD"));
  EXPECT_EQ(StringW(input.GetPromptKey("ui_fire").c_str()), StringW(u"Hold R2 to fire"));
  // In the same controller mode this key comes back without the suffix, so a caller can't count on
  // it being added.
  EXPECT_EQ(input.GetPromptKey("ui_back").GetKey(), String("ui_back"));
}

}  // namespace
}  // namespace vost::test
