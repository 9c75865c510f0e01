#pragma once

// Internal to the game library: small helpers the game's OpenGL ES shader
// code shares (the device's program cache, vertex elements); those of both
// back ends are AppShaderSupport.h's. Main thread only.

#include "gles/ProgramCacheGLES.h"
#include "gles/RenderGLES.h"
#include "gles/ShaderUniformGLES.h"
#include "render/VertexStream.h"
#include "shaders/AppShaderSupport.h"

namespace vost {

/// The device's program cache; null without a device.
inline CProgramCacheGLES* AppProgramCache() {
  CRenderGLES* device = CRenderGLES::Get();
  return device ? device->GetProgramCache() : nullptr;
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

}  // namespace vost
