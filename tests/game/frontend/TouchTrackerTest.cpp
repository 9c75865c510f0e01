// Touch tracking over ticks of 1/60 s, with a plain tracker and with a
// root's controller: taps, holds, drags, flicks, two-finger pairs, the
// events for unknown ids, and a touch's view ray against GLM's unProject.

#include "GlmSupport.h"
#include "frontend/TouchController.h"
#include "frontend/TouchTracker.h"
#include "frontend/UIGame.h"
#include "gameworld/GameWorld.h"
#include "render/RenderDevice.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGSpatialBlock.h"

#include <gtest/gtest.h>

#include <glm/ext/matrix_projection.hpp>
#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

namespace vost::test {
namespace {

// Feeds hand-made touch events to trackers and compares what they report. The fixture gives the
// same events to a plain tracker that logs its own callbacks and to a controller whose callbacks
// arrive at a recording root. A begin is logged while its event is being fed; states, pairs and
// the removal of lifted touches come with the next tick. Tests therefore feed first, tick next and
// then read the logs, clearing them between phases.
constexpr float kTick = 1.0f / 60.0f;

/// What a tracker or a root heard, as "begin id" and "report id:state".
using Log = std::vector<std::string>;

// The state is written as its number. In the expectations below 1 is a tap, 2 a hold, 3 a drag, 4
// a flick and 5 the primary of a pair.
std::string Report(const CTrackedTouch& touch) {
  return "report " + std::to_string(touch.m_iId) + ":" + std::to_string(touch.m_iState);
}

class CRecordingTracker : public CTouchTracker {
 public:
  void OnTouchBegin(CTrackedTouch& touch) override { m_Log.push_back("begin " + std::to_string(touch.m_iId)); }
  void OnTouchUpdate(CTrackedTouch& touch) override { m_Log.push_back(Report(touch)); }
  Log m_Log;
};

class CRecordingRoot : public UIGame {
 public:
  explicit CRecordingRoot(CGameWorld* world) : UIGame(nullptr, world) {}
  bool OnTouchReport(CTrackedTouch& touch) override {
    m_Log.push_back(Report(touch));
    if (m_iClaim == touch.m_iId) touch.m_bClaimed = true;
    return false;
  }
  bool OnTouchBegin(CTrackedTouch& touch) override {
    m_Log.push_back("begin " + std::to_string(touch.m_iId));
    if (m_iClaim == touch.m_iId) touch.m_bClaimed = true;
    return false;
  }
  CSGCamera* GetTouchCamera() override { return m_pCamera; }
  Log m_Log;
  // The id this root claims, both at the begin and in later reports. It has to be set before the
  // begin is fed if the touch is to be claimed from the start.
  i32 m_iClaim = CTrackedTouch::kNoTouch;
  CSGCamera* m_pCamera = nullptr;
};

// The state and the dragging flag are independent: a move can be fed without the flag, and a lift
// can carry it. Fields not set here keep their defaults.
STouchEvent Event(u32 state, u32 id, i32 x, i32 y, bool moved = false) {
  STouchEvent event;
  event.m_uiState = state;
  event.m_uiId = id;
  event.m_iX = x;
  event.m_iY = y;
  event.m_uiFlags = moved ? u32{kTouchFlagDragging} : 0u;
  return event;
}

// Time passes for a tracker through these calls alone, so 6 ticks stand for 0.1 s and 12 for about
// 0.2 s.
void Ticks(CTouchTracker& tracker, int count) {
  for (int i = 0; i < count; ++i) tracker.PairTouches(kTick);
}

/// A plain tracker and a controller under a recording root, fed the same.
class TouchTrackerTest : public ::testing::Test {
 protected:
  TSmartPtr<CRecordingTracker> m_spPlain{new CRecordingTracker()};
  TSmartPtr<CRecordingRoot> m_spRoot{new CRecordingRoot(new CGameWorld())};
  // Built from the root and its world, so it has to stay declared after the root.
  TSmartPtr<CTouchController> m_spController{CTouchController::Create(m_spRoot->GetWorld(), m_spRoot.Get())};

  void Feed(const STouchEvent& event) {
    m_spPlain->Feed(event);
    m_spController->Feed(event);
  }
  void Tick(int count = 1) {
    Ticks(*m_spPlain, count);
    Ticks(*m_spController, count);
  }
  void Clear() {
    m_spPlain->m_Log.clear();
    m_spRoot->m_Log.clear();
  }
};

TEST_F(TouchTrackerTest, ClassificationOverTicks) {
  struct SCase {
    const char* name;
    /// Ticks down before the move (-1: none) and before the lift.
    int moveAfter;
    int liftAfter;
    Log plain;
    Log controller;
  };
  const SCase cases[] = {
      // Lifted after 0.1 s still: one tap report in the update after the lift.
      {"tap", -1, 6, {"report 7:1"}, {"report 7:1"}},
      // Moved and lifted within 0.2 s: a flick for the plain tracker; the
      // controller reported the begin, so the move makes a drag at once.
      {"flick or drag", 2, 6, {"report 7:4"}, {"report 7:3", "report 7:3", "report 7:3", "report 7:3", "report 7:3"}},
  };
  // The cases share the fixture's trackers and reuse id 7, which works because each case ends with
  // the touch removed.
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.name);
    Clear();
    Feed(Event(kTouchBegan, 7, 100, 200));
    EXPECT_EQ(m_spRoot->m_Log, Log{"begin 7"});
    EXPECT_EQ(m_spPlain->m_Log, Log{"begin 7"});
    Clear();
    for (int tick = 0; tick < c.liftAfter; ++tick) {
      // In the second case the move comes before the third tick. Ticks three to six and the one
      // after the lift then make the controller's five drag reports, while the plain tracker waits
      // for the lift and reports once.
      if (tick == c.moveAfter) Feed(Event(kTouchMoved, 7, 140, 210, true));
      Tick();
    }
    // The tap also ends 40 pixels to the right of its begin, but without the flag, and still
    // counts as a tap.
    Feed(Event(kTouchEnded, 7, 140, 210, c.moveAfter >= 0));
    Tick();
    EXPECT_EQ(m_spPlain->m_Log, c.plain);
    EXPECT_EQ(m_spRoot->m_Log, c.controller);
    EXPECT_EQ(m_spPlain->GetCount(), 0u) << "removed in the update that reported the end";
    EXPECT_EQ(m_spController->GetCount(), 0u);
    Tick();
    EXPECT_EQ(m_spPlain->m_Log, c.plain) << "nothing after the end";
  }
}

TEST_F(TouchTrackerTest, AHoldIsReportedWhileDownAndOnceAfterTheLift) {
  Feed(Event(kTouchBegan, 3, 50, 60));
  Tick(11);
  EXPECT_EQ(m_spRoot->m_Log, Log{"begin 3"}) << "undecided before 0.2 s";
  EXPECT_EQ(m_spPlain->m_Log, Log{"begin 3"});
  // Eleven ticks make about 0.183 s and thirteen about 0.217 s. The twelfth falls on the 0.2 s
  // limit, where rounding decides, so the checks ask for at least one report and look at the last.
  Tick(2);
  ASSERT_GE(m_spPlain->m_Log.size(), 1u);
  EXPECT_EQ(m_spPlain->m_Log.back(), "report 3:2");
  Clear();
  // A hold that starts moving stays a hold.
  Feed(Event(kTouchMoved, 3, 80, 90, true));
  // Three ticks while down and the first after the lift give the four reports expected; the second
  // tick after the lift finds no touch and adds none.
  Tick(3);
  Feed(Event(kTouchEnded, 3, 80, 90, true));
  Tick(2);
  const Log expected{"report 3:2", "report 3:2", "report 3:2", "report 3:2"};
  EXPECT_EQ(m_spRoot->m_Log, expected);
  EXPECT_EQ(m_spPlain->m_Log, expected);
}

TEST_F(TouchTrackerTest, StartPositionAndTimeStayWhileTheTouchMoves) {
  Feed(Event(kTouchBegan, 1, 10, 20));
  Tick(2);
  const CTrackedTouch* touch = m_spPlain->Find(1);
  ASSERT_NE(touch, nullptr);
  // Copied by value because the pointer shows the live touch. No tick runs before the comparison,
  // so a difference could come only from the events.
  const float time = touch->m_fTime;
  Feed(Event(kTouchMoved, 1, 300, 400, true));
  Feed(Event(kTouchHeld, 1, 310, 420, true));
  EXPECT_EQ(touch->m_Start.m_vScreen, (Vec2{10, 20}));
  EXPECT_EQ(touch->m_Current.m_vScreen, (Vec2{310, 420})) << "a held event moves like a move";
  EXPECT_EQ(touch->m_fTime, time);
  EXPECT_TRUE(touch->m_bMoved);
}

TEST_F(TouchTrackerTest, UnknownIdsAndTheIdOfNoTouch) {
  // An end for an unknown id is ignored.
  Feed(Event(kTouchEnded, 9, 5, 5));
  EXPECT_EQ(m_spPlain->GetCount(), 0u);
  // A move for an unknown id starts a touch without a begin.
  Feed(Event(kTouchMoved, 9, 70, 80));
  ASSERT_EQ(m_spController->GetCount(), 1u);
  const CTrackedTouch* touch = m_spController->GetTouch(0);
  EXPECT_EQ(touch->m_Start.m_vScreen, (Vec2{0, 0}));
  EXPECT_EQ(touch->m_Current.m_vScreen, (Vec2{70, 80}));
  EXPECT_FALSE(touch->m_bReported);
  EXPECT_TRUE(m_spRoot->m_Log.empty()) << "no begin report";
  // Releasing the id of no touch changes nothing; releasing all lifts it.
  m_spController->Release(Event(kTouchEnded, static_cast<u32>(CTrackedTouch::kNoTouch), 0, 0));
  EXPECT_TRUE(touch->m_bDown);
  // Lifting does not remove the touch; the next tick reports it and then drops it. Its move
  // carried no dragging flag and it was down for less than 0.2 s, so the report is a tap.
  m_spController->ReleaseAll();
  EXPECT_FALSE(touch->m_bDown);
  Tick();
  EXPECT_EQ(m_spRoot->m_Log, Log{"report 9:1"});
  EXPECT_EQ(m_spController->GetCount(), 0u);
}

TEST_F(TouchTrackerTest, TwoFingersPairOnlyWhenOneIsClaimed) {
  for (bool claimed : {false, true}) {
    SCOPED_TRACE(claimed ? "claimed" : "unclaimed");
    // Both rounds use ids 1 and 2, so each gets a new root and controller and nothing carries over
    // from the unclaimed round.
    TSmartPtr<CRecordingRoot> root(new CRecordingRoot(new CGameWorld()));
    TSmartPtr<CTouchController> controller = CTouchController::Create(root->GetWorld(), root.Get());
    if (claimed) root->m_iClaim = 1;
    controller->Feed(Event(kTouchBegan, 1, 100, 100));
    Ticks(*controller, 6);
    // The second finger lands 0.1 s later and 800 by 600 pixels away, a distance of 1000. That is
    // inside both limits, so the claim alone decides whether the two pair.
    controller->Feed(Event(kTouchBegan, 2, 900, 700));
    Ticks(*controller, 1);
    const CTrackedTouch* first = controller->Find(1);
    const CTrackedTouch* second = controller->Find(2);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->m_iState, claimed ? CTrackedTouch::kPairPrimary : CTrackedTouch::kUndecided);
    EXPECT_EQ(second->m_iState, claimed ? CTrackedTouch::kPairSecondary : CTrackedTouch::kUndecided);
    EXPECT_EQ(first->m_iPartner, claimed ? 2 : CTrackedTouch::kNoTouch);
    if (!claimed) continue;
    // The primary lifts: the other becomes the primary, unpaired.
    controller->Feed(Event(kTouchEnded, 1, 100, 100));
    Ticks(*controller, 1);
    // The first touch has been removed by now, so its pointer must not be read from here on; the
    // second is still held by the controller.
    ASSERT_EQ(controller->GetCount(), 1u);
    EXPECT_EQ(second->m_iState, CTrackedTouch::kPairPrimary);
    EXPECT_EQ(second->m_iPartner, CTrackedTouch::kNoTouch);
  }
}

TEST_F(TouchTrackerTest, TouchesTooFarApartInTimeOrSpaceStayApart) {
  m_spRoot->m_iClaim = 1;
  m_spController->Feed(Event(kTouchBegan, 1, 0, 0));
  m_spController->Feed(Event(kTouchBegan, 2, 1025, 0));
  Ticks(*m_spController, 1);
  EXPECT_EQ(m_spController->Find(1)->m_iPartner, CTrackedTouch::kNoTouch) << "1025 pixels apart";
  // The limit is inclusive: 1024 pixels pair where 1025 did not. Touch 2 is one pixel from this
  // one, yet it stays single once 3 has paired with 1.
  m_spController->Feed(Event(kTouchBegan, 3, 1024, 0));
  Ticks(*m_spController, 1);
  EXPECT_EQ(m_spController->Find(1)->m_iPartner, 3) << "1024 pixels apart";
  EXPECT_EQ(m_spController->Find(2)->m_iPartner, CTrackedTouch::kNoTouch);

  TSmartPtr<CRecordingRoot> root(new CRecordingRoot(new CGameWorld()));
  TSmartPtr<CTouchController> controller = CTouchController::Create(root->GetWorld(), root.Get());
  root->m_iClaim = 1;
  controller->Feed(Event(kTouchBegan, 1, 0, 0));
  // Ten ticks are about 0.167 s. The fingers are only some 14 pixels apart, so here it is time
  // that keeps them from pairing.
  Ticks(*controller, 10);
  controller->Feed(Event(kTouchBegan, 2, 10, 10));
  Ticks(*controller, 1);
  EXPECT_EQ(controller->Find(2)->m_iPartner, CTrackedTouch::kNoTouch) << "0.17 s apart";
}

TEST_F(TouchTrackerTest, ATouchOfThePairedKindStartsAsAPrimary) {
  STouchEvent event = Event(kTouchBegan, 4, 10, 10);
  // With this kind the touch is a primary as soon as it begins, with no second finger and no
  // claim.
  event.m_uiExtra = CTouchTracker::kKindPaired;
  m_spController->Feed(event);
  EXPECT_EQ(m_spController->Find(4)->m_iState, CTrackedTouch::kPairPrimary);
  Ticks(*m_spController, 1);
  EXPECT_EQ(m_spRoot->m_Log, (Log{"begin 4", "report 4:5"}));
}

/// Answers a target size and records the camera's matrices.
class CSizedDevice : public CRenderDevice {
 public:
  // Keeps the matrices the camera hands over, so that GLM can work from the same ones as the ray
  // under test.
  void SetView(const Matrix43& view) override { m_View = view; }
  void SetProjection(const Mat44& projection) override { m_Projection = projection; }
  u32 GetWidth() override { return 800; }
  u32 GetHeight() override { return 600; }
  Matrix43 m_View;
  Mat44 m_Projection;
};

TEST_F(TouchTrackerTest, APositionUnderACameraIsItsViewRay) {
  CSizedDevice device;
  // The device is a local set as the global one, so the last line of the test has to clear it
  // before it goes out of scope.
  CRenderDevice::Set(&device);
  TSmartPtr<CSGCamera> camera(new CSGCamera());
  camera->SetFov(70);
  camera->SetAspect(800.0f / 600.0f);
  camera->LookAt({3, 8, -5}, {0, 0, 4});
  // The world transform is brought up to date before Apply sends the matrices, so the recorded
  // view and the eye read from that transform below belong to the same pose.
  camera->UpdateTransform(nullptr, 0);
  camera->Apply();
  m_spRoot->m_pCamera = camera.Get();

  const glm::mat4 view = ToGlm(device.m_View);
  const glm::mat4 projection = ToGlm(device.m_Projection);
  const glm::vec4 viewport(0, 0, 800, 600);
  const i32 pixels[][2] = {{400, 300}, {0, 0}, {799, 599}, {120, 450}};
  for (const auto& pixel : pixels) {
    SCOPED_TRACE(testing::Message() << pixel[0] << "," << pixel[1]);
    m_spController->Feed(Event(kTouchBegan, 5, pixel[0], pixel[1]));
    const STouchPosition& position = m_spController->Find(5)->m_Current;
    const Vec3& eye = camera->GetSpatial()->m_World.m_Transform.rows[3];
    EXPECT_EQ(position.m_vOrigin, eye);
    // Game pixels run down the screen, GL's window rows up it.
    const float x = static_cast<float>(pixel[0]);
    // For the pixel (120, 450) this gives y = 600 - 450 = 150.
    const float y = 600.0f - static_cast<float>(pixel[1]);
    // Window depth 0 lies on the near plane and 1 on the far plane, so far minus near points away
    // from the eye. Both directions are normalised before comparing, so the length of the tracked
    // one does not matter.
    const glm::vec3 nearPoint = glm::unProject(glm::vec3(x, y, 0.0f), view, projection, viewport);
    const glm::vec3 farPoint = glm::unProject(glm::vec3(x, y, 1.0f), view, projection, viewport);
    const glm::vec3 expected = glm::normalize(farPoint - nearPoint);
    const glm::vec3 actual =
        glm::normalize(glm::vec3(position.m_vDirection.x, position.m_vDirection.y, position.m_vDirection.z));
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
    // Id 5 is used again for the next pixel. The release marks the touch as lifted and the tick
    // removes it, so the next begin starts a new one.
    m_spController->ReleaseAll();
    Ticks(*m_spController, 1);
  }
  // Without a camera only the screen position is set.
  m_spRoot->m_pCamera = nullptr;
  m_spController->Feed(Event(kTouchBegan, 6, 10, 20));
  EXPECT_EQ(m_spController->Find(6)->m_Current.m_vDirection, (Vec3{0, 0, 0}));
  CRenderDevice::Set(nullptr);
}

}  // namespace
}  // namespace vost::test
