#pragma once

// Internal to the game library: small helpers the game's OpenGL ES shader
// code shares (the device's program cache, the render environment's
// textures, colour arithmetic, the log). Main thread only.

#include "foundation/Color.h"
#include "gameworld/WorldRenderEnv.h"
#include "gles/ProgramCacheGLES.h"
#include "gles/RenderGLES.h"
#include "gles/ShaderUniformGLES.h"
#include "platform/Platform.h"
#include "render/RenderProjector.h"
#include "render/RenderTarget.h"
#include "render/VertexStream.h"

namespace vost {

/// The device's program cache; null without a device.
inline CProgramCacheGLES* AppProgramCache() {
  CRenderGLES* device = CRenderGLES::Get();
  return device ? device->GetProgramCache() : nullptr;
}

inline void AppShaderLog(const char* text) {
  if (CPlatform* platform = CPlatform::Get()) platform->Log(text);
}

/// Whether the stream's vertices carry element `element` (0 position, 1
/// normal, 2 colour, 3 and 4 the first two UV sets, 11 bone indices, 12 bone
/// weights).
inline bool HasElement(const CVertexStream& stream, u32 element) {
  if (element == 11) return ((stream.m_uFormat >> 21) & 3) == 1 || ((stream.m_uFormat >> 21) & 3) == 2;
  if (element == 12) return ((stream.m_uFormat >> 23) & 1) != 0;
  return stream.GetAttributeType(element) != 0;
}

/// Binds an attribute to an element the stream has. One it lacks stays off
/// for the draw (the device turns every location it was not given off)
/// instead of GL reading whatever an earlier stream left at the location.
inline void BindAttrib(CShaderAttrib& attribute, const CVertexStream& stream, u32 element, bool normalised) {
  if (HasElement(stream, element)) attribute.Bind(stream, element, normalised);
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
