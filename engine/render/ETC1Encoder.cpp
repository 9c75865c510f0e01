/*
 * Packs 4x4 RGBA pixels into ETC1 blocks. A block of one repeated pixel is matched through
 * precomputed tables; others go through four trials, one for each pairing of sub-block orientation
 * and colour mode, and the trial with the smallest squared error is written. In each trial the
 * optimizer is initialised and run for the first half, then for the second, since a differential
 * second half is constrained by the first half's colour. The tables are built once, on first use,
 * and only read afterwards.
 */
#include "render/ETC1Encoder.h"

#include "foundation/Assert.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace vost {

namespace ETC1Encoder {

// Each row ascends. Evaluate relies on this: it makes the candidate lumas, and so the thresholds
// between them, ascend too.
const i32 kModifiers[8][4] = {
    {-8, -2, 2, 8},     {-17, -5, 5, 17},   {-29, -9, 9, 29},     {-42, -13, 13, 42},
    {-60, -18, 18, 60}, {-80, -24, 24, 80}, {-106, -33, 33, 106}, {-183, -47, 47, 183},
};

// The block stores +a, +b, -a, -b as 0, 1, 2, 3; selectors run -b, -a, +a, +b.
const u8 kSelectorCode[4] = {3, 2, 0, 1};

}  // namespace ETC1Encoder

namespace {

using ETC1Encoder::kModifiers;
using ETC1Encoder::kSelectorCode;

// Above any real error, which is at most 16 * 3 * 255 * 255 = 3121200 for a block, so the first
// result found replaces it.
constexpr u64 kNoError = std::numeric_limits<u64>::max();
// Cannot collide with a real entry, because SolidEntry leaves bits 6 and 7 clear.
constexpr u16 kListEnd = 0xFFFF;
constexpr u32 kListCapacity = 33;  // the 32 entries of the lists for 0 and 255, and the end

// The channels other than channel i are kNext[i] and kNext[i + 1].
constexpr u32 kNext[4] = {1, 2, 0, 1};

// Repeats the top bits in the low ones so that the full range is reached: 4-bit 10 gives 170,
// 5-bit 16 gives 132.
u32 ExpandComponent(u32 component, bool differential) {
  return differential ? (component << 3) | (component >> 2) : component | (component << 4);
}

i32 Clamp255(i32 value) { return std::clamp(value, 0, 255); }

// Mode takes bit 0, the table bits 1-3 and the selector bits 4-5, so rows run from 0 to 63 without
// overlap.
u32 InverseRow(u32 mode, u32 table, u32 selector) { return mode + table * 2 + selector * 16; }

u16 SolidEntry(u32 mode, u32 table, u32 selector, u32 packed) {
  return u16(mode | (table << 1) | (selector << 4) | (packed << 8));
}

// `inverse` answers which packed component comes nearest a value under a given modifier; `solid`
// lists the configurations that hit a value exactly. PackSolid joins the two: a solid entry fixes
// one channel and the modifier, and the inverse row supplies the other channels.
struct STables {
  u16 inverse[64][256];
  u16 solid[256][kListCapacity];

  STables() {
    BuildInverse();
    BuildSolidLists();
  }

  void BuildInverse() {
    for (u32 mode = 0; mode < 2; ++mode) {
      const u32 limit = mode ? 31 : 15;
      for (u32 table = 0; table < 8; ++table) {
        for (u32 selector = 0; selector < 4; ++selector) {
          u16* row = inverse[InverseRow(mode, table, selector)];
          for (u32 value = 0; value < 256; ++value) {
            u32 bestPacked = 0;
            // One more than the largest possible error, so packed 0 is accepted at first. Later
            // ones must be strictly better, which keeps the smallest packed value on a tie.
            u32 bestError = 256;
            for (u32 packed = 0; packed <= limit && bestError; ++packed) {
              const i32 decoded = Clamp255(i32(ExpandComponent(packed, mode)) + kModifiers[table][selector]);
              const u32 error = u32(std::abs(decoded - i32(value)));
              if (error < bestError) {
                bestError = error;
                bestPacked = packed;
              }
            }
            // For mode 0, table 0, selector 2 and value 100, packed 6 decodes to 102 + 2 = 104, so
            // the entry is 6 with error 4, stored as 0x0406.
            row[value] = u16(bestPacked | (bestError << 8));
          }
        }
      }
    }
  }

  void BuildSolidLists() {
    for (u32 value = 0; value < 256; ++value) {
      u16* list = solid[value];
      u32 count = 0;
      for (u32 mode = 0; mode < 2; ++mode) {
        const u32 limit = mode ? 31 : 15;
        for (u32 table = 0; table < 8; ++table) {
          if (value == 0) {
            // Every packed component reaches 0 with a large enough negative
            // modifier; packed 0 with the two negative selectors is enough.
            list[count++] = SolidEntry(mode, table, 0, 0);
            list[count++] = SolidEntry(mode, table, 1, 0);
          } else if (value == 255) {
            const u32 withSelector2 = SmallestReaching255(mode, table, 2);
            const u32 withSelector3 = SmallestReaching255(mode, table, 3);
            // The smaller packed component goes first. List order matters because PackSolid keeps
            // the earliest of equally good entries.
            if (withSelector2 <= withSelector3) {
              list[count++] = SolidEntry(mode, table, 2, withSelector2);
              list[count++] = SolidEntry(mode, table, 3, withSelector3);
            } else {
              list[count++] = SolidEntry(mode, table, 3, withSelector3);
              list[count++] = SolidEntry(mode, table, 2, withSelector2);
            }
          } else {
            for (u32 packed = 0; packed <= limit; ++packed) {
              for (u32 selector = 0; selector < 4; ++selector) {
                const i32 decoded = Clamp255(i32(ExpandComponent(packed, mode)) + kModifiers[table][selector]);
                // Keeps one slot free for the end marker written after the loops.
                if (decoded == i32(value) && count + 1 < kListCapacity) {
                  list[count++] = SolidEntry(mode, table, selector, packed);
                }
              }
            }
          }
        }
      }
      list[count] = kListEnd;
    }
  }

  // Called with the two positive modifiers only. The top component expands to 255, so the search
  // finds a result: with table 7 and selector 3, packed 4 gives 68 + 183 = 251 and packed 5 gives
  // 268, so 5 is returned.
  static u32 SmallestReaching255(u32 mode, u32 table, u32 selector) {
    const u32 limit = mode ? 31 : 15;
    for (u32 packed = 0; packed <= limit; ++packed) {
      if (i32(ExpandComponent(packed, mode)) + kModifiers[table][selector] >= 255) return packed;
    }
    return limit;
  }
};

const STables& Tables() {
  // Built on first use; the language makes the first use thread-safe.
  static const STables tables;
  return tables;
}

// Writes the 16 two-bit pixel codes: pixel (x, y) is bit x * 4 + y of the
// high-bit plane (bytes 4-5) and of the low-bit plane (bytes 6-7), each plane
// stored most significant byte first.
void WritePixelCodes(u8* destination, const u8 codes[4][4]) {
  u32 high = 0;
  u32 low = 0;
  for (u32 x = 0; x < 4; ++x) {
    for (u32 y = 0; y < 4; ++y) {
      const u32 bit = x * 4 + y;
      // Pixel (2, 1) is bit 9, which lands in bit 1 of byte 4 for the high plane and bit 1 of byte
      // 6 for the low plane.
      high |= u32(codes[y][x] >> 1) << bit;
      low |= u32(codes[y][x] & 1) << bit;
    }
  }
  destination[4] = u8(high >> 8);
  destination[5] = u8(high);
  destination[6] = u8(low >> 8);
  destination[7] = u8(low);
}

// A block of 16 equal pixels: one configuration (mode, table, selector) for
// both sub-blocks, chosen so that one channel is hit within 1 by a listed
// configuration and the other two come from the inverse lookup.
bool PackSolid(u8* destination, const u8* colour, u32& result) {
  const STables& tables = Tables();
  u64 bestError = kNoError;
  u16 bestEntry = 0;
  u32 bestComponents[3] = {0, 0, 0};
  for (u32 i = 0; i < 3 && bestError; ++i) {
    // Tries the channel's value and its neighbours. At 0 or 255 the clamp repeats the value
    // itself, and `own` below is measured after the clamp, so it costs nothing extra there.
    for (i32 d = -1; d <= 1 && bestError; ++d) {
      const i32 value = Clamp255(i32(colour[i]) + d);
      for (const u16* entry = tables.solid[value]; *entry != kListEnd; ++entry) {
        const u32 mode = *entry & 1;
        const u32 row = InverseRow(mode, (*entry >> 1) & 7, (*entry >> 4) & 3);
        // The row fixes mode, table and selector for the whole block, so both remaining channels
        // must be looked up in that same row.
        const u16 first = tables.inverse[row][colour[kNext[i]]];
        const u16 second = tables.inverse[row][colour[kNext[i + 1]]];
        const i64 own = value - i32(colour[i]);
        const u64 error = u64(own * own) + u64(first >> 8) * (first >> 8) + u64(second >> 8) * (second >> 8);
        if (error < bestError) {
          bestError = error;
          bestEntry = *entry;
          bestComponents[i] = *entry >> 8;
          bestComponents[kNext[i]] = first & 0xFF;
          bestComponents[kNext[i + 1]] = second & 0xFF;
          if (error == 0) break;
        }
      }
    }
  }
  // Happens only when none of the lists tried had an entry; PackBlock then runs the full search.
  if (bestError == kNoError) return false;

  const u32 mode = bestEntry & 1;
  const u32 table = (bestEntry >> 1) & 7;
  const u32 code = kSelectorCode[(bestEntry >> 4) & 3];
  for (u32 c = 0; c < 3; ++c) {
    const u32 packed = bestComponents[c];
    // In differential mode the low three bits stay 0, a zero delta, so both halves share the
    // colour. In individual mode the nibble is repeated for the second half, so 10 becomes 0xAA.
    destination[c] = u8(mode ? packed << 3 : packed | (packed << 4));
  }
  destination[3] = u8(((table | (table << 3)) << 2) | (mode ? 2 : 0));
  // All 16 pixels share one code, so each bit plane is either all ones or all zeros.
  destination[4] = destination[5] = (code & 2) ? 0xFF : 0;
  destination[6] = destination[7] = (code & 1) ? 0xFF : 0;
  result = u32(16 * bestError);
  return true;
}

// Sub-block `half` of the block in the orientation `flip`: flip 0 takes
// columns 2h..2h+1 column by column, flip 1 rows 2h..2h+1 row by row.
void GatherSubBlock(const u8* pixels, u32 flip, u32 half, u8* out, u8 positions[8][2]) {
  // For flip 0, half 1 and k = 5 the pixel is (3, 1); for flip 1 it is (1, 3). The recorded
  // positions let WriteTrial put the selectors back in their places.
  for (u32 k = 0; k < 8; ++k) {
    const u32 x = flip ? k % 4 : half * 2 + k / 4;
    const u32 y = flip ? half * 2 + k / 4 : k % 4;
    std::memcpy(out + k * 4, pixels + (y * 4 + x) * 4, 4);
    positions[k][0] = u8(x);
    positions[k][1] = u8(y);
  }
}

// One complete candidate for the block. The selectors in `halves` follow the gathering order, so
// they mean nothing without `positions`.
struct STrial {
  u32 flip = 0;
  bool bDifferential = false;
  CETC1Optimizer::SSolution halves[2];
  u8 positions[2][8][2] = {};
};

void WriteTrial(u8* destination, const STrial& trial) {
  const u32* c0 = trial.halves[0].coordinate;
  const u32* c1 = trial.halves[1].coordinate;
  for (u32 c = 0; c < 3; ++c) {
    // The second differential colour is stored as a 3-bit two's complement delta: 10 then 7 gives
    // -3, stored as 5, and the byte is 0x55. The optimizer's constraint ensures that the delta
    // fits.
    destination[c] = trial.bDifferential ? u8((c0[c] << 3) | ((c1[c] - c0[c]) & 7)) : u8((c0[c] << 4) | c1[c]);
  }
  destination[3] =
      u8((trial.halves[0].table << 5) | (trial.halves[1].table << 2) | (trial.bDifferential ? 2 : 0) | trial.flip);
  u8 codes[4][4] = {};
  for (u32 half = 0; half < 2; ++half) {
    for (u32 k = 0; k < 8; ++k) {
      const u8* position = trial.positions[half][k];
      codes[position[1]][position[0]] = kSelectorCode[trial.halves[half].selectors[k]];
    }
  }
  WritePixelCodes(destination, codes);
}

}  // namespace

namespace ETC1Encoder {

void Init() { Tables(); }

u16 GetInverse(u32 row, u32 value) { return Tables().inverse[row & 63][value & 255]; }

const u16* GetSolidList(u32 value) { return Tables().solid[value & 255]; }

u32 PackBlock(u8* destination, const u8* pixels, const SPackParams& params) {
  VOST_ASSERT(params.eQuality == EQuality::Low && !params.bDithering);
  (void)params;
  bool solid = true;
  // Compares all four bytes, so pixels with equal RGB but different alpha take the full search.
  for (u32 i = 1; i < 16 && solid; ++i) solid = std::memcmp(pixels, pixels + i * 4, 4) == 0;
  u32 result = 0;
  if (solid && PackSolid(destination, pixels, result)) return result;

  u64 bestError = kNoError;
  STrial best;
  STrial trial;
  CETC1Optimizer optimizer;
  for (u32 flip = 0; flip < 2; ++flip) {
    for (const bool differential : {true, false}) {
      trial.flip = flip;
      trial.bDifferential = differential;
      u64 error = 0;
      bool complete = true;
      for (u32 half = 0; half < 2 && complete; ++half) {
        u8 subBlock[32];
        GatherSubBlock(pixels, flip, half, subBlock, trial.positions[half]);
        // The first half's solution must already be in `trial` here. Individual mode stores two
        // full colours and needs no constraint.
        const u32* constraint = differential && half == 1 ? trial.halves[0].coordinate : nullptr;
        optimizer.Init(subBlock, differential, constraint);
        complete = optimizer.Compute(trial.halves[half]);
        if (complete) error += trial.halves[half].error;
        // Errors only add up, so a trial that has reached the best total cannot win. Ties keep the
        // earlier trial.
        if (error >= bestError) complete = false;
      }
      if (complete) {
        best = trial;
        bestError = error;
      }
    }
  }
  // The individual trial of flip 0 takes any colour, so bestError is set.
  WriteTrial(destination, best);
  return u32(bestError);
}

}  // namespace ETC1Encoder

// --- CETC1Optimizer ------------------------------------------------------

void CETC1Optimizer::Init(const u8* pixels, bool differential, const u32* constraint) {
  // Must be set before CoordinateOf runs below, which scales by it; Expand also derives the mode
  // from it.
  m_limit = differential ? 31 : 15;
  u32 sums[3] = {0, 0, 0};
  for (u32 k = 0; k < 8; ++k) {
    for (u32 c = 0; c < 3; ++c) {
      m_pixels[k][c] = pixels[k * 4 + c];
      sums[c] += m_pixels[k][c];
    }
    // An unweighted sum, 0 to 765. A modifier adds the same amount to every channel, so before
    // clamping it moves this sum by three times itself.
    m_luma[k] = u32(m_pixels[k][0]) + m_pixels[k][1] + m_pixels[k][2];
  }
  for (u32 c = 0; c < 3; ++c) m_mean[c] = float(sums[c]) * 0.125f;
  CoordinateOf(m_mean, m_meanCoordinate);

  // Insertion sort: stable, so pixels of equal luma keep their order.
  for (u32 k = 0; k < 8; ++k) {
    u32 j = k;
    while (j > 0 && m_luma[m_sorted[j - 1]] > m_luma[k]) {
      m_sorted[j] = m_sorted[j - 1];
      --j;
    }
    m_sorted[j] = u8(k);
  }

  m_bConstrained = constraint != nullptr;
  for (u32 c = 0; c < 3; ++c) m_constraint[c] = constraint ? constraint[c] : 0;
  m_best = SSolution{};
  // With the error at its maximum, the first coordinate that meets the constraint is accepted.
  m_best.error = kNoError;
  m_bValid = false;
}

bool CETC1Optimizer::Compute(SSolution& solution) {
  // When the mean colour breaks the constraint no other start is tried, and Compute returns false.
  if (Evaluate(m_meanCoordinate)) {
    for (u32 pass = 0; pass < 2; ++pass) {
      // Move the base colour against the clamping that the chosen modifiers
      // suffered, so the decoded mean lands nearer the pixels' mean.
      i32 sums[3] = {0, 0, 0};
      for (u32 c = 0; c < 3; ++c) {
        const i32 base = i32(Expand(m_best.coordinate[c]));
        for (u32 k = 0; k < 8; ++k) {
          // Adds the shift that really happened after clamping: base 250 with modifier 42
          // contributes 5, not 42.
          sums[c] += Clamp255(base + kModifiers[m_best.table][m_best.selectors[k]]) - base;
        }
      }
      if (sums[0] == 0 && sums[1] == 0 && sums[2] == 0) break;
      float adjusted[3];
      for (u32 c = 0; c < 3; ++c) adjusted[c] = m_mean[c] - float(sums[c]) / 8.0f;
      u32 coordinate[3];
      CoordinateOf(adjusted, coordinate);
      // These coordinates were already evaluated, so trying them again could not improve the
      // result.
      if (std::equal(coordinate, coordinate + 3, m_meanCoordinate) ||
          std::equal(coordinate, coordinate + 3, m_best.coordinate)) {
        break;
      }
      if (!Evaluate(coordinate)) break;
    }
  }
  if (!m_bValid) return false;
  solution = m_best;
  return true;
}

// Finds the best table and selectors for one base colour. It updates m_best and returns true only
// on a strict improvement; otherwise m_best is untouched.
bool CETC1Optimizer::Evaluate(const u32* coordinate) {
  if (m_bConstrained) {
    for (u32 c = 0; c < 3; ++c) {
      const i32 difference = i32(coordinate[c]) - i32(m_constraint[c]);
      // The range of a signed 3-bit delta. A colour outside it could not be stored by WriteTrial.
      if (difference < -4 || difference > 3) return false;
    }
  }
  i32 base[3];
  for (u32 c = 0; c < 3; ++c) base[c] = i32(Expand(coordinate[c]));

  const i64 largestLuma = m_luma[m_sorted[7]];
  const i64 smallestLuma = m_luma[m_sorted[0]];
  u64 bestError = kNoError;
  u32 bestTable = 0;
  u8 bestSelectors[8] = {};
  for (i32 table = 7; table >= 0; --table) {
    i32 candidates[4][3];
    i64 lumas[4];
    for (u32 s = 0; s < 4; ++s) {
      lumas[s] = 0;
      for (u32 c = 0; c < 3; ++c) {
        candidates[s][c] = Clamp255(base[c] + kModifiers[table][s]);
        lumas[s] += candidates[s][c];
      }
    }
    // Sums of neighbouring lumas, compared with doubled pixel lumas to avoid halving. A grey base
    // of 100 with table 0 gives lumas 276, 294, 306, 324 and thresholds 570, 600, 630; a pixel of
    // luma 302 doubles to 604 and takes selector 2.
    const i64 thresholds[3] = {lumas[0] + lumas[1], lumas[1] + lumas[2], lumas[2] + lumas[3]};
    u8 selectors[8];
    if (largestLuma * 2 < thresholds[0]) {
      // Every pixel is darker than the table's darkest colour can help.
      const i64 gap = lumas[0] - largestLuma;
      // Every pixel's luma misses by at least `gap`, so the squared error over eight pixels is at
      // least `gap` as well. Skipping the table here cannot lose a better one.
      if (gap >= 0 && u64(gap) >= bestError) continue;
      std::fill(selectors, selectors + 8, u8(0));
    } else if (smallestLuma * 2 >= thresholds[2]) {
      const i64 gap = smallestLuma - lumas[3];
      if (gap >= 0 && u64(gap) >= bestError) continue;
      std::fill(selectors, selectors + 8, u8(3));
    } else {
      for (u32 k = 0; k < 8; ++k) {
        const u32 pixel = m_sorted[k];
        const i64 doubled = i64(m_luma[pixel]) * 2;
        u8 selector = 0;
        while (selector < 3 && thresholds[selector] <= doubled) ++selector;
        // Stored under the pixel's own index, not its rank, since the error loop and WriteTrial
        // use the given order.
        selectors[pixel] = selector;
      }
    }
    u64 error = 0;
    for (u32 k = 0; k < 8; ++k) {
      for (u32 c = 0; c < 3; ++c) {
        const i64 d = i64(m_pixels[k][c]) - candidates[selectors[k]][c];
        error += u64(d * d);
      }
    }
    if (error < bestError) {
      bestError = error;
      bestTable = u32(table);
      std::copy(selectors, selectors + 8, bestSelectors);
      if (error == 0) break;
    }
  }

  if (bestError >= m_best.error) return false;
  std::copy(coordinate, coordinate + 3, m_best.coordinate);
  m_best.table = bestTable;
  std::copy(bestSelectors, bestSelectors + 8, m_best.selectors);
  m_best.error = bestError;
  m_bValid = true;
  return true;
}

void CETC1Optimizer::CoordinateOf(const float* colour, u32* coordinate) const {
  for (u32 c = 0; c < 3; ++c) {
    // Adding one half before truncation rounds to nearest: a mean of 100 with limit 31 gives
    // 12.66, so coordinate 12, which expands to 99.
    const float scaled = colour[c] * float(m_limit) / 255.0f + 0.5f;
    // Truncation toward zero, then the clamp; the value stays within a few
    // hundred, so the conversion is always defined.
    coordinate[c] = u32(std::clamp(i32(scaled), 0, i32(m_limit)));
  }
}

// The limit doubles as the mode flag: 31 means 5-bit differential components, 15 means 4-bit ones.
u32 CETC1Optimizer::Expand(u32 component) const { return ExpandComponent(component, m_limit == 31); }

}  // namespace vost
