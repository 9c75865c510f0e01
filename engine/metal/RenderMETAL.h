#pragma once

// CRenderMETAL: the Metal render device, as far as the shaders' side of a
// draw reaches. It keeps what a shader sets up before a draw: the textures
// by unit, the vertex streams' components by attribute index, the wanted
// depth, stencil, cull and blend values (SDrawStateMETAL and the encoder
// state's blend words), the matrices and lights, the program cache with the
// uniform ring its uses take their blocks from, and the uniform writers that
// fill the current program's block at reflected offsets. Issuing the draw
// (DrawEntry), frames, render targets and Metal buffers are not built here:
// the systems this builds for have no Metal, and tests stand where the
// draw would be and read what the shaders left.
//
// One device per process while it lives: the constructor makes it Get's
// answer (it does not install itself as the CRenderDevice). It owns the
// program cache and the ring's memory (allocated at construction); it
// borrows the Metal device and library, which must outlive it, and holds
// bound textures and streams without counting them. Main thread only.

#include "foundation/Color.h"
#include "foundation/Matrix.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "metal/DrawStateMETAL.h"
#include "metal/EncoderStateMETAL.h"
#include "metal/MetalInterface.h"
#include "metal/ProgramCacheMETAL.h"
#include "metal/UniformRingMETAL.h"
#include "metal/UniformWriterMETAL.h"
#include "render/RenderDevice.h"

namespace vost {

class CTexture;
class CVertexStream;

class CRenderMETAL : public CRenderDevice {
  VOST_DECLARE_RTTI()

 public:
  static constexpr u32 kAttributes = 16;
  static constexpr u32 kTextureUnits = kMetalTextureUnits;

  /// A vertex attribute as SetVertexStream left it for the next draw.
  struct SVertexAttribute {
    u64 m_uFormat = kMTLVertexInvalid;
    u32 m_uOffset = 0;
    /// The stream component bound to it (0 position ... 12 bone weights).
    u32 m_uSlot = 0;
  };

  /// A ring of `ringCapacity` zeroed bytes (none when it cannot be allocated: every
  /// use then has no block and every uniform write fails).
  CRenderMETAL(IMetalDevice& device, IMetalLibrary& library, u32 ringCapacity = CUniformRing::kCapacity);
  ~CRenderMETAL() override;

  /// The device made last and still alive; null without one.
  static CRenderMETAL* Get() { return ms_pInstance; }

  // --- CRenderDevice ---------------------------------------------------------------

  /// A new encoder's state: nothing bound, no current program, the world
  /// pointer forgotten, the products rebuilt at their next use.
  void ResetRenderState() override;
  void SetView(const Matrix43& view) override { m_Writer.SetView(view); }
  void SetProjection(const Mat44& projection) override { m_Writer.SetProjection(projection); }
  void SetLight(u32 index, const SRenderLight* light) override { m_Writer.SetLight(index, light); }
  /// Units 0 to 7; others are ignored.
  void SetTexture(u32 unit, CTexture* texture) override;
  void SetWorld(const Matrix43* world) override { m_Writer.SetWorld(world); }
  void SetWorldIdentity() override { m_Writer.SetWorldIdentity(); }
  /// Null after a reset until a world is set again.
  const Matrix43* GetWorld() override { return m_Writer.GetWorldPointer(); }
  void SetDepthGreater(bool greater) override { m_Draw.SetDepthGreater(greater); }
  void SetColorWriteMask(bool r, bool g, bool b, bool a) override { m_Encoder.SetColorWriteMask(r, g, b, a ? 1 : 0); }

  // --- Programs and uniform blocks ---------------------------------------------------

  CProgramCache& GetProgramCache() { return m_Cache; }
  /// A new 64-byte-aligned block of `size` bytes from the ring; null for
  /// size 0 or without room.
  u8* AllocUniforms(u32 size);
  void SetCurrentProgram(CMETALProgram* program) { m_Encoder.SetCurrentProgram(program); }

  // --- Vertex streams ------------------------------------------------------------------

  /// Binds component `slot` of the stream (0 position, 1 normal, 2 colour,
  /// 3 and 4 the first two texture sets, 11 bone indices, 12 bone weights)
  /// to attribute `index` of the next draw. Nothing for a negative index, an
  /// index of 16 or more, or a component the stream's format lacks. The
  /// flag is not used.
  void SetVertexStream(const CVertexStream& stream, u32 slot, i32 index, u32 flag = 0);
  /// Before every draw: no attribute bound yet.
  void ClearVertexLayout();
  const SVertexAttribute& GetVertexAttribute(u32 index) const { return m_aAttributes[index < kAttributes ? index : 0]; }
  /// Bit s set for every component s bound since the last clear.
  u32 GetUsedSlots() const { return m_uUsedSlots; }
  /// -1 when none is bound.
  i32 GetHighestAttribute() const { return m_iHighestAttribute; }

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
  /// The depth, stencil and cull values; the stencil is set here
  /// (SDrawStateMETAL::SetStencil).
  SDrawStateMETAL& GetDrawState() { return m_Draw; }
  u32 GetBlendMode() const { return m_Encoder.GetBlendMode(); }
  bool IsBlending() const { return m_Encoder.IsBlending(); }
  CTexture* GetTexture(u32 unit) const { return unit < kTextureUnits ? m_apTextures[unit] : nullptr; }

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

  IMetalDevice& GetMetalDevice() { return m_Device; }

 private:
  /// The writers, aimed at the current program's block.
  CUniformWriterMETAL& Writer();

  static CRenderMETAL* ms_pInstance;

  IMetalDevice& m_Device;
  CProgramCache m_Cache;
  CUniformRing m_Ring;
  u8* m_pRing;
  CUniformWriterMETAL m_Writer;
  CEncoderState m_Encoder;
  SDrawStateMETAL m_Draw;
  CTexture* m_apTextures[kTextureUnits] = {};
  SVertexAttribute m_aAttributes[kAttributes];
  u32 m_uUsedSlots = 0;
  i32 m_iHighestAttribute = -1;
};

}  // namespace vost
