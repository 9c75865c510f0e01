#pragma once

// The engine's default Metal programs by name: the 32-entry variant table
// that the default shader classes index with their variant number (bits
// 0-1 colour source, 2 alpha test, 3 animated UV, 4 no texture), the
// light-map programs, and the programs kept under a four-character id.
// Only names live here: the functions are in the application's shader
// library, and a program whose function is missing stays empty and draws
// nothing.
//
// Internal to the metal library: the Metal device's program tables.

#include "foundation/FourCC.h"
#include "foundation/Types.h"

namespace vost {

inline constexpr u32 kDefaultProgramVariants = 32;

/// What a program object binds and sets, by its class.
enum EDefaultProgramClass : u8 {
  kProgramUniformColor,
  kProgramLit,
  kProgramVertexColor,
  kProgramUVAnimUniformColor,
  kProgramUVAnimLit,
  kProgramUVAnimVertexColor,
};

struct SDefaultProgramEntry {
  const char* m_pVertex;
  const char* m_pFragment;
  EDefaultProgramClass m_eClass;
};

/// The entry for variant n; null for an empty entry or n >= 32.
const SDefaultProgramEntry* GetDefaultProgram(u32 variant);

/// The light-map shader's own programs.
enum ELightMapProgram : u8 {
  kLightMapLit,          // variant 1 under a light-map projector
  kLightMapVertexColor,  // variant 2 under a light-map projector
  kLightMapDropShadow,
  kLightMapWithDropShadow,
  kLightMapProgramCount,
};

struct SProgramNames {
  const char* m_pVertex;
  /// Null: a program without a fragment stage.
  const char* m_pFragment;
};

const SProgramNames& GetLightMapProgram(ELightMapProgram program);

/// Programs in the program cache under a four-character id, read in the
/// order the characters are written ("COPY" is the word 'C' | 'O' << 8 ...).
struct SNamedProgram {
  u32 m_uId;
  SProgramNames m_Names;
};

/// "COPY", "GAUS" or "DPTH"; null for any other id.
const SNamedProgram* FindNamedProgram(u32 id);

}  // namespace vost
