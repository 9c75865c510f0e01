#pragma once

// ETC1Encoder packs one 4x4 block of RGBA8888 pixels into an 8-byte ETC1 block
// (the OES compressed ETC1 RGB8 block). It searches both sub-block
// orientations and both colour modes; CETC1Optimizer finds each sub-block's
// base colour, modifier table and pixel selectors from the mean colour and a
// luminance ordering of the pixels instead of trying every selector.
//
// The tables (the 64 x 256 inverse lookup and the solid-colour lists) are built
// once per process by Init, which is safe to call from any thread; after that
// PackBlock allocates nothing and keeps no state between calls.
//
// Only the low quality setting without dithering is built: it is the only one
// the engine asks for.
//
// Internal to the render library: images reach the encoder through
// CompressETC1 (render/BlockCodecs.h).

#include "foundation/Types.h"

namespace vost {

namespace ETC1Encoder {

enum class EQuality : u8 { Low };

struct SPackParams {
  EQuality eQuality = EQuality::Low;
  bool bDithering = false;  // must stay false: dithering is not built
};

/// Builds the encoder's tables; later calls do nothing.
void Init();

/// Packs the 16 pixels (RGBA8888, rows of 4, alpha ignored) into `destination`
/// (8 bytes). Returns the block's total squared RGB error against the source
/// (16 x the per-pixel error for a solid block). Calls Init when needed.
u32 PackBlock(u8* destination, const u8* pixels, const SPackParams& params);

// The tables, exposed for their tests.

/// Modifier table row `table` (0-7), ascending; the encoder's selector s picks
/// column s and is stored in a block as kSelectorCode[s].
extern const i32 kModifiers[8][4];
extern const u8 kSelectorCode[4];

/// Inverse lookup entry of row mode + table x 2 + selector x 16 (mode 1
/// differential, 0 individual) for the 8-bit value `value`: the packed
/// component in the low byte, its error in the high byte.
u16 GetInverse(u32 row, u32 value);

/// The solid-colour configurations whose decoded component equals `value`,
/// ending with 0xFFFF: bit 0 the mode, bits 1-3 the table, bits 4-5 the
/// selector, bits 8-15 the packed component.
const u16* GetSolidList(u32 value);

}  // namespace ETC1Encoder

// Finds one sub-block's colour, table and selectors. Fixed-size state, no
// allocation; one object serves one sub-block at a time.
class CETC1Optimizer {
 public:
  struct SSolution {
    u32 coordinate[3] = {0, 0, 0};  // packed colour: 5 bits (differential) or 4
    u32 table = 0;
    u8 selectors[8] = {};  // per pixel, in the order the pixels were given
    u64 error = 0;
  };

  /// Takes the 8 pixels (RGBA8888) and the mode; `constraint`, when not null,
  /// is the first sub-block's 5-bit colour that a differential second
  /// sub-block must stay within -4..3 of.
  void Init(const u8* pixels, bool differential, const u32* constraint);

  /// Searches from the mean colour's coordinate, refining it at most twice.
  /// False when no coordinate satisfies the constraint.
  bool Compute(SSolution& solution);

 private:
  bool Evaluate(const u32* coordinate);
  void CoordinateOf(const float* colour, u32* coordinate) const;
  u32 Expand(u32 component) const;

  u8 m_pixels[8][3] = {};
  u32 m_limit = 31;
  float m_mean[3] = {0, 0, 0};
  u32 m_luma[8] = {};
  u8 m_sorted[8] = {};
  u32 m_meanCoordinate[3] = {0, 0, 0};
  bool m_bConstrained = false;
  u32 m_constraint[3] = {0, 0, 0};
  SSolution m_best;
  bool m_bValid = false;
};

}  // namespace vost
