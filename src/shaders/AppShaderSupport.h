#pragma once

// Internal to the game library: small helpers the game's shader code on
// both back ends shares (the record's instance, its vertex format and its
// owner's bag, the render environment's textures, colour arithmetic, the
// log, the skinning flags). Main thread only.

#include "database/MetaData.h"
#include "foundation/Color.h"
#include "platform/Platform.h"
#include "render/RenderCall.h"
#include "render/RenderProjector.h"
#include "render/RenderTarget.h"
#include "render/RenderTypes.h"
#include "render/VertexStream.h"
#include "shaders/ASInstanceEnv.h"
#include "shaders/AppProgram.h"
#include "shaders/WorldRenderEnv.h"

namespace vost {

inline void AppShaderLog(const char* text) {
  if (CPlatform* platform = CPlatform::Get()) platform->Log(text);
}

/// Component by component.
inline Color4 Subtract(const Color4& x, const Color4& y) { return {x.a - y.a, x.r - y.r, x.g - y.g, x.b - y.b}; }

/// The textures of the environment's shadow-map and light-map targets and
/// its light projector's (the spot light); null for what it lacks.
inline CTexture* ShadowMapTexture(const CWorldRenderEnv& env) {
  return env.m_spShadowTarget ? env.m_spShadowTarget->GetAsTexture() : nullptr;
}
inline CTexture* LightMapTexture(const CWorldRenderEnv& env) {
  return env.m_spLightMapTarget ? env.m_spLightMapTarget->GetAsTexture() : nullptr;
}
inline CTexture* SpotLightTexture(const CWorldRenderEnv& env) {
  const IRenderProjector* projector = IRenderProjector::From(env.m_spLightProjector.Get());
  return projector ? projector->GetProjectedTexture() : nullptr;
}

/// An instance colour's alpha above this shows it.
inline constexpr float kAppVisibleAlpha = 0.0001f;

/// The record's instance and its render environment; both null when either
/// is missing.
struct SAppInstance {
  explicit SAppInstance(const CRenderCall& record) : m_pInstance(CASInstanceEnv::From(record.m_wpContextObject)) {
    m_pEnv = m_pInstance ? m_pInstance->m_wpRenderEnv.Get() : nullptr;
    if (!m_pEnv) m_pInstance = nullptr;
  }
  explicit operator bool() const { return m_pInstance != nullptr; }

  CASInstanceEnv* m_pInstance;
  CWorldRenderEnv* m_pEnv;
};

/// Whether the record's instance is drawn as an x-ray silhouette.
inline bool IsXRay(const CRenderCall& record) {
  const CASInstanceEnv* instance = CASInstanceEnv::From(record.m_wpContextObject);
  return instance && instance->m_bXRay;
}

/// The shield, glass and flashlight: a visible instance (visibility not
/// below 0) in an environment, not an x-ray, drawn by `program`.
inline bool ApplyInstanceProgram(IAppProgram* program, CRenderCall& record) {
  const CASInstanceEnv* instance = CASInstanceEnv::From(record.m_wpContextObject);
  if (!instance || instance->m_fVisibility < 0.0f) return false;
  SAppInstance found(record);
  if (!found || found.m_pInstance->m_bXRay || !program) return false;
  return program->EnsureLoadedAndApply(*found.m_pInstance, *found.m_pEnv, record);
}

/// The record's vertex format; 0 without a vertex stream.
inline u32 VertexFormatOf(const CRenderCall& record) {
  return record.m_pVertexStream ? record.m_pVertexStream->m_uFormat : 0;
}

/// The element of the second UV set, or of the first when the stream has
/// none.
inline u32 SecondUVSlot(const CRenderCall& record) { return (VertexFormatOf(record) & kFormatUV1) ? 4 : 3; }

/// The bag of values of the record's owner; null when the owner has none.
inline const CMetaData* OwnerBag(const CRenderCall& record) { return KindCast<CMetaData>(record.m_pOwner); }

/// Soft skinning 1 (RCF_MATERIAL_OPTION_A), hard 2 (RCF_MATERIAL_OPTION_B),
/// none 0.
inline u32 SkinningOf(const CRenderCall& record) {
  if (record.m_uFlags & RCF_MATERIAL_OPTION_A) return 1;
  return (record.m_uFlags & RCF_MATERIAL_OPTION_B) ? 2 : 0;
}

}  // namespace vost
