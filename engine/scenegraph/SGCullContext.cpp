/*
 * Resets the record of a cull pass to its defaults; the constructor calls this too, so a context
 * declared on the stack can go straight to Cull.
 */
#include "scenegraph/SGCullContext.h"

#include "foundation/MathConstants.h"

namespace vost {

void CSGCullContext::SetDefaults() {
  m_Tint = kColorWhite;
  m_Color2 = kColorWhite;
  // Taken from the tint, so it must follow m_Tint.
  m_Color3 = m_Tint;
  m_uiLayerMask = 0;
  m_fAlpha = 1.0f;
  m_fDistanceScale = 1.0f;
  for (CTexture*& texture : m_apTextures) texture = nullptr;
  for (CTexture*& texture : m_apReskinTextures) texture = nullptr;
  m_bContextColors = 0;
  m_bOverride = 0;
  m_afOverride[0] = 0.0f;
  m_afOverride[1] = 0.0f;
  m_afOverride[2] = 1.0f;
  m_afOverride[3] = 1.0f;
  m_pLightMapProjector = nullptr;
  m_pCollisionWorld = nullptr;
  m_SubmitRef = nullptr;
  m_pSubmitting = nullptr;
}

}  // namespace vost
