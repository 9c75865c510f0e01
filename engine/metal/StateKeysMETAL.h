#pragma once

// The keys under which the Metal device caches its immutable state objects,
// and what each key decodes to:
//
// - the pipeline key (64 bits, 43 used) picks a program's render pipeline
//   state: vertex slots and stride, the target's attachments and samples,
//   blending and write mask;
// - the depth-stencil key (13 bits) picks one of 8192 depth-stencil states;
// - the sampler index (4 bits) picks one of 16 sampler states from a
//   texture's clamp, filter and mipmap flags.
//
// Also the engine's primitive and index codes in Metal's terms. Pure
// functions.
//
// Internal to the metal library: the Metal device's state-object keys.

#include "foundation/Types.h"
#include "metal/MetalInterface.h"

namespace vost {

/// Target type whose pipelines have no colour attachment (shadow depth passes).
inline constexpr i32 kTargetTypeDepthOnly = 3;

/// What the pipeline key is built from at draw time.
struct SPipelineKeyInput {
  /// Bit s: the draw's shader bound engine attribute slot s.
  u16 m_uUsedSlots = 0;
  u32 m_uStride = 0;
  bool m_bDepth = false;
  bool m_bStencil = false;
  /// Colour attachment 0 exists.
  bool m_bColor = true;
  u32 m_uSampleCount = 1;
  i32 m_iTargetType = 0;
  bool m_bBlending = false;
  u32 m_uBlendMode = 0;
  /// Only the low four bits count (8 red, 4 green, 2 blue, 1 alpha).
  u32 m_uWriteMask = 0;
};

/// Bits 0-15 used slots, 16-23 stride, 24 depth, 25 stencil, 26 colour, 30
/// blending, 31-32 blend operation (0), 33-36 blend mode (0 without
/// blending), 37-40 write mask, 41-42 sample count - 1; bits 26-40 are 0 on
/// a depth-only target.
u64 MakePipelineKey(const SPipelineKeyInput& input);

/// The attachments, samples and blending a pipeline key stands for. Blend
/// modes 1 to 9 have their own RGB factors (those of the OpenGL ES device's
/// table, mode 5 as destination colour, zero); any other mode blends one,
/// zero. The alpha factors follow the blend operation.
SMetalPipelineDesc DecodePipelineKey(u64 key);

/// write | (compare & 7) << 1 | (stencil & 7) << 4 | (pass & 7) << 7 | (fail & 7) << 10.
u32 MakeDepthStencilKey(bool depthWrite, u64 compare, u64 stencilCompare, u64 passOperation, u64 failOperation);
/// The description a depth-stencil key stands for; a stencil compare of 0
/// (never) means no stencil. The pass operation is also the depth-fail one.
SMetalDepthStencilDesc DecodeDepthStencilKey(u32 key);

/// Texture flags: 0x1 clamp u, 0x2 clamp v, 0x4 linear, 0x10 mipmaps.
u32 SamplerIndex(u32 textureFlags);
SMetalSamplerDesc SamplerDescFromFlags(u32 textureFlags);

/// Metal's primitive for an engine primitive code (1 points ... 6 triangle
/// strip). Metal has no line loops or triangle fans: those, and unknown
/// codes, draw as points.
u32 MapPrimitive(u32 enginePrimitive);
/// Metal's index type for an engine index type code: 16-bit for codes 3 and
/// 4, 32-bit for the four-byte codes 5 to 8. False for the byte codes and
/// unknown ones, which Metal has no index type for.
bool MapIndexType(u32 engineIndexType, u32& metalIndexType);

}  // namespace vost
