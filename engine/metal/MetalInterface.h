#pragma once

// The small part of Metal the back end's logic talks to: the values of the
// Metal enumerations it uses, the descriptions it builds state objects from,
// a device that makes those objects, a render command encoder that takes
// them, and the shader library whose functions programs are made of, with
// what reflection tells about each function. Objects are opaque handles; 0
// is nil. On Apple systems this sits on the real API; on Linux a recording
// implementation (platform/linux) stands in.

#include "foundation/Types.h"

namespace vost {

/// An opaque Metal object: state, buffer, texture. 0 is nil.
using MetalHandle = u64;

// Metal's own enumeration values, by number.
enum EMetalCompare : u64 {
  kMTLCompareNever = 0,
  kMTLCompareLess = 1,
  kMTLCompareEqual = 2,
  kMTLCompareLessEqual = 3,
  kMTLCompareGreater = 4,
  kMTLCompareNotEqual = 5,
  kMTLCompareGreaterEqual = 6,
  kMTLCompareAlways = 7,
};

enum EMetalPrimitive : u32 {
  kMTLPrimitivePoint = 0,
  kMTLPrimitiveLine = 1,
  kMTLPrimitiveLineStrip = 2,
  kMTLPrimitiveTriangle = 3,
  kMTLPrimitiveTriangleStrip = 4,
};

enum EMetalIndexType : u32 { kMTLIndexUInt16 = 0, kMTLIndexUInt32 = 1 };

enum EMetalPixelFormat : u32 {
  kMTLPixelInvalid = 0,
  kMTLPixelR8Unorm = 10,
  kMTLPixelRG8Unorm = 30,
  kMTLPixelB5G6R5 = 40,
  kMTLPixelA1BGR5 = 41,
  kMTLPixelABGR4 = 42,
  kMTLPixelR32Float = 55,
  kMTLPixelRGBA8Unorm = 70,
  kMTLPixelBGRA8Unorm = 80,
  kMTLPixelPVRTC2 = 164,
  kMTLPixelPVRTC4 = 166,
  kMTLPixelDepth32Float = 252,
  kMTLPixelStencil8 = 253,
};

enum EMetalVertexFormat : u64 {
  kMTLVertexInvalid = 0,
  kMTLVertexUChar4 = 3,
  kMTLVertexUChar4Normalized = 9,
  kMTLVertexFloat2 = 29,
  kMTLVertexFloat3 = 30,
  kMTLVertexInt2 = 33,
  kMTLVertexInt3 = 34,
};

enum EMetalBlendFactor : u64 {
  kMTLBlendZero = 0,
  kMTLBlendOne = 1,
  kMTLBlendSourceColor = 2,
  kMTLBlendOneMinusSourceColor = 3,
  kMTLBlendSourceAlpha = 4,
  kMTLBlendOneMinusSourceAlpha = 5,
  kMTLBlendDestinationColor = 6,
  kMTLBlendDestinationAlpha = 8,
};

enum EMetalSamplerFilter : u64 { kMTLFilterNearest = 0, kMTLFilterLinear = 1 };
enum EMetalMipFilter : u64 { kMTLMipNotMipmapped = 0, kMTLMipNearest = 1, kMTLMipLinear = 2 };
enum EMetalAddressMode : u64 { kMTLAddressClampToEdge = 0, kMTLAddressRepeat = 2 };

struct SMetalStencilDesc {
  u64 m_uCompare = kMTLCompareAlways;
  u64 m_uFailOperation = 0;
  u64 m_uDepthFailOperation = 0;
  u64 m_uPassOperation = 0;
  constexpr bool operator==(const SMetalStencilDesc&) const = default;
};

struct SMetalDepthStencilDesc {
  bool m_bDepthWrite = true;
  u64 m_uDepthCompare = kMTLCompareAlways;
  /// Front and back faces share one stencil description.
  bool m_bStencil = false;
  SMetalStencilDesc m_Stencil;
  constexpr bool operator==(const SMetalDepthStencilDesc&) const = default;
};

struct SMetalSamplerDesc {
  u64 m_uMinMagFilter = kMTLFilterNearest;
  u64 m_uMipFilter = kMTLMipNotMipmapped;
  u64 m_uAddressS = kMTLAddressRepeat;
  u64 m_uAddressT = kMTLAddressRepeat;
  constexpr bool operator==(const SMetalSamplerDesc&) const = default;
};

/// What a render pipeline state is made from, besides the vertex layout.
struct SMetalPipelineDesc {
  /// The program's functions; a program without a fragment stage has nil.
  MetalHandle m_hVertexFunction = 0;
  MetalHandle m_hFragmentFunction = 0;
  u32 m_uDepthFormat = kMTLPixelInvalid;
  u32 m_uStencilFormat = kMTLPixelInvalid;
  u32 m_uColorFormat = kMTLPixelInvalid;
  u32 m_uSampleCount = 1;
  bool m_bBlending = false;
  u64 m_uBlendOperation = 0;
  u64 m_uSourceRGB = kMTLBlendOne;
  u64 m_uDestinationRGB = kMTLBlendZero;
  u64 m_uSourceAlpha = kMTLBlendSourceAlpha;
  u64 m_uDestinationAlpha = kMTLBlendDestinationAlpha;
  u32 m_uWriteMask = 0xF;
  constexpr bool operator==(const SMetalPipelineDesc&) const = default;
};

struct SMetalScissorRect {
  u64 x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const SMetalScissorRect&) const = default;
};

// --- Functions and their reflection ---------------------------------------------------

enum EMetalFunctionType : u32 { kMTLFunctionTypeVertex = 1, kMTLFunctionTypeFragment = 2 };

/// Metal data types the member search cares about.
enum EMetalDataType : u32 { kMTLDataTypeNone = 0, kMTLDataTypeStruct = 1, kMTLDataTypeArray = 2 };

struct SMetalStructType;

/// One member of a reflected struct; `m_pStruct` is set for struct members.
struct SMetalStructMember {
  const char* m_pName = nullptr;
  u32 m_uOffset = 0;
  u32 m_uDataType = kMTLDataTypeNone;
  const SMetalStructType* m_pStruct = nullptr;
};

struct SMetalStructType {
  const SMetalStructMember* m_pMembers = nullptr;
  u32 m_uCount = 0;
};

/// A function of the shader library and what reflection tells about it. A
/// vertex function lists its attributes in the order Metal reports them (an
/// attribute's index is its position) and the struct of its uniform buffer
/// argument with the buffer's size; a function without one has a null
/// struct and size 0.
struct SMetalFunction {
  MetalHandle m_hFunction = 0;
  const char* m_pName = nullptr;
  u32 m_uType = kMTLFunctionTypeVertex;
  const char* const* m_ppAttributes = nullptr;
  u32 m_uAttributeCount = 0;
  const SMetalStructType* m_pUniforms = nullptr;
  u32 m_uUniformSize = 0;
};

/// The application's shader library. Functions live as long as the library.
class IMetalLibrary {
 public:
  virtual ~IMetalLibrary() = default;
  /// The function of that name (compared exactly); null when the library
  /// has none.
  virtual const SMetalFunction* NewFunctionWithName(const char* name) = 0;
};

/// Makes state objects. A failed make answers 0.
class IMetalDevice {
 public:
  virtual ~IMetalDevice() = default;
  virtual MetalHandle NewDepthStencilState(const SMetalDepthStencilDesc& desc) = 0;
  virtual MetalHandle NewSamplerState(const SMetalSamplerDesc& desc) = 0;
  virtual MetalHandle NewRenderPipelineState(const SMetalPipelineDesc& desc) = 0;
};

/// The commands of one render pass.
class IMetalEncoder {
 public:
  virtual ~IMetalEncoder() = default;
  virtual void SetRenderPipelineState(MetalHandle state) = 0;
  virtual void SetDepthStencilState(MetalHandle state) = 0;
  virtual void SetStencilReferenceValue(u32 value) = 0;
  virtual void SetCullMode(u64 mode) = 0;
  virtual void SetScissorRect(const SMetalScissorRect& rect) = 0;
  virtual void SetFragmentTexture(MetalHandle texture, u32 index) = 0;
  virtual void SetFragmentSamplerState(MetalHandle sampler, u32 index) = 0;
  virtual void SetVertexBuffer(MetalHandle buffer, u32 offset, u32 index) = 0;
  virtual void SetFragmentBuffer(MetalHandle buffer, u32 offset, u32 index) = 0;
  virtual void DrawPrimitives(u32 primitive, u32 start, u32 count) = 0;
  virtual void DrawIndexedPrimitives(u32 primitive, u32 count, u32 indexType, MetalHandle buffer, u32 offset) = 0;
};

}  // namespace vost
