#include "metal/StateKeysMETAL.h"

#include "render/RenderTypes.h"

namespace vost {

namespace {

constexpr u64 kKeyDepth = 1ull << 24;
constexpr u64 kKeyStencil = 1ull << 25;
constexpr u64 kKeyColor = 1ull << 26;
constexpr u64 kKeyBlending = 1ull << 30;
constexpr u32 kKeyBlendOpShift = 31;
constexpr u32 kKeyBlendModeShift = 33;
constexpr u32 kKeyWriteMaskShift = 37;
constexpr u32 kKeySamplesShift = 41;
// Bits 26 to 40: colour attachment, blending and write mask.
constexpr u64 kKeyColorBits = ((1ull << 41) - 1) & ~((1ull << 26) - 1);

struct SBlendFactors {
  u64 m_uSource;
  u64 m_uDestination;
};

// The RGB factors of each blend mode. Two modes keep the factors the OpenGL
// ES device blends them with, so that a mode draws one picture on both:
// mode 4 (premultiplied alpha) takes one minus the source alpha where the
// blend colour's alpha would be, which no one sets and so is 0 (the colour
// would replace what lies below); mode 9 (the 2D drawer's "multiply")
// multiplies by the colour below where one, zero would paint over it.
constexpr SBlendFactors kBlendFactors[16] = {
    {kMTLBlendOne, kMTLBlendZero},                         // 0: no mode
    {kMTLBlendSourceAlpha, kMTLBlendOneMinusSourceAlpha},  // 1: alpha blend
    {kMTLBlendOne, kMTLBlendOne},                          // 2: additive
    {kMTLBlendSourceAlpha, kMTLBlendOne},                  // 3: additive by alpha
    {kMTLBlendOne, kMTLBlendOneMinusSourceAlpha},          // 4: premultiplied alpha
    {kMTLBlendDestinationColor, kMTLBlendZero},            // 5: multiply
    {kMTLBlendZero, kMTLBlendOneMinusSourceColor},         // 6: darken by the colour
    {kMTLBlendDestinationColor, kMTLBlendSourceColor},     // 7: double multiply
    {kMTLBlendOne, kMTLBlendZero},                         // 8: replace
    {kMTLBlendDestinationColor, kMTLBlendSourceAlpha},     // 9: multiply by alpha
    {kMTLBlendOne, kMTLBlendZero},
    {kMTLBlendOne, kMTLBlendZero},
    {kMTLBlendOne, kMTLBlendZero},
    {kMTLBlendOne, kMTLBlendZero},
    {kMTLBlendOne, kMTLBlendZero},
    {kMTLBlendOne, kMTLBlendZero},
};

}  // namespace

u64 MakePipelineKey(const SPipelineKeyInput& input) {
  u64 key = input.m_uUsedSlots;
  key |= static_cast<u64>(input.m_uStride & 0xFF) << 16;
  if (input.m_bDepth) key |= kKeyDepth;
  if (input.m_bStencil) key |= kKeyStencil;
  if (input.m_bColor) key |= kKeyColor;
  if (input.m_bBlending) {
    key |= kKeyBlending;
    key |= static_cast<u64>(input.m_uBlendMode & 0xF) << kKeyBlendModeShift;
  }
  key |= static_cast<u64>(input.m_uWriteMask & 0xF) << kKeyWriteMaskShift;
  key |= static_cast<u64>((input.m_uSampleCount + 3) & 3) << kKeySamplesShift;
  if (input.m_iTargetType == kTargetTypeDepthOnly) key &= ~kKeyColorBits;
  return key;
}

SMetalPipelineDesc DecodePipelineKey(u64 key) {
  SMetalPipelineDesc desc;
  desc.m_uDepthFormat = (key & kKeyDepth) ? kMTLPixelDepth32Float : kMTLPixelInvalid;
  desc.m_uStencilFormat = (key & kKeyStencil) ? kMTLPixelStencil8 : kMTLPixelInvalid;
  desc.m_uColorFormat = (key & kKeyColor) ? kMTLPixelBGRA8Unorm : kMTLPixelInvalid;
  desc.m_uSampleCount = static_cast<u32>((key >> kKeySamplesShift) & 3) + 1;
  desc.m_bBlending = (key & kKeyBlending) != 0;
  desc.m_uWriteMask = static_cast<u32>((key >> kKeyWriteMaskShift) & 0xF);
  // Operation 0 adds, 1 subtracts, 2 subtracts the other way round; the
  // alpha factors follow the operation.
  const u64 operation = (key >> kKeyBlendOpShift) & 3;
  desc.m_uBlendOperation = operation;
  const bool reversed = operation == 2;
  desc.m_uSourceAlpha = reversed ? kMTLBlendDestinationAlpha : kMTLBlendSourceAlpha;
  desc.m_uDestinationAlpha = reversed ? kMTLBlendSourceAlpha : kMTLBlendDestinationAlpha;
  const SBlendFactors& factors = kBlendFactors[(key >> kKeyBlendModeShift) & 0xF];
  desc.m_uSourceRGB = factors.m_uSource;
  desc.m_uDestinationRGB = factors.m_uDestination;
  return desc;
}

u32 MakeDepthStencilKey(bool depthWrite, u64 compare, u64 stencilCompare, u64 passOperation, u64 failOperation) {
  return (depthWrite ? 1u : 0u) | static_cast<u32>(compare & 7) << 1 | static_cast<u32>(stencilCompare & 7) << 4 |
         static_cast<u32>(passOperation & 7) << 7 | static_cast<u32>(failOperation & 7) << 10;
}

SMetalDepthStencilDesc DecodeDepthStencilKey(u32 key) {
  SMetalDepthStencilDesc desc;
  desc.m_bDepthWrite = (key & 1) != 0;
  desc.m_uDepthCompare = (key >> 1) & 7;
  const u64 stencil = (key >> 4) & 7;
  if (stencil != kMTLCompareNever) {
    desc.m_bStencil = true;
    desc.m_Stencil.m_uCompare = stencil;
    desc.m_Stencil.m_uPassOperation = (key >> 7) & 7;
    desc.m_Stencil.m_uDepthFailOperation = (key >> 7) & 7;
    desc.m_Stencil.m_uFailOperation = (key >> 10) & 7;
  }
  return desc;
}

u32 SamplerIndex(u32 flags) { return (flags & 0x1) | (flags & 0x2) | (flags & 0x10) >> 2 | (flags & 0x4) << 1; }

SMetalSamplerDesc SamplerDescFromFlags(u32 flags) {
  SMetalSamplerDesc desc;
  const bool linear = (flags & 0x4) != 0;
  desc.m_uMinMagFilter = linear ? kMTLFilterLinear : kMTLFilterNearest;
  if (flags & 0x10) desc.m_uMipFilter = linear ? kMTLMipLinear : kMTLMipNearest;
  desc.m_uAddressS = (flags & 0x1) ? kMTLAddressClampToEdge : kMTLAddressRepeat;
  desc.m_uAddressT = (flags & 0x2) ? kMTLAddressClampToEdge : kMTLAddressRepeat;
  return desc;
}

u32 MapPrimitive(u32 enginePrimitive) {
  switch (enginePrimitive) {
    case kPrimitiveLines:
      return kMTLPrimitiveLine;
    case kPrimitiveLineStrip:
      return kMTLPrimitiveLineStrip;
    case kPrimitiveTriangles:
      return kMTLPrimitiveTriangle;
    case kPrimitiveTriangleStrip:
      return kMTLPrimitiveTriangleStrip;
    default:
      return kMTLPrimitivePoint;
  }
}

bool MapIndexType(u32 engineIndexType, u32& metalIndexType) {
  switch (engineIndexType) {
    case kDataInt16:
    case kDataUInt16:
      metalIndexType = kMTLIndexUInt16;
      return true;
    // Four-byte elements: read as 16-bit indices they would be two halves
    // each, and reach past the buffer's end.
    case kDataInt32:
    case kDataUInt32:
    case kDataFixed:
    case kDataFloat:
      metalIndexType = kMTLIndexUInt32;
      return true;
    default:
      return false;
  }
}

}  // namespace vost
