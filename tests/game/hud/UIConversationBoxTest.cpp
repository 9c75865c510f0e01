// The HUD's conversation box on the real UI drawer over the recording
// device: the current line's pop-in, the tap panel, the history button and
// panel, and the voice lines' speech bubbles over their characters.

#include "../frontend/UIDrawSupport.h"
#include "../gameworld/LevelTestSupport.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "characters/UIFloatingMessages.h"
#include "frontend/UIContext.h"
#include "frontend/UISetup.h"
#include "gameworld/GameWorld.h"
#include "hud/UIConversationBox.h"
#include "scenegraph/SGCamera.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

// Plants dialogue lines of a chosen age in the world's dialogue, draws the box and measures what
// was drawn. DrawBox returns the recorded quads, Of picks those of one tile, and ExtentOf reduces
// them to a bounding box to compare with sizes worked out by hand. Drawing also refreshes the tap
// areas m_Panel and m_HistoryButton, so a test reads them after a DrawBox. World, setup and camera
// are reached through the shared draw context, so a change to them shows at the next draw.
struct SExtent {
  // The bounds start inverted so that the first vertex replaces all four of them.
  float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
  float Width() const { return maxX - minX; }
};

// With no quads the extent stays inverted and its width is negative. Both centres are then 0,
// which can make two missing images look aligned.
SExtent ExtentOf(const std::vector<Quad>& quads) {
  SExtent e;
  for (const Quad& q : quads) {
    for (const SDrawVertex& p : q) {
      e.minX = std::min(e.minX, p.x);
      e.maxX = std::max(e.maxX, p.x);
      e.minY = std::min(e.minY, p.y);
      e.maxY = std::max(e.maxY, p.y);
    }
  }
  return e;
}

class UIConversationBoxTest : public UIDrawFixture {
 protected:
  void SetUp() override {
    UIDrawFixture::SetUp();
    // Corners small enough for the shortest bubble, so its corner tiles
    // outline it.
    AddImages({{"LIGHTBLOB", 8, 8}, {"soldier_NEUTRAL", 128, 128}, {"soldier_ORB", 160, 160}}, 0.6f);
    m_spWorld = new CGameWorld();
    m_spWorld->m_Dialogue.SetWorld(m_spWorld.Get());
    m_Setup.RGB_LIGHT = Color4{1, 1, 1, 1};
    m_Setup.RGB_NORMAL = Color4{1, 0.5f, 0.5f, 0.5f};
    m_Setup.RGB_HEAVYDARK = Color4{1, 0, 0, 0.2f};
    m_Context.m_pDraw = &Draw2D();
    m_Context.m_pSetup = &m_Setup;
    m_Context.m_pWorld = m_spWorld.Get();
    m_spSpeaker = new CGameCharacter();
    m_spSpeaker->SetPuppet(new CGamePuppet());
    // A fixed eye height gives the bubble tests a known base: a bubble's world height is worked
    // out from 1.5.
    m_spSpeaker->GetMotion().m_fFixedEyes = 1.5f;
    // "guard" is the one speaker registered here. Tests use other names for lines whose speaker
    // the dialogue doesn't know.
    CDialogueSpeaker* guard = Dialogue().FindOrAddSpeaker(String("guard"));
    guard->m_Actor = m_spSpeaker.Get();
    guard->m_sPortraitBase = String("soldier");
    guard->m_PortraitTile = Draw().FindTile("soldier_NEUTRAL");
    guard->m_OrbTile = Draw().FindTile("soldier_ORB");
  }
  // The character and the world are released here, before the base fixture takes down the drawer,
  // rather than later in the member destructors.
  void TearDown() override {
    m_spSpeaker.Reset();
    m_spWorld.Reset();
    UIDrawFixture::TearDown();
  }
  CDialogue& Dialogue() { return m_spWorld->m_Dialogue; }
  CPlateTile* Blob() { return Draw().FindTile("LIGHTBLOB"); }
  /// Queues a line of `who` shown for `shown` seconds, already `age` old.
  CDialogueLine& Queue(const char* who, float shown, float age) {
    Dialogue().AddLine(String(who), String(), String("line"), shown);
    // The new line is read back from the end of the queue. The queue holds pointers, so the
    // reference lasts as long as the line stays queued.
    CDialogueLine& line = *Dialogue().GetQueue()[Dialogue().GetQueue().GetCount() - 1];
    // The age is written directly, which lets a test look at one moment without running the
    // dialogue's clock.
    line.m_fElapsed = age;
    return line;
  }
  std::vector<Quad> DrawBox(bool cutscene = false) {
    return Quads([&] { m_Box.Draw(m_Context, cutscene); });
  }
  void Screen(float w, float h) {
    Draw2D().SetScreenSize(Rect{0, 0, w, h}, false);
    Draw2D().OnScreenSize(Vec2{w, h});
  }

  // Built with the fixture, so it exists before SetUp makes the world, and declared first, so it
  // is destroyed after the members below.
  CLevelTestApp m_App{&m_Platform};
  TSmartPtr<CGameWorld> m_spWorld;
  TSmartPtr<CGameCharacter> m_spSpeaker;
  UISetup m_Setup;
  SUIDrawContext m_Context;
  UIConversationBox m_Box;
};

TEST_F(UIConversationBoxTest, ATimedLinePopsInAndOutAboutTheScreensBottomCentre) {
  ASSERT_NE(Blob(), nullptr);
  // The bubble is 400 wide at scale 1, so it starts 40 wide, overshoots to 472 after a sixth of a
  // second and settles at 400. A sixth before its end it is back at 472.
  const struct {
    float age, scale;
  } cases[] = {{0.0f, 0.1f}, {1.0f / 6.0f, 1.18f}, {0.5f, 1.0f}, {1.0f, 1.0f}, {2.0f - 1.0f / 6.0f, 1.18f}};
  for (const auto& test : cases) {
    // Without this the previous case's line would still be queued ahead of the new one.
    Dialogue().ClearLines();
    Queue("guard", 2.0f, test.age);
    const SExtent box = ExtentOf(Of(DrawBox(), Blob()));
    EXPECT_NEAR(box.Width(), 400.0f * test.scale, 1e-2f) << test.age;
    EXPECT_NEAR(box.maxY, 768.0f - 50.0f, 1e-2f) << "the bubble's bottom sits 50 above the screen's";
    EXPECT_NEAR((box.minX + box.maxX) * 0.5f, 512.0f, 1e-2f);
    EXPECT_EQ(m_Box.m_Panel.width, 400.0f) << "the bubble is the tap area";
    // The tap area keeps its unscaled size while the bubble pops: (1024 - 400) / 2 = 312.
    EXPECT_EQ(m_Box.m_Panel.x, 312.0f);
    EXPECT_EQ(m_Box.m_HistoryButton.width, 0.0f);
  }
  EXPECT_FALSE(Of(DrawBox(), Draw().FindTile("soldier_NEUTRAL")).empty()) << "the speaker's portrait";
}

// At age 0 the guard's bubble would be 40 wide with its bottom at 718. This one has its full 400
// at once and stands on the screen's bottom edge.
TEST_F(UIConversationBoxTest, ALineWithoutASpeakerIsDrawnStillAndWithoutPortrait) {
  Queue("nobody", 2.0f, 0.0f);
  const std::vector<Quad> quads = DrawBox();
  EXPECT_NEAR(ExtentOf(Of(quads, Blob())).Width(), 400.0f, 1e-2f);
  EXPECT_NEAR(ExtentOf(Of(quads, Blob())).maxY, 768.0f, 1e-2f);
  EXPECT_TRUE(Of(quads, Draw().FindTile("soldier_NEUTRAL")).empty());
  EXPECT_TRUE(Of(quads, Draw().FindTile("soldier_ORB")).empty());
}

TEST_F(UIConversationBoxTest, ATapLineIsAPanelWhosePromptFollowsAfterAMoment) {
  ASSERT_NE(m_pFlat, nullptr);
  CDialogueLine& line = Queue("guard", CDialogueLine::kUntilDismissed, 0.1f);
  // The count at age 0.1 is the baseline without the prompt. The same queued line is then aged to
  // 0.13, so the difference in corner tiles is the prompt's alone.
  const size_t before = Of(DrawBox(), Blob()).size();
  EXPECT_EQ(m_Box.m_Panel.width, 0.0f) << "a tap anywhere takes the line";
  EXPECT_EQ(m_Box.m_HistoryButton.width, 0.0f);
  line.m_fElapsed = 0.13f;
  const std::vector<Quad> quads = DrawBox();
  EXPECT_EQ(Of(quads, Blob()).size(), before + 4) << "the prompt's four corners";
  EXPECT_EQ(m_Box.m_Panel.width, 0.0f);
  EXPECT_FALSE(Of(quads, Draw().FindTile("soldier_ORB")).empty());

  // The panel's width doesn't simply follow the screen's: 1136 x 640 gets 700, while the wider
  // 1334 x 750 gets 660.
  const struct { float w, h, panel; } cases[] = {{1334, 750, 660}, {1136, 640, 700}, {1024, 768, 660}};
  for (const auto& test : cases) {
    Screen(test.w, test.h);
    // The first flat quad is the panel's fill. Later flat quads are left out so that they can't
    // stretch the measured extent.
    const SExtent fill = ExtentOf({Of(DrawBox(), m_pFlat).front()});
    EXPECT_NEAR(fill.Width(), test.panel, 1e-2f) << test.w;
    EXPECT_NEAR(fill.maxY, test.h, 1e-2f) << test.w;
  }
}

TEST_F(UIConversationBoxTest, ThePanelsPortraitIsCentredOnItsOrb) {
  // The game's soldier: a 48 x 48 portrait over its 24 x 24 orb, at every
  // pulse: the portrait's middle is the orb's, less the portrait's bob of 5
  // up and the orb's of 10 down, so over the smaller orb its foot sinks
  // below the panel's bottom.
  UseGameArtSize("soldier_NEUTRAL");
  UseGameArtSize("soldier_ORB");
  ASSERT_NE(m_pFlat, nullptr);
  Queue("guard", CDialogueLine::kUntilDismissed, 1.0f);
  for (const float pulse : {0.0f, 0.5f, 1.0f}) {
    m_Setup.m_fPulse = pulse;
    const std::vector<Quad> quads = DrawBox();
    const SExtent panel = ExtentOf({Of(quads, m_pFlat).front()});
    const SExtent portrait = ExtentOf(Of(quads, Draw().FindTile("soldier_NEUTRAL")));
    const SExtent orb = ExtentOf(Of(quads, Draw().FindTile("soldier_ORB")));
    // Both checks come before the comparison of centres, because two empty extents share the
    // centre 0 and would pass it at pulse 0.
    ASSERT_LT(portrait.minX, portrait.maxX) << "the portrait is drawn";
    ASSERT_LT(orb.minY, orb.maxY) << "the orb is drawn";
    EXPECT_NEAR(0.5f * (portrait.minY + portrait.maxY), 0.5f * (orb.minY + orb.maxY) - 15.0f * pulse, 0.01f) << pulse;
    // The foot is 6 below the panel's bottom at pulse 0 and 1 below it at pulse 1.
    EXPECT_NEAR(portrait.maxY, panel.maxY + 6.0f - 5.0f * pulse, 0.01f) << pulse;
    EXPECT_GE(portrait.minX, panel.minX) << pulse;
  }
}

TEST_F(UIConversationBoxTest, ACutsceneLineIsAPanelScaledAboutTheBottomCentre) {
  ASSERT_NE(m_pFlat, nullptr);
  // This line is timed, yet in a cutscene it gets the panel instead of the bubble.
  Queue("guard", 2.0f, 1.0f / 6.0f);
  const SExtent fill = ExtentOf({Of(DrawBox(true), m_pFlat).front()});
  // The panel's pop is far gentler than the bubble's: 0.9 + 0.11 = 1.01, so 660 becomes 666.6.
  EXPECT_NEAR(fill.Width(), 660.0f * (0.9f + 0.1f * 1.1f), 1e-2f);
  EXPECT_NEAR(fill.maxY, 768.0f, 1e-2f);
  EXPECT_EQ(m_Box.m_Panel.width, 0.0f);
}

TEST_F(UIConversationBoxTest, TheHistoryButtonShowsOnlyWithHistoryAndNoLineOrCutscene) {
  DrawBox();
  EXPECT_EQ(m_Box.m_HistoryButton.width, 0.0f) << "no history";
  Queue("guard", 1.0f, 0.0f);
  // Skipping takes the line off the queue and leaves it in the history, which is what brings the
  // button out.
  Dialogue().Skip();
  DrawBox();
  EXPECT_EQ(m_Box.m_HistoryButton.x, 512.0f - 32.0f);
  EXPECT_EQ(m_Box.m_HistoryButton.y, 768.0f - 74.0f);
  EXPECT_EQ(m_Box.m_HistoryButton.width, 64.0f);
  DrawBox(true);
  EXPECT_EQ(m_Box.m_HistoryButton.width, 0.0f) << "cutscene";
  Queue("guard", 1.0f, 0.0f);
  DrawBox();
  EXPECT_EQ(m_Box.m_HistoryButton.width, 0.0f) << "a line is queued";
}

TEST_F(UIConversationBoxTest, TheOpenHistoryEndsAboveTheBottomAndSkipsGoneSpeakers) {
  // Four lines go into the history, the second from a name without a registered speaker, so three
  // bubbles are expected.
  for (u32 i = 0; i < 4; ++i) {
    Queue(i == 1 ? "nobody" : "guard", 1.0f, 0.0f);
    Dialogue().Skip();
  }
  m_Box.m_bExpanded = true;
  m_Box.m_Scroll.Init(true);
  SUIUpdateContext update;
  update.m_fDt = 1.0f / 60.0f;
  float bottom = 0.0f;
  // 600 frames of 1/60 s give the scroll ten seconds to come to rest at the newest line.
  for (u32 frame = 0; frame < 600; ++frame) {
    DrawBox();
    bottom = m_Box.m_Panel.y;
    m_Box.m_Scroll.Update(update);
  }
  (void)bottom;
  // The last bubble drawn is the newest line's; the panel then takes the
  // whole column.
  EXPECT_EQ(m_Box.m_Panel.x, 512.0f - 300.0f);
  EXPECT_EQ(m_Box.m_Panel.width, 600.0f);
  EXPECT_EQ(m_Box.m_Panel.height, 768.0f);
  const std::vector<Quad> quads = DrawBox();
  const std::vector<Quad> blobs = Of(quads, Blob());
  // The top mark, then four corners for each of the three present lines.
  ASSERT_EQ(blobs.size(), 1u + 3u * 4u);
  // The tolerance is wider than elsewhere because the position comes from a scroll that settles
  // gradually.
  EXPECT_NEAR(ExtentOf(blobs).maxY, 768.0f - 15.0f, 0.5f);
}

TEST_F(UIConversationBoxTest, SpeechBubblesStackOverTheirCharacterAndEaseTowardsIt) {
  TSmartPtr<CSGCamera> camera(new CSGCamera());
  camera->SetFov(70);
  camera->SetAspect(1024.0f / 768.0f);
  camera->LookAt({0, 3, -10}, {0, 3, 0});
  // The projections below and the box both use the camera's transform, so it has to be brought up
  // to date after LookAt.
  camera->UpdateTransform(nullptr, 0);
  m_Context.m_pCamera = camera.Get();
  for (u32 i = 0; i < 3; ++i) {
    Dialogue().AddVoiceLine(String("tami"), String("voice"));
    CDialogueLine& line = *Dialogue().GetVoiceLines()[i];
    // "tami" is no registered speaker. The character is attached by hand, and that is what the
    // bubble follows.
    line.m_Attached = m_spSpeaker.Get();
    line.m_fElapsed = 2.5f;
  }
  DrawBox();
  for (u32 i = 0; i < 3; ++i) {
    Vec2 expected;
    ASSERT_TRUE(camera->ProjectToRect(expected, Vec3{0, 1.5f + 1.0f + 0.75f * (3 - i), 0}, 1024.0f, 768.0f));
    const CDialogueLine& line = *Dialogue().GetVoiceLines()[i];
    EXPECT_TRUE(line.m_bPlaced);
    // On its first draw a bubble goes straight to its target, without easing.
    EXPECT_NEAR(line.m_vScreenPosition.y, expected.y, 1e-3f) << i;
    EXPECT_NEAR(line.m_vScreenPosition.x, expected.x, 1e-3f) << i;
  }

  const Vec2 before = Dialogue().GetVoiceLines()[2]->m_vScreenPosition;
  // Raising the eyes by 1 moves the newest bubble's target from 3.25 to 4.25. One draw covers a
  // tenth of the way there on screen.
  m_spSpeaker->GetMotion().m_fFixedEyes = 2.5f;
  DrawBox();
  Vec2 target;
  ASSERT_TRUE(camera->ProjectToRect(target, Vec3{0, 2.5f + 1.0f + 0.75f, 0}, 1024.0f, 768.0f));
  EXPECT_NEAR(Dialogue().GetVoiceLines()[2]->m_vScreenPosition.y, before.y + (target.y - before.y) * 0.1f, 1e-3f);

  camera->LookAt({0, 3, 10}, {0, 3, 20});
  camera->UpdateTransform(nullptr, 0);
  // The three older lines were already placed by earlier draws, so a new line is needed to show
  // that m_bPlaced stays false.
  Dialogue().AddVoiceLine(String("tami"), String("voice"));
  CDialogueLine& behind = *Dialogue().GetVoiceLines()[3];
  behind.m_Attached = m_spSpeaker.Get();
  DrawBox();
  EXPECT_FALSE(behind.m_bPlaced) << "behind the camera it is skipped";
}

TEST_F(UIConversationBoxTest, ABubbleWithoutASpeakerStandsOverThePlayerWithItsMark) {
  TSmartPtr<CSGCamera> camera(new CSGCamera());
  camera->SetFov(70);
  camera->SetAspect(1024.0f / 768.0f);
  camera->LookAt({0, 3, -10}, {0, 3, 0});
  camera->UpdateTransform(nullptr, 0);
  m_Context.m_pCamera = camera.Get();
  Dialogue().AddVoiceLine(String("radio"), String("voice"));
  CDialogueLine& line = *Dialogue().GetVoiceLines()[0];
  ASSERT_EQ(line.m_Attached.Get(), nullptr);
  line.m_fElapsed = 2.5f;

  // No local player: nobody to stand over, nothing drawn.
  EXPECT_TRUE(Of(DrawBox(), Blob()).empty());
  EXPECT_FALSE(line.m_bPlaced);

  // The draw without a player left the line unplaced, so this one puts it exactly on the target
  // and the position can be compared without easing.
  m_spWorld->m_LocalPlayer = m_spSpeaker.Get();
  const std::vector<Quad> blobs = Of(DrawBox(), Blob());
  Vec2 expected;
  ASSERT_TRUE(camera->ProjectToRect(expected, Vec3{0, 1.5f + 1.0f + 0.75f, 0}, 1024.0f, 768.0f));
  ASSERT_TRUE(line.m_bPlaced);
  EXPECT_NEAR(line.m_vScreenPosition.x, expected.x, 1e-3f);
  EXPECT_NEAR(line.m_vScreenPosition.y, expected.y, 1e-3f);
  // The mark, centred 140 to the left of the point, in the normal colour.
  ASSERT_EQ(blobs.size(), 1u);
  const SExtent mark = ExtentOf(blobs);
  EXPECT_NEAR((mark.minX + mark.maxX) * 0.5f, expected.x - 140.0f, 1e-2f);
  EXPECT_NEAR((mark.minY + mark.maxY) * 0.5f, expected.y, 1e-2f);
  EXPECT_EQ(blobs[0][0].color, PackColor(m_Setup.RGB_NORMAL, 1.0f));
  // The world's link to the player is cleared before TearDown releases the character.
  m_spWorld->m_LocalPlayer = nullptr;
}

}  // namespace
}  // namespace vost::test
