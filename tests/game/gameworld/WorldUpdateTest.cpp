// The world's tick: the suspend gate, the order of its steps (seen by
// recording members and by the state each step leaves), lightning with its
// thunder, the time-of-day walk through its keyframes, the ambient noise and
// the render phase, and the arrival on the slab under the player.

#include "../floors/GeneratorTestSupport.h"
#include "LevelTestSupport.h"
#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "gameworld/GameSlab.h"
#include "items/GameProjectile.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatial.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace vost::test {
namespace {

using Hook = std::function<void(const char*)>;

class CRecordingBackdrop : public CSGGroup {
 public:
  explicit CRecordingBackdrop(Hook hook) : m_Hook(std::move(hook)) {}
  void Animate(float dt) override {
    m_Hook("backdrop");
    CSGGroup::Animate(dt);
  }
  Hook m_Hook;
};

/// An object that, like the characters, offers itself as a candidate.
class CRecordingObject : public CWorldObject {
 public:
  explicit CRecordingObject(Hook hook) : m_Hook(std::move(hook)) {}
  void Update(float) override {
    m_Hook("objects");
    // Offered after the hook has run, so the hook still sees the list as the world left it for
    // this frame.
    if (CGameWorld* world = static_cast<CGameWorld*>(GetWorld())) world->AddInteractCandidate(this);
  }
  Hook m_Hook;
};

class CRecordingLight : public CLaserSightRenderer {
 public:
  explicit CRecordingLight(Hook hook) : m_Hook(std::move(hook)) {}
  void Update(float dt) override {
    m_Hook("light");
    CLaserSightRenderer::Update(dt);
  }
  Hook m_Hook;
};

class CRecordingProjectile : public CGameProjectile {
 public:
  explicit CRecordingProjectile(Hook hook) : m_Hook(std::move(hook)) {}
  void Update(float) override { m_Hook("projectiles"); }
  bool IsFinished() const override { return false; }
  Hook m_Hook;
};

class CRecordingNoise : public CNoiseSource {
 public:
  explicit CRecordingNoise(Hook hook) : m_Hook(std::move(hook)) {}
  bool Tick() override {
    m_Hook("noises");
    return false;
  }
  Hook m_Hook;
};

class CRecordingTracker : public CObjectiveTracker {
 public:
  explicit CRecordingTracker(Hook hook) : m_Hook(std::move(hook)) {}
  void Update(float dt) override {
    m_Hook("tracker");
    CObjectiveTracker::Update(dt);
  }
  Hook m_Hook;
};

/// A living character at `at`, its puppet's scene its scene node.
TSmartPtr<CGameCharacter> MakeCharacter(const Vec3& at) {
  TSmartPtr<CGameCharacter> character(new CGameCharacter());
  character->SetPuppet(new CGamePuppet());
  character->GetPuppet()->m_pScene = new CSGAnimation();
  character->SetSceneNode(character->GetPuppet()->m_pScene.Get());
  Matrix43 transform = kMatrix43Identity;
  transform.Translation() = at;
  character->SetTransform(transform);
  character->GetSceneNode()->UpdateTransform(nullptr, 0);
  return character;
}

void MoveTo(CGameCharacter& character, const Vec3& at) {
  Matrix43 transform = kMatrix43Identity;
  transform.Translation() = at;
  character.SetTransform(transform);
  character.GetSceneNode()->UpdateTransform(nullptr, 0);
}

class WorldUpdateTest : public ::testing::Test {
 protected:
  // The body runs after the members below are built, the world among them, so the world's
  // constructor cannot yet find this generator in the services.
  WorldUpdateTest() { services.m_pLevelGenerator = generator.Get(); }

  void Keyframes(CGameWorld& target, const std::vector<float>& durations) {
    target.m_WorldLighting.m_aKeyframes.Clear();
    for (const float duration : durations) {
      STimeOfDayKeyframe keyframe;
      keyframe.m_fDuration = duration;
      target.m_WorldLighting.m_aKeyframes.Append(keyframe);
    }
  }
  /// A slab of the world standing at (x, z), registered with the generator.
  TSmartPtr<CGameSlab> Slab(const char* name, float x, float z) {
    TSmartPtr<CGameSlab> slab(new CGameSlab());
    const CDBNodePtr def =
        app.GetDBManager()->GetRoot().GetOrAddChild("slabs").FindOrCreateChild("game_slab_def", name);
    // EXPECT and not ASSERT: a fatal assertion returns without a value, which a method that
    // returns a slab cannot do.
    EXPECT_TRUE(slab->Setup(def, 1, world.Get()));
    // The temporary pointer holds the new node only until the end of the statement; from then on
    // the slab's reference has to keep it.
    slab->SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get());
    Matrix43 at = kMatrix43Identity;
    at[3] = Vec3{x, 0, z};
    slab->GetSpatial()->SetLocalTransform(at);
    generator->RegisterSlab(slab.Get());
    return slab;
  }
  CGameCharacter& Player(const Vec3& at) {
    m_spPlayer = MakeCharacter(at);
    world->m_LocalPlayer = m_spPlayer.Get();
    return *m_spPlayer;
  }

  // The order of these members matters: the later ones are built from the earlier ones and
  // destroyed before them, so the world goes before the generator, the services and the app.
  CLevelTestPlatform platform;
  CLevelTestApp app{&platform};
  CBareServices services{&app};
  TSmartPtr<TestGenerator> generator{TestGenerator::Make(app.GetDBManager())};
  TSmartPtr<CLevelTestWorld> world{new CLevelTestWorld(services)};
  TSmartPtr<CGameCharacter> m_spPlayer;
};

TEST_F(WorldUpdateTest, WhileSuspendedNothingMoves) {
  for (const bool byFlag : {true, false}) {
    SCOPED_TRACE(byFlag);
    TSmartPtr<CLevelTestWorld> still(new CLevelTestWorld(services));
    u32 updates = 0;
    TSmartPtr<CRecordingObject> object(new CRecordingObject([&](const char*) { ++updates; }));
    ASSERT_TRUE(object->Setup(CDBNodePtr(), 1, still.Get()));
    still->AttachObject(object.Get());
    Keyframes(*still, {10.0f});
    // Values that a tick would move: without the gate the countdown would fall to 4.5 and the
    // ambient noise would rise from 0 to 0.01.
    still->m_WorldLighting.m_fLightningCountdown = 5.0f;
    still->m_fBaseAmbientNoise = 1.0f;
    // The flag and the count each have to stop the tick alone, so a pass sets exactly one of them.
    still->m_bUpdateSuspended = byFlag;
    still->m_iUpdateSuspendCount = byFlag ? 0 : 1;

    still->Update(0.5f);
    EXPECT_EQ(updates, 0u);
    EXPECT_EQ(still->m_WorldLighting.m_fTimeOfDayClock, 0.0f);
    EXPECT_EQ(still->m_WorldLighting.m_fZoneBlend, 0.0f);
    EXPECT_EQ(still->m_WorldLighting.m_fLightningCountdown, 5.0f);
    EXPECT_EQ(still->m_fAmbientNoise, 0.0f);
    EXPECT_EQ(still->m_spLights->GetClock(), 0.0f);
    EXPECT_EQ(still->m_spEffects->GetTime(), 0.0f);
    EXPECT_EQ(still->m_spRenderEnv->m_fAnimationPhase, 0.0f);

    still->m_bUpdateSuspended = false;
    still->m_iUpdateSuspendCount = 0;
    // Time spent suspended is not made up: after two updates of 0.5 the clock stands at 0.5.
    still->Update(0.5f);
    EXPECT_EQ(updates, 1u);
    EXPECT_EQ(still->m_WorldLighting.m_fTimeOfDayClock, 0.5f);
  }
}

TEST_F(WorldUpdateTest, TheStepsRunInTheirOrder) {
  std::vector<std::string> journal;
  TSmartPtr<CWorldObject> earlier(new CWorldObject());
  // The steps without a hook of their own show in what they leave behind;
  // each is noted at the first hook (or the end) that sees it done.
  struct SSeen {
    const char* name;
    std::function<bool()> done;
    bool noted = false;
  };
  CDBNodePtr scripts = app.GetDBManager()->GetRoot().GetOrAddChild("scripts");
  // An empty script has nothing to wait for, so it leaves the running list in the first script
  // step, which is the sign the journal looks for.
  scripts.GetOrAddChild("OnStart");
  TSmartPtr<CObjective> objective(new CObjective());
  // Steps found done at the same hook enter the journal in the order of this list. Dialogue,
  // scripts, objectives and candidates all surface at the objects hook, so their entries have to
  // stand here in the order expected below.
  std::vector<SSeen> seen = {
      {"dialogue", [&] { return world->m_Dialogue.GetQueue()[0]->m_fElapsed > 0; }},
      {"scripts", [&] { return world->m_ScriptManager.GetRunning().IsEmpty(); }},
      {"objectives", [&] { return objective->m_fOnScreenTime > 0; }},
      {"candidates",
       [&] {
         // Looks for the old candidate instead of an empty list, because the recording object adds
         // itself in the same tick.
         for (const TSmartPtr<CWorldObject>& candidate : world->GetInteractCandidates()) {
           if (candidate == earlier) return false;
         }
         return true;
       }},
      {"lights", [&] { return world->m_spLights->GetClock() > 0; }},
      {"effects", [&] { return world->m_spEffects->GetTime() > 0; }},
      {"lightning", [&] { return world->m_WorldLighting.m_fLightningCountdown < 100; }},
      {"thunder", [&] { return world->m_WorldLighting.m_aThunderDelays[0] < 100; }},
      {"timeofday", [&] { return world->m_WorldLighting.m_fTimeOfDayClock > 0; }},
      {"ambient", [&] { return world->m_fAmbientNoise > 0; }},
      {"phase", [&] { return world->m_spRenderEnv->m_fAnimationPhase > 0; }},
      {"slab", [&] { return world->m_CurrentSlab.Get() != nullptr; }},
  };
  const Hook note = [&](const char* hook) {
    for (SSeen& step : seen) {
      // Runs before the hook's own name is written, so work finished earlier stands ahead of it.
      // The flag keeps a step from being entered again at later hooks, where its condition still
      // holds.
      if (!step.noted && step.done()) {
        step.noted = true;
        journal.push_back(step.name);
      }
    }
    journal.push_back(hook);
  };

  world->m_spBackdrop = new CRecordingBackdrop(note);
  world->m_Dialogue.AddLine(String("someone"), String(""), String("line"), 100.0f);
  world->m_ScriptManager.Start(world.Get(), scripts, nullptr);
  objective->m_pWorld = world.Get();
  objective->m_bHidden = false;
  objective->m_bOnScreen = true;
  world->m_ObjectiveList.m_aObjectives.Append(objective);
  world->AddInteractCandidate(earlier.Get());
  TSmartPtr<CRecordingObject> object(new CRecordingObject(note));
  ASSERT_TRUE(object->Setup(CDBNodePtr(), 7, world.Get()));
  world->AttachObject(object.Get());
  world->m_spLightObject = new CRecordingLight(note);
  // Both waits are far longer than the tick: they fall to 99.75, which shows that the step ran
  // without setting off a flash or thunder.
  world->m_WorldLighting.m_fLightningCountdown = 100;
  world->m_WorldLighting.m_aThunderDelays.Append(100.0f);
  Keyframes(*world, {10.0f});
  ASSERT_TRUE(world->m_Projectiles.Add(new CRecordingProjectile(note)));
  world->m_fBaseAmbientNoise = 1.0f;
  CRecordingNoise noise(note);
  world->m_NoiseList.Add(noise);
  // A slab at (10, 10) reaches over the player at (5, 5), so the current slab turns from null to
  // this one.
  TSmartPtr<CGameSlab> slab = Slab("here", 10, 10);
  Player(Vec3{5, 0, 5});
  world->m_spObjectiveTracker = new CRecordingTracker(note);

  world->Update(0.25f);
  // Picks up whatever was finished after the last hook. The expected journal has nothing between
  // tracker and end, so no listed step may come after the tracker.
  note("end");
  const std::vector<std::string> expected = {"backdrop", "dialogue",  "scripts",     "objectives", "candidates",
                                             "objects",  "light",     "lights",      "effects",    "lightning",
                                             "thunder",  "timeofday", "projectiles", "ambient",    "noises",
                                             "phase",    "slab",      "tracker",     "end"};
  EXPECT_EQ(journal, expected);
  // What the objects offered this frame stays for Render and the HUD.
  ASSERT_EQ(world->GetInteractCandidates().GetCount(), 1u);
  EXPECT_EQ(world->GetInteractCandidates()[0].Get(), object.Get());
  // The noise lives on this function's stack while the world belongs to the fixture, so the list
  // must let go of it before the test returns.
  world->m_NoiseList.Clear();
}

TEST_F(WorldUpdateTest, ImmediateThunderPlaysWithItsFlashAndRaisesTheNoiseOnce) {
  world->m_WorldLighting.m_fThunderDelay = 0.0f;
  world->m_WorldLighting.m_fThunderNoise = 2.0f;
  world->m_WorldLighting.m_fLightningMin = 3.0f;
  world->m_WorldLighting.m_fLightningMax = 4.0f;
  world->m_WorldLighting.m_aLightning.Append(SLightingRecord());
  world->m_WorldLighting.m_aLightning.Append(SLightingRecord());
  // Shorter than the tick, so the first update sets off the flash. With a thunder delay of 0 the
  // thunder comes in that same tick and leaves no entry in the list of delays.
  world->m_WorldLighting.m_fLightningCountdown = 0.25f;

  world->Update(0.5f);
  // The flash starts with its full second; the 0.25 left over from the tick is not taken off.
  EXPECT_EQ(world->m_WorldLighting.m_fFlashTime, 1.0f);
  EXPECT_TRUE(world->m_WorldLighting.m_aThunderDelays.IsEmpty());
  // The thunder lifts the noise to 2 before the ambient step, which then goes 1 % of the way to
  // the base of 0: 1.98. The next tick only decays it, to 1.9602, so a second rise would show.
  EXPECT_FLOAT_EQ(world->m_fAmbientNoise, 2.0f * 0.99f);
  world->Update(0.5f);
  EXPECT_EQ(world->m_WorldLighting.m_fFlashTime, 0.5f);
  EXPECT_FLOAT_EQ(world->m_fAmbientNoise, 2.0f * 0.99f * 0.99f);

  // The flash ends dark with a new record and a wait from the interval.
  world->m_WorldLighting.m_fFlashIntensity = 0.5f;
  world->Update(0.5f);
  EXPECT_EQ(world->m_WorldLighting.m_fFlashTime, 0.0f);
  EXPECT_EQ(world->m_WorldLighting.m_fFlashIntensity, 0.0f);
  EXPECT_LT(world->m_WorldLighting.m_uFlashRecord, 2u);
  EXPECT_GE(world->m_WorldLighting.m_fLightningCountdown, 3.0f);
  EXPECT_LT(world->m_WorldLighting.m_fLightningCountdown, 4.0f);
  EXPECT_TRUE(world->m_WorldLighting.m_aThunderDelays.IsEmpty());
}

TEST_F(WorldUpdateTest, TheTimeOfDayWalksItsKeyframes) {
  // With two keyframes of 10, a step of 25 leaves 15 in the second and then 5, back in the first
  // when looping or still in the second when not. Durations of 0 use up no time, so the walk has
  // to end itself after one round of three with the clock at 1: index 0 looping, 2 without. From
  // -1, a step of 15 enters keyframe 0 with 5 left.
  const struct {
    const char* what;
    std::vector<float> durations;
    bool loop;
    i32 start;
    std::vector<float> steps;
    i32 index;
    float clock;
  } kCases[] = {
      {"looping wraps to the first", {10, 10}, true, 0, {25}, 0, 5},
      {"without looping it stays in the last", {10, 10}, false, 0, {25}, 1, 5},
      {"and keeps wrapping within it", {10, 10}, false, 0, {25, 10}, 1, 5},
      {"durations of 0 stop after one cycle", {0, 0, 0}, true, 0, {1}, 0, 1},
      {"so they do without looping", {0, 0, 0}, false, 0, {1}, 2, 1},
      {"before keyframe 0 it lasts one duration", {10, 10}, true, -1, {15}, 0, 5},
      {"without keyframes the clock stands", {}, true, 0, {3}, 0, 0},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TSmartPtr<CLevelTestWorld> target(new CLevelTestWorld(services));
    Keyframes(*target, c.durations);
    target->m_WorldLighting.m_bLoopTimeOfDay = c.loop;
    target->m_WorldLighting.m_iKeyframe = c.start;
    float total = 0;
    for (const float dt : c.steps) {
      target->Update(dt);
      total += dt;
    }
    EXPECT_EQ(target->m_WorldLighting.m_iKeyframe, c.index);
    EXPECT_FLOAT_EQ(target->m_WorldLighting.m_fTimeOfDayClock, c.clock);
    // Each case runs for 1 second or more in total, so the blend is expected at its cap of 1.
    EXPECT_FLOAT_EQ(target->m_WorldLighting.m_fZoneBlend, std::min(1.0f, total));
  }
}

TEST_F(WorldUpdateTest, AmbientNoiseAndPhaseMoveByTheirRules) {
  // The noise makes 1 % of its way back whatever the step; the phase grows
  // with the step and wraps above 1.
  const struct {
    // The phase gains 0.2 a second: 0.9 + 0.2 = 1.1 wraps to 0.1. Only one whole turn is taken
    // off, so a tick of 10 goes from 0.5 to 2.5 and ends at 1.5, still above 1.
    float dt;
    float phaseBefore;
    float phaseAfter;
  } kCases[] = {{0.01f, 0.1f, 0.102f}, {1.0f, 0.9f, 0.1f}, {10.0f, 0.5f, 1.5f}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.dt);
    world->m_fBaseAmbientNoise = 1.0f;
    world->m_fAmbientNoise = 0.0f;
    world->m_spRenderEnv->m_fAnimationPhase = c.phaseBefore;
    world->m_spRenderEnv->m_fFrameValue = 7.0f;
    world->Update(c.dt);
    EXPECT_FLOAT_EQ(world->m_fAmbientNoise, 0.01f);
    EXPECT_NEAR(world->m_spRenderEnv->m_fAnimationPhase, c.phaseAfter, 1e-6f);
    EXPECT_EQ(world->m_spRenderEnv->m_fFrameValue, 0.0f);
  }
}

TEST_F(WorldUpdateTest, TheSlabUnderThePlayerArrivesOncePerVisit) {
  // An entry slab puts the arriving player on its elevator's floor.
  TSmartPtr<CSGAnimation> shaft(new CSGAnimation());
  for (const char* name : {"Anim_Arrive", "Anim_Depart", "Anim_Surface"}) {
    CSGAnimClip* clip = new CSGAnimClip();
    clip->m_strName = name;
    clip->m_wpOwner = shaft.Get();
    shaft->m_apClips.Append(clip);
  }
  TSmartPtr<CSGSpatial> ground(new CSGSpatial());
  // This node marks the elevator's floor: its place, 2 in x and 3 in z, is where an arriving
  // player is put.
  ground->SetNameFromCString("GroundNull");
  Matrix43 low = kMatrix43Identity;
  low.Translation() = Vec3{2, 0, 3};
  ground->m_Spatial.SetLocalTransform(low);
  shaft->AddChild(ground.Get());
  // Works out the ground node's world place before the elevator is set up from the shaft.
  shaft->UpdateTransform(nullptr, 0);
  TSmartPtr<CGameSlab> entry = Slab("entry", 10, 10);
  TSmartPtr<CGameSlab> next = Slab("next", 30, 10);
  TArray<CSGAnimation*> animations;
  animations.Append(shaft.Get());
  entry->SetupElevator(animations);
  entry->m_bIsEntry = true;

  CGameCharacter& player = Player(Vec3{5, 0, 5});
  const Vec3 floor{2, 0, 3};
  const Vec3 elsewhere{6, 0, 6};
  // Coming into the entry slab at (5, 5) puts the player on the floor at (2, 3). Moving to (6, 6)
  // stays in the same slab, so no second arrival happens. At (25, 5) the other slab becomes
  // current but is no entry, so the player is left there. Back at (6, 6) it is a new visit and the
  // floor applies again.
  const struct {
    Vec3 at;
    Vec3 after;
    CGameSlab* current;
  } kVisits[] = {{{5, 0, 5}, floor, entry.Get()},
                 {elsewhere, elsewhere, entry.Get()},
                 {{25, 0, 5}, {25, 0, 5}, next.Get()},
                 {elsewhere, floor, entry.Get()}};
  for (const auto& visit : kVisits) {
    SCOPED_TRACE(visit.at.x);
    MoveTo(player, visit.at);
    world->Update(0.1f);
    // The arrival may have moved the player during the update, so the node is refreshed before its
    // position is read.
    player.GetSceneNode()->UpdateTransform(nullptr, 0);
    const Vec3 position = player.GetPosition();
    EXPECT_FLOAT_EQ(position.x, visit.after.x);
    EXPECT_FLOAT_EQ(position.z, visit.after.z);
    EXPECT_EQ(world->m_CurrentSlab.Get(), visit.current);
  }
}

}  // namespace
}  // namespace vost::test
