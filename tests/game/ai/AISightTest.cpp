// The AI's sight: the view range under blinding afflictions, which points
// it can see (range, ground cone, the wide cone close by, straight above,
// walls, a facing without direction), the searched positions and the
// characters and projectiles the look reports.

#include "PerceptionFixtures.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameProjectile.h"

namespace vost::test {
namespace {

class AISightTest : public PerceptionFixture {
 protected:
  ~AISightTest() override { m_pWorld->m_Projectiles.Clear(); }

  /// A projectile of `owner` in flight at `at`.
  void Fly(CWorldObject* owner, const Vec3& at, bool grenade = false, bool noticeable = true) {
    TSmartPtr<CDBGameWeaponDef> def(new CDBGameWeaponDef());
    def->m_bVisibleProjectile = noticeable;
    TSmartPtr<CGameProjectile> projectile(new CGameProjectile());
    projectile->m_Def = CDBNodePtr(def.Get());
    projectile->m_Owner = owner;
    projectile->m_vPosition = at;
    projectile->m_vVelocity = {0, 0, 2};
    projectile->m_bGrenade = grenade;
    m_pWorld->m_Projectiles.Add(projectile.Get());
  }
  static const CAIStimulus* Stimulus(const CAIController& ai, const CWorldObject* source) {
    for (const TSmartPtr<CAIStimulus>& stimulus : ai.m_aStimuli) {
      if (stimulus->m_pSource.Get() == source) return stimulus.Get();
    }
    return nullptr;
  }
};

TEST_F(AISightTest, BlindingAfflictionsTakeTheViewRange) {
  CGameCharacter& guard = Live(kFactionBandit, {});
  CAIController& ai = *guard.m_pAI;
  EXPECT_EQ(ai.GetViewRange(), 10.0f);
  for (u32 kind : {5u, 9u}) {
    guard.m_afAfflictionTimers[kind] = 1.0f;
    EXPECT_EQ(ai.GetViewRange(), 0.0f) << kind;
    EXPECT_FALSE(ai.CanSeePoint({3, kEyes, 0})) << kind;
    guard.m_afAfflictionTimers[kind] = 0.0f;
  }
  guard.m_afAfflictionTimers[4] = 1.0f;
  EXPECT_EQ(ai.GetViewRange(), 10.0f);
  EXPECT_TRUE(ai.CanSeePoint({3, kEyes, 0}));
}

TEST_F(AISightTest, APointIsSeenInRangeInTheConeAndInTheOpen) {
  struct SCase {
    Vec3 point;
    float viewCos;
    bool seen;
  };
  const SCase cases[] = {
      {{5, 0, 0}, 0.67f, true},
      {{9.9f, 0, 0}, 0.67f, true},
      {{10.1f, 0, 0}, 0.67f, false},
      {{4, 0, 4}, 0.67f, true},   // cos 0.707
      {{3, 0, 4}, 0.67f, false},  // cos 0.6
      {{0, 0, 5}, 0.67f, false},
      {{4, 3, 0}, 0.67f, true},  // heights hardly count in the cone
      // Within 2 m the cone opens to -0.75, however narrow it is.
      {{-1.2f, 0, 1.2f}, 0.67f, true},
      {{-1.2f, 0, 1.2f}, 0.99f, true},
      {{-1.5f, 0, 0.5f}, 0.67f, false},  // cos -0.95
      {{-2.5f, 0, 2.5f}, 0.67f, false},  // beyond 2 m
      {{1.9f, 0, 0}, 0.99f, true},
      // Straight above or below the eyes, even within 2 m.
      {{0, 0.9f, 0}, 0.67f, false},
      {{0.003f, -0.9f, 0}, 0.67f, false},
      {{0, 5, 0}, 0.67f, false},
      {{5, 0, 0}, 1.0f, false},  // a closed cone sees nothing
  };
  CGameCharacter& guard = Live(kFactionBandit, {0.5f, 0, 0.5f});
  CAIController& ai = *guard.m_pAI;
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y << ", " << c.point.z << " cos " << c.viewCos);
    ai.m_fViewCos = c.viewCos;
    EXPECT_EQ(ai.CanSeePoint(c.point + Vec3{0.5f, kEyes, 0.5f}), c.seen);
  }
}

TEST_F(AISightTest, AWallHidesAPointAndAFacingWithoutDirectionSeesNothing) {
  CGameCharacter& guard = Live(kFactionBandit, {0.5f, 0, 0.5f});
  CAIController& ai = *guard.m_pAI;
  for (i32 x = 0; x < 8; ++x) Cell(x, 0);
  EXPECT_TRUE(ai.CanSeePoint({6.5f, kEyes, 0.5f}));
  Wall(3, 0);
  EXPECT_FALSE(ai.CanSeePoint({6.5f, kEyes, 0.5f}));
  EXPECT_TRUE(ai.CanSeePoint({2.5f, kEyes, 0.5f}));

  guard.m_vFacing = {0, 1, 0};
  ai.m_bViewDirDirty = 1;
  EXPECT_FALSE(ai.CanSeePoint({2.5f, kEyes, 0.5f}));
  EXPECT_EQ(ai.m_bViewDirDirty, 1);
  // The view direction is the facing on the ground, held until the next look.
  guard.m_vFacing = {0, 0.5f, -2};
  EXPECT_TRUE(ai.CanSeePoint({0.5f, kEyes, -1.5f}));
  EXPECT_EQ(ai.m_bViewDirDirty, 0);
  EXPECT_NEAR(ai.m_vViewDir.z, -1.0f, 0.002f);
  EXPECT_NEAR(ai.m_vViewDir.y, 0.0025f, 0.0001f);
  guard.m_vFacing = {1, 0, 0};
  EXPECT_FALSE(ai.CanSeePoint({2.9f, kEyes, 0.5f}));
  ai.m_bViewDirDirty = 1;
  EXPECT_TRUE(ai.CanSeePoint({2.9f, kEyes, 0.5f}));
}

TEST_F(AISightTest, TheLookSearchesBelievedPositionsAndReportsWhatItSees) {
  CGameCharacter& guard = Live(kFactionBandit, {0.5f, 0, 0.5f});
  CGameCharacter& hidden = Live(kFactionArtemis, {-9.5f, 0, -9.5f});
  CGameCharacter& shooter = Live(kFactionArtemis, {-9.5f, 0, 5.5f});
  CGameCharacter& thrower = Live(kFactionArtemis, {-9.5f, 0, 7.5f});
  CGameCharacter& friendly = Live(kFactionBandit, {-5.5f, 0, 0.5f});
  CGameCharacter& fallen = Live(kFactionBandit, {3.5f, 0, 1.5f});
  Kill(fallen);
  CAIController& ai = *guard.m_pAI;
  CAIPerception& believed = *ai.AddPerception(&hidden, kPerceptionEnemy);
  believed.Refresh(true, {4.5f, 0, 0.5f}, {1, 0, 0}, false, 1.0f);
  CAIPerception& fought = *friendly.m_pAI->AddPerception(&hidden, kPerceptionEnemy);
  fought.Refresh(true, {-2.5f, 0, 8.5f}, {}, true, 1.0f);
  fought.m_fThreat = 2.0f;
  friendly.m_pAI->m_pThreat = &fought;
  Fly(&shooter, {3.5f, kEyes, -0.5f});
  Fly(&thrower, {5.5f, kEyes, 0.5f}, true);
  Fly(&friendly, {6.5f, kEyes, 1.5f});
  Fly(&guard, {6.5f, kEyes, 0.5f});
  Fly(&hidden, {4.5f, kEyes, -1.5f}, false, false);
  Fly(&hidden, {0.5f, kEyes, 5.5f});  // out of the cone

  ai.Perceive(0.5f);
  EXPECT_EQ(believed.m_bSearched, 1);
  EXPECT_EQ(believed.m_bSearchedAgain, 0);
  EXPECT_EQ(believed.m_vHeading, (Vec3{}));
  ASSERT_EQ(ai.m_aStimuli.GetCount(), 4u);
  const CAIStimulus* casualty = Stimulus(ai, &fallen);
  ASSERT_NE(casualty, nullptr);
  EXPECT_EQ(casualty->m_eKind, kStimulusCasualty);
  EXPECT_FLOAT_EQ(casualty->m_fStrength, 0.1f);
  EXPECT_EQ(casualty->m_bDirect, 1);
  const CAIStimulus* shot = Stimulus(ai, &shooter);
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->m_eKind, kStimulusShot);
  EXPECT_EQ(shot->m_vPos, (Vec3{3.5f, kEyes, -0.5f}));
  EXPECT_NEAR(shot->m_vDir.z, 1.0f, 0.002f);
  EXPECT_EQ(shot->m_fStrength, 1.0f);
  EXPECT_EQ(shot->m_bDirect, 0);
  ASSERT_NE(Stimulus(ai, &thrower), nullptr);
  EXPECT_EQ(Stimulus(ai, &thrower)->m_eKind, kStimulusBlast);
  // The friend's shot passes on what it fights.
  const CAIStimulus* report = Stimulus(ai, &hidden);
  ASSERT_NE(report, nullptr);
  EXPECT_EQ(report->m_eKind, kStimulusContact);
  EXPECT_EQ(report->m_vPos, (Vec3{-2.5f, 0, 8.5f}));
  ASSERT_EQ(ai.m_aAllies.GetCount(), 2u);

  ai.Perceive(0.5f);
  EXPECT_EQ(believed.m_bSearchedAgain, 1);
  // Blinded, the look sees nothing and leaves the view direction stale.
  guard.m_afAfflictionTimers[5] = 1.0f;
  ai.m_aStimuli.Clear();
  ai.Perceive(0.5f);
  EXPECT_TRUE(ai.m_aStimuli.IsEmpty());
  EXPECT_EQ(ai.m_bViewDirDirty, 1);
}

}  // namespace
}  // namespace vost::test
