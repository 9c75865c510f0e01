#pragma once

// CASInstanceEnv: the per-instance inputs of the game's shaders. A draw
// record reaches it through m_wpContextObject (the cull context's current
// block), and the shaders read from it the instance's colours, shield hits
// and x-ray state, and through its weak reference the world's render
// environment. Recognised by its type record.
//
// The colours are Color4 (alpha, red, green, blue) and numbered 0 to 4 by
// their makers: 0 wind-up, 1 glow, 2 tint, 3 mood glow, 4 highlight. The
// owner (the game world, a character) writes the fields; the shaders only
// read them. Counted; the hit directions are borrowed from whoever set
// them and must outlive the draws that read them. Main thread only.

#include "database/MetaData.h"
#include "foundation/Color.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"

namespace vost {

class CRefObject;
class CSGCullContext;
class CWorldRenderEnv;

class CASInstanceEnv : public CMetaData {
  VOST_DECLARE_RTTI()

 public:
  CASInstanceEnv() = default;

  /// The record's instance block: the object behind its context reference
  /// when that is one; else null.
  static CASInstanceEnv* From(const TWeakPtr<CRefObject>& context);

  /// Lighting, shadow map and light map; a draw that needs them is skipped
  /// while it is empty.
  TWeakPtr<CWorldRenderEnv> m_wpRenderEnv;
  /// m_uHitCount four-float vectors: a hit's direction and its strength.
  const float* m_pHitDirections = nullptr;
  u32 m_uHitCount = 0;
  Color4 m_ShieldColour;
  Color4 m_ImpactColour;
  /// Shield, glass and flashlight: below 0 they are not drawn.
  float m_fVisibility = 0;
  /// Colour 0: alpha 0.0001 or less hides the wind-up kinds.
  Color4 m_WindupColour;
  /// The factor: 0.0001 or less hides the wind-up kinds.
  float m_fWindupScale = 1.0f;
  /// Colour 1.
  Color4 m_GlowColour{1, 1, 1, 1};
  /// Colour 2: the hit flash.
  Color4 m_TintColour;
  /// Colour 3: the alert glow; alpha below 0.0001 hides the mood glow.
  Color4 m_MoodGlowColour;
  /// Colour 4: alpha above 0.0001 selects the highlighted programs.
  Color4 m_HighlightColour;
  /// The switch byte: non-zero draws the matte kinds as an x-ray silhouette
  /// and hides the others.
  u8 m_bXRay = 0;
  /// The draw-number byte: the stencil reference of the x-ray test.
  u8 m_uStencilRef = 0;
};

/// Makes an instance block the cull context's current one (the object mesh
/// submission hands the draw records) for its own lifetime and puts the
/// replaced one back at its end. The block takes the replaced block's
/// render environment, so the owner's draws keep the world's lighting; it
/// loses its own when the replaced object is no instance block. A null
/// context or block changes nothing. Borrows both; a scope value on the
/// main thread.
class CASInstanceEnvSwap {
 public:
  CASInstanceEnvSwap(CSGCullContext* context, CASInstanceEnv* block);
  ~CASInstanceEnvSwap();
  CASInstanceEnvSwap(const CASInstanceEnvSwap&) = delete;
  CASInstanceEnvSwap& operator=(const CASInstanceEnvSwap&) = delete;

 private:
  CSGCullContext* m_pContext = nullptr;
  CRefObject* m_pPrevious = nullptr;
};

}  // namespace vost
