// The objective tracker: groups by text, counts and flashes, answers for
// indices outside its groups, and the direction to the nearest open target.

#include "../flow/FlowFixtures.h"
#include "cameras/Camera.h"
#include "cameras/UICameraChase.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameWorld.h"
#include "gameworld/Objective.h"
#include "gameworld/ObjectiveTracker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vost::test {
namespace {

class ObjectiveTrackerTest : public ::testing::Test {
 protected:
  ObjectiveTrackerTest() { objectives = app.m_Database.GetRoot().GetOrAddChild("test_objectives"); }
  /// Objectives of these display keys, in order, read and grouped.
  void Make(std::initializer_list<const char*> displays) {
    // The number makes the names unique, o0, o1 and so on, so that equal display keys still give
    // separate objectives.
    u32 i = 0;
    for (const char* display : displays) {
      String name("o");
      name.AppendInt(i++, false);
      objectives.GetOrAddChild(name.GetCStr())->SetString("display", display);
    }
    // The list must be filled before Create(), which groups what it finds there.
    ASSERT_TRUE(world->m_ObjectiveList.Read(world.Get(), objectives));
    tracker = CObjectiveTracker::Create(world->m_ObjectiveList);
    ASSERT_TRUE(tracker);
  }
  CObjective* At(u32 i) { return world->m_ObjectiveList.GetAt(i); }

  CFlowTestApp app;
  TSmartPtr<CGameWorld> world{new CGameWorld()};
  CDBNodePtr objectives;
  TSmartPtr<CObjectiveTracker> tracker;
};

TEST_F(ObjectiveTrackerTest, ObjectivesOfOneTextMakeOneGroup) {
  Make({"objv_a", "objv_a", "objv_a", "objv_a", "objv_a"});
  ASSERT_EQ(tracker->GetCount(), 1);
  EXPECT_EQ(tracker->GetTotal(0), 5);
  // This tracker is not set on the world, so SetCompleted() does not reach it. The tests report
  // each completion by hand through OnObjectiveCompleted().
  for (u32 i = 0; i < 2; ++i) At(i)->SetCompleted(true);
  tracker->OnObjectiveCompleted(*At(0));
  tracker->OnObjectiveCompleted(*At(1));
  EXPECT_EQ(tracker->GetDone(0), 2);
  EXPECT_FALSE(tracker->IsComplete(0));
  CCamera camera;
  // These three are reported without their flag being set. The group still becomes complete, so it
  // goes by the number of reports, 5 of 5, and not by the flags.
  for (u32 i = 2; i < 5; ++i) tracker->OnObjectiveCompleted(*At(i));
  EXPECT_TRUE(tracker->IsComplete(0));
  // A complete group gives no direction, though three of its objectives are not flagged as
  // completed.
  EXPECT_EQ(tracker->GetDirection(0, camera), 0.0f);
}

TEST_F(ObjectiveTrackerTest, GroupsComeFromTheLastObjectiveBackwards) {
  Make({"objv_a", "objv_b", "objv_a", "OBJV_A"});
  // Going backwards, "OBJV_A" opens group 0, the second "objv_a" group 1 and "objv_b" group 2. The
  // first objective then joins group 1.
  ASSERT_EQ(tracker->GetCount(), 3);
  // Letter case makes another text.
  EXPECT_EQ(Utf8(tracker->GetText(0)), "OBJV_A");
  EXPECT_EQ(Utf8(tracker->GetText(1)), "objv_a");
  EXPECT_EQ(Utf8(tracker->GetText(2)), "objv_b");
  const auto& a = tracker->GetGroups()[1].m_aObjectives;
  ASSERT_EQ(a.GetCount(), 2u);
  // Inside a group the order is backwards too, so the later objective comes first and is the one
  // that answers for it.
  EXPECT_EQ(a[0].Get(), At(2));
  EXPECT_EQ(a[1].Get(), At(0));

  // The first objective answers for its group; a gone one reads empty.
  EXPECT_TRUE(tracker->IsHidden(2));
  At(1)->SetHidden(false);
  EXPECT_FALSE(tracker->IsHidden(2));
  // The list held the objective. The group does not keep it alive, so group 2 remains but its
  // objective is gone.
  world->m_ObjectiveList.m_aObjectives.RemoveAt(1);
  EXPECT_TRUE(tracker->GetText(2).IsEmpty());
  EXPECT_FALSE(tracker->IsHidden(2));
}

TEST_F(ObjectiveTrackerTest, IndicesOutsideTheGroupsAnswerNothing) {
  Make({"objv_a"});
  // Gives group 0 a count and a flash, so that an index wrongly brought into range would show up
  // as a value other than 0.
  tracker->OnObjectiveCompleted(*At(0));
  CCamera camera;
  // The nearest wrong index on either side: -1 and, with one group, 1.
  for (i32 index : {-1, tracker->GetCount()}) {
    EXPECT_TRUE(tracker->GetText(index).IsEmpty()) << index;
    EXPECT_EQ(tracker->GetTotal(index), 0) << index;
    EXPECT_EQ(tracker->GetDone(index), 0) << index;
    EXPECT_EQ(tracker->GetFlash(index), 0.0f) << index;
    EXPECT_FALSE(tracker->IsComplete(index)) << index;
    EXPECT_FALSE(tracker->IsHidden(index)) << index;
    EXPECT_EQ(tracker->GetDirection(index, camera), 0.0f) << index;
  }
}

TEST_F(ObjectiveTrackerTest, TheFlashFadesInAQuarterSecond) {
  Make({"objv_a", "objv_b"});
  // The last objective in the list belongs to group 0, so that is where the flash starts.
  tracker->OnObjectiveCompleted(*At(1));
  EXPECT_EQ(tracker->GetFlash(0), 1.0f);
  EXPECT_EQ(tracker->GetFlash(1), 0.0f);
  tracker->Update(0.1f);
  // The flash loses 4 per second: 0.1 seconds take 0.4 from 1.
  EXPECT_NEAR(tracker->GetFlash(0), 0.6f, 1e-6f);
  tracker->Update(0.2f);
  // After 0.3 seconds in all the sum would be -0.2, so the value is held at 0.
  EXPECT_EQ(tracker->GetFlash(0), 0.0f);
  // A text of no group counts nothing.
  objectives.GetChild(1)->SetString("display", "objv_c");
  // The tracker keeps the groups it was made with. The reread objective now has the text "objv_c",
  // which none of them has, so the report below is dropped.
  world->m_ObjectiveList.Read(world.Get(), objectives);
  tracker->OnObjectiveCompleted(*At(1));
  EXPECT_EQ(tracker->GetDone(0), 1);
}

TEST_F(ObjectiveTrackerTest, ARemovedAndRecompletedObjectiveCountsTwice) {
  Make({"objv_a"});
  At(0)->SetHidden(false);
  At(0)->SetCompleted(true);
  tracker->OnObjectiveCompleted(*At(0));
  // Taking the flag back does not lower the tracker's count, so the next report adds to it.
  At(0)->SetCompleted(false);
  tracker->OnObjectiveCompleted(*At(0));
  EXPECT_EQ(tracker->GetDone(0), 2);
  // The count is now 2 of 1. Completeness must therefore mean at least the total, not exactly the
  // total.
  EXPECT_TRUE(tracker->IsComplete(0));
}

TEST_F(ObjectiveTrackerTest, DirectionsTurnFromTheCameraTowardTheNearestTarget) {
  Make({"objv_a", "objv_a"});
  // Must come before the locators are added below, as they become children of this node.
  world->m_spLocators->SetSourceNode(app.m_Database.GetRoot().GetOrAddChild("locators"));
  // A camera over the origin looking down: first axis +x, third axis +z.
  CCamera camera;
  Matrix43& view = camera.m_Spatial.m_World.m_Transform;
  view[0] = Vec3(1, 0, 0);
  view[1] = Vec3(0, 0, -1);
  view[2] = Vec3(0, 0, 1);
  view[3] = Vec3(0, 10, 0);
  // Open objectives without targets point at the origin, right below.
  EXPECT_EQ(tracker->GetDirection(0, camera), 0.0f);
  // Moves the camera back along +z, so the origin now lies toward -z. The angle stays 0, which
  // makes -z the forward direction on the ground.
  view[3] = Vec3(0, 10, 2);
  EXPECT_NEAR(tracker->GetDirection(0, camera), 0.0f, 1e-6f);

  const auto place = [&](CObjective* objective, const char* name, const Vec3& at) {
    TSmartPtr<CDBGameLocator> locator(new CDBGameLocator());
    locator->SetName(name);
    ASSERT_TRUE(world->m_spLocators->AddInstance(CDBNodePtr(locator.Get())));
    locator->SetPosition(at);
    // Set directly, because the list was read before these locators existed.
    objective->m_Target = locator.Get();
  };
  // Locators stand at their cells' centres.
  view[3] = Vec3(0.5f, 10, 0.5f);
  // The locator settles at (4.5, 0, 0.5), 4 to the right of the camera. The one to the north
  // settles at (0.5, 0, -5.5), 6 ahead, so the eastern one is nearer and gives a quarter turn.
  place(At(0), "east", Vec3(4, 0, 0));
  place(At(1), "north", Vec3(0, 0, -6));
  EXPECT_NEAR(tracker->GetDirection(0, camera), std::numbers::pi_v<float> / 2, 1e-3f);
  // Sets the flag alone, without the effects of SetCompleted(). A completed objective is passed
  // over, which leaves the one straight ahead.
  At(0)->m_bCompleted = true;
  EXPECT_NEAR(tracker->GetDirection(0, camera), 0.0f, 1e-3f);

  // A chase camera measures from the point it follows.
  CUICameraChase chase;
  chase.m_Spatial.m_World.m_Transform = view;
  // The point followed lies beyond the northern target, which is then 6.5 behind it. Measured from
  // the camera's own place the angle would still be 0.
  chase.m_vFocus = Vec3(0.5f, 0, -12);
  // At a half turn the sign can fall either way, so only the size is compared.
  EXPECT_NEAR(std::fabs(tracker->GetDirection(0, chase)), std::numbers::pi_v<float>, 1e-3f);
}

}  // namespace
}  // namespace vost::test
