/*
 * Binds a shader to a draw record and folds the current pass into it. The shader is settled first,
 * since its slot semantics decide which textures stay, are replaced or are cleared; only then does
 * a cull context add its projector, colours and opacity. Colours are multiplied into the record's
 * own, so binding twice with the same context applies tint and opacity twice.
 */
#include "render/RenderCall.h"

#include "foundation/MathConstants.h"
#include "render/CullContext.h"
#include "render/RenderDevice.h"
#include "render/Shader.h"
#include "render/ShaderManager.h"

namespace vost {

namespace {

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Semantics 1 to 10 mark slots the record's owner fills; SetShader leaves them alone unless it
// ends up without a shader.
bool IsOwnerSemantic(u32 semantic) { return semantic >= 1 && semantic <= 10; }

}  // namespace

CRenderCall::CRenderCall()
    : m_pAuxMatrix1(&kMatrix43Identity), m_pWorld(&kMatrix43Identity), m_pShader(CShaderManager::GetShader(0)) {}

void CRenderCall::SetShaderFromMaterial(u32 shaderType, const ICullContext* context) {
  SetShader(CShaderManager::GetShader(shaderType), context);
}

void CRenderCall::SetShader(CShader* shader, const ICullContext* context) {
  CRenderDevice* device = CRenderDevice::Get();
  if (CShader* override = device ? device->GetShaderOverride() : nullptr) shader = override;
  m_pShader = shader;
  if (!shader) {
    for (CTexture*& slot : m_apTextures) slot = nullptr;
    return;
  }

  if (!context) {
    for (u32 slot = 0; slot < kTextureSlots; ++slot) {
      if (!IsOwnerSemantic(shader->GetTextureSemantic(slot))) m_apTextures[slot] = nullptr;
    }
    return;
  }

  m_uPassMask = context->GetLayerMask();
  for (u32 slot = 0; slot < kTextureSlots; ++slot) {
    const u32 semantic = shader->GetTextureSemantic(slot);
    if (IsOwnerSemantic(semantic)) continue;
    // Semantics 22 to 29 pick reskins 0 to 7, and 12 to 21 pick context textures 0 to 9, where a
    // null is stored as it is.
    if (semantic >= 22 && semantic <= 29) {
      // A reskin the pass does not set leaves the owner's texture.
      if (CTexture* reskin = context->GetReskinTexture(semantic - 22)) m_apTextures[slot] = reskin;
    } else if (semantic >= 12 && semantic <= 21) {
      m_apTextures[slot] = context->GetTexture(semantic - 12);
    } else {
      m_apTextures[slot] = nullptr;
    }
  }

  if (CRefObject* projector = context->GetLightMapProjector()) {
    // An expired first reference reads as empty and is refilled; while the first is alive, the
    // second is overwritten whatever it held.
    if (!m_wpProjector[0].Get()) {
      m_wpProjector[0] = projector;
    } else {
      m_wpProjector[1] = projector;
    }
  }

  const Color4& tint = context->GetColor();
  const float opacity = context->GetOpacity();
  m_Color.a = Clamp01(opacity * m_Color.a * tint.a);
  m_Color.r = Clamp01(m_Color.r * tint.r);
  m_Color.g = Clamp01(m_Color.g * tint.g);
  m_Color.b = Clamp01(m_Color.b * tint.b);

  if (opacity < 1.0f) {
    // Alpha already carries the opacity here. At opacity 0.5 a mode 2 record with red 0.8 drops to
    // 0.4, while a record that only now turns transparent keeps its 0.8.
    if (!(m_uFlags & RCF_TRANSPARENT)) {
      m_uFlags |= RCF_TRANSPARENT;
      m_eBlendMode = 1;
    } else if (m_eBlendMode >= 2 && m_eBlendMode <= 6) {
      // Additive and multiplying modes fade through the colour itself.
      m_Color.r *= opacity;
      m_Color.g *= opacity;
      m_Color.b *= opacity;
    }
  }

  m_bContextColors = context->UsesContextColors() ? 1 : 0;
  if (m_bContextColors) {
    m_aContextColors[0] = context->GetColor();
    m_aContextColors[1] = context->GetColor2();
    m_aContextColors[2] = context->GetColor3();
  }
}

}  // namespace vost
