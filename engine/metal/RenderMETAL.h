#pragma once

// CRenderMETAL: the render device over Metal. It is driven by the same
// callers through the same operations as the OpenGL ES device; what differs
// is how state reaches the GPU. Metal's state objects cannot change once
// made, so the device keeps every wanted value in its own fields and at draw
// time turns them into cached state objects (a pipeline state per program and
// 43-bit key, a depth-stencil state per 13-bit key, a sampler per four texture
// flags), sending a command to the current render command encoder only when
// the value differs from what that encoder has (CEncoderState). Uniforms are
// written into a fresh 64-byte-aligned block of the frame ring per program
// use, bound as vertex buffer 1 and fragment buffer 0.
//
// Frames: BeginFrame waits while three frames are in flight, takes a command
// buffer and the view's pass (which takes the layer's next drawable) and
// starts an encoder on it; every clear of a target and every target switch
// starts a new encoder; EndFrame draws the queues; the view commits the frame
// (CommitFrame), presenting its drawable, and the buffer's completion signals
// the frame semaphore from Metal's thread. Metal clears through the load
// actions of a new pass: a clear of the view's pass before any target switch
// only counts, since that pass began cleared.
//
// One device per process: made at start-up, then Init, which installs it as
// the renderer's device and the Metal shader bodies, makes the frame state's
// objects and builds every engine shader's Metal programs. It owns the
// program cache and the state-object caches; the frame state's objects are
// released when it ends (it ends with the process). It holds the current
// target, the world matrix source, the texture projectors and the bound
// textures without counting them. Main thread only; the completion handler
// touches nothing but the semaphore.

#include "foundation/Color.h"
#include "foundation/Matrix.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "metal/DrawStateMETAL.h"
#include "metal/EncoderStateMETAL.h"
#include "metal/MetalInterface.h"
#include "metal/ProgramCacheMETAL.h"
#include "metal/StateCacheMETAL.h"
#include "metal/UniformWriterMETAL.h"
#include "render/RenderDevice.h"

namespace vost {

class CTexture;
class CVertexStream;
class IRenderProjector;
class METAL_RenderTarget;

class CRenderMETAL : public CRenderDevice {
  VOST_DECLARE_RTTI()

 public:
  static constexpr u32 kAttributes = kMetalVertexAttributes;
  static constexpr u32 kTextureUnits = kMetalTextureUnits;
  /// The most vertices or indices one draw call is given.
  static constexpr u32 kChunkLimit = 1000000;

  /// A vertex attribute as SetVertexStream left it for the next draw.
  struct SVertexAttribute {
    u64 m_uFormat = kMTLVertexInvalid;
    u32 m_uOffset = 0;
    /// The stream component bound to it (0 position ... 12 bone weights).
    u32 m_uSlot = 0;
  };

  /// Every field at its start value; no Metal call.
  CRenderMETAL();
  /// Every engine shader releases its Metal programs; the program cache and
  /// the frame state's objects go.
  ~CRenderMETAL() override;
  CRenderMETAL(const CRenderMETAL&) = delete;
  CRenderMETAL& operator=(const CRenderMETAL&) = delete;

  /// The device made last and still alive; null without one.
  static CRenderMETAL* Get() { return ms_pInstance; }

  /// Installs the device and the shaders' Metal bodies, makes the frame
  /// state's objects and builds every engine shader's programs. False, with
  /// nothing made, on a system without a Metal device.
  bool Init();

  // --- CRenderDevice ---------------------------------------------------------------

  /// A new encoder's state: nothing bound, no current program, the world
  /// pointer forgotten, the products rebuilt at their next use, no texture
  /// projectors.
  void ResetRenderState() override;
  /// Clip depth runs 0..1.
  bool IsDepthRangeZeroToOne() override { return true; }
  /// Rendered images have their first row at the top.
  bool IsTargetOriginBottomLeft() override { return false; }
  void BeginFrame() override;
  /// Draws the queues; the view commits the frame (CommitFrame).
  void EndFrame() override { FlushAll(); }
  void SetView(const Matrix43& view) override { m_Writer.SetView(view); }
  void SetProjection(const Mat44& projection) override { m_Writer.SetProjection(projection); }
  void SetColorWriteMask(bool r, bool g, bool b, bool a) override { m_Encoder.SetColorWriteMask(r, g, b, a ? 1 : 0); }
  void SetLight(u32 index, const SRenderLight* light) override { m_Writer.SetLight(index, light); }
  /// Binds the texture's Metal texture and sampler on `unit` (0 to 7): the
  /// white texture for none, for a texture of another back end and for one
  /// without a Metal texture; the default sampler where there is none. A
  /// Metal texture not uploaded yet is uploaded first. The active unit goes
  /// back to 0.
  void SetTexture(u32 unit, CTexture* texture) override;
  void SetWorld(const Matrix43* world) override { m_Writer.SetWorld(world); }
  void SetWorldIdentity() override { m_Writer.SetWorldIdentity(); }
  /// Null after a reset until a world is set again.
  const Matrix43* GetWorld() override { return m_Writer.GetWorldPointer(); }
  /// The platform's screen size, whatever the target.
  u32 GetWidth() override { return GetScreenWidth(); }
  u32 GetHeight() override { return GetScreenHeight(); }
  /// The current target's size (the view's while none is set).
  u32 GetTargetWidth() override;
  u32 GetTargetHeight() override;
  /// Negative values count as 0; an empty rectangle sets nothing and the
  /// previous one stays; the same rectangle again sends nothing.
  void SetScissor(i32 x, i32 y, i32 w, i32 h) override;
  /// The scissor over the whole current target.
  void DisableScissor() override;
  void SetDepthGreater(bool greater) override { m_Draw.SetDepthGreater(greater); }
  void SetClearColor(const Color4& color) override { m_ClearColor = color; }
  /// Starts a new pass on the current target with clear load actions for
  /// what is asked; the view's stencil is cleared by every pass, asked or not.
  /// Counted; before the first target switch (drawing into the view's pass
  /// that BeginFrame started cleared) it only counts.
  void Clear(bool color, bool depth) override;
  TSmartPtr<IRenderTarget> CreateRenderTarget(const SRenderTargetDesc& desc) override;
  /// SwitchRenderTarget(target, clearDepth, clearDepth, 0): the last flag
  /// decides both clears.
  IRenderTarget* SetRenderTarget(IRenderTarget* target, bool clearColor, bool clearDepth) override;
  /// Draws `source` over all of `destination` (bound with both clears) and
  /// binds the previous target again.
  void CopyTarget(IRenderTarget* source, IRenderTarget* destination, CShader* shader) override;
  /// Draws `source` over all of the current target, without blending.
  void DrawTarget(IRenderTarget* source, CShader* shader) override;
  /// Draws the queues, finishes the GPU's work so far and writes the
  /// target's pixels (null: the view's) as a bottom-up 24-bit TGA, as the
  /// OpenGL ES device does. False, with nothing written, without a stream
  /// or texture, or for a size that is empty or past 65535.
  bool CaptureToStream(IRenderTarget* target, IStream* stream) override;
  /// Clears `destination` to the clear colour and draws a full-screen quad
  /// into it through `shader`, then binds the previous target again.
  void CopyToTarget(IRenderTarget* destination, CShader* shader) override;
  u32 GetSampleCount() override { return 0; }
  void ReloadShaders(u32) override {}

  /// Draws `count` vertices (or indices) from `first`, cut at the stream's
  /// end, in calls of at most kChunkLimit, when both streams have Metal
  /// buffers and the shader agrees. Line loops, fans and unknown kinds draw
  /// as points (Metal has no form of them); index types without a Metal form
  /// (bytes, unknown codes) are not drawn.
  void DrawEntry(const CRenderCall& record, u32 first, u32 count, u32 primitive) override;

  /// The depth terms of a projection whose clip depth runs 0..1.
  static void GetPerspectiveDepthTerms(float& a, float& b, float zNear, float zFar);
  static void GetOrthoDepthTerms(float& a, float& b, float zNear, float zFar);
  u32 GetDefaultFramebuffer() const { return 0; }

  // --- Frames and targets --------------------------------------------------------------

  /// Ends the encoder and commits the frame's command buffer, presenting
  /// `drawable` when there is one; its completion signals the frame
  /// semaphore. Nothing without a command buffer.
  void CommitFrame(IMetalDrawable* drawable);
  /// The completion handler: signals the frame semaphore (any thread).
  static void OnFrameCompleted(void* context);
  /// Makes `target` (null: the view's) current with a new pass, clearing as
  /// asked (the view's stencil always) and drawing into cube face or slice
  /// `slice`; starts the frame
  /// first when none is open. Nothing more when the target is current.
  /// Answers the previous target.
  IRenderTarget* SwitchRenderTarget(IRenderTarget* target, bool clearColor, bool clearDepth, u32 slice);
  IRenderTarget* GetRenderTarget() const { return m_pCurrentTarget; }
  const Color4& GetClearColor() const { return m_ClearColor; }

  // --- Programs, pipelines and uniform blocks ---------------------------------------------

  /// Made on first use, over the frame state's library.
  CProgramCache& GetProgramCache();
  /// A new 64-byte-aligned block of `size` bytes from the ring, bound at its
  /// start as vertex buffer 1 and fragment buffer 0 of the current encoder;
  /// null (nothing bound) for size 0 or without a ring.
  u8* AllocUniforms(u32 size);
  void SetCurrentProgram(CMETALProgram* program) { m_Encoder.SetCurrentProgram(program); }
  /// The key of the current program's pipeline for the current target and
  /// the draw's vertex layout (StateKeysMETAL.h).
  u64 GetPipelineKey() const;
  /// Fills the pipeline's vertex descriptor from the draw's attributes.
  void ConfigureVertexDescriptor(SMetalVertexDescriptor& descriptor) const;
  /// The current program's pipeline for the key, sent when it differs from
  /// the bound one; nothing without a current program or when Metal
  /// refuses the pipeline.
  void BindPipelineState();
  MetalHandle GetDepthStencilState(bool depthWrite, u64 compare, u64 stencilCompare, u64 passOperation,
                                   u64 failOperation);
  MetalHandle GetSamplerState(u32 textureFlags);

  // --- Vertex streams ------------------------------------------------------------------

  /// Binds component `slot` of the stream (0 position, 1 normal, 2 colour,
  /// 3 and 4 the first two texture sets, 11 bone indices, 12 bone weights)
  /// to attribute `index` of the next draw. Nothing for a negative index, an
  /// index of 16 or more, a stream without uploaded Metal data, or a
  /// component the stream's format lacks. The flag is not used.
  void SetVertexStream(const CVertexStream& stream, u32 slot, i32 index, u32 flag = 0);
  /// Before every draw: no attribute bound yet.
  void ClearVertexLayout();
  const SVertexAttribute& GetVertexAttribute(u32 index) const { return m_aAttributes[index < kAttributes ? index : 0]; }
  /// Bit s set for every component s bound since the last clear.
  u32 GetUsedSlots() const { return m_uUsedSlots; }
  /// -1 when none is bound.
  i32 GetHighestAttribute() const { return m_iHighestAttribute; }
  u32 GetStride() const { return m_uStride; }

  // --- Wanted render state ---------------------------------------------------------------

  /// Cull mode: 0 none, 1 front, 2 back.
  void SetState(u64 cullMode) { m_Draw.m_uCullMode = cullMode; }
  /// Depth writes.
  void SetFlag(bool depthWrite) { m_Draw.m_bDepthWrite = depthWrite; }
  /// Metal's compare numbering: 3 less-or-equal, 4 greater, 7 always.
  void SetDepthCompare(u64 compare) { m_Draw.m_uDepthCompare = compare; }
  void EnableDepthTest(bool on) { m_Draw.EnableDepthTest(on); }
  /// Blending on or off with a blend mode; an additive mode turns depth
  /// writes off.
  void SetModeWord(bool blending, u32 mode) { m_Encoder.SetModeWord(blending, mode, m_Draw); }
  /// Compare 0 (stencil off) stores 0 for both operations.
  void SetStencil(u64 compare, u64 passOperation, u64 failOperation, u32 reference) {
    m_Draw.SetStencil(compare, passOperation, failOperation, reference);
  }
  /// The depth, stencil and cull values.
  SDrawStateMETAL& GetDrawState() { return m_Draw; }
  u32 GetBlendMode() const { return m_Encoder.GetBlendMode(); }
  bool IsBlending() const { return m_Encoder.IsBlending(); }
  u32 GetWriteMask() const { return m_Encoder.GetWriteMask(); }
  /// What SetTexture was last asked for `unit`.
  CTexture* GetTexture(u32 unit) const { return unit < kTextureUnits ? m_apTextures[unit] : nullptr; }
  /// Projector `n` (0 to 3) gives the texture matrix n; null for none. Not
  /// counted: a shader sets it for one draw.
  void SetTextureMatrix(u32 n, const IRenderProjector* projector);

  // --- Textures on units ------------------------------------------------------------------

  void SetActiveTextureUnit(u32 unit) { m_uActiveUnit = unit; }
  u32 GetActiveTextureUnit() const { return m_uActiveUnit; }
  /// The target's colour texture and sampler on the active unit.
  void BindTargetTexture(METAL_RenderTarget& target);
  /// SetTexture on the active unit.
  void BindTextureOnActiveUnit(CTexture* texture) { SetTexture(m_uActiveUnit, texture); }

  // --- Uniform writers ------------------------------------------------------------------
  // Each writes into the current program's block at a reflected byte offset
  // and answers false, writing nothing, without a current program or block
  // or when the value does not fit in the block. Colours are {a, r, g, b}
  // and are written r, g, b(, a).

  bool SetIntUniform(u32 offset, i32 value) { return Writer().SetIntUniform(offset, value); }
  bool SetFloatUniform(u32 offset, float value) { return Writer().SetFloatUniform(offset, value); }
  bool SetVec2Uniform(u32 offset, const Vec2& value) { return Writer().SetVec2Uniform(offset, value); }
  bool SetVec3Uniform(u32 offset, const Vec3& value) { return Writer().SetVec3Uniform(offset, value); }
  bool SetVec4Uniform(u32 offset, const Color4& color) { return Writer().SetVec4Uniform(offset, color); }
  /// Four floats in order.
  bool SetVec2UniformPartial(u32 offset, const float* values) { return Writer().SetFloat4Uniform(offset, values); }
  bool SetFloatArrayUniform(u32 offset, u32 count, const float* values) {
    return Writer().SetFloatArrayUniform(offset, count, values);
  }
  bool SetVec4ArrayUniform(u32 offset, u32 count, const float* values) {
    return Writer().SetVec4ArrayUniform(offset, count, values);
  }
  /// `count` matrices of three rows of four floats.
  bool SetMatrix3x4ArrayUniform(u32 offset, const float* matrices, u32 count) {
    return Writer().SetMatrix3x4ArrayUniform(offset, matrices, count);
  }
  bool SetMatrixUniform(u32 offset, const Mat44& matrix) { return Writer().SetMatrixUniform(offset, matrix); }
  /// World x view x projection.
  bool UpdateMatrices(u32 offset) { return Writer().UpdateMatrices(offset); }
  /// View x projection.
  bool UpdateModelMatrices(u32 offset) { return Writer().UpdateModelMatrices(offset); }
  /// Texture matrix n from its projector (the identity without one).
  bool SetUniformTextureMatrix(u32 offset, u32 n) { return Writer().SetUniformTextureMatrix(offset, n); }
  /// The point in the current world matrix's frame.
  bool SetUniformLightViewPos(u32 offset, const Vec3& point) { return Writer().SetUniformLightViewPos(offset, point); }
  bool SetUniformLightViewDir(u32 offset, const Vec3& direction) {
    return Writer().SetUniformLightViewDir(offset, direction);
  }
  void GetLightViewVector(float out[4], u32 light) const { m_Writer.GetLightViewVector(out, light); }
  bool SetUniformLightAttenuation(u32 offset, u32 light) { return Writer().SetUniformLightAttenuation(offset, light); }
  bool SetUniformLightAmbient(u32 offset, u32 light, const Color4& color) {
    return Writer().SetUniformLightAmbient(offset, light, color);
  }
  bool SetUniformLightDiffuse(u32 offset, u32 light, const Color4& color) {
    return Writer().SetUniformLightDiffuse(offset, light, color);
  }
  bool SetUniformLightSpecular(u32 offset, u32 light, const Color4& color) {
    return Writer().SetUniformLightSpecular(offset, light, color);
  }

  /// The frame state's device; null before Init on a system without one.
  IMetalDevice* GetMetalDevice() const;
  const CUniformWriterMETAL& GetWriter() const { return m_Writer; }

 protected:
  /// CBufferData_METAL: vertex data with its stream's attribute records.
  CRenderBufferData* MakeVertexBufferData(u32 size, const CVertexStream& stream) override;
  CRenderBufferData* MakeIndexBufferData(u32 size, const CIndexStream& stream) override;
  const CRTTI& GetBufferKind() const override;

 private:
  /// The writers, aimed at the current program's block.
  CUniformWriterMETAL& Writer();
  /// The target drawn into: the current one, else the platform's view target.
  IRenderTarget* GetDrawTarget() const;
  /// Ends the current encoder and starts one on `pass`, counter-clockwise
  /// front faces, with a reset encoder state.
  void StartEncoder(const SMetalRenderPassDesc& pass);
  /// The quad over the whole target through the current program.
  void DrawFullScreenQuad();
  /// Ends the encoder and waits for the GPU's work so far, then carries on
  /// in a new command buffer that loads the current target's contents.
  void FinishGPUWork();

  static CRenderMETAL* ms_pInstance;

  u32 m_uActiveUnit = 0;
  IRenderTarget* m_pCurrentTarget = nullptr;
  Color4 m_ClearColor{1.0f, 1.0f, 0.5f, 0.0f};
  CUniformWriterMETAL m_Writer;
  CProgramCache* m_pCache = nullptr;
  u32 m_uVertexChunk = kChunkLimit;
  u32 m_uIndexChunk = kChunkLimit;
  SVertexAttribute m_aAttributes[kAttributes];
  u32 m_uStride = 0;
  u32 m_uUsedSlots = 0;
  i32 m_iHighestAttribute = -1;
  SDrawStateMETAL m_Draw;
  CEncoderState m_Encoder;
  CStateCacheMETAL m_States;
  CTexture* m_apTextures[kTextureUnits] = {};
};

}  // namespace vost
