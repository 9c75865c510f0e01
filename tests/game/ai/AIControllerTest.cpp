// The controller: a fresh one's values, the sniper and range queries, the
// threat position, claiming grid cells, the chance roll, stopping a task
// list, finding a suspicion and its end with its character.

#include "AITestSupport.h"

#include <gtest/gtest.h>

namespace vost::test {
namespace {

// Drives an AI controller through the character that owns it: the tests add characters to the
// fixture's world, take the controller from GetAI() and then call one query or operation at a
// time, setting members directly where a state is needed. The claim tests share the world's grid
// between controllers. A claim is recorded twice, as the character in the cell and as the key in
// the controller, so both sides are checked. The chance roll reads its draws from a queue in the
// test platform, and the task test uses small tasks of its own in the controller's behaviour list.
class AIControllerTest : public AIFixture {};

TEST_F(AIControllerTest, AFreshControllerHoldsItsConstructionValues) {
  TSmartPtr<CGameCharacter> character = AddCharacter();
  CAIController& ai = *character->GetAI();
  // The character holds the one reference and the plain C++ reference here adds none, so dropping
  // the character also ends its controller.
  EXPECT_EQ(ai.m_uiRefCnt, 1u);
  EXPECT_EQ(ai.GetRTTI(), &IObject::ms_RTTI);
  EXPECT_EQ(ai.m_pCharacter, character.Get());
  EXPECT_FALSE(ai.IsInCombat());
  EXPECT_EQ(ai.GetAlertState(), kAlertCalm);
  EXPECT_EQ(ai.GetAlertStateTime(), 0.0f);
  EXPECT_EQ(ai.GetThreatObject(), nullptr);
  EXPECT_EQ(ai.GetThreatPosition(), (Vec3{0, 0, 0}));
  EXPECT_EQ(ai.GetViewCos(), 0.67f);
  EXPECT_EQ(ai.GetViewRange(), 10.0f);
  EXPECT_EQ(ai.GetKeepActiveRange(), 20.0f);
  EXPECT_EQ(ai.GetWakeRange(), 20.0f);
  EXPECT_FALSE(ai.IsSniper());
  EXPECT_EQ(ai.m_vHomePos, (Vec3{0, 0, 0}));
  EXPECT_EQ(ai.m_vHomeDir, (Vec3{1, 0, 0}));
  EXPECT_EQ(ai.m_vFaceDir, (Vec3{1, 0, 0}));
  EXPECT_EQ(ai.m_Senses.m_vViewDir, (Vec3{1, 0, 0}));
  EXPECT_EQ(ai.m_Senses.m_bViewDirDirty, 1);
  // No claim is held yet; the value is spelled out here, while the claim tests compare with
  // kNoCell.
  EXPECT_EQ(ai.m_uClaimedCell, 0xFFFFFFFFu);
  EXPECT_EQ(ai.m_Brain.m_uMode, kAIModeNone);
  EXPECT_EQ(ai.GetAlertness(), 0.0f);
  EXPECT_EQ(ai.GetAimProgress(), 0.0f);
  EXPECT_TRUE(ai.m_strTask.IsEmpty());
  EXPECT_TRUE(ai.m_pPatrolPath.IsNull());
  EXPECT_TRUE(ai.m_Senses.m_aStimuli.IsEmpty() && ai.m_Senses.m_aPerceptions.IsEmpty() &&
              ai.m_Senses.m_aAllies.IsEmpty());
  // Both path searches exist from construction on, before any task has asked for a path.
  EXPECT_TRUE(ai.m_pPathSearch && ai.m_pThreatPathSearch);
  EXPECT_FALSE(ai.m_bMove || ai.m_bAim || ai.m_bFire || ai.m_bFace || ai.m_bHoldStill || ai.m_bWantInvisible);
  ai.SetPatrolOneWay(true);
  EXPECT_EQ(ai.m_bPatrolOneWay, 1);
  // Nothing to ask about answers 1; its own faction is no enemy.
  EXPECT_EQ(ai.GetAwareness(nullptr, nullptr), kRelationNone);
  EXPECT_FALSE(ai.IsHostile(character.Get()));
}

// Being a sniper depends on the definition and the mode together. The wake range is 40 just for a
// current sniper, while the keep-active range is also 40 in a fight. So sniper_guard going from
// idle to hunt stops being a sniper: its wake range drops from 40 to 20 and its keep-active range
// stays at 40.
TEST_F(AIControllerTest, TheSniperFlagsDecideTheSniperAndTheRanges) {
  struct SCase {
    const char* def;
    u32 mode;
    bool sniper;
    float keepActive;
    float wake;
  };
  const SCase cases[] = {
      {"guard", kAIModeNone, false, 20, 20},         {"guard", kAIModeAttack, false, 40, 20},
      {"sniper_guard", kAIModeIdle, true, 40, 40},   {"sniper_guard", kAIModeHunt, false, 40, 20},
      {"combat_sniper", kAIModeIdle, false, 20, 20}, {"combat_sniper", kAIModeInvestigate, false, 20, 20},
      {"combat_sniper", kAIModeFlee, true, 40, 40},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(std::string(c.def) + " mode " + std::to_string(c.mode));
    TSmartPtr<CGameCharacter> character = AddCharacter(c.def);
    CAIController& ai = *character->GetAI();
    // Writing the mode straight into the brain runs no mode change, so the answers below must come
    // from the mode and the definition alone.
    ai.m_Brain.m_uMode = c.mode;
    // kAIModeCombat is a mask: a mode counts as combat when it shares a bit with it, not when it
    // equals it.
    EXPECT_EQ(ai.IsInCombat(), (c.mode & kAIModeCombat) != 0);
    EXPECT_EQ(ai.IsSniper(), c.sniper);
    EXPECT_EQ(ai.GetKeepActiveRange(), c.keepActive);
    EXPECT_EQ(ai.GetWakeRange(), c.wake);
  }
}

TEST_F(AIControllerTest, TheThreatPositionIsKnownOnlyWhileAlerted) {
  TSmartPtr<CGameCharacter> character = AddCharacter();
  CAIController& ai = *character->GetAI();
  TSmartPtr<CAIPerception> threat(new CAIPerception(nullptr, kPerceptionEnemy, m_pWorld.Get()));
  TSmartPtr<CAIPerception> noticed(new CAIPerception(nullptr, kPerceptionDisturbance, m_pWorld.Get()));
  // The two records get different cells, so the position returned tells which record answered.
  threat->m_vEstimatedCell = Vec3{3.5f, 1, 4.5f};
  noticed->m_vEstimatedCell = Vec3{-2.5f, 0, 7.5f};
  ai.m_Senses.m_aPerceptions.Append(threat);
  ai.m_Senses.m_aPerceptions.Append(noticed);
  // Threat and noticed only point at records; the list and the local smart pointers keep them
  // alive.
  ai.m_Senses.m_pThreat = threat.Get();
  ai.m_Senses.m_pNoticed = noticed.Get();
  EXPECT_EQ(ai.GetThreatObject(), threat.Get());
  for (i32 state : {kAlertCalm, kAlertCurious, kAlertFleeing}) {
    ai.m_iAlertState = state;
    EXPECT_EQ(ai.GetThreatPosition(), (Vec3{0, 0, 0})) << state;
  }
  ai.m_iAlertState = kAlertAlerted;
  EXPECT_EQ(ai.GetThreatPosition(), threat->m_vEstimatedCell);

  // The threat record gone: the noticed one's; both gone: zero.
  threat.Reset();
  // The threat was appended first, so it is entry 0. With the local pointer already reset, this
  // drops the last reference, and the threat pointer then reads null without being cleared by
  // hand.
  ai.m_Senses.m_aPerceptions.RemoveAt(0);
  EXPECT_EQ(ai.GetThreatObject(), nullptr);
  EXPECT_EQ(ai.GetThreatPosition(), (Vec3{-2.5f, 0, 7.5f}));
  noticed.Reset();
  ai.m_Senses.m_aPerceptions.Clear();
  EXPECT_EQ(ai.GetThreatPosition(), (Vec3{0, 0, 0}));
}

TEST_F(AIControllerTest, TwoControllersClaimingOneCell) {
  // Brings the row of cells into the grid first. A key without a cell is granted with no occupant,
  // as the next test shows, and then no claim could be refused.
  for (i32 x = 0; x < 16; ++x) Cell(x, 0);
  TSmartPtr<CGameCharacter> first = AddCharacter();
  TSmartPtr<CGameCharacter> second = AddCharacter();
  CAIController& a = *first->GetAI();
  CAIController& b = *second->GetAI();
  const u32 cell = Key(5, 0);

  EXPECT_TRUE(a.ClaimCell(cell));
  EXPECT_EQ(a.m_uClaimedCell, cell);
  EXPECT_EQ(Cell(5, 0).m_Character.Get(), first.Get());
  // Claiming the held cell again succeeds, because its occupant is the claimant itself.
  EXPECT_TRUE(a.ClaimCell(cell));
  EXPECT_FALSE(b.ClaimCell(cell));
  // A refused claim leaves the loser without a claim, so it never believes it holds a cell marked
  // for another.
  EXPECT_EQ(b.m_uClaimedCell, CAIController::kNoCell);

  // A new claim frees the old one in the same call.
  EXPECT_TRUE(a.ClaimCell(Key(6, 0)));
  EXPECT_EQ(Cell(5, 0).m_Character.Get(), nullptr);
  EXPECT_EQ(Cell(6, 0).m_Character.Get(), first.Get());
  EXPECT_TRUE(b.ClaimCell(cell));
  EXPECT_FALSE(a.ClaimCell(cell));

  // Released, the cell is free again.
  b.ReleaseCell();
  EXPECT_EQ(b.m_uClaimedCell, CAIController::kNoCell);
  EXPECT_EQ(Cell(5, 0).m_Character.Get(), nullptr);
  EXPECT_TRUE(a.ClaimCell(cell));

  // The character's own cell (it stands at the origin) is granted and keeps
  // the previous claim; no cell at all is refused.
  EXPECT_TRUE(a.ClaimCell(Key(0, 0)));
  EXPECT_EQ(a.m_uClaimedCell, cell);
  // The grant for the own cell writes no occupant: a true result does not mean that the cell was
  // marked.
  EXPECT_EQ(Cell(0, 0).m_Character.Get(), nullptr);
  EXPECT_FALSE(a.ClaimCell(CAIController::kNoCell));
  EXPECT_EQ(a.m_uClaimedCell, cell);

  // Once the holder is destroyed (its controller with it), the cell is free.
  EXPECT_FALSE(b.ClaimCell(cell));
  // The weak pointer shows that the controller itself is gone, not just its character.
  TWeakPtr<CAIController> weak(first->GetAI());
  first.Reset();
  EXPECT_EQ(weak.Get(), nullptr);
  // Nobody called ReleaseCell() for the dead holder; the second controller, refused a moment ago,
  // now gets the cell.
  EXPECT_TRUE(b.ClaimCell(cell));
  EXPECT_EQ(Cell(5, 0).m_Character.Get(), second.Get());
}

TEST_F(AIControllerTest, AKeyOutsideTheGridIsGrantedWithoutAnOccupant) {
  Cell(0, 0);
  TSmartPtr<CGameCharacter> character = AddCharacter();
  TSmartPtr<CGameCharacter> other = AddCharacter();
  const u32 far = Key(500, 500);
  EXPECT_TRUE(character->GetAI()->ClaimCell(far));
  EXPECT_EQ(character->GetAI()->m_uClaimedCell, far);
  // The two lookups differ for a key outside the grid: the one for writing returns null, the one
  // for reading returns a default cell. An occupant written to that default would show up under
  // every outside key.
  EXPECT_EQ(m_pWorld->m_Grid.FindCellToWrite(far), nullptr);
  EXPECT_EQ(m_pWorld->m_Grid.FindCell(far).m_Character.Get(), nullptr);
  // Nothing marks the shared default cell, so no other key is refused.
  EXPECT_TRUE(other->GetAI()->ClaimCell(Key(600, 600)));
  // Outside the grid a claim excludes nobody: the first controller still holds this same key.
  EXPECT_TRUE(other->GetAI()->ClaimCell(far));
}

// The low 15 bits give 0 to 32767, and the roll succeeds up to and including the percentage's
// share of 32768. One percent is 327.68, so 327 passes and 328 fails. Zero percent still succeeds
// on a draw of 0, so a roll that must fail needs a negative percentage. A draw of -1 has all bits
// set and counts as 32767.
TEST_F(AIControllerTest, TheChanceRollTakesTheLow15BitsOfADraw) {
  struct SCase {
    i32 percent;
    i32 draw;
    bool result;
  };
  const SCase cases[] = {
      {100, 0x7FFF, true},
      {100, -1, true},
      {1000000, 0x7FFF, true},
      {0x7FFFFFFF, 0x7FFF, true},
      {-1, 0, false},
      {-1, 0x7FFF, false},
      {0, 0, true},
      {0, 1, false},
      {0, 0x18000, true},
      {50, 16384, true},
      {50, 16385, false},
      {50, 0x12345678 & ~0x7FFF, true},
      {1, 327, true},
      {1, 328, false},
      {99, 32440, true},
      {99, 32441, false},
  };
  for (const SCase& c : cases) {
    m_Platform.m_Random.m_Signed.push_back(c.draw);
    EXPECT_EQ(CAIController::RollChance(c.percent), c.result) << c.percent << " " << c.draw;
  }
  // Rolls whose percentage alone settles the result, such as 100 or -1, also take their draw, so
  // the sequence of random numbers does not depend on the percentage.
  EXPECT_TRUE(m_Platform.m_Random.m_Signed.empty());
}

class CListedTask : public CAITask {
 public:
  explicit CListedTask(const char* name) : CAITask(false, name) {}
  // Hands out the address of the list's head rather than the first task, and null while the task
  // has no controller.
  CAITask** GetTaskList() override { return GetController() ? &GetController()->m_pBehaviourTasks : nullptr; }
};

TEST_F(AIControllerTest, StoppingAListResetsOnlyItsRunningTasks) {
  TSmartPtr<CGameCharacter> character = AddCharacter();
  CAIController& ai = *character->GetAI();
  // Declared after the character, the tasks are destroyed before it, while the controller whose
  // list they are in still exists.
  CListedTask a("a"), b("b"), c("c");
  for (CListedTask* task : {&a, &b, &c}) task->Register(&ai);
  a.Start(&a);
  c.Start(&a);
  // This task was never started, so its success is recorded for the null object.
  b.Finish(true);
  // With null as the exception, every running task in the list is reset.
  CAIController::StopTasksExcept(&ai.m_pBehaviourTasks, nullptr);
  EXPECT_FALSE(a.IsRunning() || c.IsRunning());
  // A reset task forgets whom it ran for, so it reads as done for null rather than for the object
  // it was started with.
  EXPECT_TRUE(a.IsDoneFor(nullptr) && c.IsDoneFor(nullptr));
  // The stopped one kept its run's result.
  EXPECT_TRUE(b.SucceededFor(nullptr));

  a.Start(&b);
  c.Start(&b);
  // The spared task keeps both its run and the object it runs for.
  CAIController::StopTasksExcept(&ai.m_pBehaviourTasks, &c);
  EXPECT_FALSE(a.IsRunning());
  EXPECT_TRUE(c.IsRunningFor(&b));
}

TEST_F(AIControllerTest, ASuspicionIsFoundByItsCharacterAndTheNullObjectFindsAGoneOne) {
  TSmartPtr<CGameCharacter> character = AddCharacter();
  TSmartPtr<CGameCharacter> one = AddCharacter();
  TSmartPtr<CGameCharacter> two = AddCharacter();
  CAIController& ai = *character->GetAI();
  for (CGameCharacter* other : {one.Get(), two.Get()}) {
    ai.m_Senses.m_aSuspicions.Append(TSmartPtr<CAIContact>(new CAIContact(other, m_pWorld.Get())));
  }
  EXPECT_EQ(ai.m_Senses.FindSuspicion(two.Get()), ai.m_Senses.m_aSuspicions[1].Get());
  // While both characters live, no entry has a null object, so null finds nothing.
  EXPECT_EQ(ai.m_Senses.FindSuspicion(nullptr), nullptr);
  EXPECT_EQ(ai.m_Senses.FindSuspicion(character.Get()), nullptr);
  two.Reset();
  // The contact does not keep its character alive. Its reference turns null while the entry stays
  // at index 1, which is why a search for null now matches it.
  EXPECT_EQ(ai.m_Senses.FindSuspicion(nullptr), ai.m_Senses.m_aSuspicions[1].Get());
  EXPECT_EQ(ai.m_Senses.m_aSuspicions[0]->m_fSuspicion, 0.0f);
}

}  // namespace
}  // namespace vost::test
