#pragma once

// IRatingStars: what the running floor and the loading state tell the
// rating screen's stars. The screen itself (UIRating, src/frontend/) draws
// the stars with their scenes and effects, which sit above the running
// floor; the stage score tracker and the LOAD state reach it through this
// face (IGameServices::GetRatingStars). Main thread only.

#include "foundation/Types.h"

namespace vost {

class IRatingStars {
 public:
  static constexpr u32 kStarCount = 3;

  /// Every star back to the active state; the pending losses stay.
  virtual void Reset() = 0;
  /// Shows star `index` filled; nothing for an index of 3 or more.
  virtual void Fill(u32 index) = 0;
  /// Pushes `index` on the pending losses unless it is there; with `now`
  /// the most recent pending loss is shown at once.
  virtual void MarkLost(u32 index, bool now) = 0;
  /// Shows the most recent pending loss, when there is one.
  virtual void LoseLast() = 0;

 protected:
  ~IRatingStars() = default;
};

}  // namespace vost
