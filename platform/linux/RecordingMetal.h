#pragma once

// CRecordingMetal: the Metal device, render command encoder and shader
// library on Linux, where there is no Metal. It makes state objects as
// numbered handles (1, 2, ...) and records every description and every
// encoder command in order, so the back end's device-neutral logic can be
// driven and checked here. Nothing is drawn.
//
// The library holds the functions it is given as a table (AddFunctions):
// each function's stage, a vertex function's attribute names and its
// uniform struct, whose members the recorder places one after another at
// multiples of 16 bytes, so that reflection answers as Metal would for
// sources that declare them in that order. The table's texts are borrowed
// and must outlive the recorder; the reflection records are allocated when
// added and owned. Main thread only.

#include "foundation/Array.h"
#include "metal/MetalInterface.h"

namespace vost {

enum EMetalCommand : u8 {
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

/// One recorded encoder command; the meaning of the arguments follows the
/// encoder call (handle or value first, then index, offset or counts).
struct SMetalCommand {
  EMetalCommand m_eKind;
  u64 m_auArgs[5];
};

class CRecordingMetal final : public IMetalDevice, public IMetalEncoder, public IMetalLibrary {
 public:
  CRecordingMetal() = default;
  ~CRecordingMetal() override;
  CRecordingMetal(const CRecordingMetal&) = delete;
  CRecordingMetal& operator=(const CRecordingMetal&) = delete;

  // --- IMetalDevice -------------------------------------------------------------
  MetalHandle NewDepthStencilState(const SMetalDepthStencilDesc& desc) override;
  MetalHandle NewSamplerState(const SMetalSamplerDesc& desc) override;
  MetalHandle NewRenderPipelineState(const SMetalPipelineDesc& desc) override;

  // --- IMetalEncoder ------------------------------------------------------------
  void SetRenderPipelineState(MetalHandle state) override { Record(kCmdPipelineState, state); }
  void SetDepthStencilState(MetalHandle state) override { Record(kCmdDepthStencilState, state); }
  void SetStencilReferenceValue(u32 value) override { Record(kCmdStencilReference, value); }
  void SetCullMode(u64 mode) override { Record(kCmdCullMode, mode); }
  void SetScissorRect(const SMetalScissorRect& rect) override {
    Record(kCmdScissorRect, rect.x, rect.y, rect.width, rect.height);
  }
  void SetFragmentTexture(MetalHandle texture, u32 index) override { Record(kCmdFragmentTexture, texture, index); }
  void SetFragmentSamplerState(MetalHandle sampler, u32 index) override { Record(kCmdFragmentSampler, sampler, index); }
  void SetVertexBuffer(MetalHandle buffer, u32 offset, u32 index) override {
    Record(kCmdVertexBuffer, buffer, offset, index);
  }
  void SetFragmentBuffer(MetalHandle buffer, u32 offset, u32 index) override {
    Record(kCmdFragmentBuffer, buffer, offset, index);
  }
  void DrawPrimitives(u32 primitive, u32 start, u32 count) override { Record(kCmdDraw, primitive, start, count); }
  void DrawIndexedPrimitives(u32 primitive, u32 count, u32 indexType, MetalHandle buffer, u32 offset) override {
    Record(kCmdDrawIndexed, primitive, count, indexType, buffer, offset);
  }

  // --- IMetalLibrary --------------------------------------------------------------
  /// The first function added under the name; counted in GetFunctionLookups.
  const SMetalFunction* NewFunctionWithName(const char* name) override;

  /// Adds the rows' functions after those already held; their handles go on
  /// from the last one. False when memory runs out (the rows before stay).
  bool AddFunctions(const SRecordedFunction* rows, u32 count);
  /// The function with that handle; null for none.
  const SMetalFunction* FindFunction(MetalHandle function) const;
  u32 GetFunctionLookups() const { return m_uFunctionLookups; }

  // --- What was recorded ------------------------------------------------------------
  const TArray<SMetalCommand>& GetCommands() const { return m_Commands; }
  u32 CountCommands(EMetalCommand kind) const;
  void ClearCommands() { m_Commands.Clear(); }
  /// The descriptions, in the order the states were made: handle h is entry h - 1.
  const TArray<SMetalDepthStencilDesc>& GetDepthStencilDescs() const { return m_DepthStencil; }
  const TArray<SMetalSamplerDesc>& GetSamplerDescs() const { return m_Samplers; }
  const TArray<SMetalPipelineDesc>& GetPipelineDescs() const { return m_Pipelines; }
  /// Makes NewRenderPipelineState fail (nil), as Metal does for a pipeline
  /// it rejects; the description is still recorded.
  void SetRefusePipelines(bool refuse) { m_bRefusePipelines = refuse; }

 private:
  void Record(EMetalCommand kind, u64 a = 0, u64 b = 0, u64 c = 0, u64 d = 0, u64 e = 0);

  struct SLibraryEntry {
    SMetalFunction m_Function;
    SMetalStructType m_Struct;
    TArray<SMetalStructMember> m_Members;
  };
  TArray<SLibraryEntry*> m_Library;
  u32 m_uFunctionLookups = 0;

  TArray<SMetalCommand> m_Commands;
  TArray<SMetalDepthStencilDesc> m_DepthStencil;
  TArray<SMetalSamplerDesc> m_Samplers;
  TArray<SMetalPipelineDesc> m_Pipelines;
  bool m_bRefusePipelines = false;
};

}  // namespace vost
