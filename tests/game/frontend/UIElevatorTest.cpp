// The elevator screen over the states' test data: without scenes every
// question answers done at once; with sgbuild's two scenes (written into
// the test data) the clips are found, play, stop one another and finish,
// the doors reset to a still pose, each screen owns its own copies, and
// the closed doors and the drawn cover fill their camera's whole view; a
// doors scene without the door clips still plays the door sounds (counted
// on the application's UI sound bank, among the sound manager's sources).

#include "../gameworld/DBPath.h"
#include "../states/StatesTestSupport.h"
#include "audio/Sample.h"
#include "database/DBManager.h"
#include "draw2d/UIAtlas.h"
#include "files/DBResource.h"
#include "frontend/FXAtlas.h"
#include "frontend/UIElevator.h"
#include "frontend/UIStageEnd.h"
#include "gameapp/AppContext.h"
#include "platform/PlatformEvents.h"
#include "render/VertexStream.h"
#include "scenegraph/PolyMesh.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGPolyShape.h"
#include "scenegraph/SGUtil.h"
#include "sound/SoundManager.h"
#include "sound/SoundSource.h"
#include "sound/UISoundBank.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>

namespace vost::test {
namespace {

// Runs the elevator screen inside an application that has been brought to its menu. A test that
// needs scenes first writes their addresses into the database and then creates an elevator of its
// own, because the application's was made during start-up, before the addresses were there. Calls
// such as OpenDoors or PlayTransitionIn start a clip, Update moves it on, and AreDoorsDone and
// IsTransitionDone tell when it has ended. The geometry tests then read the moved leaves back from
// the scene and compare them with the camera's view.
class UIElevatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    world.StartOn(1024.0f, 768.0f);
    // Start-up has to finish first, since the application's elevator is made at its end.
    ASSERT_TRUE(world.RunToMenu());
  }
  void TearDown() override {
    // These two tables are global and not part of the world, so they are emptied for the next
    // test.
    UIAtlas_Clear();
    FXAtlas_Clear();
  }
  /// "/game.ui.level_end" names sgbuild's scenes.
  void UseScenes() {
    // Call this before UIElevator::Create; an elevator that already exists keeps what it was made
    // with.
    const CDBNodePtr screen = world.Node("/game.ui.level_end");
    screen.FindOrCreateChild("res", "elevator_doors")->SetString("url", "file:ui/level_end_doors.sg");
    screen.FindOrCreateChild("res", "transitions")->SetString("url", "file:ui/level_end_transitions.sg");
  }

  // Each test gets a new world, so addresses written by one test do not reach the next.
  SStatesWorld world;
};

TEST_F(UIElevatorTest, WithoutScenesEverythingIsDoneAtOnce) {
  UIElevator* elevator = world.app->GetElevatorScreen();
  ASSERT_NE(elevator, nullptr) << "made at the end of start-up";
  // A clip that could not be found has the index -1.
  EXPECT_EQ(elevator->GetTransInClip(), -1);
  EXPECT_EQ(elevator->GetCloseClip(), -1);
  // Starting a transition or the doors without a scene does nothing, and both questions still
  // answer done, so a caller that waits for them goes on at once.
  elevator->PlayTransitionOut();
  elevator->CloseDoors();
  elevator->Update(0.1f);
  EXPECT_TRUE(elevator->IsTransitionDone());
  EXPECT_TRUE(elevator->AreDoorsDone());
  CDraw2D* draw = world.app->GetDraw2D();
  elevator->Draw(draw);
  EXPECT_FALSE(draw->m_bDrawing) << "outside a block it neither ends nor begins one";
}

TEST_F(UIElevatorTest, TheTransitionsPlayStopEachOtherAndFinish) {
  UseScenes();
  const TSmartPtr<UIElevator> elevator = UIElevator::Create(*world.app);
  ASSERT_TRUE(elevator && elevator->GetTransitionsAnimation() && elevator->GetDoorsAnimation());
  EXPECT_GE(elevator->GetOpenClip(), 0);
  EXPECT_GE(elevator->GetCloseClip(), 0);
  EXPECT_GE(elevator->GetTransInClip(), 0);
  EXPECT_GE(elevator->GetTransOutClip(), 0);
  auto* camera = static_cast<CSGCamera*>(SG::FindByType(elevator->GetTransitions(), &CSGCamera::ms_RTTI));
  ASSERT_NE(camera, nullptr);
  // The scene's camera gets the elevator's own near and far distances.
  EXPECT_FLOAT_EQ(camera->m_fNear, UIElevator::kNear);
  EXPECT_FLOAT_EQ(camera->m_fFar, UIElevator::kFar);

  CSGAnimation* animation = elevator->GetTransitionsAnimation();
  EXPECT_TRUE(elevator->IsTransitionDone());
  elevator->PlayTransitionOut();
  EXPECT_FALSE(elevator->IsTransitionDone());
  // 0.2 seconds into a clip of half a second, the outward transition is still running when the
  // inward one is asked for.
  elevator->Update(0.2f);
  elevator->PlayTransitionIn();
  EXPECT_FALSE(animation->IsClipPlaying(elevator->GetTransOutClip())) << "the running clip is stopped first";
  EXPECT_TRUE(animation->IsClipPlaying(elevator->GetTransInClip()));
  // The loop stops after one second at most, so a clip that never ends fails the next check
  // instead of hanging the test.
  for (int i = 0; i < 60 && !elevator->IsTransitionDone(); ++i) elevator->Update(1.0f / 60.0f);
  EXPECT_TRUE(elevator->IsTransitionDone()) << "half a second's clip";
}

TEST_F(UIElevatorTest, ResetDoorsLeavesThemStill) {
  UseScenes();
  const TSmartPtr<UIElevator> elevator = UIElevator::Create(*world.app);
  ASSERT_TRUE(elevator && elevator->GetDoorsAnimation());
  elevator->OpenDoors();
  EXPECT_FALSE(elevator->AreDoorsDone());
  // No Update comes between the calls, so the reset itself must stop the opening clip.
  elevator->ResetDoors();
  EXPECT_TRUE(elevator->AreDoorsDone());
}

/// The part of the plane `distance` in front of the camera that the leaves
/// named cover, as {left, bottom, right, top}, from their boxes' corners.
struct SDoorCover {
  // The bounds start inside out, so the first corner read replaces all four. If no leaf is found
  // they stay that way, and the checks on the closed doors fail.
  float left = 1e9f, bottom = 1e9f, right = -1e9f, top = -1e9f;
};

SDoorCover DoorCover(CSGObject* scene, std::initializer_list<const char*> names) {
  SDoorCover cover;
  for (const char* name : names) {
    // The mesh belongs to the shape named after the leaf with "_box" added, while the position is
    // taken from the node with the leaf's own name.
    auto* shape = static_cast<CSGPolyShape*>(SG::FindByName(scene, (std::string(name) + "_box").c_str()));
    Matrix43 world;
    if (!shape || !shape->m_spMesh || !SG::GetWorldMatrixByName(scene, name, world)) {
      // A missing leaf is reported without stopping, because the ASSERT macros cannot be used in a
      // function that returns a value.
      ADD_FAILURE() << name << " is missing";
      continue;
    }
    CVertexStream* stream = shape->m_spMesh->GetVertexStream(0);
    const u8* v = static_cast<const u8*>(stream->Lock(0, stream->m_uCount));
    for (u32 i = 0; i < stream->m_uCount; ++i, v += stream->m_uStride) {
      Vec3 p;
      // The position is copied out byte by byte, as a vertex in the buffer need not be aligned for
      // a Vec3.
      std::memcpy(&p, v + stream->GetAttributeOffset(0), sizeof(Vec3));
      // Just the node's translation is added, so the result is right for leaves that slide and
      // would be wrong for ones that turn or are scaled.
      p = p + world.Translation();
      cover.left = std::min(cover.left, p.x);
      cover.right = std::max(cover.right, p.x);
      cover.bottom = std::min(cover.bottom, p.y);
      cover.top = std::max(cover.top, p.y);
    }
    stream->Unlock();
  }
  return cover;
}

/// The half width and height of the camera's view at `distance`.
Vec2 CameraHalfView(const CSGCamera& camera, float distance) {
  // The field of view is the full horizontal angle in degrees, so half of it gives the half width
  // and the aspect then gives the height. An angle of 90 with an aspect of 4 / 3 at distance 1.95
  // gives 1.95 and 1.4625.
  const float tanH = std::tan(camera.m_fFov * 0.5f * 3.14159265f / 180.0f);
  return Vec2{distance * tanH, distance * tanH / camera.m_fAspect};
}

TEST_F(UIElevatorTest, TheClosedDoorsAndTheCoverFillTheWholeView) {
  // The page of the floor's end is drawn over the closed doors: any gap
  // round them shows the floor behind it as a block in the middle.
  UseScenes();
  const TSmartPtr<UIElevator> elevator = UIElevator::Create(*world.app);
  ASSERT_TRUE(elevator && elevator->GetDoorsAnimation() && elevator->GetTransitionsAnimation());
  elevator->CloseDoors();
  elevator->PlayTransitionIn();
  // Both clips run side by side through the same 60 updates, one second in all.
  for (int i = 0; i < 60; ++i) elevator->Update(1.0f / 60.0f);
  ASSERT_TRUE(elevator->AreDoorsDone() && elevator->IsTransitionDone());
  for (CSGGroup* scene : {elevator->GetDoors(), elevator->GetTransitions()}) {
    SCOPED_TRACE(scene == elevator->GetDoors() ? "doors" : "cover");
    // The clips change the nodes' own transforms. The world matrices that DoorCover reads must be
    // worked out again from the root, or they would still show the earlier pose.
    scene->UpdateTransformRoot(nullptr, 0);
    const auto* camera = static_cast<CSGCamera*>(SG::FindByType(scene, &CSGCamera::ms_RTTI));
    ASSERT_NE(camera, nullptr);
    const SDoorCover cover =
        scene == elevator->GetDoors() ? DoorCover(scene, {"door_left", "door_right"}) : DoorCover(scene, {"cover"});
    // The leaves' nearest face is the farthest the camera could see past.
    const Vec2 half = CameraHalfView(*camera, 2.0f - 0.05f);
    // The leaves are 0.1 thick around distance 2, so 1.95 is their near face. The cover has to
    // reach past the view on all four sides there.
    EXPECT_LE(cover.left, -half.x);
    EXPECT_GE(cover.right, half.x);
    EXPECT_LE(cover.bottom, -half.y);
    EXPECT_GE(cover.top, half.y);
  }
  // Open, the leaves leave the view.
  elevator->OpenDoors();
  for (int i = 0; i < 60; ++i) elevator->Update(1.0f / 60.0f);
  elevator->GetDoors()->UpdateTransformRoot(nullptr, 0);
  const auto* camera = static_cast<CSGCamera*>(SG::FindByType(elevator->GetDoors(), &CSGCamera::ms_RTTI));
  // For the open doors the far face at 2.05 is used: the view is widest there, so a leaf outside
  // it at that depth is outside it at the near face too.
  const Vec2 half = CameraHalfView(*camera, 2.0f + 0.05f);
  EXPECT_GE(DoorCover(elevator->GetDoors(), {"door_right"}).left, half.x);
  // The left leaf has to be gone as far as its right edge, and the right leaf as far as its left
  // edge.
  EXPECT_LE(DoorCover(elevator->GetDoors(), {"door_left"}).right, -half.x);
}

TEST_F(UIElevatorTest, EachScreenHasItsOwnCopies) {
  UseScenes();
  const TSmartPtr<UIElevator> first = UIElevator::Create(*world.app);
  const TSmartPtr<UIElevator> second = UIElevator::Create(*world.app);
  ASSERT_TRUE(first && second && first->GetDoors() && second->GetDoors());
  EXPECT_NE(first->GetDoors(), second->GetDoors());
  // The scene must also differ from the one the database node holds, or playing a clip would move
  // the shared original. The cast makes both sides the same pointer type for the comparison.
  EXPECT_NE(static_cast<IObject*>(first->GetDoors()), world.Node("/game.ui.level_end.elevator_doors").GetResource());
  first->OpenDoors();
  EXPECT_FALSE(first->AreDoorsDone());
  // Opening the first screen's doors leaves the second's still, which could not hold if they
  // shared a scene.
  EXPECT_TRUE(second->AreDoorsDone());
}

TEST_F(UIElevatorTest, KeysPlayTheTransitionsAndTheDoors) {
  UseScenes();
  const TSmartPtr<UIElevator> elevator = UIElevator::Create(*world.app);
  ASSERT_TRUE(elevator && elevator->GetDoorsAnimation() && elevator->GetTransitionsAnimation());
  CSGAnimation* doors = elevator->GetDoorsAnimation();
  CSGAnimation* transitions = elevator->GetTransitionsAnimation();
  struct Case {
    u16 code;
    CSGAnimation* animation;
    i32 clip;
  } cases[] = {{75, transitions, elevator->GetTransOutClip()},
               {76, transitions, elevator->GetTransInClip()},
               {79, doors, elevator->GetOpenClip()},
               {80, doors, elevator->GetCloseClip()},
               {81, nullptr, -1}};
  for (const Case& c : cases) {
    // Both animations are stopped before each key, so a clip left running by the case before
    // cannot pass for this one's.
    doors->StopAll();
    transitions->StopAll();
    // Only the code is set and the flags stay 0; the clip is still expected to start.
    Event_Key key{};
    key.m_uiCode = c.code;
    elevator->OnKey(key);
    if (c.animation) {
      EXPECT_TRUE(c.animation->IsClipPlaying(c.clip)) << c.code;
    } else {
      EXPECT_FALSE(doors->IsAnyPlaying() || transitions->IsAnyPlaying()) << "key " << c.code << " plays nothing";
    }
  }
}

TEST_F(UIElevatorTest, TheStageEndPagesFadeinClosesTheDoors) {
  UseScenes();
  // The elevator made at start-up has no scenes, so it is replaced by one that has: the page's
  // command acts on the application's elevator.
  world.app->GetContext().m_spElevator = UIElevator::Create(*world.app);
  UIElevator* elevator = world.app->GetElevatorScreen();
  ASSERT_TRUE(elevator && elevator->GetDoorsAnimation());
  // The doors start out still, so a closing clip found running afterwards was started by the
  // command.
  elevator->ResetDoors();
  ASSERT_TRUE(elevator->AreDoorsDone());
  const TSmartPtr<UIStageEnd> page = UIStageEnd::Create(*world.app);
  page->Command(String("fadein"));
  EXPECT_TRUE(elevator->GetDoorsAnimation()->IsClipPlaying(elevator->GetCloseClip()));
  EXPECT_FALSE(elevator->AreDoorsDone());
}

TEST_F(UIElevatorTest, ADoorClipMissingByNamePlaysNothingWhileTheDoorSoundStillPlays) {
  // The transitions' scene stands in for the doors: an animation node
  // without "Elevator_Open" or "Elevator_Close".
  const CDBNodePtr screen = world.Node("/game.ui.level_end");
  screen.FindOrCreateChild("res", "elevator_doors")->SetString("url", "file:ui/level_end_transitions.sg");
  screen.FindOrCreateChild("res", "transitions")->SetString("url", "file:ui/level_end_transitions.sg");
  const CDBNodePtr root = world.app->GetDBManager()->GetRoot();
  // The samples are kept as plain pointers for comparing with what a source plays; the database
  // nodes are given the objects.
  std::map<std::string, CSample*> samples;
  for (const char* name : {"ELEVATOR_open", "ELEVATOR_close"}) {
    const CDBNodePtr node = FindOrMakePath(root, "ui_samples").FindOrCreateChild("sample", name);
    TSmartPtr<CSample> sample(new CSample());
    samples[name] = sample.Get();
    // The sample is put into the node directly, so no sound file is needed.
    static_cast<CDBResource*>(node.GetNode())->SetObject(sample.Get());
    // The sound table maps each name to the path of its sample, for example ELEVATOR_open to
    // /ui_samples.ELEVATOR_open.
    FindOrMakePath(root, "game.ui.sounds")->SetString(name, (std::string("/ui_samples.") + name).c_str());
  }
  world.app->GetContext().m_spUISounds = new CUISoundBank("/game.ui.sounds");

  const TSmartPtr<UIElevator> elevator = UIElevator::Create(*world.app);
  ASSERT_TRUE(elevator && elevator->GetDoorsAnimation());
  // The scene has an animation node, so the elevator has something to play on, but the lookup by
  // name finds neither clip.
  EXPECT_EQ(elevator->GetOpenClip(), -1);
  EXPECT_EQ(elevator->GetCloseClip(), -1);
  // The test world has no sound library; the bank plays through this one.
  CSoundManager sounds;
  // The former manager is kept to be put back, since the application must not be left pointing at
  // the local one.
  CSoundManager* const before = world.app->GetSoundManager();
  world.app->SetSoundManager(&sounds);
  // Counts the active sources that play the named sample, recognised by its pointer.
  const auto plays = [&](const char* name) {
    int count = 0;
    for (const CSoundSource* source = sounds.GetActiveList().GetFirst(); source; source = source->GetNext()) {
      if (source->GetSample() == samples[name]) ++count;
    }
    return count;
  };
  elevator->OpenDoors();
  EXPECT_FALSE(elevator->GetDoorsAnimation()->IsAnyPlaying());
  EXPECT_EQ(plays("ELEVATOR_open"), 1);
  elevator->CloseDoors();
  EXPECT_FALSE(elevator->GetDoorsAnimation()->IsAnyPlaying());
  // With no clip running the doors count as done at once, even though their sound has only just
  // started.
  EXPECT_TRUE(elevator->AreDoorsDone());
  EXPECT_EQ(plays("ELEVATOR_close"), 1);
  // Closing adds its own sound and neither repeats nor cuts off the opening one, which is still
  // among the active sources.
  EXPECT_EQ(plays("ELEVATOR_open"), 1);
  // The sources are cleared and the former manager is put back before the local one goes out of
  // scope.
  sounds.Clear();
  world.app->SetSoundManager(before);
}

}  // namespace
}  // namespace vost::test
