#pragma once

// Internal to the game library: small helpers the game's OpenGL ES shader
// code shares (the device's program cache, the render environment's
// textures, colour arithmetic, the log). Main thread only.

#include "foundation/Color.h"
#include "gameworld/WorldRenderEnv.h"
#include "gles/ProgramCacheGLES.h"
#include "gles/RenderGLES.h"
#include "platform/Platform.h"
#include "render/RenderProjector.h"
#include "render/RenderTarget.h"

namespace vost {

/// The device's program cache; null without a device.
inline CProgramCacheGLES* AppProgramCache() {
  CRenderGLES* device = CRenderGLES::Get();
  return device ? device->GetProgramCache() : nullptr;
}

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

}  // namespace vost
