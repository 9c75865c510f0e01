// The AI frame: set-up from a locator and the patrol path, a dead
// character's controller, the weapon hold, firing on the move, holding
// still, hiding, the aggression script, speech order, the alert sound and a
// sniper's view.

#include "../gameworld/TileFixtures.h"
#include "AIUpdateFixtures.h"
#include "audio/Sample.h"
#include "files/DBResource.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"
#include "sound/SoundManager.h"
#include "world/WorldLocator.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

// Drives a guard's controller one frame at a time and looks at what the frame made of the
// requests. A test usually places a guard, gives the request task a function that writes into the
// controller, calls Update and then reads the controller's flags and the character's state. That
// function runs inside the frame, so what it writes can still be overruled before the frame ends,
// and many of the checks are about which side wins. Guard() registers the one shared request task
// with each controller it makes, so a test that loops over several guards empties m_aMade before
// the next.
class AIUpdateTest : public AIUpdateFixture {};

TEST_F(AIUpdateTest, SetupTakesHomeTaskPathAndTheAggressionScript) {
  CSetupCharacter& c = Guard();
  CAIController& ai = *c.GetAI();
  const CDBNodePtr path = AddPath("east");
  const CDBNodePtr spot = m_Level.GetOrAddChild("spots").GetOrAddChild("guard_spot");
  spot->SetString("task", "IDLE_A");
  spot->SetString("patrol_path", "east");
  CWorldLocator locator = Locator("guard", {3, 0, 4}, spot);
  // Row 2 of the transform is the forward direction and row 3 the position. Turning the row to -z
  // makes the home direction differ from the guard's own +z, so it can only come from the locator.
  locator.m_Transform[2] = Vec3{0, 0, -1};
  ai.Setup(locator);
  EXPECT_EQ(ai.m_vHomePos, (Vec3{3, 0, 4}));
  EXPECT_EQ(ai.m_vHomeDir, (Vec3{0, 0, -1}));
  EXPECT_EQ(ai.m_strTask, String("IDLE_A"));
  EXPECT_EQ(ai.m_pPatrolPath, path);
  // Guard() started the character's scripts but never called Setup, so the node was looked up
  // there. Two null nodes would also compare equal, hence the validity check that follows.
  EXPECT_EQ(ai.m_pOnAggroScript, c.m_Scripts.FindScript("OnAggro"));
  EXPECT_TRUE(ai.m_pOnAggroScript.IsValid());

  // Relocated: a locator without node.
  ai.m_pOnAggroScript = CDBNodePtr();
  CWorldLocator moved;
  moved.m_Transform[2] = Vec3{1, 0, 0};
  moved.m_Transform[3] = Vec3{7, 0, 1};
  // The task and path of the first set-up must not survive a locator that names none. The script
  // does not depend on the locator's node and is looked up again.
  ai.Setup(moved);
  EXPECT_EQ(ai.m_vHomePos, (Vec3{7, 0, 1}));
  EXPECT_EQ(ai.m_vHomeDir, (Vec3{1, 0, 0}));
  EXPECT_TRUE(ai.m_strTask.IsEmpty());
  EXPECT_TRUE(ai.m_pPatrolPath.IsNull());
  EXPECT_TRUE(ai.m_pOnAggroScript.IsValid());
}

TEST_F(AIUpdateTest, PatrolPathNoneStaysWhereItStandsAndAnUnknownNameOnlyClearsThePath) {
  CSetupCharacter& c = Guard({5, 0, 6});
  CAIController& ai = *c.GetAI();
  const CDBNodePtr path = AddPath("east");
  // Home and task get values unlike the guard's place at (5, 0, 6), so a call that touches them
  // shows.
  ai.m_vHomePos = Vec3{1, 0, 1};
  ai.m_strTask = "IDLE_A";
  // The name is matched without regard to case: "EAST" finds the path "east".
  ai.SetPatrolPath("EAST");
  EXPECT_EQ(ai.m_pPatrolPath, path);
  ai.SetPatrolPath("nowhere");
  EXPECT_TRUE(ai.m_pPatrolPath.IsNull());
  EXPECT_EQ(ai.m_vHomePos, (Vec3{1, 0, 1}));
  EXPECT_EQ(ai.m_strTask, String("IDLE_A"));
  // The path is already null here; the check is that ".." finds no node among or above the paths.
  ai.SetPatrolPath("..");
  EXPECT_TRUE(ai.m_pPatrolPath.IsNull());

  // A path is set first so that the next call has one to clear. That call, unlike one with an
  // unknown name, also makes the guard's present place its home, from (1, 0, 1) to (5, 0, 6), and
  // drops the task.
  ai.SetPatrolPath("east");
  ai.SetPatrolPath(String());
  EXPECT_TRUE(ai.m_pPatrolPath.IsNull());
  EXPECT_EQ(ai.m_vHomePos, (Vec3{5, 0, 6}));
  EXPECT_EQ(ai.m_vHomeDir, c.GetForward());
  EXPECT_TRUE(ai.m_strTask.IsEmpty());
}

TEST_F(AIUpdateTest, ADeadCharactersControllerFreesItsCellAndCalmsSilently) {
  CSoundManager sounds;
  m_App.SetSoundManager(&sounds);
  CSetupCharacter& c = Guard();
  CAIController& ai = *c.GetAI();
  CSetupCharacter& player = Make(Copy("player"), true);
  // The two factions are hostile, which an alert sound needs, so the silence checked below is not
  // owed to a friendly player.
  player.SetFaction(kFactionArtemis);
  c.SetFaction(kFactionBandit);
  ai.m_pSndCurious = m_App.Node("/setup_tests.entries.plain");
  const u32 key = CWorldGrid::MakeKey(2, 2);
  ASSERT_NE(m_World->m_Grid.GetCell(key), nullptr);
  ASSERT_TRUE(ai.ClaimCell(key));
  ASSERT_EQ(m_World->m_Grid.FindCell(key).m_Character.Get(), &c);
  ai.m_iAlertState = kAlertAlerted;
  ai.m_fAlertStateTime = 3.0f;
  c.GetPuppet()->m_bDead = true;
  ai.Update(kFrame);
  EXPECT_EQ(ai.m_uClaimedCell, CAIController::kNoCell);
  EXPECT_EQ(m_World->m_Grid.FindCell(key).m_Character.Get(), nullptr);
  EXPECT_EQ(ai.GetAlertState(), kAlertCalm);
  EXPECT_EQ(ai.GetAlertStateTime(), 0.0f);
  EXPECT_EQ(sounds.GetActiveList().GetCount(), 0u);
  // The base task adds each frame's time to m_fTime. Still 0 on a task that was started means the
  // dead character's frame updated no task.
  EXPECT_EQ(m_Requests.m_fTime, 0.0f);
  // The manager is a local of this test, so the application lets go of it before it is destroyed.
  m_App.SetSoundManager(nullptr);
}

TEST_F(AIUpdateTest, AWindUpWeaponPastHalfItsWindUpKeepsAimingAndFiring) {
  CSetupCharacter& c = Guard();
  CAIController& ai = *c.GetAI();
  CGameWeapon* weapon = c.GetGear().GetCurrentWeapon();
  ASSERT_NE(weapon, nullptr);
  // With a wind-up of 1, 0.4 left is past the half and 0.9 left is not.
  weapon->GetWeaponDef()->m_fWindup = 1.0f;
  // No shot leaves: the hold is what is looked at.
  c.GetMotion().m_fAttackDelay = 100.0f;
  // Only movement is asked for, so aiming and firing seen after a frame come from the hold.
  m_Requests.m_Ask = [](CAIController& asked) {
    asked.m_bMove = 1;
    asked.m_vMoveDir = Vec3{1, 0, 0};
    asked.m_fMoveSpeed = 1.0f;
  };
  // Sets the wind-up left by hand before the frame and tells whether the hold won: aim and fire
  // on, the asked move dropped.
  const auto held = [&](float windupLeft, float dt) {
    weapon->m_fWindupRemaining = windupLeft;
    ai.Update(dt);
    return ai.m_bAim && ai.m_bFire && !ai.m_bMove;
  };
  // With no aim asked for, the hold keeps the weapon on its present line, so the point is taken
  // before the first frame.
  const Vec3 along = c.GetPosition() + c.GetMotion().GetAimOffset();
  EXPECT_TRUE(held(0.4f, 0.1f));
  // The frame that sets the hold does not yet take its own 0.1 off.
  EXPECT_EQ(ai.m_fAimHold, 0.25f);
  EXPECT_EQ(ai.m_vAimAt, along);
  EXPECT_FALSE(c.IsMoving());
  // Early in the wind-up the hold stands still.
  EXPECT_TRUE(held(0.9f, 0.1f));
  // Nine tenths of the wind-up are left, so the hold is not run down by this frame either; what
  // remains of it still keeps the guard aiming and firing.
  EXPECT_EQ(ai.m_fAimHold, 0.25f);
  // Once the weapon is free it runs out: 0.15, 0.05, then below 0.
  EXPECT_TRUE(held(0.0f, 0.1f));
  EXPECT_TRUE(held(0.0f, 0.1f));
  EXPECT_FALSE(held(0.0f, 0.1f));
  EXPECT_TRUE(c.IsMoving());
}

TEST_F(AIUpdateTest, WithoutRunAndGunAnAIFiresStanding) {
  for (bool runAndGun : {false, true}) {
    SCOPED_TRACE(runAndGun);
    m_aMade.clear();
    CSetupCharacter& c = Guard();
    CAIController& ai = *c.GetAI();
    ai.m_bRunNGun = runAndGun ? 1 : 0;
    c.GetMotion().m_fAttackDelay = 100.0f;
    const Vec3 ahead = Ahead(c, 10);
    m_Requests.m_Ask = [ahead](CAIController& asked) {
      // The move goes along +x while the aim and the shot go along +z, so the requests compete.
      // Only the move gives way without the flag; aim and fire stand in both passes.
      asked.m_bMove = 1;
      asked.m_vMoveDir = Vec3{1, 0, 0};
      asked.m_fMoveSpeed = 1.0f;
      asked.m_bAim = 1;
      asked.m_vAimAt = ahead;
      asked.m_bFire = 1;
    };
    ai.Update(kFrame);
    EXPECT_EQ(c.IsMoving(), runAndGun);
    EXPECT_TRUE(c.IsAiming());
    EXPECT_TRUE(ai.m_bFire);
  }
}

TEST_F(AIUpdateTest, AShotTakenMakesTheAimPickANewMiss) {
  CSetupCharacter& c = Guard();
  CAIController& ai = *c.GetAI();
  // The aim request comes from the request task here, so the accuracy and target of the aim are
  // set by hand.
  ai.m_Aim.m_fAccuracy = 0.5f;
  ai.m_Aim.m_vTarget = Ahead(c, 10);
  const Vec3 ahead = Ahead(c, 10);
  m_Requests.m_Ask = [ahead](CAIController& asked) {
    asked.m_bAim = 1;
    asked.m_vAimAt = ahead;
    asked.m_bFire = 1;
  };
  // A marker value: exact equality after the frame shows that the miss was not picked again.
  const Vec3 unchanged{9, 9, 9};
  // A refused shot keeps the miss.
  c.GetMotion().m_fAttackDelay = 100.0f;
  ai.m_Aim.m_vAimOffset = unchanged;
  ai.Update(kFrame);
  EXPECT_EQ(ai.m_Aim.m_vAimOffset, unchanged);
  c.GetMotion().m_fAttackDelay = 0.0f;
  // The random source is scripted, so the new miss is the same in every run; the check asks only
  // that the marker is gone.
  m_Platform.m_Random.m_Floats = {1.0f, 0.0f, 0.5f};
  ai.Update(kFrame);
  EXPECT_NE(ai.m_Aim.m_vAimOffset, unchanged);
}

TEST_F(AIUpdateTest, HoldingStillStopsAndTakesCoverUntilCrouched) {
  CSetupCharacter& c = Guard();
  CAIController& ai = *c.GetAI();
  const Vec3 ahead = Ahead(c, 10);
  m_Requests.m_Ask = [ahead](CAIController& asked) {
    // Holding still is asked for together with a move and an aim, and must beat both.
    asked.m_bHoldStill = 1;
    asked.m_bMove = 1;
    asked.m_vMoveDir = Vec3{1, 0, 0};
    asked.m_fMoveSpeed = 1.0f;
    asked.m_bAim = 1;
    asked.m_vAimAt = ahead;
  };
  // The character already has move input before the frame, so standing still afterwards means the
  // frame stopped it and did not merely ignore the new request.
  c.GetMotion().SetMoveInput({1, 0, 0}, 1.0f);
  ai.Update(kFrame);
  EXPECT_FALSE(c.IsMoving());
  EXPECT_FALSE(c.IsAiming());
  // No wall to crouch behind: still standing.
  EXPECT_TRUE(ai.m_bTurning);
  // The guard is crouched by hand, as nothing here lets the controller do it; the next frame then
  // ends the turning.
  c.GetPuppet()->Crouch();
  ai.Update(kFrame);
  EXPECT_FALSE(ai.m_bTurning);
}

TEST_F(AIUpdateTest, TheCooldownRunsOnlyUncloakedAndWithoutInvisibilityACreatureDives) {
  CSetupCharacter& c = Guard();
  CAIController& ai = *c.GetAI();
  ai.m_fInvisDuration = 2.0f;
  ai.m_fInvisCooldown = 5.0f;
  m_Requests.m_Ask = [](CAIController& asked) { asked.m_bWantInvisible = 1; };
  // Both values are found whole, 2 and 5: the frame that starts them takes none of its 0.1 off.
  ai.Update(0.1f);
  EXPECT_EQ(c.GetVitals().m_afStatusTimers[CGameCharacter::kStatusInvisible], 2.0f);
  EXPECT_EQ(ai.m_fInvisTimer, 5.0f);
  // At a cloak of 1 the cooldown stands at 5; at 0.5 it runs again, 5 - 0.1 = 4.9.
  c.m_fCloak = 1.0f;
  ai.Update(0.1f);
  EXPECT_EQ(ai.m_fInvisTimer, 5.0f);
  c.m_fCloak = 0.5f;
  ai.Update(0.1f);
  EXPECT_FLOAT_EQ(ai.m_fInvisTimer, 4.9f);

  // A duration of 0 rules invisibility out, and the same request now leads to a dive. About 4.9 of
  // the invisibility cooldown is left, so the dive does not wait for it.
  ai.m_fInvisDuration = 0.0f;
  c.GetMotion().m_fSubmergeDur = 1.0f;
  for (int dive = 0; dive < 2; ++dive) {
    // Set anew in each pass so that the character may submerge again; the second pass shows that
    // one dive does not block the next.
    c.GetMotion().m_fSubmergeTimer = 10.0f;
    ASSERT_TRUE(c.GetMotion().CanSubmerge());
    ai.Update(0.1f);
    EXPECT_TRUE(c.GetMotion().IsSubmerged()) << dive;
  }
}

TEST_F(AIUpdateTest, TheAggressionScriptRunsOncePerEntryIntoCombat) {
  CSetupCharacter& c = Guard();
  CAIController& ai = *c.GetAI();
  // Setup, which would look the script up, is not called in this test.
  ai.m_pOnAggroScript = c.m_Scripts.FindScript("OnAggro");
  // Returns the total of runs so far, not those of this order alone: the fixture makes the script
  // non-exclusive, so earlier runs stay listed.
  const auto order = [&](u32 mode) {
    ai.SetOrder(static_cast<i32>(mode), 0x7FFFFFFF, nullptr);
    ai.Update(kFrame);
    return Runs(c, "OnAggro");
  };
  // The first order enters combat and starts run 1. Flank and attack change modes within combat
  // and add none. Shoot leaves combat, so hunt enters it again and starts run 2.
  EXPECT_EQ(order(kAIModeAttack), 1u);
  EXPECT_EQ(order(kAIModeFlank), 1u);
  EXPECT_EQ(order(kAIModeAttack), 1u);
  EXPECT_EQ(order(kAIModeShoot), 1u);
  EXPECT_FALSE(ai.IsInCombat());
  EXPECT_EQ(order(kAIModeHunt), 2u);
}

TEST_F(AIUpdateTest, TwoPendingLinesSpeakInPriorityOrderOnePerFrame) {
  CSetupCharacter& c = Guard();
  CAIController& ai = *c.GetAI();
  const CDBNodePtr lines = m_Level.GetOrAddChild("lines");
  lines->SetString("a", "ai.line");
  // All lines share one node, so only their priority can decide which is spoken first.
  for (SAISpeechLine& line : ai.m_aSpeech) line.m_pLines = lines;
  // Requested first but spoken second: the order of the requests does not count.
  ai.RequestSpeech(kSpeechEnemySighted, nullptr);
  ai.RequestSpeech(kSpeechWhatWasThat, nullptr);
  ai.Update(kFrame);
  EXPECT_FALSE(ai.m_aSpeech[kSpeechWhatWasThat].m_bPending);
  EXPECT_TRUE(ai.m_aSpeech[kSpeechEnemySighted].m_bPending);
  ai.Update(kFrame);
  EXPECT_FALSE(ai.m_aSpeech[kSpeechEnemySighted].m_bPending);
}

TEST_F(AIUpdateTest, AnAlertChangeSoundsOnlyWhenHostileToThePlayerAndAlwaysRestartsTheClock) {
  CSoundManager sounds;
  m_App.SetSoundManager(&sounds);
  CSetupCharacter& c = Guard();
  CAIController& ai = *c.GetAI();
  CSetupCharacter& player = Make(Copy("player"), true);
  c.SetFaction(kFactionBandit);
  player.SetFaction(kFactionArtemis);
  const CDBNodePtr sample = m_App.Node("/setup_tests.entries.plain");
  CDBResource* resource = KindCast<CDBResource>(sample.Get());
  ASSERT_NE(resource, nullptr);
  // A resource without an object gets an empty sample, so that there is something to play; one it
  // already has is kept.
  if (!resource->GetObject()) resource->SetObject(TSmartPtr<CSample>(new CSample()).Get());
  ai.m_pSndCurious = ai.m_pSndAlerted = sample;
  i32 state = kAlertCurious;
  // The state is captured by reference, so changing the variable later changes what the next frame
  // asks for.
  m_Requests.m_Ask = [&state](CAIController& asked) { asked.m_iAlertState = state; };
  ai.m_fAlertStateTime = 3.0f;
  ai.Update(kFrame);
  EXPECT_EQ(sounds.GetActiveList().GetCount(), 1u);
  EXPECT_EQ(ai.GetAlertStateTime(), 0.0f);
  // The state asked for is now the current one, so no second sound starts and the clock runs on
  // from 0 by one frame.
  ai.Update(kFrame);
  EXPECT_EQ(sounds.GetActiveList().GetCount(), 1u);
  EXPECT_FLOAT_EQ(ai.GetAlertStateTime(), kFrame);
  // A friendly player: the clock restarts without a sound.
  player.SetFaction(kFactionBandit);
  state = kAlertAlerted;
  ai.Update(kFrame);
  EXPECT_EQ(sounds.GetActiveList().GetCount(), 1u);
  EXPECT_EQ(ai.GetAlertStateTime(), 0.0f);
  m_App.SetSoundManager(nullptr);
}

TEST_F(AIUpdateTest, ASniperPerceivesFarNarrowAndAlertWhateverItsTasksSet) {
  CSetupCharacter& c = Guard();
  CAIController& ai = *c.GetAI();
  ai.m_bGuardSniper = 1;
  m_Requests.m_Ask = [](CAIController& asked) {
    asked.m_Senses.m_fViewRange = 5.0f;
    asked.m_Senses.m_fViewCos = 0.1f;
    asked.m_Senses.m_fAlertness = 0.2f;
  };
  // The task writes 5, 0.1 and 0.2 during the frame, so the sniper's values must be applied after
  // the tasks have run. A view cosine of 0.99 is a cone of about 8 degrees to each side.
  ai.Update(kFrame);
  EXPECT_EQ(ai.m_Senses.m_fViewRange, 20.0f);
  EXPECT_EQ(ai.m_Senses.m_fViewCos, 0.99f);
  EXPECT_EQ(ai.m_Senses.m_fAlertness, 1.0f);
  // Not a sniper: the tasks' values stand.
  ai.m_bGuardSniper = 0;
  ai.Update(kFrame);
  EXPECT_EQ(ai.m_Senses.m_fViewRange, 5.0f);
}

TEST_F(AIUpdateTest, AGuardSniperFightsWithTheCombatBlocksView) {
  CSetupCharacter& c = Guard();
  CAIController& ai = *c.GetAI();
  CSetupCharacter& enemy = Make(Copy("enemy"));
  c.SetFaction(kFactionBandit);
  enemy.SetFaction(kFactionArtemis);
  ai.m_bGuardSniper = 1;
  ai.m_fCombatDOV = 25.0f;
  ai.m_fCombatFOV = -0.25f;
  CAIPerception* record = ai.m_Senses.AddPerception(&enemy, kPerceptionEnemy);
  // The record makes the enemy known to the senses before the attack is ordered.
  record->m_fAwareness = 0.5f;
  record->m_fThreat = 1.0f;
  ai.SetOrder(static_cast<i32>(kAIModeAttack), 0x7FFFFFFF, nullptr);
  ai.Update(kFrame);
  // Without a running attack the view values below would say nothing about combat, so the test
  // ends here if it did not start.
  ASSERT_TRUE(ai.m_CombatAttack.IsRunning());
  // The guard flag is still set, but it does not make the guard a sniper during the attack; 25 and
  // -0.25 then replace the sniper's 20 and 0.99.
  EXPECT_FALSE(ai.IsSniper());
  EXPECT_EQ(ai.m_Senses.m_fViewRange, 25.0f);
  EXPECT_EQ(ai.m_Senses.m_fViewCos, -0.25f);
}

/// The world query tests' room: a block stands in cell (5, 3), half a unit
/// along +x from (4.5, 3.5).
class AIHoldStillTest : public AIUpdateFixture {
 protected:
  AIHoldStillTest() {
    // Read in from cell (0, 0) along +x and +z, so the tiles' cells keep their own numbers in the
    // world's grid.
    m_World->m_Grid.ReadTiles(m_Tiles.MakeTiles(TileFixture("queries.tiles")), CWorldGrid::MakeKey(0, 0), 20, {1, 0},
                              {0, 1});
  }

  STileDatabase m_Tiles;
};

TEST_F(AIHoldStillTest, CoverIsTakenTowardTheNoticedRecordOrBehind) {
  struct SCase {
    const char* name;
    Vec3 forward;
    bool noticed;
    bool crouched;
  };
  // All three guards stand at (4.5, 3.5), with the block on their +x side. Facing -x, the block is
  // behind and gives cover. Facing +z, behind is the open -z side and the guard stays up. The
  // third faces +z as well, but its noticed record at (12, 3.5) lies along +x, so cover is looked
  // for that way and the block is found.
  const SCase cases[] = {{"behind, toward the block", {-1, 0, 0}, false, true},
                         {"behind, into the open", {0, 0, 1}, false, false},
                         {"toward the noticed record", {0, 0, 1}, true, true}};
  for (const SCase& t : cases) {
    SCOPED_TRACE(t.name);
    m_aMade.clear();
    CSetupCharacter& c = Guard();
    Matrix43 transform = kMatrix43Identity;
    // Up cross forward gives the side row and keeps the rotation proper: (1, 0, 0) for a forward
    // of +z, (0, 0, 1) for one of -x.
    transform[0] = Normalise(Cross(Vec3{0, 1, 0}, t.forward));
    transform[2] = t.forward;
    transform[3] = Vec3{4.5f, 0, 3.5f};
    c.SetTransform(transform);
    c.UpdateTransform(nullptr, 0);
    CAIController& ai = *c.GetAI();
    // Made in every case, so that only the record in the senses sets the third one apart.
    CSetupCharacter& enemy = Make(Copy("enemy"));
    if (t.noticed) {
      CAIPerception* record = ai.m_Senses.AddPerception(&enemy, kPerceptionEnemy);
      // The same z as the guard's, so the direction to the record is exactly +x.
      record->m_vLastKnownPos = Vec3{12, 0, 3.5f};
      ai.m_Senses.m_pNoticed = record;
    }
    m_Requests.m_Ask = [](CAIController& asked) { asked.m_bHoldStill = 1; };
    ai.Update(kFrame);
    EXPECT_EQ(c.GetPuppet()->IsCrouched(true), t.crouched);
    // A guard that found cover is done turning; one still standing goes on.
    EXPECT_EQ(ai.m_bTurning != 0, !t.crouched);
  }
}

}  // namespace
}  // namespace vost::test
