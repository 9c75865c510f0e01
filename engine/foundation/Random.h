#pragma once

// IRandom: the game's random source, and CRandomDrand48, its one
// implementation on the C library's 48-bit generator.
//
// The drand48 family keeps a single process-wide state, so every
// CRandomDrand48 draws from (and reseeds) the same sequence. Neither the state
// nor these objects are locked: all draws happen on the main thread. Nothing
// here allocates.

#include "foundation/Types.h"

namespace vost {

class IRandom {
 public:
  virtual void Seed(u32 seed) = 0;
  virtual u32 GetSeed() = 0;
  /// Uniform over the whole signed 32-bit range.
  virtual i32 NextSigned() = 0;
  /// Uniform in [0, 2^31).
  virtual u32 Next() = 0;
  /// Uniform in [0, 1).
  virtual float NextFloat() = 0;

  /// Next() % n; 0 without a draw when n is 0.
  u32 Rand(u32 n);
  /// A value in [lo, hi) where lo and hi are the smaller and larger of a and b;
  /// lo without a draw when they are equal.
  i32 RandRange(i32 a, i32 b);
  /// NextFloat() * f.
  float RandScale(float f);
  /// a + (b - a) * NextFloat(): between a and b in either order, b excluded.
  float RandRangeF(float a, float b);

 protected:
  // Not owned through this interface: the platform's context owns the source.
  ~IRandom() = default;
};

class CRandomDrand48 final : public IRandom {
 public:
  static constexpr u32 kDefaultSeed = 306760446;  // 0x1248CAFE

  /// Seeds the shared generator with kDefaultSeed, so an unseeded run always
  /// draws the same sequence.
  CRandomDrand48();

  /// Stores `seed` and reseeds the shared generator (srand48).
  void Seed(u32 seed) override;
  u32 GetSeed() override { return m_uiSeed; }
  /// mrand48.
  i32 NextSigned() override;
  /// lrand48.
  u32 Next() override;
  /// The low 16 bits of Next() / 65536: one of 65536 evenly spaced values.
  float NextFloat() override;

 private:
  u32 m_uiSeed = kDefaultSeed;
};

}  // namespace vost
