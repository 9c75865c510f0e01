// The objective markers and the task schedule through the real UI drawer
// into the recording device at 1024 x 768 (UI scale 0.5), ticking at
// 1/60 s: a marker's line and label as the target stays in view, what each
// kind of target shows, the interaction icon's tap area, a target the
// scene's culler hides, and the leader line's path; the schedule's rows, texts, closing, reopening, taps, slide
// and status icons over a tracker of fixed entries.

#include "../frontend/GlyphTextSupport.h"
#include "HudWidgetSupport.h"
#include "cameras/Camera.h"
#include "characters/GameCharacter.h"
#include "draw2d/TextBuilder.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameWorld.h"
#include "gameworld/Objective.h"
#include "gameworld/ObjectiveTracker.h"
#include "hud/UIHud.h"
#include "hud/UIObjectiveMarkers.h"
#include "hud/UITaskSchedule.h"
#include "objects/GameObject.h"
#include "scenegraph/SGCuller.h"
#include "scenegraph/SGNode.h"

#include <cmath>
#include <string>

namespace vost::test {
namespace {

// Two widgets are tested against a small world. For the markers, objectives are added with a
// locator and perhaps a spawned object; drawing decides whether a target is on screen, and the
// objective list's update then advances the time it has been in view, on which the line and label
// depend. For the schedule, a tracker of fixed entries is put into the world; updates open and
// close the panel, and drawing lays out the area that taps are tested against. So a draw has to
// come before a tap, and a marker's change of state shows fully in the following frame.
class CTargetObject : public CGameObject {
 public:
  explicit CTargetObject(const Vec3& at) {
    TSmartPtr<CSGNode> node(new CSGNode());
    // Row 3 of the transform is its translation, so this places the node at the given point.
    node->m_Spatial.m_Local.m_Transform[3] = at;
    SetSceneNode(node.Get());
  }
  // Driven by the flag, so a test can use the object up between two frames.
  bool CanBeUsed() const override { return m_bUsable; }
  bool m_bUsable = true;
};

class UIObjectiveMarkersTest : public HudWidgetFixture {
 protected:
  /// A shown objective whose waypoint stands at `at` and has spawned
  /// `spawned` (none: a bare waypoint).
  CObjective& Objective(const Vec3& at, CWorldObject* spawned = nullptr) {
    // The locator is kept in m_aLocators because the objective's target does not own it: once the
    // last owner lets go, the target reads as null.
    TSmartPtr<CDBGameLocator> locator(new CDBGameLocator());
    locator->SetPosition(at);
    locator->m_SpawnedObject = spawned;
    m_aLocators.push_back(locator);
    TSmartPtr<CObjective> objective(new CObjective());
    objective->m_pWorld = m_spWorld.Get();
    // Shown explicitly, since a hidden objective gets no marker.
    objective->m_bHidden = false;
    objective->m_Target = locator.Get();
    // The list now shares ownership, which keeps the returned reference valid after the local
    // pointer is gone.
    m_spWorld->m_ObjectiveList.m_aObjectives.Append(objective);
    return *objective;
  }
  /// One frame: the markers drawn, then the objectives' focus advanced.
  std::vector<Quad> Tick() {
    // Emptied before drawing, so that Labelled tells whether this very frame wrote a text.
    Draw2D().GetTextBuilder().Start();
    std::vector<Quad> quads = Quads([&] { m_aTaps = UIObjectiveMarkers::DrawAll(m_Schedule, m_Draw); });
    // Updating after the draw means the first frame sees no time in view, and frame i the time of
    // the i updates before it.
    m_spWorld->m_ObjectiveList.Update(kHudStep);
    return quads;
  }
  // Valid until the next Tick, which empties the builder again.
  bool Labelled() { return Draw2D().GetTextBuilder().GetLength() > 0; }

  UITaskSchedule m_Schedule;
  TArray<Rect> m_aTaps;
  std::vector<TSmartPtr<CDBGameLocator>> m_aLocators;
};

TEST_F(UIObjectiveMarkersTest, TheLineGrowsAfterHalfASecondInViewAndTheLabelFollows) {
  TSmartPtr<CTargetObject> crate(new CTargetObject(Vec3{0, 0, 0}));
  // An object that cannot be used is marked as an ordinary target, without the interaction icon.
  crate->m_bUsable = false;
  CObjective& objective = Objective(Vec3{0, 0, 0}, crate.Get());
  const Vec2 at = Project(Vec3{0, 0, 0});
  std::vector<Quad> quads;
  // Frames 0 to 29 see at most 29 updates, just under half a second, so no line may appear yet.
  for (int i = 0; i < 30; ++i) {
    quads = Tick();
    ASSERT_TRUE(Of(quads, "LINE_2PX").empty()) << "update " << i;
  }
  EXPECT_TRUE(objective.m_bOnScreen);
  ASSERT_EQ(Of(quads, "MM_OBJECTIVE").size(), 1u);
  EXPECT_NEAR(Centre(Bounds(Of(quads, "MM_OBJECTIVE")[0])).x, at.x, 1e-3f) << "the marker on the target";
  for (int i = 30; i < 45; ++i) quads = Tick();
  EXPECT_FALSE(Of(quads, "LINE_2PX").empty());
  // Up to frame 60 the target has been in view for 60 updates, about one second, and there is
  // still no label. Frame 61, the next one, is the first to have it.
  for (int i = 45; i < 61; ++i) {
    quads = Tick();
    EXPECT_FALSE(Labelled()) << "update " << i;
  }
  quads = Tick();
  EXPECT_TRUE(Labelled());
  // The verb's key (no texts are loaded here).
  EXPECT_EQ(std::u16string(Draw2D().GetTextBuilder().GetText()), u"ui_objv_enter");
  // Fully grown: the marker S(80) right of and S(200) above the target.
  for (int i = 0; i < 30; ++i) quads = Tick();
  const Vec2 marker = Centre(Bounds(Of(quads, "MM_OBJECTIVE")[0]));
  EXPECT_NEAR(marker.x, at.x + 40.0f, 1e-3f);
  EXPECT_NEAR(marker.y, at.y - 100.0f, 1e-3f);

  // Out of the central rectangle but on screen: gone with the next update.
  LookAt(Vec3{6.0f, 0, 0});
  const Vec2 aside = Project(Vec3{0, 0, 0});
  // Checks the premise: the target must be outside the middle, 204.8 to 819.2 pixels across, and
  // yet on the screen.
  ASSERT_TRUE((aside.x > 0.0f && aside.x < 0.2f * 1024) || (aside.x > 0.8f * 1024 && aside.x < 1024)) << aside.x;
  // This draw clears the flag, but line and label are not tested until the next one, after an
  // update has taken note of it.
  Tick();
  EXPECT_FALSE(objective.m_bOnScreen);
  quads = Tick();
  EXPECT_TRUE(Of(quads, "LINE_2PX").empty());
  EXPECT_FALSE(Labelled());
  EXPECT_EQ(Of(quads, "MM_OBJECTIVE").size(), 1u);

  // Behind the camera, or without one: nothing, and the flag cleared.
  LookAt(Vec3{0, 0, 0});
  // Forty frames bring the target back into view for long enough that the flag is set again before
  // the camera turns away.
  for (int i = 0; i < 40; ++i) Tick();
  ASSERT_TRUE(objective.m_bOnScreen);
  LookAt(Vec3{0, 3, -20});
  EXPECT_TRUE(Tick().empty());
  EXPECT_FALSE(objective.m_bOnScreen);
  LookAt(Vec3{0, 0, 0});
  Tick();
  // Without a camera the target cannot be projected, and the flag set by the frame before must
  // still be cleared.
  m_Draw.m_pCamera = nullptr;
  EXPECT_TRUE(Tick().empty());
  EXPECT_FALSE(objective.m_bOnScreen);
}

TEST_F(UIObjectiveMarkersTest, AUsableObjectOffersItsIconOnlyWhileThePlayerCanInteract) {
  TSmartPtr<CTargetObject> terminal(new CTargetObject(Vec3{1, 0, 0}));
  CObjective& objective = Objective(Vec3{1, 0, 0}, terminal.Get());
  // Sets the time in view past the half second and the second that line and label wait for, so one
  // frame is enough.
  objective.m_fOnScreenTime = 1.5f;
  const Vec2 at = Project(Vec3{1, 0, 0});

  std::vector<Quad> quads = Tick();
  EXPECT_TRUE(Of(quads, "ICON_INTERACT").empty());
  EXPECT_TRUE(Of(quads, "CONTROL_AREA_SMALL").empty());
  EXPECT_TRUE(m_aTaps.IsEmpty());

  // The object the player touches is what allows the interaction. Being usable was not enough in
  // the frame before.
  m_spPlayer->GetGear().m_pTouchObject = terminal.Get();
  objective.m_fOnScreenTime = 1.5f;
  quads = Tick();
  ASSERT_EQ(Of(quads, "ICON_INTERACT").size(), 1u);
  EXPECT_NEAR(Centre(Bounds(Of(quads, "ICON_INTERACT")[0])).x, at.x, 1e-3f);
  ASSERT_EQ(m_aTaps.GetCount(), 1u);
  // 200 units are 100 pixels at scale 0.5, so the square reaches 50 pixels to each side of the
  // target.
  ExpectRect(m_aTaps[0], Rect{at.x - 50, at.y - 50, 100, 100}, "S(200) about the target, not the marker");

  // Used up, it is an ordinary target.
  terminal->m_bUsable = false;
  quads = Tick();
  EXPECT_TRUE(Of(quads, "ICON_INTERACT").empty());
  ASSERT_EQ(Of(quads, "CONTROL_AREA_SMALL").size(), 1u);
  EXPECT_EQ(Bounds(Of(quads, "CONTROL_AREA_SMALL")[0]).width, 50.0f) << "half of its UI size";
  EXPECT_TRUE(m_aTaps.IsEmpty());
}

TEST_F(UIObjectiveMarkersTest, TheHudUsesTheTargetWhenItsIconIsTapped) {
  TSmartPtr<CTargetObject> terminal(new CTargetObject(Vec3{1, 0, 0}));
  Objective(Vec3{1, 0, 0}, terminal.Get()).m_fOnScreenTime = 1.5f;
  m_spPlayer->GetGear().m_pTouchObject = terminal.Get();
  TSmartPtr<UIHud> hud = UIHud::Create();
  ASSERT_TRUE(hud);
  // The tap areas are found while drawing, so the page has to be drawn before it can be tapped.
  Quads([&] { hud->Draw(m_Draw); });
  ASSERT_EQ(hud->m_Interact.m_aRects.GetCount(), 1u) << "the page keeps the markers' tap areas";
  const Vec2 at = Project(Vec3{1, 0, 0});
  // 40 pixels off in both directions is still within the 50 that the area reaches.
  CTrackedTouch touch = Touch(at + Vec2{40, 40}, at + Vec2{40, 40});
  m_In.m_pTouch = &touch;
  EXPECT_TRUE(hud->OnTap(m_In));
  // The touch is a local object, so the input must not keep pointing at it.
  m_In.m_pTouch = nullptr;
  // The sound is the evidence that the tap was acted on.
  EXPECT_EQ(m_App.PlayedNames(), std::vector<std::string>{"MENU_action"});

  m_spPlayer->GetGear().m_pTouchObject.Reset();
  Quads([&] { hud->Draw(m_Draw); });
  EXPECT_TRUE(hud->m_Interact.m_aRects.IsEmpty()) << "emptied at every draw";
}

TEST_F(UIObjectiveMarkersTest, CharactersAndWaypointsShowTheControlRingAndADeadWaypointNothing) {
  TSmartPtr<CGameCharacter> guard(new CHudPlayer(m_spWorld.Get()));
  Objective(Vec3{-1, 0, 0}, guard.Get());
  CObjective& waypoint = Objective(Vec3{1, 0, 1});
  std::vector<Quad> quads = Tick();
  EXPECT_EQ(Of(quads, "CONTROL_AREA_SMALL").size(), 2u);
  EXPECT_EQ(Of(quads, "MM_PING").size(), 2u);
  EXPECT_TRUE(m_aTaps.IsEmpty());

  // The last locator added is the waypoint's, and this was its only owner, so the objective's
  // target becomes null and its marker goes.
  m_aLocators.back().Reset();
  EXPECT_EQ(waypoint.m_Target.Get(), nullptr);
  quads = Tick();
  EXPECT_EQ(Of(quads, "CONTROL_AREA_SMALL").size(), 1u);
  waypoint.m_bHidden = true;
  // Entry 0 is the guard's objective, the one that still had a marker.
  m_spWorld->m_ObjectiveList.GetAt(0)->m_bCompleted = true;
  EXPECT_TRUE(Tick().empty()) << "hidden and completed objectives have no marker";
}

// The first half of t covers the diagonal from (100, 500) to (140, 450), the second half the
// vertical up to (140, 400). At 0.25 the end is therefore midway along the diagonal, at (120,
// 475), and at 0.75 midway up, at (140, 425).
TEST_F(UIObjectiveMarkersTest, TheLeaderLineRunsDiagonallyToMidwayThenStraightUp) {
  const Vec2 a{100, 500};
  const Vec2 b{140, 400};
  const struct {
    float t;
    Vec2 end;
    size_t lines;
  } cases[] = {{0.0f, {100, 500}, 1},
               {0.25f, {120, 475}, 1},
               {0.5f, {140, 450}, 2},
               {0.75f, {140, 425}, 2},
               {1.0f, {140, 400}, 2}};
  for (const auto& c : cases) {
    Vec2 end;
    const std::vector<Quad> quads = Quads([&] { end = UIObjectiveMarkers::DrawLeaderLine(c.t, 1.0f, Draw2D(), a, b); });
    EXPECT_NEAR(end.x, c.end.x, 1e-3f) << c.t;
    EXPECT_NEAR(end.y, c.end.y, 1e-3f) << c.t;
    // An upper limit: one piece while on the diagonal, two once the vertical has begun.
    EXPECT_LE(Of(quads, "LINE_2PX").size(), c.lines) << c.t;
  }
}

/// A culler that sees nothing, and the world's scene group set to one.
class CBlindCuller : public CSGCuller {
 public:
  // Rejects all positions, so a target in plain view of the camera counts as hidden.
  bool IsPositionVisible(const Vec3&) const override { return false; }
};
// Reaches a member of the world that is not public. Named through the derived class, the member
// pointer may be formed here, yet its type belongs to CGameWorld, so it can be applied to any
// world.
struct SSceneGroupAccess : CGameWorld {
  static void Use(CGameWorld& world, CSGGroup* group) { world.*(&SSceneGroupAccess::m_pSceneGroup) = group; }
};

TEST_F(UIObjectiveMarkersTest, AMarkerTheCullerRejectsIsNotDrawnAndLeavesTheScreen) {
  CObjective& objective = Objective(Vec3{0, 0, 0});
  // The marker must first be established on screen, so that the culler is what takes it away.
  for (int i = 0; i < 40; ++i) Tick();
  ASSERT_TRUE(objective.m_bOnScreen);
  TSmartPtr<CSGCuller> blind(new CBlindCuller());
  SSceneGroupAccess::Use(*m_spWorld, blind.Get());
  EXPECT_TRUE(Tick().empty()) << "in the camera's view, but hidden from it";
  EXPECT_FALSE(objective.m_bOnScreen);
  // The time starts again from zero, so a target that comes back into view has to wait for its
  // line anew.
  EXPECT_EQ(objective.m_fOnScreenTime, 0.0f);
  // The world outlives the test's body, so it is detached from the culler while that still exists.
  SSceneGroupAccess::Use(*m_spWorld, nullptr);
}

/// A tracker of fixed entries.
class CFixedTracker : public CObjectiveTracker {
 public:
  // Tests fill entries by position: text, total, done, hidden, complete, flash. A total of 1 is
  // shown without a count.
  struct SEntry {
    const char16_t* text;
    i32 total, done;
    bool hidden, complete;
    float flash;
  };
  i32 GetCount() const override { return static_cast<i32>(m_aEntries.size()); }
  StringW GetText(i32 i) const override { return StringW(m_aEntries[i].text); }
  i32 GetTotal(i32 i) const override { return m_aEntries[i].total; }
  i32 GetDone(i32 i) const override { return m_aEntries[i].done; }
  // The same for every entry and camera, so the compass's angle can be recognised in the drawer.
  float GetDirection(i32, const CCamera&) const override { return 0.7f; }
  bool IsComplete(i32 i) const override { return m_aEntries[i].complete; }
  bool IsHidden(i32 i) const override { return m_aEntries[i].hidden; }
  float GetFlash(i32 i) const override { return m_aEntries[i].flash; }
  std::vector<SEntry> m_aEntries;
};

class UITaskScheduleTest : public HudWidgetFixture {
 protected:
  void SetUp() override {
    HudWidgetFixture::SetUp();
    m_spTracker = new CFixedTracker();
    // The schedule is not given the tracker directly; it finds its entries through the world.
    m_spWorld->m_spObjectiveTracker = m_spTracker.Get();
  }
  std::vector<Quad> DrawSchedule() {
    return Quads([&] { UITaskSchedule::Draw(m_Schedule, m_Draw); });
  }
  // Runs the schedule's clock without drawing. The fixed step makes 60 updates one second.
  void Step(int updates) {
    for (int i = 0; i < updates; ++i) UITaskSchedule::Update(m_Schedule, m_Tick);
  }
  // Works on a copy because the input takes a pointer to a touch that can be changed, and clears
  // that pointer before the copy is gone. Returns whether the schedule took the tap.
  bool Tap(const CTrackedTouch& touch) {
    CTrackedTouch copy = touch;
    m_In.m_pTouch = &copy;
    const bool taken = UITaskSchedule::Tap(m_Schedule, m_In);
    m_In.m_pTouch = nullptr;
    return taken;
  }
  // The last text formatted, which is the lowest row's.
  std::u16string Text() { return Draw2D().GetTextBuilder().GetText(); }

  TSmartPtr<CFixedTracker> m_spTracker;
  UITaskSchedule m_Schedule;
};

TEST_F(UITaskScheduleTest, ShownEntriesMakeRowsDirectlyBelowEachOther) {
  // The hidden entry stands in the middle, so a gap left for it would push the second row down.
  m_spTracker->m_aEntries = {{u"Find the key", 1, 0, false, false, 0},
                             {u"Secret", 1, 0, true, false, 0},
                             {u"Destroy the generators", 3, 2, false, false, 0}};
  const std::vector<Quad> quads = DrawSchedule();
  const std::vector<Quad> circles = Of(quads, "OBJECTIVE_CIRCLE");
  ASSERT_EQ(circles.size(), 2u);
  // Rows of S(90) from S(300) + S(40), S(10) apart; the circles at their
  // right ends.
  EXPECT_EQ(Centre(Bounds(circles[0])), (Vec2{20 + 300 - 17.5f, 170 + 22.5f}));
  // Rows are 45 pixels high with 5 between them, which puts the second circle 50 below the first.
  EXPECT_EQ(Centre(Bounds(circles[1])), (Vec2{20 + 300 - 17.5f, 170 + 22.5f + 50}));
  EXPECT_EQ(Text(), u"Destroy the generators 2/3");
  ExpectRect(m_Schedule.m_TapRect, Rect{20, 150, 300, 250}, "tap area");

  m_spTracker->m_aEntries.resize(1);
  DrawSchedule();
  EXPECT_EQ(Text(), u"Find the key") << "a total of 1: the text alone";
  // The backing starts at the screen's left edge.
  ASSERT_EQ(Of(DrawSchedule(), "BUTTON_BASE").size(), 1u);
  EXPECT_EQ(Bounds(Of(DrawSchedule(), "BUTTON_BASE")[0]).x, 0.0f);
}

TEST_F(UITaskScheduleTest, ThePanelClosesAfterFiveSecondsOfPlayAndNewsOpensIt) {
  m_spTracker->m_aEntries = {{u"Find the key", 1, 0, false, false, 0}};
  m_spWorld->m_bUpdateSuspended = true;
  // 400 updates are over six and a half seconds, more than the five the panel stays open, so it
  // would have closed if the clock ran.
  Step(400);
  EXPECT_TRUE(m_Schedule.m_bExpanded) << "a paused world holds it";
  m_spWorld->m_bUpdateSuspended = false;
  Step(300);
  EXPECT_TRUE(m_Schedule.m_bExpanded);
  Step(1);
  EXPECT_FALSE(m_Schedule.m_bExpanded) << "5 s is 301 updates of 1/60 s in single precision";
  // One second is long enough for the slide to finish, leaving both of its phases at their ends.
  Step(60);
  EXPECT_EQ(m_Schedule.m_fCollapse, 1.0f);
  EXPECT_EQ(m_Schedule.m_fExpand, 0.0f);

  // Slid out, the circles stay at S(40) and the texts are transparent.
  std::vector<Quad> quads = DrawSchedule();
  // The circle is 30 pixels wide, so adding 15 gives its centre: 37.5, where it was 302.5 with the
  // panel open.
  EXPECT_EQ(Bounds(Of(quads, "OBJECTIVE_CIRCLE")[0]).x + 15.0f, 20.0f + 17.5f);
  // The backing is still drawn after closing, but fully transparent.
  EXPECT_EQ(Alpha(Of(quads, "BUTTON_BASE")[0]), 0u);

  // A flashing entry is the news: it opens the panel at the next update and refills the countdown
  // to 1.
  m_spTracker->m_aEntries[0].flash = 1.0f;
  Step(1);
  EXPECT_TRUE(m_Schedule.m_bExpanded);
  EXPECT_EQ(m_Schedule.m_fCountdown, 1.0f);
}

TEST_F(UITaskScheduleTest, ClosingSlidesTheTextsWithTheCirclesAsTheyFade) {
  // The panel's caption and row texts move with its column of circles as it
  // slides out, fading on the way: the circles stay on the screen, the
  // texts leave it.
  CGlyphText glyphs;
  glyphs.Install(m_spTiles.Get(), Draw2D(),
                 [&](const char* name, const Rect& uv, u16 w, u16 h) { return AddTile(name, uv, w, h); });
  m_spTracker->m_aEntries = {{u"Destroy the generators", 3, 0, false, false, 0}};
  // The left end of the caption's letters (the top line) or of the row's.
  const auto leftOf = [&](const std::vector<Quad>& quads, bool row) {
    // Two passes: the first finds the highest letter, the second takes letters within 5 pixels of
    // it as the caption and the others as the row. With no matching letters the result stays 1e9,
    // which the test checks for.
    float top = 1e9f;
    for (const Quad& q : quads) {
      if (glyphs.GlyphOf(q)) top = std::min(top, Bounds(q).y);
    }
    float left = 1e9f;
    for (const Quad& q : quads) {
      if (glyphs.GlyphOf(q) && (Bounds(q).y > top + 5.0f) == row) left = std::min(left, Bounds(q).x);
    }
    return left;
  };
  const std::vector<Quad> shown = DrawSchedule();
  const float circleOpen = Bounds(Of(shown, "OBJECTIVE_CIRCLE")[0]).x;
  // The 301st update closes the panel, so the slide is measured from here.
  Step(301);
  ASSERT_FALSE(m_Schedule.m_bExpanded);
  Step(6);  // a fifth of the slide, the texts at three quarters
  const std::vector<Quad> quads = DrawSchedule();
  const float circle = Bounds(Of(quads, "OBJECTIVE_CIRCLE")[0]).x;
  // Makes sure the circle has really moved; otherwise texts that stood still would pass the
  // comparison below.
  EXPECT_LT(circle, circleOpen - 10.0f) << "the circle slides";
  for (const bool row : {false, true}) {
    SCOPED_TRACE(row ? "the row" : "the caption");
    ASSERT_LT(leftOf(quads, row), 1e9f) << "still drawn";
    // Both sides are distances from the open position, so caption, row and circle may start at
    // different places and still have to move equally far.
    EXPECT_NEAR(leftOf(quads, row) - leftOf(shown, row), circle - circleOpen, 0.5f) << "slides with the circle";
  }
  std::vector<Quad> letters;
  for (const Quad& q : quads) {
    if (glyphs.GlyphOf(q)) letters.push_back(q);
  }
  ASSERT_FALSE(letters.empty());
  EXPECT_GT(Alpha(letters[0]), 0u) << "still showing";
}

// Touch takes the current point first and the starting point second, then whether the finger is
// still down. Both points must lie in the tap area, and the finger must have been lifted.
TEST_F(UITaskScheduleTest, ALiftedTapThatStayedInsideTogglesThePanel) {
  m_spTracker->m_aEntries = {{u"Find the key", 1, 0, false, false, 0}};
  EXPECT_FALSE(Tap(Touch({100, 200}, {100, 200}))) << "not laid out yet";
  DrawSchedule();
  EXPECT_FALSE(Tap(Touch({100, 200}, {100, 200}, true))) << "held";
  EXPECT_FALSE(Tap(Touch({600, 200}, {100, 200}))) << "dragged out";
  EXPECT_FALSE(Tap(Touch({100, 200}, {600, 200}))) << "dragged in";
  EXPECT_TRUE(m_Schedule.m_bExpanded);
  // Start and end are opposite corners of the area, which runs from (20, 150) to (320, 400).
  EXPECT_TRUE(Tap(Touch({20, 150}, {320, 400}))) << "edges count";
  EXPECT_FALSE(m_Schedule.m_bExpanded);
  // Run down on purpose, so that the 1 below can only come from the tap that opens the panel
  // again.
  m_Schedule.m_fCountdown = 0.0f;
  EXPECT_TRUE(Tap(Touch({100, 200}, {100, 200})));
  EXPECT_TRUE(m_Schedule.m_bExpanded);
  EXPECT_EQ(m_Schedule.m_fCountdown, 1.0f);
}

TEST_F(UITaskScheduleTest, TheCompassTurnsWithAGameCameraAndTheCheckMarkPopsIn) {
  m_spTracker->m_aEntries = {{u"Open", 1, 0, false, false, 0}, {u"Done", 1, 1, false, true, 0.5f}};
  // The fixture's camera is a plain scene camera: no direction, unturned.
  std::vector<Quad> quads = DrawSchedule();
  ASSERT_EQ(Of(quads, "OBJECTIVE_COMPASS").size(), 1u);
  EXPECT_EQ(Bounds(Of(quads, "OBJECTIVE_COMPASS")[0]).width, 20.0f);
  // With no camera at all the compass is still drawn, unturned.
  m_Draw.m_pCamera = nullptr;
  EXPECT_EQ(Bounds(Of(DrawSchedule(), "OBJECTIVE_COMPASS")[0]).width, 20.0f);
  EXPECT_EQ(Draw2D().m_fAngle, 0.0f);

  // The tracker's direction is asked for with a CCamera, so the compass turns only with a camera
  // of that type.
  TSmartPtr<CCamera> camera(new CCamera());
  m_Draw.m_pCamera = camera.Get();
  quads = DrawSchedule();
  EXPECT_EQ(Draw2D().m_fAngle, 0.7f) << "the tracker's direction, left as set";
  // A turned square has a wider bounding box than an upright one, which is how the turn shows in
  // the quad.
  EXPECT_GT(Bounds(Of(quads, "OBJECTIVE_COMPASS")[0]).width, 20.5f) << "turned";

  // Flash 0.5: 1 + 0.5 x smoothstep(0.5) of its size at (1 - 0.5)^2.
  const std::vector<Quad> check = Of(quads, "ICON_YES_ACCEPT");
  ASSERT_EQ(check.size(), 1u);
  // smoothstep(0.5) is 0.5, so the size is 1 + 0.5 x 0.5 = 1.25 times 20, or 25 pixels.
  EXPECT_FLOAT_EQ(Bounds(check[0]).width, 20.0f * 1.25f);
  // A quarter of 255 is 63.75, cut down to 63.
  EXPECT_EQ(Alpha(check[0]), 63u);
  EXPECT_EQ(Of(quads, "OBJECTIVE_COMPASS").size(), 1u) << "no compass on a complete entry";
}

}  // namespace
}  // namespace vost::test
