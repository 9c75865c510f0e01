#pragma once

// CRecordingMetal: Metal on Linux, where there is none. It is the system's
// device (install it with SetSystemDefaultMetalDevice), the shader library
// and the view's layer, and it makes the command queues, command buffers,
// render command encoders and drawables the back end asks for. Nothing is
// drawn: every call is recorded in order with its arguments and the object
// it was made on, so the back end can be driven and checked here.
//
// What it hands out: state objects, buffers and textures as handles numbered
// from 1 per kind (state handle h is entry h - 1 of its description list);
// queues, command buffers, encoders and drawables as objects numbered from 1
// per kind, which live as long as the recorder. A buffer keeps its bytes (the
// bytes it was made with, then whatever is written through its contents); a
// texture keeps every replaceRegion write, and level 0 of an uncompressed
// texture as pixels that getBytes reads (zeros until written). A write it
// cannot read whole, as Metal would not (a row pitch shorter than a row, a
// pitch given for PVRTC, a format of unknown size), or one of no pixels is
// recorded and not kept. What it cannot make answers nil: a buffer or
// texture of size 0, a pipeline while SetRefusePipelines is on, a drawable
// while drawables are withheld, a command buffer while they are refused.
//
// Completion: a committed command buffer completes only when a test says so
// (CompleteCommandBuffer); its handlers then run on a thread of their own,
// which has ended when the call returns. That call may come from any thread;
// everything else belongs to the thread that drives the back end.
//
// The library holds the functions it is given as a table (AddFunctions):
// each function's stage, a vertex function's attribute names and its
// uniform struct, whose members the recorder places one after another at
// multiples of 16 bytes, as Metal lays out sources that declare them in that
// order. A pipeline made with reflection reports the vertex function's
// arguments: the stage-in vertex buffer 0 (no struct), then, when the
// function has a uniform struct, buffer 1 holding it, with the struct's
// members and size only when buffer type information is asked for. A
// pipeline is refused, with the reason Metal would give, when its vertex
// function is missing or of the other stage, when its fragment function is
// of the other stage, or while SetRefusePipelines is on. The table's texts
// are borrowed and must outlive the recorder; the reflection records are
// owned.

#include "foundation/Array.h"
#include "metal/MetalInterface.h"

#include <mutex>

namespace vost {

enum EMetalCommand : u8 {
  // Encoder commands; the object is the encoder's number.
  kCmdPipelineState,
  kCmdDepthStencilState,
  kCmdStencilReference,
  kCmdCullMode,
  kCmdScissorRect,
  kCmdFragmentTexture,
  kCmdFragmentSampler,
  kCmdVertexBuffer,
  kCmdFragmentBuffer,
  kCmdDraw,
  kCmdDrawIndexed,
  kCmdFrontFacingWinding,
  kCmdEndEncoding,
  // The device's: {handle or number, ...}.
  kCmdNewCommandQueue,    // {queue}
  kCmdNewDefaultLibrary,  // {}
  kCmdNewBuffer,          // {buffer, length, options, 1 when made with bytes}
  kCmdReleaseBuffer,      // {buffer}
  kCmdNewTexture,         // {texture, type, pixel format, width, height}
  kCmdReplaceRegion,      // {texture, level, width, height, bytes per row}
  kCmdGetBytes,           // {texture, level, width, height, bytes per row}
  kCmdReleaseTexture,     // {texture}
  // A queue's (object: the queue) and a command buffer's (object: the buffer).
  kCmdCommandBuffer,        // {command buffer}
  kCmdRenderEncoder,        // {encoder}; GetPass has its descriptor
  kCmdAddCompletedHandler,  // {}
  kCmdPresentDrawable,      // {drawable}
  kCmdCommit,               // {}
  kCmdWaitUntilCompleted,   // {}
  // The layer's.
  kCmdLayerDevice,           // {1 for a device, 0 for none}
  kCmdLayerPixelFormat,      // {format}
  kCmdLayerFramebufferOnly,  // {0 or 1}
  kCmdLayerOpaque,           // {0 or 1}
  kCmdDrawableSize,          // {width, height}
  kCmdNextDrawable,          // {drawable or 0, its texture}
};

/// A member of a recorded function's uniform struct: its name and byte size.
struct SRecordedUniform {
  const char* m_pName;
  u32 m_uSize;
};

/// One row of a recorded library.
struct SRecordedFunction {
  const char* m_pName;
  u32 m_uType;
  /// Null-terminated; null for none.
  const char* const* m_ppAttributes;
  /// Ended by a null name; null for no uniform struct.
  const SRecordedUniform* m_pUniforms;
};

/// One recorded call; the meaning of the arguments follows the call (handle
/// or value first, then index, offset or counts).
struct SMetalCommand {
  EMetalCommand m_eKind;
  u64 m_auArgs[5];
  /// The number of the encoder, command buffer or queue the call was made
  /// on; 0 for the device's and the layer's.
  u32 m_uObject = 0;
};

/// One replaceRegion write, with a copy of the bytes.
struct SRecordedWrite {
  u32 m_uLevel = 0;
  SMetalRegion m_Region;
  u32 m_uBytesPerRow = 0;
  TArray<u8> m_Bytes;
};

class CRecordingMetal final : public IMetalDevice, public IMetalLibrary, public IMetalLayer {
 public:
  CRecordingMetal() = default;
  ~CRecordingMetal() override;
  CRecordingMetal(const CRecordingMetal&) = delete;
  CRecordingMetal& operator=(const CRecordingMetal&) = delete;

  // --- IMetalDevice -------------------------------------------------------------
  MetalHandle NewDepthStencilState(const SMetalDepthStencilDesc& desc) override;
  MetalHandle NewSamplerState(const SMetalSamplerDesc& desc) override;
  MetalHandle NewRenderPipelineState(const SMetalPipelineDesc& desc, SMetalError* error) override;
  MetalHandle NewRenderPipelineStateWithReflection(const SMetalPipelineDesc& desc, u64 options,
                                                   SMetalPipelineReflection& reflection, SMetalError* error) override;
  void ReleaseRenderPipelineState(MetalHandle state) override;
  IMetalCommandQueue* NewCommandQueue() override;
  IMetalLibrary* NewDefaultLibrary() override;
  MetalHandle NewBufferWithBytes(const void* bytes, u32 length, u64 options) override;
  MetalHandle NewBufferWithLength(u32 length, u64 options) override;
  void* GetContents(MetalHandle buffer) override;
  u32 GetLength(MetalHandle buffer) override;
  void ReleaseBuffer(MetalHandle buffer) override;
  MetalHandle NewTexture(const SMetalTextureDesc& desc) override;
  bool GetTextureDesc(MetalHandle texture, SMetalTextureDesc& desc) override;
  void ReplaceRegion(MetalHandle texture, const SMetalRegion& region, u32 level, const void* bytes,
                     u32 bytesPerRow) override;
  void GetBytes(MetalHandle texture, void* bytes, u32 bytesPerRow, const SMetalRegion& region, u32 level) override;
  void ReleaseTexture(MetalHandle texture) override;
  /// The sets SetFeatureSets gave; the first two families' first versions
  /// until then.
  bool SupportsFeatureSet(u32 set) override { return set < 64 && (m_uFeatureSets >> set & 1) != 0; }
  /// The device has feature set s where bit s of `mask` is set.
  void SetFeatureSets(u64 mask) { m_uFeatureSets = mask; }

  // --- IMetalLibrary --------------------------------------------------------------
  /// The first function added under the name; counted in GetFunctionLookups.
  const SMetalFunction* NewFunctionWithName(const char* name) override;

  /// Adds the rows' functions after those already held; their handles go on
  /// from the last one. False when memory runs out (the rows before stay).
  bool AddFunctions(const SRecordedFunction* rows, u32 count);
  /// The function with that handle; null for none.
  const SMetalFunction* FindFunction(MetalHandle function) const;
  u32 GetFunctionLookups() const { return m_uFunctionLookups; }

  // --- IMetalLayer -------------------------------------------------------------------
  void SetDevice(IMetalDevice* device) override { Record(kCmdLayerDevice, 0, device ? 1 : 0); }
  void SetPixelFormat(u32 format) override;
  void SetFramebufferOnly(bool only) override { Record(kCmdLayerFramebufferOnly, 0, only ? 1 : 0); }
  void SetOpaque(bool opaque) override { Record(kCmdLayerOpaque, 0, opaque ? 1 : 0); }
  void SetDrawableSize(u32 width, u32 height) override;
  /// A drawable whose texture has the drawable size and the layer's pixel
  /// format; null while drawables are withheld.
  IMetalDrawable* NextDrawable() override;

  /// While on, NextDrawable answers null.
  void WithholdDrawables(bool withhold) { m_bWithholdDrawables = withhold; }
  /// While on, a queue makes no command buffer (null), as when Metal has
  /// none to give.
  void RefuseCommandBuffers(bool refuse) { m_bRefuseCommandBuffers = refuse; }

  // --- Completion -----------------------------------------------------------------------
  /// Runs the handlers of committed command buffer `number` on a new thread
  /// and waits for it. False for a buffer not committed or completed before.
  bool CompleteCommandBuffer(u32 number);
  /// Completes every committed buffer not completed yet; how many.
  u32 CompleteCommitted();
  u32 GetCommandBufferCount() const;
  bool IsCommitted(u32 number) const;

  // --- What was recorded ------------------------------------------------------------
  const TArray<SMetalCommand>& GetCommands() const { return m_Commands; }
  u32 CountCommands(EMetalCommand kind) const;
  void ClearCommands();
  /// The descriptions, in the order the states were made: handle h is entry h - 1.
  const TArray<SMetalDepthStencilDesc>& GetDepthStencilDescs() const { return m_DepthStencil; }
  const TArray<SMetalSamplerDesc>& GetSamplerDescs() const { return m_Samplers; }
  const TArray<SMetalPipelineDesc>& GetPipelineDescs() const { return m_Pipelines; }
  /// Makes every pipeline fail (nil) with `reason`, as Metal does for a
  /// pipeline it rejects; the description is still recorded. The reason is
  /// borrowed.
  void SetRefusePipelines(bool refuse, const char* reason = "Render pipeline refused.") {
    m_bRefusePipelines = refuse;
    m_pRefusal = reason;
  }
  /// Whether the pipeline with that handle was released.
  bool IsPipelineReleased(MetalHandle state) const;
  /// The descriptor encoder `number` was made with; null for none.
  const SMetalRenderPassDesc* GetPass(u32 number) const;
  /// The replaceRegion writes of a texture, in order; null for nil.
  const TArray<SRecordedWrite>* GetWrites(MetalHandle texture) const;
  bool IsTextureReleased(MetalHandle texture) const;
  bool IsBufferReleased(MetalHandle buffer) const;
  u32 GetTextureCount() const { return m_Textures.GetCount(); }
  /// The texture of drawable `number`; 0 for none.
  MetalHandle GetDrawableTexture(u32 number) const;

 private:
  class CEncoder;
  class CCommandBuffer;
  class CQueue;
  class CDrawable;
  struct SBuffer;
  struct STexture;
  struct SLibraryEntry;

  void Record(EMetalCommand kind, u32 object, u64 a = 0, u64 b = 0, u64 c = 0, u64 d = 0, u64 e = 0);
  /// Record, with m_Lock held.
  void RecordLocked(EMetalCommand kind, u32 object, u64 a = 0, u64 b = 0, u64 c = 0, u64 d = 0, u64 e = 0);
  MetalHandle MakeBuffer(const void* bytes, u32 length, u64 options);
  MetalHandle MakeTexture(const SMetalTextureDesc& desc);
  SBuffer* FindBuffer(MetalHandle buffer) const;
  STexture* FindTexture(MetalHandle texture) const;
  /// Records the description; nil, with the reason in `error`, for one
  /// Metal would refuse.
  MetalHandle MakePipeline(const SMetalPipelineDesc& desc, SMetalError* error);
  const char* RefusalOf(const SMetalPipelineDesc& desc) const;
  static void RunHandlers(CCommandBuffer* buffer);

  TArray<SLibraryEntry*> m_Library;
  u32 m_uFunctionLookups = 0;

  // Guards the log and the object lists: completion may come from another thread.
  mutable std::mutex m_Lock;
  TArray<SMetalCommand> m_Commands;
  TArray<SMetalDepthStencilDesc> m_DepthStencil;
  TArray<SMetalSamplerDesc> m_Samplers;
  TArray<SMetalPipelineDesc> m_Pipelines;
  TArray<MetalHandle> m_ReleasedPipelines;
  TArray<SBuffer*> m_Buffers;
  TArray<STexture*> m_Textures;
  TArray<CQueue*> m_Queues;
  TArray<CCommandBuffer*> m_CommandBuffers;
  TArray<CEncoder*> m_Encoders;
  TArray<CDrawable*> m_Drawables;
  bool m_bRefusePipelines = false;
  const char* m_pRefusal = nullptr;
  bool m_bWithholdDrawables = false;
  bool m_bRefuseCommandBuffers = false;
  u64 m_uFeatureSets = (1u << kMTLFeatureSetGPUFamily1v1) | (1u << kMTLFeatureSetGPUFamily2v1);
  u32 m_uLayerFormat = kMTLPixelBGRA8Unorm;
  u32 m_uDrawableWidth = 0;
  u32 m_uDrawableHeight = 0;
};

}  // namespace vost
