// The character's tick against a level built in code: a wall to slide
// along, a closed door over a character, ground a burrowing creature must
// not stay under, floor cells of every step surface and an object to step
// on, trigger zones with scripts (stepped into and run through on whole
// ticks), and the elevator exit of a generated floor's exit slab.

#include <algorithm>
#include <string>

#include "UpdateFixtures.h"
#include "characters/GamePuppet.h"
#include "effects/DBGameFX.h"
#include "effects/GameEffects.h"
#include "floors/LevelGenerator.h"
#include "gameworld/GameSlab.h"
#include "objects/GameDoor.h"
#include "scenegraph/SGNode.h"
#include "scenegraph/SGSpatialBlock.h"

namespace vost::test {
namespace {

constexpr i16 kWallHeight = 512;
constexpr u8 kSurfaceNotPlain = 66;
const char* const kStepNames[] = {"dirt", "wood", "metal", "stone", "water"};
const Vec3 kDoorAt{20.5f, 0, 10.5f};

/// The level, cell by cell (x, z):
///  - row 20, x = 0 to 5: floors of the surfaces 0 to 4 and 66; (6, 20) a
///    stone floor under an object 1 high of metal; (7, 20) a wood floor
///    under an object 1 high that gives no surface;
///  - row 9, x = 8 to 12: a wall 2 high, its face towards +z at z = 10;
///    (11, 10) a wall whose face towards -x stands at x = 11;
///  - (20, 10): a door;
///  - rows -1 to 1: "must_sneak" on x = 30 and 31, "cant_sneak" on 33;
///  - row 0: "elevator_exit" on 40 and 41, "elevator_exit_b" on 42,
///    "elevator_exi" on 44; plain ground on 50, surface 66 on 51;
///  - x = 71, rows 30 to 34: a step of 76/256, one of 77/256, an edge wall
///    0.1 high on its -x side, a drop of 2 and an object 1 high; (71, 35)
///    and (70, 36) walls round a corner; (71, 37) a wall beside the way.
class UpdateLevelTest : public UpdateFixture {
 protected:
  UpdateLevelTest() {
    m_App.Load(VOST_SOURCE_DIR "/data/db", "doors.hxx");
    m_World->m_spEffects = new CGameEffects(m_World.Get());
    const u8 surfaces[] = {0, 1, 2, 3, 4, kSurfaceNotPlain};
    for (i32 x = 0; x < 6; ++x) Cell(x, 20).m_uSurface = surfaces[x];
    Object(Cell(6, 20), 3, 2);
    Object(Cell(7, 20), 1, 255);
    for (i32 x = 8; x <= 12; ++x) Cell(x, 9).m_iFloor = kWallHeight;
    Cell(11, 10).m_iFloor = kWallHeight;
    Cell(50, 0).m_uSurface = 0;
    Cell(51, 0).m_uSurface = kSurfaceNotPlain;
    Zone("must_sneak", {{30, -1}, {30, 0}, {30, 1}, {31, -1}, {31, 0}, {31, 1}})->m_bMustSneak = true;
    Zone("cant_sneak", {{33, -1}, {33, 0}, {33, 1}})->m_bCantSneak = true;
    Zone("elevator_exit", {{40, 0}, {41, 0}});
    Zone("elevator_exit_b", {{42, 0}});
    Zone("elevator_exi", {{44, 0}});
    Cell(71, 30).m_iFloor = 76;
    Cell(71, 31).m_iFloor = 77;
    m_World->m_Grid.SetEdge(CWorldGrid::MakeKey(71, 32), {-1, 0}, true, true, 2, 0.1f);
    Cell(71, 33).m_iFloor = -512;
    Object(Cell(71, 34), 0, 2);
    for (const auto& [x, z] : {std::pair{71, 35}, {70, 36}, {71, 37}}) Cell(x, z).m_iOccupantHeight = 768;
  }
  // The door leaves before the collision world ends.
  ~UpdateLevelTest() override { m_World->RemoveAllOfType(&CGameDoor::ms_RTTI, 0); }
  CWorldGrid::SGridCell& Cell(i32 x, i32 z) { return *m_World->m_Grid.GetCell(CWorldGrid::MakeKey(x, z)); }
  static void Object(CWorldGrid::SGridCell& cell, u8 floor, u8 object) {
    cell.m_uSurface = floor;
    cell.m_iOccupantHeight = 256;
    cell.m_uOccupantSurface = object;
  }
  /// A closed door of data/db/doors.hxx at kDoorAt, its footprint stamped.
  CGameDoor& Door() {
    m_Door = new CGameDoor();
    EXPECT_TRUE(m_Door->Setup(m_App.Node("/game.obj.door"), 900, m_World.Get()));
    TSmartPtr<CWorldLocator> instance(new CWorldLocator());
    instance->m_Transform[3] = kDoorAt;
    instance->m_strName = "door1";
    m_Door->ApplyInstance(instance.Get());
    m_Door->Update(0.25f);
    return *m_Door;
  }
  /// Puts `c` at `position` and runs its body step without time passing.
  static void StepTo(CGameCharacter& c, const Vec3& position) {
    Place(c, position);
    c.GetMotion().UpdateBody(0.0f);
  }

  TSmartPtr<CGameDoor> m_Door;
};

TEST_F(UpdateLevelTest, AMoveIntoAWallSlidesAlongItOrStops) {
  CSetupCharacter& c = MakeAt({}, true);
  const float gap = c.GetMotion().m_fColRadius + 0.1f;
  // The side wall must be inside the gap and beyond the length of a short
  // slide's amount (a x |c|): the slide's probe still reaches it.
  ASSERT_GT(gap - 0.05f, 0.5f * 0.7072f);
  ASSERT_LT(gap - 0.05f, 0.7071f);
  const float x = 11.0f - (gap - 0.05f);
  const float d = 0.70710678f;
  struct SCase {
    float z;
    Vec3 direction;
    float amount, given;
    Vec3 slid;
  } cases[] = {
      {10.0f + gap - 0.15f, {0, 0, -1}, 1.0f, 0.0f, {}},           // head-on: stops
      {10.0f + gap + 0.15f, {0, 0, -1}, 1.0f, 1.0f, {0, 0, -1}},   // far enough
      {10.0f + gap - 0.15f, {-d, 0, -d}, 0.5f, 0.5f, {-1, 0, 0}},  // slides, full amount
      {10.0f + gap - 0.15f, {d, 0, -d}, 0.5f, 0.0f, {}},           // slide probe reaches the side wall
      {10.0f + gap - 0.15f, {d, 0, -d}, 1.0f, 0.0f, {}},           // whatever the amount
  };
  for (const SCase& t : cases) {
    Place(c, {x, 0, t.z});
    c.GetMotion().m_vMoveDir = t.direction;
    c.GetMotion().m_fMoveAmount = t.amount;
    c.GetPuppet()->ClearMoveInput();
    SCharacterTick tick;
    c.GetMotion().UpdateLocomotion(1.0f / 60.0f, tick);
    const CGamePuppet& puppet = *c.GetPuppet();
    EXPECT_EQ(puppet.m_fSpeedTarget, t.given) << t.z << " " << t.direction.x << " " << t.amount;
    if (t.given > 0.0f) {
      EXPECT_EQ(puppet.m_vMoveDirWanted, t.slid) << t.z << " " << t.direction.x;
    }
  }
}

TEST_F(UpdateLevelTest, ABodyStepsUpNoHigherThanItsStepAndNeverThroughAWall) {
  CSetupCharacter& c = MakeAt({}, true);
  ASSERT_EQ(c.GetMotion().m_fColStep, 0.3f);
  ASSERT_EQ(c.GetMotion().m_fColRadius, 0.35f);
  constexpr float kStep = 1.0f / 30.0f;
  const float ground = 0.99f * 0.95f;
  // A body within the stand-off of a wall the probes see comes no nearer;
  // one stopped by a wall they do not see (an edge wall lower than they
  // look) stands at it, still in its own cell.
  struct SCase {
    Vec3 from, velocity, at;
    i32 x, z;
    Vec3 after;
  } cases[] = {
      {{70.9f, 0, 30.5f}, {6, 0, 0}, {71.1f, 76 / 256.0f, 30.5f}, 71, 30, {6 * ground, 0, 0}},    // up 0.297
      {{70.9f, 0, 31.5f}, {6, 0, 0}, {70.9f, 0, 31.5f}, 70, 31, {}},                              // up 0.301
      {{70.9f, 0, 32.5f}, {6, 0, 0}, {71, 0, 32.5f}, 70, 32, {}},                                 // the edge wall
      {{70.9f, 0, 33.5f}, {6, 0, 0}, {71.1f, 0, 33.5f}, 71, 33, {6 * 0.99f, -9.82f * kStep, 0}},  // off the ledge
      {{70.9f, 0, 34.5f}, {6, 0, 0}, {70.9f, 0, 34.5f}, 70, 34, {}},                              // the object
      {{70.4f, 0, 34.5f}, {6, 0, 0}, {70.55f, 0, 34.5f}, 70, 34, {}},                             // to the stand-off
      {{71.1f, 0, 34.5f}, {-6, 0, 0}, {70.9f, 0, 34.5f}, 70, 34, {-6 * ground, 0, 0}},            // out from under it
      {{70.9f, 0, 35.9f}, {6, 0, 6}, {70.9f, 0, 35.9f}, 70, 35, {}},                              // into the corner
      {{70.9f, 0, 37.9f}, {6, 0, 6}, {70.9f, 0, 38.1f}, 70, 38, {0, 0, 6 * ground}},              // on along the wall
  };
  for (const SCase& t : cases) {
    Place(c, t.from);
    c.GetMotion().m_vVelocity = t.velocity;
    c.GetMotion().UpdateBody(kStep);
    const Vec3& p = c.GetPosition();
    const Vec3& v = c.GetMotion().m_vVelocity;
    EXPECT_EQ(CWorldGrid::KeyFromPoint(p.x, p.z), CWorldGrid::MakeKey(t.x, t.z)) << t.from.z;
    EXPECT_NEAR(p.x, t.at.x, 1e-4f) << t.from.z;
    EXPECT_NEAR(p.y, t.at.y, 1e-6f) << t.from.z;
    EXPECT_NEAR(p.z, t.at.z, 1e-4f) << t.from.z;
    EXPECT_NEAR(v.x, t.after.x, 1e-4f) << t.from.z;
    EXPECT_NEAR(v.y, t.after.y, 1e-4f) << t.from.z;
    EXPECT_NEAR(v.z, t.after.z, 1e-4f) << t.from.z;
  }
}

TEST_F(UpdateLevelTest, ADoorClosedOverACharacterPushesItOutAlongTheDoor) {
  CGameDoor& door = Door();
  ASSERT_EQ(Cell(20, 10).m_Occupant.Get(), &door);
  ASSERT_EQ(Cell(20, 10).m_iOccupantHeight, 512);
  CSetupCharacter& c = MakeAt({}, true);
  const float r = c.GetMotion().m_fColRadius;
  struct SCase {
    Vec3 at, after;
  } cases[] = {
      {{20.3f, 0.5f, 10.5f}, {20.3f - (r + 0.3f), 0.5f, 10.5f}},  // dist 0.2: out towards -x
      {{20.8f, 0.5f, 10.5f}, {20.8f + (r + 0.2f), 0.5f, 10.5f}},  // dist -0.3: towards +x
      {{20.5f, 0.5f, 10.5f}, {20.0f - r, 0.5f, 10.5f}},           // on the axis: -x
      {{20.3f, 1.5f, 10.5f}, {20.3f, 2.0f, 10.5f}},               // within 1 of the top: onto it
  };
  for (const SCase& t : cases) {
    StepTo(c, t.at);
    const Vec3& p = c.GetPosition();
    EXPECT_NEAR(p.x, t.after.x, 1e-5f) << t.at.x << " " << t.at.y;
    EXPECT_NEAR(p.y, t.after.y, 1e-5f) << t.at.x << " " << t.at.y;
    EXPECT_NEAR(p.z, t.after.z, 1e-5f) << t.at.x << " " << t.at.y;
  }

  // Open, the doorway is floor to stand on.
  EXPECT_TRUE(door.Open(nullptr));
  door.Update(0.25f);
  ASSERT_EQ(Cell(20, 10).m_iOccupantHeight, 0);
  StepTo(c, {20.5f, 0.0f, 10.5f});
  EXPECT_EQ(c.GetPosition(), (Vec3{20.5f, 0.0f, 10.5f}));
}

TEST_F(UpdateLevelTest, AnUndergroundCreatureComesUpBeforeGroundItCannotBeUnder) {
  struct SCase {
    float x, motion;
    bool up;
  } cases[] = {
      {50.7f, 0.05f, true},    // 0.5 ahead is surface 66
      {50.3f, 0.05f, false},   // 0.5 ahead is still plain
      {50.7f, -0.05f, false},  // heading away
      {50.7f, 0.005f, false},  // barely moving: its own cell
      {51.5f, 0.005f, true},   // standing on 66
  };
  for (const SCase& t : cases) {
    CSetupCharacter& c = MakeAt({t.x, 0, 0.5f});
    c.GetMotion().m_fSubmergeDur = 3.0f;
    c.GetMotion().m_fSubmergeTimer = 1.0f;
    c.GetMotion().m_bCrouched = 1;
    c.GetMotion().m_vMotion = Vec3{t.motion, 0, 0};
    SCharacterTick tick;
    c.GetMotion().UpdateSubmerge(0.1f, tick);
    EXPECT_EQ(c.GetMotion().m_fSubmergeTimer >= c.GetMotion().m_fSubmergeDur, t.up) << t.x << " " << t.motion;
    EXPECT_EQ(c.GetMotion().m_bCrouched == 0, t.up) << t.x << " " << t.motion;
    // Coming up takes its time: not mobile yet.
    if (t.up) {
      EXPECT_FALSE(tick.m_bMobile);
    }
  }
}

TEST_F(UpdateLevelTest, AStepSoundsOfTheSurfaceUnderTheFoot) {
  struct SCase {
    i32 x;
    float y;
    bool crouch;
    u32 surface;
  } cases[] = {
      {0, 0.0f, false, 0},  {1, 0.0f, false, 1}, {2, 0.0f, false, 2},
      {3, 0.0f, false, 3},  {4, 0.0f, false, 4}, {5, 0.0f, false, 0},  // 66 steps on dirt
      {1, 0.05f, false, 1},                                            // less than 0.1 above the floor
      {1, 0.2f, false, 0},                                             // above it: dirt
      {6, 1.0f, false, 2},                                             // on the object
      {6, 0.0f, false, 2},                                             // beside it, below its top
      {6, 1.2f, false, 0},                                             // above both tops
      {7, 0.0f, false, 1},                                             // an object without a surface: the floor's
      {7, 1.0f, false, 0},                                             // on it: dirt
      {2, 0.0f, true, 2},
  };
  for (const SCase& t : cases) {
    m_World->m_spEffects = new CGameEffects(m_World.Get());
    CSetupCharacter& c = MakeAt({static_cast<float>(t.x) + 0.5f, t.y, 20.5f}, true);
    for (u32 s = 0; s < CCharacterLook::kStepFxCount; ++s) {
      ASSERT_FALSE(c.GetLook().m_aStepFx[s].m_Sound.IsActive());
      c.GetLook().m_aStepFx[s].m_bUsed = 1;
      c.GetLook().m_aStepFx[s].m_FxNode = m_App.Node((std::string("/level_tests.step.") + kStepNames[s]).c_str());
    }
    if (t.crouch) c.GetPuppet()->Crouch();
    c.GetPuppet()->m_fSpeed = 1.0f;
    c.GetPuppet()->m_uFeetDown = 3;
    c.GetPuppet()->m_uFeetDownPrev = 0;
    SCharacterTick tick;
    c.GetLook().UpdateFeedback(1.0f / 60.0f, tick);
    ASSERT_EQ(m_World->m_spEffects->GetCount(), 1u) << "both feet, one step";
    const CDBGameFX* played =
        m_World->m_spEffects->FindNearest(c.GetLook().m_aStepFx[t.surface].m_FxNode, c.GetPosition(), 5.0f);
    EXPECT_NE(played, nullptr) << t.x << " " << t.y;
    if (played) {
      EXPECT_EQ(played->GetScaleFactor(0), t.crouch ? 0.125f : 1.0f);
      // Both feet down: the right foot's point stands, at least on the floor.
      const Vec3& left = c.GetPuppet()->GetLeftFootBone()->GetSpatial()->m_World.m_Transform.Translation();
      Vec3 right = c.GetPuppet()->GetRightFootBone()->GetSpatial()->m_World.m_Transform.Translation();
      ASSERT_NE(left, right);
      right.y = std::max(right.y, 0.0f);
      EXPECT_EQ(played->GetPosition(), right) << t.x << " " << t.y;
    }
  }
}

TEST_F(UpdateLevelTest, ZoneScriptsRunOnEnteringAndLeaving) {
  m_World->SetWorldNode(m_App.Node("/level_tests"));
  CSetupCharacter& c = Make(m_App.Node("/setup_tests.creature"), true);
  const CWorldLocator locator = Locator("walker", {}, m_App.GetDBManager()->GetRoot().GetOrAddChild("walker"));
  c.ApplyInstance(&locator);
  ASSERT_TRUE(c.GetMotion().m_bHasOnEnter && c.GetMotion().m_bHasOnLeave);
  struct SCase {
    float x;
    bool crouched;
    u32 enterMust, leaveMust, enterCant, leaveCant;
  } cases[] = {
      {29.5f, true, 0, 0, 0, 0},  {30.5f, true, 1, 0, 0, 0},  // crouched into must_sneak
      {31.5f, true, 1, 0, 0, 0},                              // another cell of it
      {32.5f, true, 1, 1, 0, 0},  {33.5f, true, 1, 1, 0, 0},  // crouched into cant_sneak: nothing
      {32.5f, false, 1, 1, 0, 0}, {33.5f, false, 1, 1, 1, 0},
      {31.5f, false, 1, 1, 1, 1},  // standing into must_sneak: only the leave
  };
  for (const SCase& t : cases) {
    c.GetMotion().m_bCrouched = t.crouched;
    StepTo(c, {t.x, 0, 0.5f});
    std::map<std::string, u32> runs = Runs(c);
    EXPECT_EQ(runs["OnEnter_must_sneak"], t.enterMust) << t.x;
    EXPECT_EQ(runs["OnLeave_must_sneak"], t.leaveMust) << t.x;
    EXPECT_EQ(runs["OnEnter_cant_sneak"], t.enterCant) << t.x;
    EXPECT_EQ(runs["OnLeave_cant_sneak"], t.leaveCant) << t.x;
  }
  EXPECT_TRUE(c.GetMotion().m_aZones.IsEmpty());
}

TEST_F(UpdateLevelTest, ASpawnEntersItsOwnCellOnItsFirstBodyStep) {
  m_World->SetWorldNode(m_App.Node("/level_tests"));
  CSetupCharacter& c = Make(m_App.Node("/setup_tests.creature"), true);
  const CWorldLocator locator =
      Locator("walker", {30.5f, 0, 0.5f}, m_App.GetDBManager()->GetRoot().GetOrAddChild("walker"));
  c.ApplyInstance(&locator);
  c.GetMotion().m_bCrouched = 1;
  StepTo(c, {30.5f, 0, 0.5f});
  EXPECT_EQ(Runs(c)["OnEnter_must_sneak"], 1u) << "spawned inside the zone";
  EXPECT_EQ(Cell(30, 0).m_Character.Get(), &c);
  StepTo(c, {30.5f, 0, 0.5f});
  EXPECT_EQ(Runs(c)["OnEnter_must_sneak"], 1u) << "only the first step enters";
}

TEST_F(UpdateLevelTest, APlayerRunningThroughTheZonesRunsTheirScripts) {
  m_World->SetWorldNode(m_App.Node("/level_tests"));
  CSetupCharacter& c = Make(m_App.Node("/setup_tests.creature"), true);
  const CWorldLocator locator = Locator("walker", {}, m_App.GetDBManager()->GetRoot().GetOrAddChild("walker"));
  c.ApplyInstance(&locator);
  // Facing +x, standing in the must_sneak zone it never entered.
  Matrix43 start = kMatrix43Identity;
  start[0] = {0, 0, -1};
  start[2] = {1, 0, 0};
  start[3] = {31.6f, 0, 0.5f};
  c.SetTransform(start);
  c.UpdateTransform(nullptr, 0);
  c.GetMotion().SetMoveInput({1, 0, 0}, 1.0f);
  std::map<std::string, u32> runs;
  u32 ticks = 0;
  for (; ticks < 300 && c.GetPosition().x < 34.5f; ++ticks) {
    c.Update(1.0f / 60.0f);
    // An empty script ends at the next tick's script step: each run shows
    // once.
    for (const auto& [name, count] : Runs(c)) runs[name] += count;
  }
  c.Update(1.0f / 60.0f);
  for (const auto& [name, count] : Runs(c)) runs[name] += count;
  EXPECT_LT(ticks, 300u) << "the puppet carried it along";
  EXPECT_NEAR(c.GetPosition().z, 0.5f, 0.4f);
  EXPECT_EQ(runs, (std::map<std::string, u32>{{"OnEnter_cant_sneak", 1}, {"OnLeave_cant_sneak", 1}}));
}

TEST_F(UpdateLevelTest, ARiderNeitherWalksNorDriftsNorFalls) {
  m_World->SetWorldNode(m_App.Node("/level_tests"));
  CSetupCharacter& c = Make(m_App.Node("/setup_tests.creature"), true);
  const Vec3 start{50.5f, 3.0f, 0.5f};
  Place(c, start);
  c.GetMotion().SetMoveInput({1, 0, 0}, 1.0f);
  c.GetMotion().m_vVelocity = Vec3{2, 0, 0};
  c.GetMotion().SetOnElevator(true);
  for (u32 i = 0; i < 60; ++i) c.Update(1.0f / 60.0f);
  EXPECT_EQ(c.GetPosition(), start) << "held where the lift put it";

  // Off the lift, the same input walks it again.
  c.GetMotion().SetOnElevator(false);
  for (u32 i = 0; i < 60; ++i) c.Update(1.0f / 60.0f);
  EXPECT_GT(c.GetPosition().x, start.x + 1.0f);
}

TEST_F(UpdateLevelTest, TheElevatorExitPutsRidersOnTheGeneratedExitSlab) {
  TSmartPtr<CLevelGenerator> generator = CLevelGenerator::Create(m_App.GetDBManager());
  m_App.GetContext().m_spLevelGenerator = generator;
  generator->SetSeed(9);
  ASSERT_TRUE(generator->BuildLayout(3, 3, 0));
  TSmartPtr<CGameSlab> slab(new CGameSlab());
  slab->SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get());
  Matrix43 at = kMatrix43Identity;
  at[3] = generator->GetExitPosition();
  slab->GetSpatial()->SetLocalTransform(at);
  generator->RegisterSlab(slab.Get());
  ASSERT_EQ(generator->GetSlabAt(generator->GetExitPosition()), slab.Get());

  CSetupCharacter& c = MakeAt({39.5f, 0, 0.5f});
  struct SCase {
    float x;
    u32 riders;
  } cases[] = {{40.5f, 1}, {41.5f, 1}, {42.5f, 1}, {43.5f, 0}, {44.5f, 0}, {42.5f, 1}, {44.5f, 0}};
  for (const SCase& t : cases) {
    StepTo(c, {t.x, 0, 0.5f});
    ASSERT_EQ(slab->m_aRiders.GetCount(), t.riders) << t.x;
    if (t.riders) {
      EXPECT_EQ(slab->m_aRiders[0].Get(), &c);
    }
  }
  m_App.GetContext().m_spLevelGenerator.Reset();
}

TEST_F(UpdateLevelTest, ACellsOccupantIsTakenOnlyWhenFreeOrGone) {
  CSetupCharacter& first = MakeAt({60.5f, 0, 0.5f});
  CSetupCharacter& second = MakeAt({61.5f, 0, 0.5f});
  StepTo(first, {60.5f, 0, 0.5f});
  EXPECT_EQ(Cell(60, 0).m_Character.Get(), &first) << "the first body step counts as a change";
  StepTo(second, {60.5f, 0, 0.5f});
  EXPECT_EQ(Cell(60, 0).m_Character.Get(), &first);
  StepTo(second, {61.5f, 0, 0.5f});
  EXPECT_EQ(Cell(60, 0).m_Character.Get(), &first) << "cleared only by its occupant";

  {
    TSmartPtr<CGameCharacter> gone(new CGameCharacter());
    Cell(62, 0).m_Character = gone.Get();
  }
  StepTo(second, {62.5f, 0, 0.5f});
  EXPECT_EQ(Cell(62, 0).m_Character.Get(), &second);
}

}  // namespace
}  // namespace vost::test
