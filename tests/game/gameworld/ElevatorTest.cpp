// The elevators of entry and exit slabs: which scene node the set-up takes,
// the arrival that brings the player in, the departure by floor with its
// riders, the rider list and the world's single floor end after the ride.

#include "../flow/FlowFixtures.h"
#include "cameras/UICameraChase.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "gameworld/GameSlab.h"
#include "gameworld/GameWorld.h"
#include "gameworld/Objective.h"
#include "notices/PlayNotices.h"
#include "progress/CurrentGame.h"
#include "scenegraph/AnimationData.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGSpatial.h"
#include "scenegraph/SGUtil.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace vost::test {
namespace {

/// Where the elevator's animation node stands in the slab's scene.
const Vec3 kShaft{40.0f, 0.0f, 60.0f};
/// Clips at 10 keys per second: two seconds.
constexpr u32 kKeys = 21;
/// One update, seconds.
constexpr float kStep = 0.25f;

/// A held position clip moving "GroundNull" from `from` to `to`, bound to
/// `owner`.
void AddClip(CSGAnimation& owner, const char* name, const Vec3& from, const Vec3& to) {
  TSmartPtr<CAnimationData> data(new CAnimationData());
  data->m_fRate = 10.0f;
  data->m_uFrameCount = kKeys;
  SAnimTrack& track = *data->m_aTracks.AppendNew();
  track.m_strName = "POSITION";
  track.m_uType = ANIMTRACK_VEC3;
  track.m_uFlags = ANIMTRACK_LERP;
  track.m_aTargets.AppendNew()->m_strNode = "GroundNull";
  for (u32 k = 0; k < kKeys; ++k) {
    const float t = static_cast<float>(k) / static_cast<float>(kKeys - 1);
    for (const float value : {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t, from.z + (to.z - from.z) * t})
      track.m_afValues.Append(value);
  }
  CSGAnimClip* clip = new CSGAnimClip();
  clip->m_strName = name;
  clip->m_spData = data;
  clip->m_fWeight = 1.0f;
  // Held at the end: a finished elevator ride reads as done.
  clip->m_uMode = ANIMCLIP_HOLD;
  clip->m_wpOwner = &owner;
  owner.m_apClips.Append(clip);
  clip->Bind(&owner);
}

/// A character whose puppet's scene is its scene node.
TSmartPtr<CGameCharacter> MakeCharacter(const Vec3& at) {
  TSmartPtr<CGameCharacter> character(new CGameCharacter());
  character->m_pPuppet = new CGamePuppet();
  character->m_pPuppet->m_pScene = new CSGAnimation();
  character->SetSceneNode(character->m_pPuppet->m_pScene.Get());
  Matrix43 transform = kMatrix43Identity;
  transform.Translation() = at;
  character->SetTransform(transform);
  character->GetSceneNode()->UpdateTransform(nullptr, 0);
  return character;
}

CSGSpatial* GroundOf(CSGAnimation* shaft) { return KindCast<CSGSpatial>(SG::FindByName(shaft, "GroundNull")); }

Vec3 PositionOf(CGameCharacter* character) { return character->GetSpatial()->GetWorldPosition(); }

class ElevatorTest : public ::testing::Test {
 protected:
  ElevatorTest() {
    root = app.m_Database.GetRoot();
    root.GetOrAddChild("game").GetOrAddChild("current");
    m_FloorEnd.Bind(this, &ElevatorTest::OnFloorEnd);
    world->GetFloorEnd().Connect(m_FloorEnd);
    world->m_LocalPlayer = player.Get();
    world->m_spChaseCamera->m_Target = player.Get();
  }
  void OnFloorEnd(const PlayNotices::SFloorEnd&, CContext*) { ++m_uFloorEnds; }

  /// An animation node at kShaft holding `clips` of the elevator (arrive up
  /// from -10 to 0, depart down to -10, surface up to 10) and, with
  /// `ground`, "GroundNull" at -10.
  TSmartPtr<CSGAnimation> Shaft(std::initializer_list<const char*> clips, bool ground = true) {
    TSmartPtr<CSGAnimation> animation(new CSGAnimation());
    Matrix43 at = kMatrix43Identity;
    at.Translation() = kShaft;
    animation->m_Spatial.SetLocalTransform(at);
    if (ground) {
      TSmartPtr<CSGSpatial> node(new CSGSpatial());
      node->SetNameFromCString("GroundNull");
      Matrix43 low = kMatrix43Identity;
      low.Translation() = Vec3{0, -10, 0};
      node->m_Spatial.SetLocalTransform(low);
      animation->AddChild(node.Get());
    }
    for (const char* clip : clips) {
      const std::string name = clip;
      if (name == "Anim_Arrive") AddClip(*animation, clip, {0, -10, 0}, {0, 0, 0});
      if (name == "Anim_Depart") AddClip(*animation, clip, {0, 0, 0}, {0, -10, 0});
      if (name == "Anim_Surface") AddClip(*animation, clip, {0, 0, 0}, {0, 10, 0});
    }
    animation->UpdateTransform(nullptr, 0);
    m_Scenes.push_back(animation);
    return animation;
  }
  TSmartPtr<CSGAnimation> FullShaft() { return Shaft({"Anim_Arrive", "Anim_Depart", "Anim_Surface"}); }

  /// An entry and/or exit slab with the elevator of `shaft`.
  TSmartPtr<CGameSlab> Slab(bool entry, bool exit, CSGAnimation* shaft) {
    TSmartPtr<CGameSlab> slab(new CGameSlab());
    const char* name = entry ? "slab_entry" : "slab_exit";
    CDBNodePtr def = root.GetOrAddChild("slabs").FindOrCreateChild("game_slab_def", name);
    EXPECT_TRUE(slab->Setup(def, 1, world.Get()));
    slab->m_bIsEntry = entry;
    slab->m_bIsExit = exit;
    TArray<CSGAnimation*> animations;
    animations.Append(shaft);
    slab->SetupElevator(animations);
    return slab;
  }

  /// One frame: the animation, the slab, then the scene's transforms.
  void Frame(CSGAnimation* shaft, CGameSlab* slab) {
    shaft->Animate(kStep);
    slab->Update(kStep);
    for (CGameCharacter* character : {player.Get(), other.Get()})
      character->GetSceneNode()->UpdateTransform(nullptr, 0);
  }
  Vec3 Ground(CSGAnimation* shaft) {
    shaft->UpdateTransform(nullptr, 0);
    return GroundOf(shaft)->m_Spatial.GetWorldPosition();
  }
  void UseChapterOfFiveOnFloor(i32 floor) {
    CDBNodePtr chapter = root.GetOrAddChild("game").GetOrAddChild("chapters").FindOrCreateChild("chapter_def", "five");
    chapter->SetI32("stage_count", 5);
    ASSERT_TRUE(SetCurrentChapter(String("five")));
    ASSERT_EQ(GetCurrentChapter()->m_iStageCount, 5);
    SetCurrentFloor(floor);
  }

  CFlowTestApp app;
  CDBNodePtr root;
  TEventListener<PlayNotices::SFloorEnd> m_FloorEnd;
  u32 m_uFloorEnds = 0;
  std::vector<TSmartPtr<CSGAnimation>> m_Scenes;
  CBareServices services{&app};
  TSmartPtr<CGameWorld> world{new CGameWorld(services)};
  TSmartPtr<CGameCharacter> player{MakeCharacter(Vec3{1, 0, 2})};
  TSmartPtr<CGameCharacter> other{MakeCharacter(Vec3{41, -3, 61})};
};

TEST_F(ElevatorTest, TheSetUpTakesTheFirstNodeWithAllThreeClipsAndItsGround) {
  TSmartPtr<CSGAnimation> partial = Shaft({"Anim_Arrive", "Anim_Depart"});
  TSmartPtr<CSGAnimation> first = Shaft({"Anim_Surface", "Anim_Depart", "Anim_Arrive"});
  TSmartPtr<CSGAnimation> second = FullShaft();
  TSmartPtr<CGameSlab> slab(new CGameSlab());
  TArray<CSGAnimation*> animations;
  for (CSGAnimation* animation : {partial.Get(), first.Get(), second.Get()}) animations.Append(animation);
  slab->SetupElevator(animations);
  EXPECT_EQ(slab->m_ElevatorAnimation.Get(), first.Get());
  EXPECT_EQ(slab->m_GroundNode.Get(), GroundOf(first.Get()));
  EXPECT_EQ(slab->m_iArriveClip, 2);
  EXPECT_EQ(slab->m_iDepartClip, 1);
  EXPECT_EQ(slab->m_iSurfaceClip, 0);
  EXPECT_TRUE(slab->HasElevator());
}

TEST_F(ElevatorTest, WithoutGroundTheElevatorNeverArrivesDepartsCarriesOrEnds) {
  TSmartPtr<CSGAnimation> shaft = Shaft({"Anim_Arrive", "Anim_Depart", "Anim_Surface"}, false);
  TSmartPtr<CGameSlab> slab = Slab(true, true, shaft.Get());
  EXPECT_FALSE(slab->HasElevator());
  slab->RefList_AddUnique(other.Get());
  slab->Arrive();
  slab->Depart();
  EXPECT_FALSE(shaft->IsAnyPlaying());
  EXPECT_EQ(world->m_spChaseCamera->m_fSwingTimer, 0.0f);
  EXPECT_EQ(PositionOf(player.Get()), (Vec3{1, 0, 2}));
  EXPECT_EQ(other->m_Motion.m_bOnElevator, 0);
  // Even a finished clip ends nothing.
  shaft->PlayClip(static_cast<u32>(slab->m_iDepartClip));
  for (int i = 0; i < 12; ++i) Frame(shaft.Get(), slab.Get());
  EXPECT_EQ(m_uFloorEnds, 0u);
}

TEST_F(ElevatorTest, TheEntryBringsThePlayerInOnceAndSwingsTheCameraBehind) {
  TSmartPtr<CSGAnimation> shaft = FullShaft();
  TSmartPtr<CGameSlab> slab = Slab(true, false, shaft.Get());
  slab->Arrive();
  EXPECT_TRUE(shaft->IsClipPlaying(slab->m_iArriveClip));
  // In the world at once: a ride step taken before the player's own update
  // starts from there.
  EXPECT_EQ(PositionOf(player.Get()), (kShaft + Vec3{0, -10, 0}));
  EXPECT_EQ(world->m_spChaseCamera->m_fSwingTimer, 2.0f);
  EXPECT_EQ(world->m_spChaseCamera->m_vSwingForward, player->GetForward());

  // Stepping off and on while it plays starts the clip again, and the
  // player where the clip starts the ground, riding (the ground hold would
  // lift it out of the shaft).
  EXPECT_EQ(player->m_Motion.m_bOnElevator, 1);
  Frame(shaft.Get(), slab.Get());
  EXPECT_GT(shaft->GetClipTime(static_cast<u32>(slab->m_iArriveClip)), 0.0f);
  slab->Arrive();
  EXPECT_EQ(shaft->GetClipTime(static_cast<u32>(slab->m_iArriveClip)), 0.0f);
  EXPECT_EQ(PositionOf(player.Get()), (kShaft + Vec3{0, -10, 0}));

  // Carried by the ground's own steps on all three axes, from wherever the
  // player stands on it.
  Matrix43 aside = player->GetSpatial()->m_World.m_Transform;
  aside.Translation() = aside.Translation() + Vec3{1, 0.5f, 2};
  player->SetTransform(aside);
  player->GetSceneNode()->UpdateTransform(nullptr, 0);
  for (int i = 0; i < 12; ++i) {
    Frame(shaft.Get(), slab.Get());
    const Vec3 offset = PositionOf(player.Get()) - Ground(shaft.Get());
    EXPECT_NEAR(offset.x, 1.0f, 1e-4f);
    EXPECT_NEAR(offset.y, 0.5f, 1e-4f);
    EXPECT_NEAR(offset.z, 2.0f, 1e-4f);
  }
  ASSERT_TRUE(shaft->IsClipDone(slab->m_iArriveClip));
  EXPECT_GT(Ground(shaft.Get()).y, -0.1f);
  EXPECT_EQ(player->m_Motion.m_bOnElevator, 0) << "on the floor, held by the ground again";

  // After the ride a visit does nothing.
  const Vec3 before = PositionOf(player.Get());
  slab->Arrive();
  Frame(shaft.Get(), slab.Get());
  EXPECT_TRUE(shaft->IsClipDone(slab->m_iArriveClip));
  EXPECT_EQ(PositionOf(player.Get()), before);
  EXPECT_EQ(m_uFloorEnds, 0u);
}

TEST_F(ElevatorTest, TheRideEndsOnTheFloorWhereverTheScenesRestPoseLeftTheGround) {
  // The built elevator's ground rests at the floor, where the arrival ends,
  // not at the bottom of the shaft where it starts.
  TSmartPtr<CSGAnimation> shaft = FullShaft();
  GroundOf(shaft.Get())->m_Spatial.SetLocalTransform(kMatrix43Identity);
  shaft->UpdateTransform(nullptr, 0);
  TSmartPtr<CGameSlab> slab = Slab(true, false, shaft.Get());
  slab->Arrive();
  EXPECT_EQ(PositionOf(player.Get()), (kShaft + Vec3{0, -10, 0}));
  for (int i = 0; i < 12; ++i) Frame(shaft.Get(), slab.Get());
  ASSERT_TRUE(shaft->IsClipDone(slab->m_iArriveClip));
  EXPECT_NEAR(PositionOf(player.Get()).y, kShaft.y, 0.01f);
  EXPECT_EQ(player->m_Motion.m_bOnElevator, 0);
}

TEST_F(ElevatorTest, TheExitsOwnArrivalCarriesNobody) {
  TSmartPtr<CSGAnimation> shaft = FullShaft();
  TSmartPtr<CGameSlab> slab = Slab(false, true, shaft.Get());
  slab->RefList_AddUnique(player.Get());
  slab->Arrive();
  EXPECT_TRUE(shaft->IsClipPlaying(slab->m_iArriveClip));
  for (int i = 0; i < 4; ++i) Frame(shaft.Get(), slab.Get());
  EXPECT_EQ(PositionOf(player.Get()), (Vec3{1, 0, 2}));
  EXPECT_EQ(world->m_spChaseCamera->m_fSwingTimer, 0.0f);
}

TEST_F(ElevatorTest, TheRiderListHoldsEachObjectOnce) {
  TSmartPtr<CGameSlab> slab(new CGameSlab());
  slab->RefList_AddUnique(player.Get());
  slab->RefList_AddUnique(other.Get());
  slab->RefList_AddUnique(player.Get());
  ASSERT_EQ(slab->m_aRiders.GetCount(), 2u);
  TSmartPtr<CGameCharacter> stranger(new CGameCharacter());
  slab->RefList_Remove(stranger.Get());
  ASSERT_EQ(slab->m_aRiders.GetCount(), 2u);
  slab->RefList_Remove(player.Get());
  ASSERT_EQ(slab->m_aRiders.GetCount(), 1u);
  EXPECT_EQ(slab->m_aRiders[0].Get(), other.Get());
}

TEST_F(ElevatorTest, TheDepartureGoesUpAfterTheChaptersLastFloorAndCarriesItsRiders) {
  const struct {
    i32 floor;
    bool surface;
  } cases[] = {{4, true}, {3, false}};
  for (const auto& c : cases) {
    UseChapterOfFiveOnFloor(c.floor);
    player->m_Motion.SetOnElevator(false);
    TSmartPtr<CSGAnimation> shaft = FullShaft();
    TSmartPtr<CGameSlab> slab = Slab(false, true, shaft.Get());
    // Up to the ground's rest for the ride down or up.
    GroundOf(shaft.Get())->m_Spatial.SetLocalTransform(kMatrix43Identity);
    slab->RefList_AddUnique(player.Get());
    slab->RefList_AddUnique(other.Get());
    // The other walked out of the zone again.
    slab->RefList_Remove(other.Get());
    const Vec3 playerStart = PositionOf(player.Get());
    const Vec3 otherStart = PositionOf(other.Get());

    slab->Depart();
    EXPECT_EQ(shaft->IsClipPlaying(slab->m_iSurfaceClip), c.surface) << c.floor;
    EXPECT_EQ(shaft->IsClipPlaying(slab->m_iDepartClip), !c.surface) << c.floor;
    EXPECT_EQ(player->m_Motion.m_bOnElevator, 1);
    EXPECT_EQ(other->m_Motion.m_bOnElevator, 0);
    for (int i = 0; i < 12; ++i) Frame(shaft.Get(), slab.Get());
    const float travel = c.surface ? 10.0f : -10.0f;
    EXPECT_NEAR(PositionOf(player.Get()).y - playerStart.y, travel, 0.1f) << c.floor;
    EXPECT_NEAR(PositionOf(player.Get()).x, playerStart.x, 1e-4f);
    EXPECT_EQ(PositionOf(other.Get()), otherStart);
    m_uFloorEnds = 0;
  }
}

TEST_F(ElevatorTest, TheFinishedRideEndsTheFloorOncePerDeparture) {
  TSmartPtr<CSGAnimation> shaft = FullShaft();
  TSmartPtr<CGameSlab> slab = Slab(false, true, shaft.Get());
  slab->Depart();
  // No sample in the database: the elevator moves all the same.
  for (int i = 0; i < 100; ++i) Frame(shaft.Get(), slab.Get());
  EXPECT_EQ(m_uFloorEnds, 1u);
  EXPECT_LT(Ground(shaft.Get()).y, -9.9f);

  slab->Depart();
  for (int i = 0; i < 100; ++i) Frame(shaft.Get(), slab.Get());
  EXPECT_EQ(m_uFloorEnds, 2u);
}

TEST_F(ElevatorTest, CompletingReachExitDepartsTheCurrentSlab) {
  TSmartPtr<CSGAnimation> shaft = FullShaft();
  TSmartPtr<CGameSlab> slab = Slab(false, true, shaft.Get());
  CDBNodePtr objectives = root.GetOrAddChild("test_objectives");
  objectives.GetOrAddChild("reach_exit");
  ASSERT_TRUE(world->m_ObjectiveList.Read(world.Get(), objectives));
  world->m_CurrentSlab = slab.Get();
  world->m_ObjectiveList.Find("reach_exit")->SetCompleted(true);
  EXPECT_TRUE(shaft->IsAnyPlaying());
}

TEST_F(ElevatorTest, OnlyACharacterTargetSwingsTheCamera) {
  CUICameraChase& camera = *world->m_spChaseCamera;
  TSmartPtr<CGameSlab> slab(new CGameSlab());
  camera.m_Target = slab.Get();
  camera.SwingBehind(2.0f);
  EXPECT_EQ(camera.m_fSwingTimer, 0.0f);
  camera.m_Target = player.Get();
  camera.SwingBehind(0.5f);
  EXPECT_EQ(camera.m_fSwingTimer, 0.5f);
  EXPECT_EQ(camera.m_vSwingRight, player->GetRight());
}

}  // namespace
}  // namespace vost::test
