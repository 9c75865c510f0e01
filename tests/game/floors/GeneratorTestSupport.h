#pragma once

// The level generator's tests: the floor's stream steered by choosing the
// state before a draw, and a generator whose stream and catalogue the tests
// set directly.

#include "floors/LevelGenerator.h"

#include <new>

namespace vost::test {

inline constexpr u32 kMultiplier = 214013;
inline constexpr u32 kIncrement = 2531011;

/// The multiplier's inverse modulo 2^32 (Newton's iteration).
inline u32 InverseMultiplier() {
  u32 inverse = kMultiplier;
  for (int i = 0; i < 5; ++i) inverse *= 2 - kMultiplier * inverse;
  return inverse;
}

/// The state whose next draw has the 15-bit value `value`.
inline u32 StateBefore(u32 value) { return ((value << 16) - kIncrement) * InverseMultiplier(); }

class TestGenerator : public CLevelGenerator {
 public:
  /// A generator that reads `database` (none by default).
  static TSmartPtr<TestGenerator> Make(CDBManager* database = nullptr) {
    TSmartPtr<TestGenerator> generator(new (std::nothrow) TestGenerator());
    if (generator) generator->SetDatabase(database);
    return generator;
  }
  using CLevelGenerator::Coin;
  void SetState(u32 state) { SetSeed(state); }
  void AllowObjectives() {
    for (i32 type = SlabDeadEnd; type <= SlabCross; ++type) GetSlabGroup(GroupObjective).m_bHasSlab[type] = true;
  }
};

/// The state after one draw from `state`.
inline u32 NextState(u32 state) { return state * kMultiplier + kIncrement; }

}  // namespace vost::test
