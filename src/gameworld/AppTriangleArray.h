#pragma once

// CAppTriangleArray ("_sta"): the game's triangle array. Its triangles are
// the engine's (world/Triangle.h) with one more word after the identifier,
// stored raw after each triangle's base fields; the game's collision world
// keeps its pool of grid-face triangles in one.
//
// The class is the game's own: the game adds its record to the resource
// factory's registry with Register, so that a level's static collision may
// hold one. Ownership and threads as its base.

#include "foundation/Types.h"
#include "world/Triangle.h"

namespace vost {

class CFactoryContext;

/// The game's triangle: the engine's with one more word (0 when made).
class CAppTriangle : public CTriangle {
 public:
  u32 m_uExtra = 0;
};

class CAppTriangleArray : public CTriangleArray {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// The record size stored for the game's triangles.
  static constexpr u32 kAppTriangleStride = 128;

  /// Inserts the class's record into `factory`'s registry.
  static void Register(CFactoryContext& factory);

  /// Makes `count` new game triangles (flags 1, extra word 0) unless the
  /// array already holds `count` of them.
  bool SetSize(u32 count) override;
  bool ReadTriangleExtra(CChunkReader& reader, CTriangle& triangle) override;
  bool WriteTriangleExtra(CChunkWriter& writer, const CTriangle& triangle) const override;

  /// Triangle `i`, which must be below the count.
  CAppTriangle& At(u32 i) { return static_cast<CAppTriangle&>((*this)[i]); }
  const CAppTriangle& At(u32 i) const { return static_cast<const CAppTriangle&>((*this)[i]); }
};

}  // namespace vost
