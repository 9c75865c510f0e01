#pragma once

// CStageStats: the stage score tracker, which scores the floor being played
// and rates it with zero to three stars. It learns what the level holds
// (RegisterEnemy, then OnLevelLoaded closes the expected score), counts kills
// by kind of creature, adds kill-streak and extermination bonuses, multiplies
// by the floor's difficulty (level / 20 + 1) and turns the score into a
// rating, telling the rating screen (the IRatingStars of its world's
// services) of each star earned or lost.
//
// Kinds come from the actor definition's node name: "_A" 0, "_B" 1, "_C" 2,
// "_D" 3, "_nest" 4, tested in that order; anything else is kind 5 and not
// scored. The floor's level, difficulty fraction and nest spawn count come
// from the floor difficulty of the world's services (0 without one).
//
// The numbers live in statics, one set for the process that every tracker's
// construction resets, so that readers (the floor difficulty, the screens)
// need no tracker; the object keeps only the expectation of its level and
// the set of live enemies. Each game world makes one at its construction
// and keeps it counted; the tracker holds the world weakly. Allocates the
// live-enemy set as it grows. Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/Array.h"
#include "foundation/Map.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CGameCharacter;
class CGameWorld;
class CWorldObject;
class IGameServices;
class IRatingStars;

class CStageStats : public CRefObject {
 public:
  /// Kinds 0 to 4 are scored; kind 5 is not.
  static constexpr i32 kKindCount = 5;
  static constexpr i32 kKindNest = 4;
  static constexpr i32 kKindNone = 5;
  /// Credit sources: pickups, the floor reward, the chapter bonus.
  static constexpr i32 kCreditSourceCount = 3;
  static constexpr i32 kStarCount = 3;
  /// The kill breakdown's icons by kind.
  static constexpr const char* kKindIcons[kKindCount] = {"ICON_GORRAN_A", "ICON_GORRAN_B", "ICON_GORRAN_C",
                                                         "ICON_GORRAN_D", "ICON_GORRAN_NEST"};

  /// A kind's kills as the floor scored them: each kill counts its own
  /// definition's value, so kills of one kind can be worth different
  /// points; the points per kill are then their mean, rounded.
  struct SKillRecord {
    i32 m_iKind = 0;
    const char* m_pszIcon = nullptr;
    i32 m_iKills = 0;
    i32 m_iScoreValue = 0;
    /// What the kills added to the kill score.
    i32 m_iPoints = 0;
  };
  struct SCredit {
    i32 m_iSource = 0;
    i32 m_iAmount = 0;
  };
  struct SStarFill {
    float m_fFill = 0.0f;
    bool m_bLost = false;
  };

  /// A new tracker of `world`, the statics reset and the score values read
  /// from "/game.actor"; null when memory runs out.
  static TSmartPtr<CStageStats> Create(CGameWorld* world);

  /// The kind of a definition named `name`.
  static i32 GetKind(const char* name);

  /// Adds a hostile creature or nest placed in the level to the expected
  /// score; with `object` its world id joins the live enemies.
  virtual void RegisterEnemy(const CDBNodePtr& definition, const CWorldObject* object);
  /// Adds the extermination bonus, a sixth of the expected score.
  virtual void OnLevelLoaded();
  /// A death: the player's lowers the star cap, another character's counts
  /// a kill of its kind; the last live enemy grants the extermination bonus.
  virtual void OnCharacterKilled(const CGameCharacter* victim);
  /// A broken object whose definition has "is_vending" counts and is
  /// reported to the achievements as "vending".
  virtual void OnObjectBroken(const CWorldObject* object);
  /// A kill streak of `count` kills (2 or more) adds value x count.
  virtual void OnKillStreak(float value, i32 count);
  /// Scores once more and works out the kill and kill-streak ratios.
  virtual void OnFloorEnd();
  virtual bool IsNewHighScore() const { return ms_bNewHighScore; }

  float GetMaxScore() const { return m_fMaxScore; }
  i32 GetExpectedExterminationBonus() const { return m_nExterminationBonus; }
  u32 GetBaseScore() const { return m_nBaseScore; }
  u32 GetBonusScore() const { return m_nBonusScore; }
  i32 GetEnemyCount() const { return m_nEnemyCount; }
  i32 GetVendingBroken() const { return m_nVendingBroken; }
  u32 GetLiveEnemyCount() const { return m_LiveEnemies.GetCount(); }

  // --- The floor's numbers, for every reader ----------------------------------------------

  static bool GetFlag() { return ms_bNewHighScore; }
  /// The floor's score.
  static i32 GetCounter() { return ms_nTotalScore; }
  /// The floor's rating in stars, 0 to 3.
  static float GetRating() { return ms_fRating; }
  static float GetScoreMultiplier() { return ms_fScoreMultiplier; }
  /// The kill score: the sum of the kinds' scores.
  static i32 GetSumOfCounters();
  static i32 GetKillstreakBonus() { return static_cast<i32>(ms_nKillstreakBonus); }
  static i32 GetExterminationBonus() { return static_cast<i32>(ms_nExterminationBonus); }
  static float GetExterminationFactor() { return ms_nExterminationBonus != 0 ? 1.0f : 0.0f; }
  static i32 GetPreviousBest() { return ms_nPreviousBest; }
  static float GetKillRatio() { return ms_fKillRatio; }
  static float GetKillstreakRatio() { return ms_fKillstreakRatio; }
  static float GetStarCap() { return ms_fStarCap; }
  /// The score value of kinds 0 to 4; 0 for any other kind.
  static i32 GetKindScoreValue(i32 kind);
  static i32 GetKindKills(i32 kind) { return kind >= 0 && kind < kKindCount ? ms_aKills[kind] : 0; }
  /// One record per kind 0 to 4 with kills, in kind order.
  static TArray<SKillRecord> GetKillBreakdown();
  /// Credits of `source` (0 to 2; others ignored) += amount.
  static void AddToCounter(i32 source, i32 amount);
  /// One pair per source whose amount is above 0, in source order.
  static TArray<SCredit> GetCreditList();
  static i32 GetCreditTotal();
  /// The three stars' fills at animation point `t` (0 to 1) and whether
  /// each is beyond the cap.
  static void GetStarFills(float t, SStarFill (&stars)[kStarCount]);
  /// The rating screen's fill animation went from `before` to `now`: each
  /// star whose third is crossed is shown earned or lost on `rating`
  /// (nothing for null).
  static void OnRatingProgress(IRatingStars* rating, float now, float before);

  /// Reset by every tracker; the tests and the floor difficulty's tests
  /// set them directly.
  static inline i32 ms_aKills[kKindCount] = {};
  static inline i32 ms_aScoreValue[kKindCount] = {};
  static inline u32 ms_aKindScore[kKindCount] = {};
  static inline u32 ms_nKillstreakBonus = 0;
  static inline u32 ms_nExterminationBonus = 0;
  static inline float ms_fScoreMultiplier = 0.0f;
  static inline i32 ms_nTotalScore = 0;
  static inline float ms_fRating = 0.0f;
  static inline float ms_fStarCap = 3.0f;
  static inline bool ms_bNewHighScore = false;
  static inline i32 ms_nPreviousBest = 0;
  static inline float ms_fKillRatio = 0.0f;
  static inline float ms_fKillstreakRatio = 0.0f;
  static inline i32 ms_aCredits[kCreditSourceCount] = {};

 protected:
  explicit CStageStats(CGameWorld* world);

 private:
  using TIdSet = TMap<u32, u32, TStdHash<8, u32>>;

  static void ResetStatics();
  /// The raw score times the multiplier, the high-score notice, the rating
  /// within the cap and the stars it newly reaches.
  void UpdateScore();

  TIdSet m_LiveEnemies;
  TWeakPtr<CGameWorld> m_pWorld;
  /// The world's services when made: the floor's difficulty, the stars, the
  /// notices and the achievements; null reaches none.
  IGameServices* m_pServices = nullptr;
  i32 m_nVendingBroken = 0;
  float m_fMaxScore = 0.0f;
  i32 m_nExterminationBonus = 0;
  u32 m_nBaseScore = 0;
  u32 m_nBonusScore = 0;
  i32 m_nEnemyCount = 0;
};

}  // namespace vost
