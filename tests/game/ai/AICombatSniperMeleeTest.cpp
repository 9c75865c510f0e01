// The sniper's and the melee fighter's combat states: where each stands
// still, seeks a position, changes weapons and fires; and the order the
// behaviours keep in the controller's list.

#include "AIActionTestSupport.h"
#include "ai/AICombatMelee.h"
#include "ai/AICombatSniper.h"
#include "ai/AIInvestigate.h"
#include "ai/AIPerception.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameWeapon.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vost::test {
namespace {

constexpr float kStep = 0.25f;

class SniperMeleeTest : public ActionFixture {
 protected:
  SniperMeleeTest() {
    Load(VOST_SOURCE_DIR "/tests/game/ai/data/invest", "weapons.hxx");
    m_pRecord = m_AI.m_Senses.AddPerception(m_pEnemy.Get(), kPerceptionEnemy);
    m_AI.m_Senses.m_pNoticed = m_pRecord;
    m_AI.m_Senses.m_pThreat = m_pRecord;
    Put(10.0f);
  }

  /// The enemy believed, and last known, `distance` east of the guard.
  void Put(float distance) {
    const Vec3 at{0.5f + distance, 0, 0.5f};
    m_pRecord->m_vEstimatedPos = m_pRecord->m_vEstimatedCell = m_pRecord->m_vLastKnownCell = at;
  }
  /// A weapon of the test definition `name`, carried by the guard.
  CGameWeapon* Arm(const char* name) {
    struct CMade : public CGameWeapon {
      explicit CMade(CWorld* world) {
        m_pWorld = world;
        SetSceneNode(TSmartPtr<CSGNode>(new CSGNode()).Get());
      }
    };
    const CDBNodePtr def = Node((String("/invest_tests.") + name).GetCStr());
    TSmartPtr<CGameWeapon> weapon(new CMade(m_pWorld.Get()));
    weapon->SetDef(def);
    weapon->m_pWeaponDef = KindCast<CDBGameWeaponDef>(def.Get());
    EXPECT_TRUE(weapon->m_pWeaponDef) << name;
    m_pWorld->AttachObject(weapon.Get());
    m_pGuard->GetGear().AddWeapon(weapon.Get());
    return weapon.Get();
  }

  TSmartPtr<CActionCharacter> m_pGuard = Place({0.5f, 0, 0.5f});
  TSmartPtr<CActionCharacter> m_pEnemy = Place({20.5f, 0, 0.5f});
  CAIController& m_AI = m_pGuard->AI();
  CAIPerception* m_pRecord = nullptr;
  const CAIToken m_Token{m_pEnemy.Get()};
};

TEST_F(SniperMeleeTest, ASniperHoldsStillUntilItsEnemyComesWithinSeven) {
  Arm("far");
  m_pGuard->GetGear().SelectWeapon(0);
  CAISniperAttack& sniper = m_AI.m_SniperAttack;
  const CAIToken self(&sniper);
  Put(7.0f);
  sniper.Start(m_Token);
  ASSERT_TRUE(sniper.IsRunningFor(m_Token));
  EXPECT_EQ(sniper.m_fCoverDelay, 2.0f);
  // Exactly 7 away is not close: twice the reposition delay and no search;
  // unseen, the enemy is only aimed at.
  for (int i = 0; i < 40; ++i) sniper.Update(kStep);
  EXPECT_FALSE(m_AI.m_FindCombatPos.IsRunning());
  EXPECT_FALSE(m_AI.m_bMove);
  EXPECT_EQ(sniper.m_fReposTimer, -10.0f);
  EXPECT_TRUE(m_AI.m_Aim.IsRunningFor(self));
  EXPECT_FALSE(m_AI.m_Shoot.IsRunning());

  // A start for the same token keeps the timers.
  sniper.Start(m_Token);
  EXPECT_EQ(sniper.m_fReposTimer, -10.0f);

  // A far alarm noticed: "Grenade", but still no search.
  CAIPerception* alarm = m_AI.m_Senses.AddPerception(nullptr, kPerceptionAlarm);
  alarm->m_vLastKnownCell = Vec3{15.5f, 0, 0.5f};
  m_AI.m_Senses.m_pNoticed = alarm;
  sniper.Update(kStep);
  EXPECT_TRUE(m_AI.m_aSpeech[kSpeechGrenade].m_bPending);
  EXPECT_EQ(sniper.m_fReposTimer, -kStep);
  EXPECT_FALSE(m_AI.m_FindCombatPos.IsRunning());
  m_AI.m_Senses.m_pNoticed = m_pRecord;
  sniper.Update(kStep);
  sniper.Update(kStep);
  EXPECT_FALSE(m_AI.m_FindCombatPos.IsRunning());

  // The first update with the enemy closer than 7 seeks.
  Put(6.9f);
  sniper.Update(kStep);
  EXPECT_TRUE(m_AI.m_FindCombatPos.IsRunningFor(CAIToken(m_pRecord)));
  EXPECT_EQ(sniper.m_fReposTimer, m_AI.m_fReposDelay);
}

TEST_F(SniperMeleeTest, MeleeTakesTheCloseWeaponBelowThreeAndTheFarOneFromThree) {
  const CGameWeapon* close = Arm("close");
  const CGameWeapon* far = Arm("far");
  m_pGuard->GetGear().SelectWeapon(0);
  CAIMeleeAttack& melee = m_AI.m_MeleeAttack;
  Put(2.75f);
  melee.Start(m_Token);
  melee.Update(kStep);
  EXPECT_EQ(m_pGuard->GetGear().GetCurrentWeapon(), close);
  EXPECT_EQ(melee.m_fWeaponTimer, 1.0f);
  // The walk toward the threat keeps within the weapon's AI distances.
  EXPECT_TRUE(m_AI.m_FindMeleePos.IsRunningFor(CAIToken(m_pRecord)));
  EXPECT_EQ(m_AI.m_FindMeleePos.m_fMinDistance, 0.0f);
  EXPECT_EQ(m_AI.m_FindMeleePos.m_fMaxDistance, 2.0f);

  const struct {
    float m_fDistance;
    int m_iUpdates;
    const CGameWeapon* m_pWeapon;
    float m_fTimer;
  } steps[] = {
      {3.0f, 3, close, 0.25f},  // a kept choice holds 1 s
      {3.0f, 1, far, 2.0f},     // from 3 on, the far one
      {2.75f, 7, far, 0.25f},   // a change holds 2 s
      {2.75f, 1, close, 2.0f},  // below 3, the close one
  };
  for (const auto& s : steps) {
    Put(s.m_fDistance);
    for (int i = 0; i < s.m_iUpdates; ++i) melee.Update(kStep);
    EXPECT_EQ(m_pGuard->GetGear().GetCurrentWeapon(), s.m_pWeapon) << s.m_fDistance << " " << s.m_iUpdates;
    EXPECT_EQ(melee.m_fWeaponTimer, s.m_fTimer) << s.m_fDistance << " " << s.m_iUpdates;
  }
  // Unseen, the threat is aimed at but never struck.
  EXPECT_FALSE(m_AI.m_Shoot.IsRunning());
  EXPECT_TRUE(m_AI.m_Aim.IsRunningFor(CAIToken(&melee)));
}

TEST_F(SniperMeleeTest, MeleeStrikesAnEnemyOnlyFromTheMinimumToTheMaximumPlusOne) {
  Arm("far");
  m_pGuard->GetGear().SelectWeapon(0);
  m_pRecord->m_bVisible = 1;
  CAIMeleeAttack& melee = m_AI.m_MeleeAttack;
  // A clear alarm within reach is watched, not struck.
  const struct {
    float m_fDistance;
    i32 m_iKind;
    bool m_bStrikes;
  } cases[] = {{2.75f, kPerceptionEnemy, false},
               {3.0f, kPerceptionEnemy, true},
               {13.0f, kPerceptionEnemy, true},
               {13.25f, kPerceptionEnemy, false},
               {3.0f, kPerceptionAlarm, false}};
  for (const auto& c : cases) {
    for (CAITask* task : {static_cast<CAITask*>(&melee), static_cast<CAITask*>(&m_AI.m_Shoot),
                          static_cast<CAITask*>(&m_AI.m_Aim), static_cast<CAITask*>(&m_AI.m_FindMeleePos)}) {
      task->Reset();
    }
    Put(c.m_fDistance);
    m_pRecord->m_eKind = c.m_iKind;
    melee.Start(m_Token);
    melee.Update(kStep);
    EXPECT_EQ(m_AI.m_Shoot.IsRunningFor(CAIToken(&melee)), c.m_bStrikes) << c.m_fDistance;
    const CAIToken aimer = c.m_bStrikes ? CAIToken(&m_AI.m_Shoot) : CAIToken(&melee);
    EXPECT_TRUE(m_AI.m_Aim.IsRunningFor(aimer)) << c.m_fDistance;
    EXPECT_EQ(melee.m_fWeaponTimer, 1.0f) << c.m_fDistance;
  }
  // While the strike goes on nothing else is decided.
  m_pRecord->m_eKind = kPerceptionEnemy;
  Put(3.0f);
  melee.Reset();
  melee.Start(m_Token);
  melee.Update(kStep);
  ASSERT_TRUE(m_AI.m_Shoot.IsRunning());
  Put(1.0f);
  melee.Update(kStep);
  EXPECT_TRUE(m_AI.m_Shoot.IsRunningFor(CAIToken(&melee)));
  EXPECT_EQ(melee.m_fWeaponTimer, 1.0f);
}

TEST_F(SniperMeleeTest, TheBehaviourListKeepsTheOrderOfRegistration) {
  // Head to tail; the kinds built so far must appear in this order.
  const std::vector<std::string> order = {"MeleeAttack", "sniperguard", "SniperAttack", "CombatHunt",
                                          "CombatFlank", "CombatFlee",  "CombatAttack", "followpath",
                                          "Follow",      "Investigate", "move_randomly"};
  const std::vector<std::string> names = Names(m_AI.m_pBehaviourTasks);
  std::vector<std::string> expected;
  for (const std::string& name : order) {
    if (std::find(names.begin(), names.end(), name) != names.end()) expected.push_back(name);
  }
  EXPECT_EQ(names, expected);
  for (const char* mine : {"MeleeAttack", "SniperAttack", "Investigate"}) {
    EXPECT_NE(std::find(names.begin(), names.end(), mine), names.end()) << mine;
  }
}

}  // namespace
}  // namespace vost::test
