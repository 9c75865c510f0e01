#pragma once

// The blend modes of transparent records: a record's blend word 1 to 9 picks
// a source and destination factor (and for word 2 no depth writes); any other
// word draws without blending. The factors are named neutrally; the OpenGL
// ES device blends by them, while the Metal device keeps its own factors for
// the same modes (which draw the same pictures) and takes only the depth
// writes from here.

#include "foundation/Types.h"

namespace vost {

enum EBlendFactor : u8 {
  kBlendZero,
  kBlendOne,
  kBlendSrcColor,
  kBlendOneMinusSrcColor,
  kBlendSrcAlpha,
  kBlendOneMinusSrcAlpha,
  kBlendDstColor,
};

struct SBlendMode {
  EBlendFactor m_eSource;
  EBlendFactor m_eDestination;
  /// Depth writes go off while the record is drawn.
  bool m_bNoDepthWrite;
};

/// The mode of blend word `word`; null for a word outside 1..9 (no blending).
const SBlendMode* GetBlendMode(u32 word);

}  // namespace vost
