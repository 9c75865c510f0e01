#pragma once

// CFloorDifficulty: every tunable that grows with the depth of play, derived
// from one number, the floor's difficulty index d = the chapter's
// "difficulty" + the floor, both as the floor's request names them.
// Recompute works the values out once per generated floor, before the floor
// is generated; the level generator (layout
// and objectives), slab population (spawn fraction), the characters (health,
// damage and speed of everyone but the local player), the objects (effect
// scale), the nests, the score tracker and the in-game screen (reward and
// shaft bonus) read them. Mission floors do not recompute, so they see the
// values of the last generated floor, or the initial ones.
//
// All arithmetic is single-precision; nearest(v) adds 0.5 (subtracts it for
// a negative v) and cuts toward zero. The file is compiled without
// floating-point contraction, so that every value is the same on every
// machine.
//
// One object for the whole run: the game's initialisation makes it with
// Create and the application context keeps it (CApp::GetFloorDifficulty).
// Counted; allocates nothing after Create. Main thread only.

#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "services/FloorRequest.h"

namespace vost {

class CFloorDifficulty : public CRefObject {
 public:
  static constexpr i32 kCreditUnit = 20;

  /// A new object: every value 0 but the object scale, 1.0. Null when memory
  /// runs out.
  static TSmartPtr<CFloorDifficulty> Create();

  /// Works every value out from the chapter and the floor `request` names
  /// (a name that is no chapter's is the default chapter's), and records
  /// both as the current game's, which the floor's other readers consult.
  virtual void Recompute(const SFloorRequest& request);
  virtual i32 GetLayoutWidth() const { return m_iLayoutWidth; }
  virtual i32 GetLayoutHeight() const { return m_iLayoutHeight; }
  virtual i32 GetObjectiveCount() const { return m_iObjectiveCount; }
  /// 0 to 1: the share of a slab's spawn points that get a creature.
  virtual float GetSpawnFraction() const { return m_fSpawnFraction; }
  /// Factors of the max_health and weapon damage of characters other than
  /// the local player: the integer itself (100 at d = 0).
  virtual i32 GetHealthScale() const { return m_iHealthScale; }
  virtual i32 GetDamageScale() const { return m_iDamageScale; }
  /// The factor on their motion rate.
  virtual float GetSpeedScale() const { return m_fSpeedScale; }
  virtual i32 GetCreditUnit() const { return kCreditUnit; }
  /// The floor's credits: (150 + 40 d) times 0.5, 1.0 or 1.5 as the stage
  /// tracker's rating, cut to an integer and held to 0..2, chooses.
  virtual i32 GetFloorReward() const;
  /// 1000 times the current chapter's index in "/game.chapters" (-1 for an
  /// unlisted one), computed on each call.
  virtual i32 GetShaftBonus() const;
  virtual i32 GetDifficultyIndex() const { return m_iDifficultyIndex; }
  /// The value interactive objects hand their effects.
  virtual float GetObjectScale() const { return m_fObjectScale; }
  /// A nest's concurrent limit, spawn budget and seconds between spawns
  /// (not held above 0: from d = 90 on, 0 or less).
  virtual i32 GetNestMaxAlive() const;
  virtual i32 GetNestSpawnTotal() const;
  virtual float GetNestSpawnInterval() const;

 protected:
  CFloorDifficulty() = default;

 private:
  i32 m_iDifficultyIndex = 0;
  i32 m_iLayoutWidth = 0;
  i32 m_iLayoutHeight = 0;
  i32 m_iObjectiveCount = 0;
  float m_fSpawnFraction = 0;
  i32 m_iHealthScale = 0;
  i32 m_iDamageScale = 0;
  float m_fSpeedScale = 0;
  float m_fObjectScale = 1.0f;
};

}  // namespace vost
