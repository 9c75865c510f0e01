/*
 * Turns what happens on a floor into a score and a star rating by comparing points earned with
 * points expected. Construction resets the shared statics and loads the score values,
 * RegisterEnemy builds the expectation from them, and OnLevelLoaded closes it, so these steps must
 * come in that order. During play the kill and kill-streak handlers add to the raw totals and then
 * call UpdateScore, which derives total, high score and rating afresh. OnFloorEnd settles the
 * ratios. The static functions at the end only read or lay out these results, apart from the
 * credit counter, which stays outside the score.
 */
#include "floors/StageStats.h"

#include "characters/GameCharacter.h"
#include "database/DBNode.h"
#include "floors/FloorDifficulty.h"
#include "foundation/Saturate.h"
#include "gameworld/GameWorld.h"
#include "notices/RatingStars.h"
#include "notices/UIHudEvents.h"
#include "notices/UINotifications.h"
#include "progress/AchievementManager.h"
#include "progress/CurrentGame.h"
#include "progress/Profile.h"
#include "progress/ProgressData.h"
#include "services/GameServices.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace vost {

namespace {

constexpr const char* kActorsPath = "/game.actor";
constexpr i32 kDefaultScoreValue = 100;
/// The points of the rating screen's fill animation at which stars 0, 1
/// and 2 are shown.
constexpr float kStarThresholds[CStageStats::kStarCount] = {0.33333334f, 0.6666667f, 1.0f};

CFloorDifficulty* GetDifficulty(IGameServices* services) { return services ? services->GetFloorDifficulty() : nullptr; }

i32 GetLevel(IGameServices* services) {
  const CFloorDifficulty* difficulty = GetDifficulty(services);
  return difficulty ? difficulty->GetDifficultyIndex() : 0;
}

/// level / 20 + 1.
double GetMultiplier(IGameServices* services) { return GetLevel(services) / 20.0 + 1.0; }

IRatingStars* GetRatingStars(IGameServices* services) { return services ? services->GetRatingStars() : nullptr; }

/// `value` within 0..1; NaN counts as 0.
float Clamp01(float value) { return std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f); }

/// `part` over `whole` within 0..1; 0 over 0 is 0, anything above 0 over 0
/// is 1.
float Ratio(float part, float whole) { return Clamp01(part / whole); }

i32 ScoreValueOf(const CDBNodePtr& definition) {
  return definition ? definition->GetInt("score_value", kDefaultScoreValue) : kDefaultScoreValue;
}

}  // namespace

TSmartPtr<CStageStats> CStageStats::Create(CGameWorld* world) {
  return TSmartPtr<CStageStats>(new (std::nothrow) CStageStats(world));
}

// The reset has to come before the score values are read, since it zeroes them too. A kind that no
// actor definition names keeps the value 0. Because the statics are shared, making a new tracker
// wipes the numbers of the previous floor, so anything still needed from them must be read first.
CStageStats::CStageStats(CGameWorld* world) : m_pWorld(world), m_pServices(world ? world->GetServices() : nullptr) {
  ResetStatics();
  ms_fScoreMultiplier = static_cast<float>(GetMultiplier(m_pServices));
  const CDBNodePtr actors = ProgressData::GetNode(kActorsPath);
  for (u32 i = 0; i < actors.GetChildCount(); ++i) {
    const CDBNodePtr actor = actors.GetChild(i);
    if (!actor) continue;
    // A later definition of a kind replaces an earlier one.
    const i32 kind = GetKind(actor.GetName().GetCStr());
    // Kind 5 has no slot in the array, so definitions without a known mark are passed over.
    if (kind < kKindCount) ms_aScoreValue[kind] = ScoreValueOf(actor);
  }
}

void CStageStats::ResetStatics() {
  for (i32 i = 0; i < kKindCount; ++i) {
    ms_aKills[i] = 0;
    ms_aScoreValue[i] = 0;
    ms_aKindScore[i] = 0;
  }
  for (i32& credits : ms_aCredits) credits = 0;
  ms_nKillstreakBonus = 0;
  ms_nExterminationBonus = 0;
  ms_fScoreMultiplier = 0.0f;
  ms_nTotalScore = 0;
  ms_fRating = 0.0f;
  // The cap starts at the full three stars, not at 0, because UpdateScore limits the rating to it.
  ms_fStarCap = 3.0f;
  ms_bNewHighScore = false;
  ms_nPreviousBest = 0;
  ms_fKillRatio = 0.0f;
  ms_fKillstreakRatio = 0.0f;
}

// The mark may stand anywhere in the name and its case matters. The first match in table order
// wins, so a name holding both "_B" and "_nest" gives 1, not 4.
i32 CStageStats::GetKind(const char* name) {
  if (!name) return kKindNone;
  static constexpr const char* kMarks[kKindCount] = {"_A", "_B", "_C", "_D", "_nest"};
  for (i32 kind = 0; kind < kKindCount; ++kind) {
    if (std::strstr(name, kMarks[kind])) return kind;
  }
  return kKindNone;
}

// --- The level's expectation ----------------------------------------------------------------

void CStageStats::RegisterEnemy(const CDBNodePtr& definition, const CWorldObject* object) {
  const CFloorDifficulty* difficulty = GetDifficulty(m_pServices);
  const float d = difficulty ? difficulty->GetSpawnFraction() : 0.0f;
  const i32 n = difficulty ? difficulty->GetNestSpawnTotal() : 0;
  const float v = static_cast<float>(ScoreValueOf(definition));
  if (definition && std::strstr(definition.GetName().GetCStr(), "_nest")) {
    // A nest also stands for the creatures it will release.
    const float k = 0.3f * d + 0.7f;
    // The creatures to come are priced at the value of kind 0, loaded by the constructor. With d =
    // 1, n = 4 and that value at 100, k is 1, s is 400, base is 400 and bonus is 4 * 400 * 0.15 =
    // 240, so 640 joins the maximum. The nest itself is then added below like any other enemy.
    const u32 s = static_cast<u32>(ms_aScoreValue[0]) * static_cast<u32>(n);
    const float base = k * static_cast<float>(s);
    const float bonus = k * static_cast<float>(n) * static_cast<float>(s) * 0.15f;
    m_fMaxScore += base + bonus;
    m_nBaseScore += SaturatingCast<u32>(base);
    m_nEnemyCount += n;
    m_nBonusScore += SaturatingCast<u32>(bonus);
  }
  // The enemy's own share grows from v at d = 0 to 2.5 v at d = 1. For v = 100 and d = 1, m is
  // 250: 100 goes to the base score and 150 to the bonus score.
  const float m = v * (1.5f * d + 1.0f);
  m_fMaxScore += m;
  m_nBaseScore += SaturatingCast<u32>(v);
  m_nEnemyCount += 1;
  m_nBonusScore += SaturatingCast<u32>(m - v);
  u32 present = 0;
  // An id enters the set once, even if its object is registered again, though the expectation
  // grows with each call. Without an object only the expectation changes.
  if (object && !m_LiveEnemies.Find(object->GetId(), present)) m_LiveEnemies.Add(object->GetId(), object->GetId());
}

void CStageStats::OnLevelLoaded() {
  // The sixth is taken from the sum so far, so this belongs after the last RegisterEnemy and must
  // run once; a second call would add another sixth. An expected score of 600 gives a bonus of 100
  // and a maximum of 700.
  const float e = m_fMaxScore * 0.16666667f;
  m_fMaxScore += e;
  m_nExterminationBonus = SaturatingCast<i32>(e);
  // The best score of this floor so far, for the high-score notice.
  const TSmartPtr<CDB_floor_stats> floor =
      GetFloorStats(GetActiveProfile().Get(), GetCurrentChapter().Get(), GetCurrentFloor());
  ms_nPreviousBest = floor ? floor->m_iBestScore : 0;
}

// --- Play -----------------------------------------------------------------------------------

void CStageStats::OnCharacterKilled(const CGameCharacter* victim) {
  if (!victim) return;
  if (victim->IsPlayer()) {
    // The lowered cap is also the index of the star just lost: the first death takes 3 to 2 and
    // marks star 2. UpdateScore then pulls the rating down to the new cap.
    ms_fStarCap = std::max(ms_fStarCap - 1.0f, 0.0f);
    if (IRatingStars* rating = GetRatingStars(m_pServices)) rating->MarkLost(static_cast<u32>(ms_fStarCap), false);
    UpdateScore();
    return;
  }
  const CDBNodePtr definition = victim->GetDef();
  const i32 kind = GetKind(definition ? definition.GetName().GetCStr() : nullptr);
  const u32 value = static_cast<u32>(ScoreValueOf(definition));
  if (kind == kKindNest) {
    // Creatures the nest had not yet released count as kills of kind 0, matching the way
    // RegisterEnemy priced them. With 3 remaining at a value of 100, kind 0 gains 3 kills and 300
    // points; the nest's own kill is counted after that.
    const i32 toCome = victim->m_Spawner.m_iRemaining;
    if (toCome > 0) {
      ms_aKills[0] = ProgressData::AddSaturating(ms_aKills[0], toCome);
      ms_aKindScore[0] += static_cast<u32>(toCome) * static_cast<u32>(ms_aScoreValue[0]);
    }
  }
  if (kind < kKindCount) {
    ms_aKills[kind] = ProgressData::AddSaturating(ms_aKills[kind], 1);
    ms_aKindScore[kind] += value;
  }
  // Only the kill that empties the set grants the bonus; a victim that was
  // never registered changes nothing.
  const u32 id = victim->GetId();
  u32 present = 0;
  if (m_LiveEnemies.Find(id, present) && m_LiveEnemies.Remove(id, id) && m_LiveEnemies.GetCount() == 0) {
    // The bonus is assigned rather than added, so emptying the set a second time does not stack
    // it. The floor of 0 keeps a negative number from turning into a huge unsigned one.
    ms_nExterminationBonus = static_cast<u32>(std::max(m_nExterminationBonus, 0));
  }
  UpdateScore();
}

void CStageStats::OnObjectBroken(const CWorldObject* object) {
  const CDBNodePtr definition = object ? object->GetDef() : CDBNodePtr();
  if (!definition || !definition->GetBool("is_vending", false)) return;
  m_nVendingBroken = ProgressData::AddSaturating(m_nVendingBroken, 1);
  if (CAchievementManager* achievements = m_pServices ? m_pServices->GetAchievements() : nullptr) {
    achievements->ReportStat("vending", m_nVendingBroken);
  }
}

void CStageStats::OnKillStreak(float value, i32 count) {
  if (count < 2) return;
  // The product is formed in 64 bits, where two 32-bit factors cannot overflow. A value of 50 with
  // a count of 3 adds 150; the HUD gets the same figure, limited to the 32-bit range.
  const i64 points = static_cast<i64>(SaturatingCast<i32>(value)) * count;
  ms_nKillstreakBonus += static_cast<u32>(points);
  UIHudEvents::OnKillBonus(
      static_cast<i32>(std::clamp<i64>(points, std::numeric_limits<i32>::min(), std::numeric_limits<i32>::max())));
  UpdateScore();
}

void CStageStats::OnFloorEnd() {
  UpdateScore();
  // Both sides are free of the difficulty multiplier. Kill points are held against the base score
  // and streak points against the bonus score, and the extermination bonus enters neither ratio.
  ms_fKillRatio = Ratio(static_cast<float>(GetSumOfCounters()), static_cast<float>(m_nBaseScore));
  ms_fKillstreakRatio = Ratio(static_cast<float>(ms_nKillstreakBonus), static_cast<float>(m_nBonusScore));
}

void CStageStats::UpdateScore() {
  u32 raw = ms_nKillstreakBonus + ms_nExterminationBonus;
  for (u32 score : ms_aKindScore) raw += score;
  // The multiplier is worked out again from the current level. A raw score of 1000 at level 10
  // gives 1000 * 1.5 = 1500.
  ms_nTotalScore = SaturatingCast<i32>(static_cast<double>(raw) * GetMultiplier(m_pServices));
  // The flag stays set until the next reset, so the notice is pushed once. A previous best of 0
  // means there is nothing to beat, and merely equalling the best is not enough.
  if (!ms_bNewHighScore && ms_nPreviousBest != 0 && ms_nTotalScore > ms_nPreviousBest) {
    ms_bNewHighScore = true;
    if (UINotifications* notifications = m_pServices ? m_pServices->GetNotifications() : nullptr) {
      notifications->Push(UINotifications::kHighScore, SNotificationData::GetEmpty());
    }
  }
  // The raw score is used here because the expected maximum holds no multiplier either. With 350
  // raw points of 700 the ratio is 0.5 and the rating 1.5, if the cap allows it.
  const float ratio = Ratio(static_cast<float>(raw), m_fMaxScore);
  // Must be read before the rating is overwritten. Going from 0.9 to 2.1 fills stars 0 and 1,
  // while a rating that falls fills none.
  const i32 before = static_cast<i32>(ms_fRating);
  ms_fRating = std::min(std::max(3.0f * ratio, 0.0f), ms_fStarCap);
  IRatingStars* rating = GetRatingStars(m_pServices);
  for (i32 star = before; star < static_cast<i32>(ms_fRating); ++star) {
    if (rating) rating->Fill(static_cast<u32>(star));
  }
}

// --- Readers --------------------------------------------------------------------------------

i32 CStageStats::GetSumOfCounters() {
  // Summed unsigned, so that an overflow wraps instead of being undefined as it is for signed
  // integers.
  u32 sum = 0;
  for (u32 score : ms_aKindScore) sum += score;
  return static_cast<i32>(sum);
}

i32 CStageStats::GetKindScoreValue(i32 kind) { return kind >= 0 && kind < kKindCount ? ms_aScoreValue[kind] : 0; }

TArray<CStageStats::SKillRecord> CStageStats::GetKillBreakdown() {
  TArray<SKillRecord> records;
  for (i32 kind = 0; kind < kKindCount; ++kind) {
    const i32 kills = ms_aKills[kind];
    if (kills <= 0) continue;
    const u64 points = ms_aKindScore[kind];
    // Adding half the kills before dividing rounds to the nearest whole: 448 points over 5 kills
    // give (448 + 2) / 5 = 90. Kinds without kills were skipped above, so the divisor is never 0.
    const u64 each = (points + static_cast<u64>(kills) / 2u) / static_cast<u64>(kills);
    constexpr u64 kMost = std::numeric_limits<i32>::max();
    records.Append(SKillRecord{kind, kKindIcons[kind], kills, static_cast<i32>(std::min(each, kMost)),
                               static_cast<i32>(std::min(points, kMost))});
  }
  return records;
}

void CStageStats::AddToCounter(i32 source, i32 amount) {
  if (source >= 0 && source < kCreditSourceCount) {
    ms_aCredits[source] = ProgressData::AddSaturating(ms_aCredits[source], amount);
  }
}

TArray<CStageStats::SCredit> CStageStats::GetCreditList() {
  TArray<SCredit> list;
  for (i32 source = 0; source < kCreditSourceCount; ++source) {
    if (ms_aCredits[source] > 0) list.Append(SCredit{source, ms_aCredits[source]});
  }
  return list;
}

i32 CStageStats::GetCreditTotal() {
  i32 total = 0;
  for (i32 credits : ms_aCredits) total = ProgressData::AddSaturating(total, credits);
  return total;
}

void CStageStats::GetStarFills(float t, SStarFill (&stars)[kStarCount]) {
  // Scaling the rating by t fills the stars from left to right. A rating of 2.5 gives fills of 1,
  // 0.25 and 0 at t = 0.5, and 1, 1 and 0.5 at t = 1.
  const float r = ms_fRating * Clamp01(t);
  for (i32 i = 0; i < kStarCount; ++i) {
    stars[i].m_fFill = Clamp01(r - static_cast<float>(i));
    stars[i].m_bLost = ms_fStarCap < static_cast<float>(i + 1);
  }
}

void CStageStats::OnRatingProgress(IRatingStars* rating, float now, float before) {
  if (!rating) return;
  for (i32 i = 0; i < kStarCount; ++i) {
    // The lower end is excluded and the upper one included, so steps that join end to end meet
    // each threshold once, and one long step can cross several. A star within the cap but only
    // partly filled triggers neither call.
    if (!(before < kStarThresholds[i] && kStarThresholds[i] <= now)) continue;
    if (ms_fStarCap < static_cast<float>(i + 1)) {
      rating->MarkLost(static_cast<u32>(i), true);
    } else if (Clamp01(ms_fRating - static_cast<float>(i)) == 1.0f) {
      rating->Fill(static_cast<u32>(i));
    }
  }
}

}  // namespace vost
