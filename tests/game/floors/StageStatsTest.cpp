// The stage score tracker with a game world, a floor difficulty the test
// sets and a rating screen that notes its notices: kinds and score values,
// the expectation of a level, kills, streaks, the star cap and the star
// animation, vending machines, credits, the extermination bonus and the
// high-score notice.

#include "../progress/ProgressTestSupport.h"
#include "characters/GameCharacter.h"
#include "characters/KillStats.h"
#include "effects/DamageMessage.h"
#include "floors/StageStats.h"
#include "frontend/UIRating.h"
#include "gameworld/GameWorld.h"
#include "items/ComboState.h"
#include "notices/UIHudEvents.h"
#include "notices/UINotifications.h"
#include "progress/AchievementManager.h"

#include <string>
#include <vector>

namespace vost::test {
namespace {

/// The level, fraction and nest count the test gives.
class CFixedDifficulty : public CFloorDifficulty {
 public:
  // These three answers replace the real difficulty. They stay at 0 until a test calls Level(),
  // and then points count at their plain value, with a multiplier of 1.
  i32 GetDifficultyIndex() const override { return m_iLevel; }
  float GetSpawnFraction() const override { return m_fFraction; }
  i32 GetNestSpawnTotal() const override { return m_iNests; }
  i32 m_iLevel = 0;
  float m_fFraction = 0.0f;
  i32 m_iNests = 0;
};

/// Notes the star notices.
class CRecordingRating : public UIRating {
 public:
  // Only notes the call, while MarkLost() below also passes it on to the real screen. The " now"
  // at the end of a note separates a star lost in the animation from one lost during play.
  void Fill(u32 index) override { Note("fill " + std::to_string(index)); }
  void MarkLost(u32 index, bool now) override {
    Note("lost " + std::to_string(index) + (now ? " now" : ""));
    UIRating::MarkLost(index, now);
  }
};

/// A game world whose id map the test fills.
class CIdWorld : public CGameWorld {
 public:
  explicit CIdWorld(IGameServices& services) : CGameWorld(services) {}
  // A damage message names its sender by id only, so a killer has to be in this map to be
  // recognised. The object must have its id before it is inserted.
  void Insert(CWorldObject* object) { m_IdMap.Add(object->GetId(), TSmartPtr<CRefObject>(object)); }
};

class StageStatsTest : public ProgressTest {
 protected:
  // The difficulty and the rating screen are in place before any world exists. No world is made
  // here, so that a test can call Level() first and then NewWorld().
  void SetUp() override {
    ProgressTest::SetUp();
    m_spDifficulty = new CFixedDifficulty();
    App().GetContext().m_spFloorDifficulty = m_spDifficulty;
    App().GetContext().m_spRatingScreen = new CRecordingRating();
    SetCurrentChapter(String("chapter_1"));
    SetCurrentFloor(1);
  }
  // The characters are let go before the world they were set up with.
  void TearDown() override {
    m_aCharacters.Clear();
    m_spWorld.Reset();
  }
  void Level(i32 level, float fraction, i32 nests) {
    m_spDifficulty->m_iLevel = level;
    m_spDifficulty->m_fFraction = fraction;
    m_spDifficulty->m_iNests = nests;
  }
  /// A new world (and with it a new tracker) at the difficulty set.
  CStageStats& NewWorld() {
    // The reference returned belongs to this world: it is no longer valid after the next
    // NewWorld(). Notes written while the world was being made are cleared, so the journal holds
    // only what the test causes.
    m_spWorld = new CIdWorld(App());
    Journal().clear();
    return *m_spWorld->m_spStageStats;
  }
  /// A definition `name` (kept under "/test_defs") with its score value.
  CDBNodePtr Def(const char* name, i32 value = -1) {
    // With the default of -1 no score value is written, and a kill then scores the value of its
    // kind from "/game.actor", which is 100 for kind 0.
    const CDBNodePtr def = Node("/").GetOrAddChild("test_defs").GetOrAddChild(name);
    if (value >= 0) def->SetI32("score_value", value);
    return def;
  }
  /// A character of the world with a definition and an id.
  CGameCharacter* Character(const CDBNodePtr& def, u32 id) {
    // Setup() gives the character its id, so it comes before Insert(), which files it under that
    // id. Ids must differ within one world; Player() uses 99.
    TSmartPtr<CGameCharacter> c(new CGameCharacter());
    c->Setup(CDBNodePtr(), id, m_spWorld.Get());
    c->SetDef(def);
    m_spWorld->Insert(c.Get());
    m_aCharacters.Append(c);
    return c.Get();
  }
  CGameCharacter* Player() {
    CGameCharacter* player = Character(Def("hero"), 99);
    // This is what lets the tracker tell the player's death from a kill.
    m_spWorld->m_LocalPlayer = player;
    return player;
  }

  TSmartPtr<CFixedDifficulty> m_spDifficulty;
  TSmartPtr<CIdWorld> m_spWorld;
  TArray<TSmartPtr<CGameCharacter>> m_aCharacters;
};

// The letter after an underscore decides, and what follows it does not matter: "X_A1" is 0 and
// "X_B_nest" is 1. "nest" counts only where there is no such letter, and everything else, the
// empty name included, is 5.
TEST_F(StageStatsTest, KindsComeFromTheNameAndScoreValuesFromTheActors) {
  const std::pair<const char*, i32> kinds[] = {{"X_A1", 0},   {"X_B_nest", 1}, {"X_C", 2}, {"Y_D", 3},
                                               {"X_nest", 4}, {"big", 5},      {"", 5}};
  for (const auto& [name, kind] : kinds) EXPECT_EQ(CStageStats::GetKind(name), kind) << name;

  NewWorld();
  // "/game.actor": X_A1 100, X_B_nest 40, X_nest 300, big (not scored).
  const std::pair<i32, i32> values[] = {{0, 100}, {1, 40}, {2, 0}, {3, 0}, {4, 300}, {5, 0}, {-1, 0}};
  for (const auto& [kind, value] : values) EXPECT_EQ(CStageStats::GetKindScoreValue(kind), value) << kind;
  EXPECT_EQ(CStageStats::GetStarCap(), 3.0f);
}

TEST_F(StageStatsTest, TheLevelMultipliesTheRawScore) {
  Level(10, 0.5f, 7);
  NewWorld();
  EXPECT_EQ(CStageStats::GetScoreMultiplier(), 1.5f);
  // 1001 * 1.5 is 1501.5, and the fraction is dropped. The odd value is there to show that, and
  // that the sum of counters stays unmultiplied.
  m_spWorld->m_spStageStats->OnCharacterKilled(Character(Def("Z_A", 1001), 1));
  EXPECT_EQ(CStageStats::GetSumOfCounters(), 1001);
  EXPECT_EQ(CStageStats::GetCounter(), 1501);
  EXPECT_EQ(CStageStats::GetKindKills(0), 1);
}

TEST_F(StageStatsTest, EnemiesAndNestsAddToTheExpectation) {
  Level(10, 0.5f, 7);
  CStageStats& stats = NewWorld();
  // With no character given, the enemy adds to the expectation and to the count of enemies, but
  // there is no object that could be live.
  stats.RegisterEnemy(Def("Z_A", 100), nullptr);
  EXPECT_FLOAT_EQ(stats.GetMaxScore(), 175.0f);
  EXPECT_EQ(stats.GetBaseScore(), 100u);
  EXPECT_EQ(stats.GetBonusScore(), 75u);
  EXPECT_EQ(stats.GetEnemyCount(), 1);
  stats.OnLevelLoaded();
  // Loading the level raises the expectation from 175 by 29.17 for the extermination bonus, which
  // is read back as the whole number 29.
  EXPECT_FLOAT_EQ(stats.GetMaxScore(), 204.16667f);
  EXPECT_EQ(stats.GetExpectedExterminationBonus(), 29);

  // A nest stands for its seven creatures of kind 0 (value 100) too.
  CStageStats& nests = NewWorld();
  nests.RegisterEnemy(Def("N_nest", 100), nullptr);
  EXPECT_FLOAT_EQ(nests.GetMaxScore(), 1394.75f);
  // Base and bonus are each cut to whole numbers, so 695 + 699 falls short of the 1394.75 above.
  // The count of 8 is the nest itself and its seven creatures.
  EXPECT_EQ(nests.GetBaseScore(), 695u);
  EXPECT_EQ(nests.GetBonusScore(), 699u);
  EXPECT_EQ(nests.GetEnemyCount(), 8);
  EXPECT_EQ(nests.GetLiveEnemyCount(), 0u);
}

TEST_F(StageStatsTest, OnlyStreaksOfTwoOrMoreScore) {
  CStageStats& stats = NewWorld();
  // The HUD's flash is reached through static calls and can outlast a test, so time is advanced
  // first and the zero below belongs to this one.
  UIHudEvents::Update(1.0f);
  stats.OnKillStreak(80.0f, 1);
  EXPECT_EQ(CStageStats::GetKillstreakBonus(), 0);
  EXPECT_EQ(UIHudEvents::GetKillBonusFlash(), 0.0f) << "no bonus, no flash";
  // The points are cut to a whole number before they are multiplied: 50 * 3 = 150, where 50.7 * 3
  // would give 152.
  stats.OnKillStreak(50.7f, 3);
  EXPECT_EQ(CStageStats::GetKillstreakBonus(), 150);
  EXPECT_EQ(CStageStats::GetCounter(), 150);
  EXPECT_EQ(UIHudEvents::GetKillBonusFlash(), 1.0f) << "the HUD flashes the bonus";
  EXPECT_EQ(UIHudEvents::GetKillBonusValue(), 150);
}

TEST_F(StageStatsTest, PlayerDeathsCapTheRating) {
  Level(10, 0.5f, 7);
  CStageStats& stats = NewWorld();
  CGameCharacter* enemy = Character(Def("Z_A", 100), 1);
  stats.RegisterEnemy(enemy->GetDef(), enemy);
  stats.OnLevelLoaded();
  CGameCharacter* player = Player();
  // Each death of the player lowers the cap by one star, from 3 to 2 to 1, and marks the highest
  // star still open as lost.
  stats.OnCharacterKilled(player);
  stats.OnCharacterKilled(player);
  EXPECT_EQ(CStageStats::GetStarCap(), 1.0f);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"lost 2", "lost 1"}));

  // A perfect floor now earns star 0 only.
  Journal().clear();
  stats.OnCharacterKilled(enemy);
  // The streak adds 200 points, more than enough for a full rating, so the 1.0 below comes from
  // the cap.
  stats.OnKillStreak(100.0f, 2);
  EXPECT_EQ(CStageStats::GetRating(), 1.0f);
  EXPECT_EQ(Journal(), std::vector<std::string>{"fill 0"});
  CStageStats::SStarFill stars[3];
  CStageStats::GetStarFills(1.0f, stars);
  const CStageStats::SStarFill expected[3] = {{1.0f, false}, {0.0f, true}, {0.0f, true}};
  for (u32 i = 0; i < 3; ++i) {
    EXPECT_EQ(stars[i].m_fFill, expected[i].m_fFill) << i;
    EXPECT_EQ(stars[i].m_bLost, expected[i].m_bLost) << i;
  }
  // A star partly earned shows its fraction, here half of star 0.
  CStageStats::GetStarFills(0.5f, stars);
  EXPECT_EQ(stars[0].m_fFill, 0.5f);
}

TEST_F(StageStatsTest, TheStarAnimationShowsEachStarItCrosses) {
  NewWorld();
  CStageStats::ms_fRating = 3.0f;
  // The last two numbers are the progress now and before, over a scale of three stars. Going from
  // 0.3 to 0.7 is going from 0.9 to 2.1 stars, which passes the ends of stars 0 and 1 but not of
  // star 2.
  CStageStats::OnRatingProgress(App().GetRatingStars(), 0.7f, 0.3f);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"fill 0", "fill 1"}));

  Journal().clear();
  CStageStats::ms_fRating = 1.0f;
  CStageStats::ms_fStarCap = 1.0f;
  CStageStats::OnRatingProgress(App().GetRatingStars(), 0.7f, 0.3f);
  // Progress has not moved since the last call, so no star is crossed and nothing is noted a
  // second time.
  CStageStats::OnRatingProgress(App().GetRatingStars(), 0.7f, 0.7f);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"fill 0", "lost 1 now"}));

  // A star not yet full is shown neither way.
  Journal().clear();
  CStageStats::ms_fRating = 0.5f;
  CStageStats::ms_fStarCap = 3.0f;
  CStageStats::OnRatingProgress(App().GetRatingStars(), 1.0f, 0.0f);
  EXPECT_TRUE(Journal().empty());
}

TEST_F(StageStatsTest, OnlyVendingMachinesCountAndAreReported) {
  App().GetAchievements()->Init(Node("/achievements"));
  CStageStats& stats = NewWorld();
  const CDBNodePtr machine = Def("machine");
  // A definition without "is_vending" and a null object are both ignored, and neither may queue an
  // achievement.
  stats.OnObjectBroken(Character(Def("crate"), 1));
  stats.OnObjectBroken(nullptr);
  EXPECT_EQ(stats.GetVendingBroken(), 0);
  EXPECT_EQ(GetAchievementQueue().GetChildCount(), 0u);

  machine->SetBool("is_vending", true);
  for (u32 id = 2; id <= 4; ++id) stats.OnObjectBroken(Character(machine, id));
  EXPECT_EQ(stats.GetVendingBroken(), 3);
  // "vending" 1 queued v0, 3 queued v3.
  const CDBNodePtr queue = GetAchievementQueue();
  ASSERT_EQ(queue.GetChildCount(), 2u);
  EXPECT_STREQ(queue.GetChild(0).GetName().GetCStr(), "vendingv0");
  EXPECT_STREQ(queue.GetChild(1).GetName().GetCStr(), "vendingv3");
}

TEST_F(StageStatsTest, TheCreditListLeavesOutEmptySources) {
  NewWorld();
  CStageStats::AddToCounter(0, 5);
  CStageStats::AddToCounter(2, 7);
  // Source 3 is outside the credits: its 100 appears neither in the list nor in the total. Source
  // 1 received nothing and gets no entry.
  CStageStats::AddToCounter(3, 100);
  const TArray<CStageStats::SCredit> list = CStageStats::GetCreditList();
  ASSERT_EQ(list.GetCount(), 2u);
  EXPECT_EQ(list[0].m_iSource, 0);
  EXPECT_EQ(list[0].m_iAmount, 5);
  EXPECT_EQ(list[1].m_iSource, 2);
  EXPECT_EQ(list[1].m_iAmount, 7);
  EXPECT_EQ(CStageStats::GetCreditTotal(), 12);
}

TEST_F(StageStatsTest, TheLastRegisteredEnemyGrantsTheExterminationBonus) {
  CStageStats& stats = NewWorld();
  CGameCharacter* one = Character(Def("E_A", 60), 1);
  CGameCharacter* two = Character(Def("E_A", 60), 2);
  stats.RegisterEnemy(one->GetDef(), one);
  stats.RegisterEnemy(two->GetDef(), two);
  // Registering the same character twice must not make two live enemies, or the last kill would
  // never empty the list and the bonus would not be granted.
  stats.RegisterEnemy(two->GetDef(), two);
  stats.OnLevelLoaded();
  EXPECT_EQ(stats.GetLiveEnemyCount(), 2u);
  ASSERT_EQ(stats.GetExpectedExterminationBonus(), 30);

  // This character was never registered. Its kill scores but does not bring the extermination any
  // closer.
  stats.OnCharacterKilled(Character(Def("F_A"), 3));
  stats.OnCharacterKilled(one);
  EXPECT_EQ(CStageStats::GetExterminationBonus(), 0);
  EXPECT_EQ(CStageStats::GetExterminationFactor(), 0.0f);
  stats.OnCharacterKilled(two);
  EXPECT_EQ(CStageStats::GetExterminationBonus(), 30);
  EXPECT_EQ(CStageStats::GetExterminationFactor(), 1.0f);
  // Kills 100 (the unregistered one) + 60 + 60, and the bonus.
  EXPECT_EQ(CStageStats::GetCounter(), 250);

  stats.OnFloorEnd();
  EXPECT_EQ(CStageStats::GetKillRatio(), 1.0f);
  EXPECT_EQ(CStageStats::GetKillstreakRatio(), 0.0f);
  const TArray<CStageStats::SKillRecord> breakdown = CStageStats::GetKillBreakdown();
  // All three victims are of kind 0, so they share one record. Its points per kill are 220 / 3,
  // cut to 73.
  ASSERT_EQ(breakdown.GetCount(), 1u);
  EXPECT_STREQ(breakdown[0].m_pszIcon, "ICON_GORRAN_A");
  EXPECT_EQ(breakdown[0].m_iKills, 3);
  // The kind's card adds up to the kills line: each kill scored its own
  // definition's value, and the points per kill are their mean.
  EXPECT_EQ(breakdown[0].m_iPoints, CStageStats::GetSumOfCounters());
  EXPECT_EQ(breakdown[0].m_iPoints, 220);
  EXPECT_EQ(breakdown[0].m_iScoreValue, 73);
}

TEST_F(StageStatsTest, PassingTheFloorsBestScoreRaisesOneBanner) {
  // The best score is written before the level loads, because that is when the tracker takes it
  // over.
  GetFloorStats(ActiveProfile().Get(), Chapter(0).Get(), 1)->m_iBestScore = 900;
  CStageStats& stats = NewWorld();
  stats.OnLevelLoaded();
  EXPECT_EQ(CStageStats::GetPreviousBest(), 900);
  UINotifications* banners = App().GetNotifications();
  ASSERT_NE(banners, nullptr);
  banners->Clear();

  // 900 equals the old best and is not a new one; the score has to be higher. The kill after it
  // brings 901 and raises the banner, and the third must not raise another.
  stats.OnCharacterKilled(Character(Def("H_A", 900), 1));
  EXPECT_FALSE(stats.IsNewHighScore());
  stats.OnCharacterKilled(Character(Def("H_B", 1), 2));
  EXPECT_EQ(CStageStats::GetCounter(), 901);
  EXPECT_TRUE(CStageStats::GetFlag());
  stats.OnCharacterKilled(Character(Def("H_B", 1), 3));
  ASSERT_EQ(banners->GetCount(), 1u);
  EXPECT_EQ(banners->GetFront()->m_iKind, UINotifications::kHighScore);
}

// The numbers are static and would carry over from floor to floor, so it is the making of a new
// world that sets them back, the star cap to 3 and the others to 0.
TEST_F(StageStatsTest, ANewWorldResetsTheFloorsNumbers) {
  NewWorld().OnKillStreak(10.0f, 2);
  CStageStats::ms_fStarCap = 1.0f;
  CStageStats::AddToCounter(1, 5);
  NewWorld();
  EXPECT_EQ(CStageStats::GetCounter(), 0);
  EXPECT_EQ(CStageStats::GetKillstreakBonus(), 0);
  EXPECT_EQ(CStageStats::GetStarCap(), 3.0f);
  EXPECT_EQ(CStageStats::GetCreditTotal(), 0);

  // The world keeps its tracker for its life only.
  TWeakPtr<CStageStats> tracker(m_spWorld->m_spStageStats.Get());
  // Checked while the world still exists, so that the null at the end proves the tracker went with
  // it.
  ASSERT_NE(tracker.Get(), nullptr);
  m_aCharacters.Clear();
  m_spWorld.Reset();
  EXPECT_EQ(tracker.Get(), nullptr);
}

TEST_F(StageStatsTest, OnlyThePlayersKillsOfOthersCountInTheProfile) {
  CStageStats& stats = NewWorld();
  CGameCharacter* player = Player();
  const CDBNodePtr pistol = Node("/game.weapon1h.pistol");
  // The profile keeps kills by weapon, so the pistol is unlocked there first. It must also be the
  // current weapon, index 0, for a kill to be put down to it.
  Profile::UnlockItem(&App(), ActiveProfile().Get(), String("/game.weapon1h.pistol"));
  TSmartPtr<CGameWeapon> weapon(new CGameWeapon());
  weapon->SetDef(pistol);
  player->GetGear().m_aWeapons.Append(weapon);
  player->GetGear().m_iCurrentWeapon = 0;
  CGameCharacter* one = Character(Def("K_A", 10), 1);
  CGameCharacter* two = Character(Def("K_A", 10), 2);
  // Sends a death along the full path: the message carries just the killer's id, from which the
  // profile, the combo state and the tracker each take their part.
  auto killedBy = [&](CGameCharacter* victim, const CGameCharacter* killer) {
    WMsg_Damage damage;
    damage.SetSender(killer->GetId());
    Stats::OnCharacterKilled(ActiveProfile().Get(), victim, damage);
  };

  killedBy(one, player);
  EXPECT_EQ(Stats()->m_iGorranKills, 1);
  EXPECT_EQ(Profile::GetWeaponKills(ActiveProfile().Get(), String("pistol")), 1);
  // The combo state counts the player's kills and starts again at its death.
  CComboState& combo = *m_spWorld->m_spComboState;
  EXPECT_EQ(combo.GetStreakKills(), 1);
  // The tracker hears every death, the player's too.
  killedBy(two, one);
  EXPECT_EQ(combo.GetStreakKills(), 1);
  // The player's own death ends the streak and takes a star off the cap, but adds nothing to the
  // kills of kind 0, which stay at the two creatures.
  killedBy(player, two);
  EXPECT_EQ(combo.GetStreakKills(), 0);
  EXPECT_EQ(Stats()->m_iGorranKills, 1);
  EXPECT_EQ(Profile::GetWeaponKills(ActiveProfile().Get(), String("pistol")), 1);
  EXPECT_EQ(CStageStats::GetKindKills(0), 2);
  EXPECT_EQ(CStageStats::GetStarCap(), 2.0f);
  (void)stats;

  // Without a weapon in hand the kill counts, on no weapon.
  player->GetGear().m_iCurrentWeapon = -1;
  killedBy(Character(Def("K_A"), 3), player);
  EXPECT_EQ(Stats()->m_iGorranKills, 2);
  EXPECT_EQ(Profile::GetWeaponKills(ActiveProfile().Get(), String("pistol")), 1);
}

}  // namespace
}  // namespace vost::test
