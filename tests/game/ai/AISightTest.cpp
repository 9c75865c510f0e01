// The AI's sight: the view range under blinding afflictions, which points
// it can see (range, ground cone, the wide cone close by, straight above,
// walls, a facing without direction), the searched positions and the
// characters and projectiles the look reports; a friend in view is seen as
// the relation, death and afflictions asked in full saw it, and its report
// is taken whenever its AI holds a threat, one taken between two looks too,
// and leaves the stimuli held as AddStimulus's report does.

#include "PerceptionFixtures.h"
#include "ai/SightCone.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameProjectile.h"

#include <utility>
#include <vector>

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
  /// Both hold the same stimuli in the same order, field for field; a null
  /// slot matches only a null slot.
  static void ExpectSameStimuli(const CAIController& got, const CAIController& want) {
    ASSERT_EQ(got.m_Senses.m_aStimuli.GetCount(), want.m_Senses.m_aStimuli.GetCount());
    for (u32 k = 0; k < got.m_Senses.m_aStimuli.GetCount(); ++k) {
      const CAIStimulus* seen = got.m_Senses.m_aStimuli[k].Get();
      const CAIStimulus* expected = want.m_Senses.m_aStimuli[k].Get();
      ASSERT_EQ(seen == nullptr, expected == nullptr) << "stimulus " << k;
      if (!seen) continue;
      EXPECT_EQ(seen->m_pSource.Get(), expected->m_pSource.Get()) << "stimulus " << k;
      EXPECT_EQ(seen->m_eKind, expected->m_eKind) << "stimulus " << k;
      EXPECT_EQ(seen->m_bIgnored, expected->m_bIgnored) << "stimulus " << k;
      EXPECT_EQ(seen->m_bDirect, expected->m_bDirect) << "stimulus " << k;
      EXPECT_EQ(seen->m_fStrength, expected->m_fStrength) << "stimulus " << k;
      EXPECT_EQ(seen->m_fSinceRefresh, expected->m_fSinceRefresh) << "stimulus " << k;
      EXPECT_EQ(seen->m_vPos, expected->m_vPos) << "stimulus " << k;
      EXPECT_EQ(seen->m_vDir, expected->m_vDir) << "stimulus " << k;
    }
  }
  static const CAIStimulus* Stimulus(const CAIController& ai, const CWorldObject* source) {
    for (const TSmartPtr<CAIStimulus>& stimulus : ai.m_Senses.m_aStimuli) {
      if (stimulus->m_pSource.Get() == source) return stimulus.Get();
    }
    return nullptr;
  }
};

TEST_F(AISightTest, BlindingAfflictionsTakeTheViewRange) {
  CGameCharacter& guard = Live(kFactionBandit, {});
  CAIController& ai = *guard.GetAI();
  EXPECT_EQ(ai.GetViewRange(), 10.0f);
  for (u32 kind : {5u, 9u}) {
    guard.GetVitals().SetAfflictionTimer(kind, 1.0f);
    EXPECT_EQ(ai.GetViewRange(), 0.0f) << kind;
    EXPECT_FALSE(ai.m_Senses.CanSeePoint({3, kEyes, 0})) << kind;
    guard.GetVitals().SetAfflictionTimer(kind, 0.0f);
  }
  guard.GetVitals().SetAfflictionTimer(4, 1.0f);
  EXPECT_EQ(ai.GetViewRange(), 10.0f);
  EXPECT_TRUE(ai.m_Senses.CanSeePoint({3, kEyes, 0}));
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
  CAIController& ai = *guard.GetAI();
  for (const SCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y << ", " << c.point.z << " cos " << c.viewCos);
    ai.m_Senses.m_fViewCos = c.viewCos;
    EXPECT_EQ(ai.m_Senses.CanSeePoint(c.point + Vec3{0.5f, kEyes, 0.5f}), c.seen);
  }
}

TEST_F(AISightTest, AWallHidesAPointAndAFacingWithoutDirectionSeesNothing) {
  CGameCharacter& guard = Live(kFactionBandit, {0.5f, 0, 0.5f});
  CAIController& ai = *guard.GetAI();
  for (i32 x = 0; x < 8; ++x) Cell(x, 0);
  EXPECT_TRUE(ai.m_Senses.CanSeePoint({6.5f, kEyes, 0.5f}));
  Wall(3, 0);
  EXPECT_FALSE(ai.m_Senses.CanSeePoint({6.5f, kEyes, 0.5f}));
  EXPECT_TRUE(ai.m_Senses.CanSeePoint({2.5f, kEyes, 0.5f}));

  guard.GetMotion().m_vFacing = {0, 1, 0};
  ai.m_Senses.m_bViewDirDirty = 1;
  EXPECT_FALSE(ai.m_Senses.CanSeePoint({2.5f, kEyes, 0.5f}));
  EXPECT_EQ(ai.m_Senses.m_bViewDirDirty, 1);
  // The view direction is the facing on the ground, held until the next look.
  guard.GetMotion().m_vFacing = {0, 0.5f, -2};
  EXPECT_TRUE(ai.m_Senses.CanSeePoint({0.5f, kEyes, -1.5f}));
  EXPECT_EQ(ai.m_Senses.m_bViewDirDirty, 0);
  EXPECT_NEAR(ai.m_Senses.m_vViewDir.z, -1.0f, 0.002f);
  EXPECT_NEAR(ai.m_Senses.m_vViewDir.y, 0.0025f, 0.0001f);
  guard.GetMotion().m_vFacing = {1, 0, 0};
  EXPECT_FALSE(ai.m_Senses.CanSeePoint({2.9f, kEyes, 0.5f}));
  ai.m_Senses.m_bViewDirDirty = 1;
  EXPECT_TRUE(ai.m_Senses.CanSeePoint({2.9f, kEyes, 0.5f}));
}

TEST_F(AISightTest, TheLookSearchesBelievedPositionsAndReportsWhatItSees) {
  CGameCharacter& guard = Live(kFactionBandit, {0.5f, 0, 0.5f});
  CGameCharacter& hidden = Live(kFactionArtemis, {-9.5f, 0, -9.5f});
  CGameCharacter& shooter = Live(kFactionArtemis, {-9.5f, 0, 5.5f});
  CGameCharacter& thrower = Live(kFactionArtemis, {-9.5f, 0, 7.5f});
  CGameCharacter& friendly = Live(kFactionBandit, {-5.5f, 0, 0.5f});
  CGameCharacter& fallen = Live(kFactionBandit, {3.5f, 0, 1.5f});
  Kill(fallen);
  CAIController& ai = *guard.GetAI();
  CAIPerception& believed = *ai.m_Senses.AddPerception(&hidden, kPerceptionEnemy);
  believed.Refresh(true, {4.5f, 0, 0.5f}, {1, 0, 0}, false, 1.0f);
  CAIPerception& fought = *friendly.GetAI()->m_Senses.AddPerception(&hidden, kPerceptionEnemy);
  fought.Refresh(true, {-2.5f, 0, 8.5f}, {}, true, 1.0f);
  fought.m_fThreat = 2.0f;
  friendly.GetAI()->m_Senses.m_pThreat = &fought;
  Fly(&shooter, {3.5f, kEyes, -0.5f});
  Fly(&thrower, {5.5f, kEyes, 0.5f}, true);
  Fly(&friendly, {6.5f, kEyes, 1.5f});
  Fly(&guard, {6.5f, kEyes, 0.5f});
  Fly(&hidden, {4.5f, kEyes, -1.5f}, false, false);
  Fly(&hidden, {0.5f, kEyes, 5.5f});  // out of the cone

  ai.m_Senses.Perceive(0.5f);
  EXPECT_EQ(believed.m_bSearched, 1);
  EXPECT_EQ(believed.m_bSearchedAgain, 0);
  EXPECT_EQ(believed.m_vHeading, (Vec3{}));
  ASSERT_EQ(ai.m_Senses.m_aStimuli.GetCount(), 4u);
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
  ASSERT_EQ(ai.m_Senses.m_aAllies.GetCount(), 2u);

  ai.m_Senses.Perceive(0.5f);
  EXPECT_EQ(believed.m_bSearchedAgain, 1);
  // Blinded, the look sees nothing and leaves the view direction stale.
  guard.GetVitals().SetAfflictionTimer(5, 1.0f);
  ai.m_Senses.m_aStimuli.Clear();
  ai.m_Senses.Perceive(0.5f);
  EXPECT_TRUE(ai.m_Senses.m_aStimuli.IsEmpty());
  EXPECT_EQ(ai.m_Senses.m_bViewDirDirty, 1);
}

/// What a look made of a friend in view while it asked the relation, death
/// and afflictions in full and took the ally again after a casualty.
void SeeFriendAsBefore(CAIController& ai, CGameCharacter& friendly, float dt) {
  const bool hostile = ai.m_pCharacter->IsHostileTo(&friendly);
  const bool dead = friendly.IsDead();
  bool afflicted = false;
  for (u32 kind = 0; kind < CGameCharacter::kAfflictionCount; ++kind) afflicted |= friendly.IsAfflicted(kind);
  if ((dead || afflicted) && !hostile) {
    if (ai.m_pCharacter->GetMotion().GetVisibilityOf(&friendly) <= 0.0001f) return;
    ai.m_Senses.AddAlly(&friendly);
    ai.m_Senses.AddStimulus(&friendly, kStimulusCasualty, friendly.GetPosition(), Vec3{}, true, 0.2f * dt);
  }
  if (dead || hostile) return;
  ai.m_Senses.AddAlly(&friendly);
}

TEST_F(AISightTest, AFriendInViewIsSeenAsTheFullQuestionsSawIt) {
  // Two guards in one spot, one seeing as the look does, the other as the
  // questions asked in full did; every friend down, afflicted, hidden or
  // fighting, seen twice.
  CGameCharacter& looker = Live(kFactionBandit, {0.5f, 0, 0.5f});
  CGameCharacter& reference = Live(kFactionBandit, {0.5f, 0, 0.5f});
  CGameCharacter& enemy = Live(kFactionArtemis, {9.5f, 0, 9.5f});
  struct SCase {
    bool dead;
    u32 affliction;  // kAfflictionCount for none
    bool hidden;
    float threat;
  };
  constexpr u32 kNone = CGameCharacter::kAfflictionCount;
  const SCase cases[] = {
      {false, kNone, false, 0.0f}, {false, kNone, false, 0.7f}, {false, 4, false, 0.0f},
      {false, 12, false, 0.7f},    {false, 0, true, 0.7f},      {true, kNone, false, 0.0f},
      {true, kNone, false, 0.7f},  {true, 2, true, 0.7f},       {false, kNone, true, 0.7f},
  };
  std::vector<CGameCharacter*> friends;
  for (const SCase& c : cases) {
    CGameCharacter& friendly = Live(kFactionBandit, {3.5f, 0, 0.5f + static_cast<float>(friends.size())});
    if (c.dead) Kill(friendly);
    if (c.affliction != kNone) friendly.GetVitals().SetAfflictionTimer(c.affliction, 1.0f);
    friendly.GetVitals().NoteAfflictions();
    if (c.hidden) friendly.m_fCloakShown = 1.0f;
    if (c.threat > 0.0f) {
      CAIPerception& fought = *friendly.GetAI()->m_Senses.AddPerception(&enemy, kPerceptionEnemy);
      fought.Refresh(true, {9.5f, 0, 9.5f}, {}, true, 1.0f);
      fought.m_fThreat = c.threat;
      friendly.GetAI()->m_Senses.m_pThreat = &fought;
    }
    friends.push_back(&friendly);
  }
  CAIController& ai = *looker.GetAI();
  CAIController& before = *reference.GetAI();
  for (u32 pass = 0; pass < 2; ++pass) {
    for (CGameCharacter* friendly : friends) {
      // A friend's report is asked only when its AI may hold a threat, as
      // the sight grid tells a look.
      ai.m_Senses.SeeCharacter(friendly, 0.25f, 9.0f, 1.0f, friendly->GetAI()->m_Senses.m_pThreat.Get() != nullptr);
      SeeFriendAsBefore(before, *friendly, 0.25f);
    }
    ASSERT_NO_FATAL_FAILURE(ExpectSameStimuli(ai, before));
    ASSERT_EQ(ai.m_Senses.m_aAllies.GetCount(), before.m_Senses.m_aAllies.GetCount());
    for (u32 i = 0; i < ai.m_Senses.m_aAllies.GetCount(); ++i) {
      EXPECT_EQ(ai.m_Senses.m_aAllies[i]->m_pOther.Get(), before.m_Senses.m_aAllies[i]->m_pOther.Get()) << i;
    }
  }
  // The cases do what they are for: casualties, reports and allies.
  EXPECT_GE(ai.m_Senses.m_aStimuli.GetCount(), 4u);
  EXPECT_GE(ai.m_Senses.m_aAllies.GetCount(), 6u);
}

TEST_F(AISightTest, ALookSeesEachFactionAsSeeingOneByOneDid) {
  // A crowd of factions in view, in an order that changes faction at almost
  // every character: friends, enemies, a faction of no relation and one
  // that is no faction, some dead, each of the afflictions on one friend.
  m_pWorld->SetFactionRelation(kFactionBandit, kFactionBandit, kRelationNotHostile);
  m_pWorld->SetFactionRelation(kFactionBandit, kFactionArtemis, kRelationHostile);
  m_pWorld->SetFactionRelation(kFactionBandit, kFactionNeutral, kRelationNone);
  constexpr i32 kNoFaction = 99;
  CGameCharacter& looker = Live(kFactionBandit, {0.5f, 0, 0.5f});
  CGameCharacter& reference = Live(kFactionBandit, {0.5f, 0, 0.5f});
  const i32 factions[] = {kFactionBandit, kFactionArtemis, kFactionBandit, kFactionNeutral,
                          kNoFaction,     kFactionBandit,  kFactionBandit, kFactionArtemis};
  std::vector<CGameCharacter*> crowd;
  for (u32 i = 0; i < 2 * CGameCharacter::kAfflictionCount; ++i) {
    CGameCharacter& other = Live(factions[i % std::size(factions)],
                                 {3.5f + 0.5f * static_cast<float>(i % 9), 0, -1.0f + 0.1f * static_cast<float>(i)});
    if (i % 5 == 3) Kill(other);
    if (i < CGameCharacter::kAfflictionCount && other.GetFaction() == kFactionBandit)
      other.GetVitals().SetAfflictionTimer(i, 1.0f);
    other.GetVitals().NoteAfflictions();
    crowd.push_back(&other);
  }
  CAIController& ai = *looker.GetAI();
  CAIController& before = *reference.GetAI();
  CSightGrid& grid = m_pWorld->m_SightGrid;
  for (u32 pass = 0; pass < 2; ++pass) {
    // The second pass looks as a look inside another look would, the
    // grid's array lent already: into the AI's own.
    TArray<SSeenCharacter>* const held = pass == 1 ? grid.LendSeen() : nullptr;
    ai.m_Senses.Perceive(0.25f);
    if (held) grid.ReturnSeen();
    TArray<SSeenCharacter>* const returned = grid.LendSeen();
    EXPECT_NE(returned, nullptr) << "the look gives the grid's array back";
    if (returned) grid.ReturnSeen();
    // The reference: SeeCharacter of every character in view, in the
    // list's order, each relation asked in full; from the same eyes along
    // the same view.
    u32 seen = 0;
    for (CGameCharacter* other : crowd) {
      const Vec3 d = other->GetMotion().GetSightPoint() - reference.GetMotion().GetEyePos();
      const float range = ai.GetViewRange();
      float dot = 0.0f;
      if (d.LengthSquared() > range * range ||
          !InSightCone(ai.m_Senses.m_vViewDir, ai.GetViewCos(), d, d.LengthSquared(), dot))
        continue;
      before.m_Senses.SeeCharacter(other, 0.25f, d.LengthSquared(), dot);
      ++seen;
    }
    EXPECT_GE(seen, crowd.size() - 2);
    ASSERT_NO_FATAL_FAILURE(ExpectSameStimuli(ai, before));
    ASSERT_EQ(ai.m_Senses.m_aAllies.GetCount(), before.m_Senses.m_aAllies.GetCount());
    for (u32 i = 0; i < ai.m_Senses.m_aAllies.GetCount(); ++i) {
      EXPECT_EQ(ai.m_Senses.m_aAllies[i]->m_pOther.Get(), before.m_Senses.m_aAllies[i]->m_pOther.Get()) << i;
    }
  }
  EXPECT_GE(ai.m_Senses.m_aStimuli.GetCount(), 6u) << "casualties and enemies";
  EXPECT_GE(ai.m_Senses.m_aAllies.GetCount(), 8u);
}

TEST_F(AISightTest, AFriendThatTakesAThreatBetweenTwoLooksReports) {
  CGameCharacter& guard = Live(kFactionBandit, {0.5f, 0, 0.5f});
  CGameCharacter& friendly = Live(kFactionBandit, {4.5f, 0, 0.5f});
  CGameCharacter& calm = Live(kFactionBandit, {5.5f, 0, 1.5f});
  CGameCharacter& enemy = Live(kFactionArtemis, {-9.5f, 0, 9.5f});
  CAIController& ai = *guard.GetAI();
  CSightGrid& grid = m_pWorld->m_SightGrid;
  // The guard's own look (its eyes, 1.5 above its place, see its own sight
  // point straight below them: no direction, not seen).
  const auto reports = [&]() {
    TArray<SSeenCharacter> seen;
    const Vec3 eyes = guard.GetMotion().GetEyePos();
    grid.FindSeen(*m_pWorld, CSightBound(eyes, ai.m_Senses.m_vViewDir, ai.GetViewCos(), 10.0f, CSightGrid::kSlack),
                  eyes, ai.m_Senses.m_vViewDir, ai.GetViewCos(), seen);
    std::vector<std::pair<CGameCharacter*, u8>> answer;
    for (const SSeenCharacter& one : seen) answer.emplace_back(one.m_pCharacter, one.m_bMayReport);
    return answer;
  };
  ai.m_Senses.Perceive(0.25f);
  EXPECT_TRUE(ai.m_Senses.m_aStimuli.IsEmpty());
  ASSERT_EQ(ai.m_Senses.m_aAllies.GetCount(), 2u);
  const u32 sorts = grid.GetSortCount();
  using SAnswer = std::vector<std::pair<CGameCharacter*, u8>>;
  EXPECT_EQ(reports(), (SAnswer{{&friendly, 0}, {&calm, 0}}));

  // The friend's brain takes a threat: the grid, sorted before, knows.
  CAIController& other = *friendly.GetAI();
  CAIPerception& fought = *other.m_Senses.AddPerception(&enemy, kPerceptionEnemy);
  fought.Refresh(true, {-9.5f, 0, 9.5f}, {}, true, 1.0f);
  fought.m_fThreat = 0.75f;
  other.m_Senses.SelectTargets();
  ASSERT_EQ(other.GetThreatObject(), &fought);
  EXPECT_EQ(reports(), (SAnswer{{&friendly, 1}, {&calm, 0}}));
  ai.m_Senses.Perceive(0.25f);
  EXPECT_EQ(grid.GetSortCount(), sorts);
  ASSERT_EQ(ai.m_Senses.m_aStimuli.GetCount(), 1u);
  EXPECT_EQ(ai.m_Senses.m_aStimuli[0]->m_pSource.Get(), &enemy);

  // A sort reads every AI afresh; the threat's release leaves the mark.
  grid.Invalidate();
  other.m_Senses.m_pThreat.Reset();
  EXPECT_EQ(reports(), (SAnswer{{&friendly, 0}, {&calm, 0}}));
  other.m_Senses.m_pThreat = &fought;
  grid.Invalidate();
  EXPECT_EQ(reports(), (SAnswer{{&friendly, 1}, {&calm, 0}}));
}

TEST_F(AISightTest, AFriendsReportLeavesTheStimuliAsAddStimulusDoes) {
  CGameCharacter& guard = Live(kFactionBandit, {0.5f, 0, 0.5f});
  CGameCharacter& twin = Live(kFactionBandit, {0.5f, 0, 2.5f});
  CGameCharacter& friendly = Live(kFactionBandit, {4.5f, 0, 0.5f});
  CGameCharacter& enemy = Live(kFactionArtemis, {-9.5f, 0, 9.5f});
  CGameCharacter& other = Live(kFactionArtemis, {-9.5f, 0, 5.5f});
  CAIPerception& fought = *friendly.GetAI()->m_Senses.AddPerception(&enemy, kPerceptionEnemy);
  fought.Refresh(true, {-2.5f, 0, 8.5f}, {0, 0, 1}, true, 1.0f);
  fought.m_fThreat = 0.5f;
  friendly.GetAI()->m_Senses.m_pThreat = &fought;
  // A stimulus held before the report: its source (the reported enemy,
  // another, none, or no stimulus at all), its kind and whether ignored.
  enum ESource { kEnemy, kOther, kNone, kNull };
  struct SHeld {
    ESource source;
    i32 kind;
    bool ignored;
  };
  const std::vector<std::vector<SHeld>> cases = {
      {},
      {{kEnemy, kStimulusContact, false}},
      {{kEnemy, kStimulusContact, true}},
      {{kEnemy, kStimulusShot, false}},
      {{kEnemy, kStimulusShot, true}},
      {{kOther, kStimulusContact, false}},
      {{kOther, kStimulusContact, true}, {kEnemy, kStimulusShot, false}},
      {{kNone, kStimulusContact, false}},
      {{kNone, kStimulusContact, true}},
      {{kEnemy, kStimulusShot, false}, {kEnemy, kStimulusContact, false}},
      {{kNull, 0, false}, {kEnemy, kStimulusHit, false}},
      {{kNull, 0, false}, {kOther, kStimulusShot, true}, {kEnemy, kStimulusContact, false}},
  };
  const auto hold = [&](CAIController& ai, const std::vector<SHeld>& held) {
    ai.m_Senses.m_aStimuli.Clear();
    for (const SHeld& one : held) {
      TSmartPtr<CAIStimulus> stimulus;
      if (one.source != kNull) {
        stimulus = new CAIStimulus();
        stimulus->m_eKind = one.kind;
        stimulus->m_bIgnored = one.ignored ? 1 : 0;
        stimulus->m_fStrength = 0.5f;
        stimulus->m_fSinceRefresh = 0.25f;
        if (one.source != kNone) stimulus->m_pSource = one.source == kEnemy ? &enemy : &other;
      }
      ai.m_Senses.m_aStimuli.Append(stimulus);
    }
  };
  CAIController& ai = *guard.GetAI();
  CAIController& longWay = *twin.GetAI();
  for (size_t i = 0; i < cases.size(); ++i) {
    hold(ai, cases[i]);
    hold(longWay, cases[i]);
    ai.m_Senses.TakeTargetReport(&friendly);
    longWay.m_Senses.AddStimulus(&enemy, kStimulusReport, fought.m_vLastKnownCell, fought.m_vHeading, true, 1.0f);
    SCOPED_TRACE(testing::Message() << "case " << i);
    ASSERT_NO_FATAL_FAILURE(ExpectSameStimuli(ai, longWay));
  }
}

TEST_F(AISightTest, AFriendsFactionOrAfflictionSetBetweenTwoLooksIsSeen) {
  m_pWorld->SetFactionRelation(kFactionBandit, kFactionBandit, kRelationNotHostile);
  m_pWorld->SetFactionRelation(kFactionBandit, kFactionArtemis, kRelationHostile);
  CGameCharacter& guard = Live(kFactionBandit, {0.5f, 0, 0.5f});
  CGameCharacter& other = Live(kFactionBandit, {4.5f, 0, 0.5f});
  CAIController& ai = *guard.GetAI();
  CSightGrid& grid = m_pWorld->m_SightGrid;
  // The stimuli of one look, each source and kind.
  const auto look = [&]() {
    ai.m_Senses.m_aStimuli.Clear();
    ai.m_Senses.Perceive(0.25f);
    std::vector<std::pair<CWorldObject*, i32>> made;
    for (const TSmartPtr<CAIStimulus>& stimulus : ai.m_Senses.m_aStimuli)
      made.emplace_back(stimulus->m_pSource.Get(), stimulus->m_eKind);
    return made;
  };
  using SMade = std::vector<std::pair<CWorldObject*, i32>>;
  EXPECT_EQ(look(), SMade{});
  ASSERT_EQ(ai.m_Senses.m_aAllies.GetCount(), 1u);
  const u32 sorts = grid.GetSortCount();

  // The friend met before turns enemy, then friend again.
  other.SetFaction(kFactionArtemis);
  EXPECT_EQ(look(), (SMade{{&other, kStimulusContact}}));
  other.SetFaction(kFactionBandit);
  EXPECT_EQ(look(), SMade{});
  // Afflicted, it is a casualty; its affliction over, a friend again.
  other.GetVitals().SetAfflictionTimer(4, 1.0f);
  EXPECT_EQ(look(), (SMade{{&other, kStimulusCasualty}}));
  other.GetVitals().SetAfflictionTimer(4, 0.0f);
  EXPECT_EQ(look(), SMade{});
  EXPECT_EQ(grid.GetSortCount(), sorts) << "the grid's notes answered, not a sort";
}

}  // namespace
}  // namespace vost::test
