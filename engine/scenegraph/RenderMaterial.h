#pragma once

// CRenderMaterial: one entry of a material array (RenderMaterialArray.h):
// which textures, colour, shader type, blend mode, depth and culling options
// a mesh part is drawn with. It is a property bag (CMetaData) as well, whose
// block newer streams carry. CLegacyMaterial adds the scrolling and bending
// state of the old inline arrays ("LMAR").
//
// Entries are owned by their array and never shared; they hold counted
// references to their textures. Main thread only.

#include "database/MetaData.h"
#include "foundation/Array.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "render/Texture.h"

namespace vost {

/// The material flag word (m_uFlags).
enum ERenderMaterialFlags : u16 {
  /// Use m_uColor; otherwise the colour is opaque white.
  kMaterialUseColor = 0x2,
  /// Extra textures follow in the stream.
  kMaterialExtraTextures = 0x10,
  kMaterialOrdered = 0x20,
  /// Blended with m_eBlendMode.
  kMaterialTransparent = 0x40,
  /// Scrolling UVs (legacy and game entries).
  kMaterialScrollUV = 0x80,
  kMaterialLit = 0x100,
  /// Legacy entries only: the model matrix bends.
  kMaterialBend = 0x200,
  /// Late queue; not in legacy entries.
  kMaterialLate = 0x800,
  kMaterialTwoSided = 0x1000,
  kMaterialNoDepthTest = 0x2000,
  kMaterialNoDepthWrite = 0x4000,
  /// Meshes copy this bit into their draw records (kRecordMaterialMark).
  kMaterialRecordMark = 0x8000,
};

/// The parameter block the game's shaders read through the record's
/// m_pMaterialParams. Options: bit 1 gives RCF_MATERIAL_OPTION_A, otherwise
/// bit 0 gives RCF_MATERIAL_OPTION_B.
struct SMaterialParams {
  u32 m_uFirst = 0x7FFFFFFF;
  u32 m_uSecond = 0;
  TArray<u32> m_aValues;
  u32 m_uOptions = 0;
};

class CRenderMaterial : public CMetaData {
  VOST_DECLARE_RTTI()

 public:
  static constexpr u32 kTextureListSize = 8;

  CRenderMaterial() = default;

  /// The primary texture.
  TSmartPtr<CTexture> m_spTexture;
  /// Entry 0 repeats the primary texture after reading; 1 to 7 are the
  /// extra textures.
  TSmartPtr<CTexture> m_aspTextures[kTextureListSize];
  u16 m_uFlags = 0;
  /// The cull context's texture (0 to 9) that slots of semantic 1 take.
  u16 m_uContextTexture = 0;
  /// Red in bits 0-7, green 8-15, blue 16-23, alpha 24-31.
  u32 m_uColor = 0;
  /// Carried and stored; the engine does not read them.
  u32 m_auValues[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0};
  float m_fValue0 = 0;
  u32 m_uShaderType = 0;
  u32 m_eBlendMode = 0;
  u32 m_eColorMode = 0;
  float m_afValues[5] = {};
  SMaterialParams m_Params;
};

class CLegacyMaterial : public CRenderMaterial {
  VOST_DECLARE_RTTI()

 public:
  Vec2 m_vUVSpeed;
  Vec2 m_vBendAmplitude;
  /// The current scroll offset.
  Vec2 m_vUVOffset;
  Vec2 m_vBend;
  /// Passes the entry is drawn in (0: every pass).
  u16 m_uPassMask = 0;
};

}  // namespace vost
