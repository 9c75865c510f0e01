#pragma once

// CStageStats: the stage score tracker, which scores the floor being played
// and rates it with zero to three stars. Its numbers live in statics, one set
// for the process that every tracker resets, so that readers need no tracker:
// the floor difficulty reads the rating to size the floor's credit reward.
// Main thread only.

namespace vost {

class CStageStats {
 public:
  /// The floor's rating in stars, 0 to 3.
  static float GetRating() { return ms_fRating; }

  static inline float ms_fRating = 0;
};

}  // namespace vost
