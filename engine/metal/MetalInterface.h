#pragma once

// The part of Metal the back end talks to, written from what it calls: the
// values of the Metal enumerations it uses; the descriptions it builds state
// objects, textures, render passes and pipelines from; the system's device,
// which makes state objects, buffers, textures, command queues and the
// default shader library; command queues, command buffers (with their
// completion handlers, drawable presentation and commit), render command
// encoders with their start and end; the layer that hands out drawables; and
// the shader library whose functions programs are made of, with what a
// pipeline made with reflection tells about a function's arguments. A
// pipeline Metal refuses comes back nil with the reason.
//
// Resources (state objects, buffers, textures, functions) are opaque
// handles, 0 being nil; what Metal asks of a buffer or a texture (contents,
// replaceRegion, its size) is asked of the device that made it. Queues,
// command buffers, encoders and drawables are objects of the layer that made
// them and stay valid while it lives; the engine keeps a command buffer and
// its encoders only for the frame, a drawable until it is presented.
//
// On Apple systems this sits on the real API; on Linux a recording
// implementation (platform/linux/RecordingMetal.h) stands in and is
// installed as the system's device.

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

enum EMetalTextureType : u32 {
  kMTLTextureType2D = 2,
  kMTLTextureType2DMultisample = 4,
  kMTLTextureTypeCube = 5,
};

enum EMetalLoadAction : u64 { kMTLLoadActionDontCare = 0, kMTLLoadActionLoad = 1, kMTLLoadActionClear = 2 };
enum EMetalStoreAction : u64 {
  kMTLStoreActionDontCare = 0,
  kMTLStoreActionStore = 1,
  kMTLStoreActionMultisampleResolve = 2,
};

/// MTLFeatureSet: the first GPU family's first version, and the second's.
enum EMetalFeatureSet : u32 { kMTLFeatureSetGPUFamily1v1 = 0, kMTLFeatureSetGPUFamily2v1 = 1 };

enum EMetalWinding : u64 { kMTLWindingClockwise = 0, kMTLWindingCounterClockwise = 1 };
enum EMetalCullMode : u64 { kMTLCullModeNone = 0, kMTLCullModeFront = 1, kMTLCullModeBack = 2 };
enum EMetalStepFunction : u64 { kMTLStepFunctionPerVertex = 1 };

/// Shared storage, write-combined CPU cache mode: what every buffer here is.
inline constexpr u64 kMTLResourceCPUCacheModeWriteCombined = 1;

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

inline constexpr u32 kMetalVertexAttributes = 16;

struct SMetalVertexAttribute {
  u64 m_uFormat = kMTLVertexInvalid;
  u32 m_uOffset = 0;
  u32 m_uBufferIndex = 0;
  constexpr bool operator==(const SMetalVertexAttribute&) const = default;
};

/// A pipeline's vertex descriptor: attributes 0 to m_uAttributeCount - 1,
/// all read from buffer layout 0.
struct SMetalVertexDescriptor {
  SMetalVertexAttribute m_aAttributes[kMetalVertexAttributes];
  u32 m_uAttributeCount = 0;
  u32 m_uStride = 0;
  u64 m_uStepFunction = kMTLStepFunctionPerVertex;
  u32 m_uStepRate = 1;
  constexpr bool operator==(const SMetalVertexDescriptor&) const = default;
};

/// What a render pipeline state is made from.
struct SMetalPipelineDesc {
  /// Names the pipeline in Metal's tools and messages; null for none.
  const char* m_pLabel = nullptr;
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
  SMetalVertexDescriptor m_Vertex;
  constexpr bool operator==(const SMetalPipelineDesc&) const = default;
};

struct SMetalScissorRect {
  u64 x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const SMetalScissorRect&) const = default;
};

/// A texture descriptor.
struct SMetalTextureDesc {
  u32 m_uType = kMTLTextureType2D;
  u32 m_uPixelFormat = kMTLPixelRGBA8Unorm;
  u32 m_uWidth = 1;
  u32 m_uHeight = 1;
  u32 m_uMipmapLevels = 1;
  u32 m_uSampleCount = 1;
  constexpr bool operator==(const SMetalTextureDesc&) const = default;
};

struct SMetalRegion {
  u32 x = 0, y = 0, width = 0, height = 0;
};

// --- Render passes ----------------------------------------------------------------

struct SMetalColorAttachment {
  MetalHandle m_hTexture = 0;
  MetalHandle m_hResolveTexture = 0;
  /// The cube face (or array slice) drawn into.
  u32 m_uSlice = 0;
  u64 m_uLoadAction = kMTLLoadActionDontCare;
  u64 m_uStoreAction = kMTLStoreActionStore;
  /// r, g, b, a.
  double m_adClearColor[4] = {0, 0, 0, 1};
};

struct SMetalDepthAttachment {
  MetalHandle m_hTexture = 0;
  u64 m_uLoadAction = kMTLLoadActionDontCare;
  u64 m_uStoreAction = kMTLStoreActionDontCare;
  double m_dClearDepth = 1.0;
};

struct SMetalStencilAttachment {
  MetalHandle m_hTexture = 0;
  u64 m_uLoadAction = kMTLLoadActionDontCare;
  u64 m_uStoreAction = kMTLStoreActionDontCare;
  u32 m_uClearStencil = 0;
};

/// A render pass descriptor: colour attachment 0, depth and stencil.
struct SMetalRenderPassDesc {
  SMetalColorAttachment m_Color;
  SMetalDepthAttachment m_Depth;
  SMetalStencilAttachment m_Stencil;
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

/// A function of the shader library: its name, its stage and, for a vertex
/// function, its attributes (vertexAttributes) in the order Metal reports
/// them, an attribute's index being its position. What its buffers hold is
/// told only by a pipeline made with reflection.
struct SMetalFunction {
  MetalHandle m_hFunction = 0;
  const char* m_pName = nullptr;
  u32 m_uType = kMTLFunctionTypeVertex;
  const char* const* m_ppAttributes = nullptr;
  u32 m_uAttributeCount = 0;
};

enum EMetalArgumentType : u32 { kMTLArgumentTypeBuffer = 0 };

/// One argument of a function, as a pipeline's reflection reports it
/// (MTLArgument): a buffer's index, the type of its data and, for a struct,
/// the struct's members and the buffer's size in bytes.
struct SMetalArgument {
  const char* m_pName = nullptr;
  u32 m_uType = kMTLArgumentTypeBuffer;
  u32 m_uIndex = 0;
  /// bufferDataType: kMTLDataTypeStruct for a struct buffer.
  u32 m_uBufferDataType = kMTLDataTypeNone;
  /// bufferStructType; null when the buffer holds no struct, or when the
  /// reflection was asked without kMTLPipelineOptionBufferTypeInfo.
  const SMetalStructType* m_pBufferStructType = nullptr;
  u32 m_uBufferDataSize = 0;
};

/// What a pipeline made with reflection tells (MTLRenderPipelineReflection):
/// the vertex function's arguments in the order Metal reports them.
struct SMetalPipelineReflection {
  const SMetalArgument* m_pVertexArguments = nullptr;
  u32 m_uVertexArgumentCount = 0;
};

/// What reflection is asked for (MTLPipelineOption).
enum EMetalPipelineOption : u64 {
  kMTLPipelineOptionArgumentInfo = 1,
  kMTLPipelineOptionBufferTypeInfo = 2,
};

/// Why Metal refused to make something: its localizedDescription.
struct SMetalError {
  char m_acDescription[256] = {};
  bool IsSet() const { return m_acDescription[0] != 0; }
};

/// The application's shader library. Functions live as long as the library.
class IMetalLibrary {
 public:
  virtual ~IMetalLibrary() = default;
  /// The function of that name (compared exactly); null when the library
  /// has none.
  virtual const SMetalFunction* NewFunctionWithName(const char* name) = 0;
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
  /// kMTLWinding...
  virtual void SetFrontFacingWinding(u64 winding) = 0;
  /// The pass is complete; nothing more may be encoded.
  virtual void EndEncoding() = 0;
};

/// A texture handed out for one frame by the layer.
class IMetalDrawable {
 public:
  virtual ~IMetalDrawable() = default;
  virtual MetalHandle GetTexture() = 0;
};

/// Runs on a thread of Metal's own once the GPU has finished the buffer.
using MetalCompletedHandler = void (*)(void* context);

class IMetalCommandBuffer {
 public:
  virtual ~IMetalCommandBuffer() = default;
  /// A new encoder drawing the pass; null when none can be made.
  virtual IMetalEncoder* RenderCommandEncoder(const SMetalRenderPassDesc& pass) = 0;
  virtual void AddCompletedHandler(MetalCompletedHandler handler, void* context) = 0;
  virtual void PresentDrawable(IMetalDrawable* drawable) = 0;
  virtual void Commit() = 0;
  /// Waits until the GPU has finished the committed buffer.
  virtual void WaitUntilCompleted() = 0;
};

class IMetalCommandQueue {
 public:
  virtual ~IMetalCommandQueue() = default;
  /// A new command buffer; null when none can be made.
  virtual IMetalCommandBuffer* CommandBuffer() = 0;
};

/// The system's device: makes state objects, buffers, textures, queues and
/// the default library, and answers for the buffers and textures it made. A
/// failed make answers 0 (or null), as does one of size 0.
class IMetalDevice {
 public:
  virtual ~IMetalDevice() = default;
  virtual MetalHandle NewDepthStencilState(const SMetalDepthStencilDesc& desc) = 0;
  virtual MetalHandle NewSamplerState(const SMetalSamplerDesc& desc) = 0;
  /// newRenderPipelineStateWithDescriptor:error: nil when Metal refuses the
  /// description, with `error` (may be null) saying why.
  virtual MetalHandle NewRenderPipelineState(const SMetalPipelineDesc& desc, SMetalError* error) = 0;
  /// newRenderPipelineStateWithDescriptor:options:reflection:error: as
  /// NewRenderPipelineState, and on success `reflection` tells what
  /// `options` (kMTLPipelineOption...) ask of the functions' arguments. The
  /// reflection's records live as long as the device.
  virtual MetalHandle NewRenderPipelineStateWithReflection(const SMetalPipelineDesc& desc, u64 options,
                                                           SMetalPipelineReflection& reflection,
                                                           SMetalError* error) = 0;
  virtual void ReleaseRenderPipelineState(MetalHandle state) = 0;
  virtual IMetalCommandQueue* NewCommandQueue() = 0;
  /// The application's precompiled shader library; null without one.
  virtual IMetalLibrary* NewDefaultLibrary() = 0;

  // --- Buffers ----------------------------------------------------------------------
  /// A buffer holding a copy of `length` bytes.
  virtual MetalHandle NewBufferWithBytes(const void* bytes, u32 length, u64 options) = 0;
  virtual MetalHandle NewBufferWithLength(u32 length, u64 options) = 0;
  /// The buffer's memory, written by the CPU and read by the GPU; null for nil.
  virtual void* GetContents(MetalHandle buffer) = 0;
  virtual u32 GetLength(MetalHandle buffer) = 0;
  virtual void ReleaseBuffer(MetalHandle buffer) = 0;

  // --- Textures ---------------------------------------------------------------------
  virtual MetalHandle NewTexture(const SMetalTextureDesc& desc) = 0;
  /// The description the texture was made from; false for nil.
  virtual bool GetTextureDesc(MetalHandle texture, SMetalTextureDesc& desc) = 0;
  /// replaceRegion:mipmapLevel:withBytes:bytesPerRow: (0 for block formats).
  virtual void ReplaceRegion(MetalHandle texture, const SMetalRegion& region, u32 level, const void* bytes,
                             u32 bytesPerRow) = 0;
  /// getBytes:bytesPerRow:fromRegion:mipmapLevel:, on a texture the GPU has
  /// finished with.
  virtual void GetBytes(MetalHandle texture, void* bytes, u32 bytesPerRow, const SMetalRegion& region, u32 level) = 0;
  virtual void ReleaseTexture(MetalHandle texture) = 0;

  /// supportsFeatureSet: whether the device has the feature set
  /// (EMetalFeatureSet).
  virtual bool SupportsFeatureSet(u32 set) = 0;
};

/// The layer behind the Metal view: where drawables come from.
class IMetalLayer {
 public:
  virtual ~IMetalLayer() = default;
  virtual void SetDevice(IMetalDevice* device) = 0;
  virtual void SetPixelFormat(u32 format) = 0;
  /// NO lets drawable textures be read and sampled.
  virtual void SetFramebufferOnly(bool only) = 0;
  virtual void SetOpaque(bool opaque) = 0;
  virtual void SetDrawableSize(u32 width, u32 height) = 0;
  /// The next free drawable (may wait for one); null when none comes.
  virtual IMetalDrawable* NextDrawable() = 0;
};

/// MTLCreateSystemDefaultDevice: the device installed for the process, or
/// null when the system has none.
IMetalDevice* CreateSystemDefaultMetalDevice();
/// Installs the system's device (the recorder on Linux); null removes it.
/// Not owned.
void SetSystemDefaultMetalDevice(IMetalDevice* device);

}  // namespace vost
