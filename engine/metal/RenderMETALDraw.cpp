// CRenderMETAL: vertex and index buffers, vertex streams, uniform blocks,
// pipeline states and the draw of one record.

#include "metal/BufferDataMETAL.h"
#include "metal/FrameStateMETAL.h"
#include "metal/RenderMETAL.h"
#include "metal/StateKeysMETAL.h"
#include "platform/Platform.h"
#include "render/IndexStream.h"
#include "render/Shader.h"
#include "render/VertexStream.h"

#include <new>

namespace vost {

namespace {

CBufferData_METAL* MetalBuffer(IRenderBufferData* buffer) { return KindCast<CBufferData_METAL>(buffer); }

}  // namespace

// --- Buffers -----------------------------------------------------------------------------

CRenderBufferData* CRenderMETAL::MakeVertexBufferData(u32 size, const CVertexStream& stream) {
  // Nothrow new gives null rather than an exception when the object can't be allocated, so a null
  // result means failure.
  return new (std::nothrow) CBufferData_METAL(size, stream.m_uUsage, stream.m_uFormat, false);
}

CRenderBufferData* CRenderMETAL::MakeIndexBufferData(u32 size, const CIndexStream& stream) {
  return new (std::nothrow) CBufferData_METAL(size, stream.m_uUsage, 0, true);
}

const CRTTI& CRenderMETAL::GetBufferKind() const { return CBufferData_METAL::ms_RTTI; }

// --- Vertex streams and uniform blocks -------------------------------------------------------

void CRenderMETAL::SetVertexStream(const CVertexStream& stream, u32 slot, i32 index, u32) {
  const CBufferData_METAL* buffer = MetalBuffer(stream.m_spBuffer.Get());
  // The index check guards the write into m_aAttributes and the slot check guards the lookup and
  // the shift below. A rejected stream leaves the layout as it was.
  if (!buffer || !buffer->IsUploaded() || index < 0 || index >= i32(kAttributes) || slot >= kMetalAttributeSlots) {
    return;
  }
  // One stride serves the whole layout, so the last accepted stream decides it, even when the
  // component asked for turns out to be absent.
  m_uStride = stream.m_uStride;
  const SMetalAttributeRecord& record = buffer->GetAttribute(slot);
  // A component the format lacks has no offset inside the vertex.
  if (record.m_uOffset > 255) return;
  m_aAttributes[index] = SVertexAttribute{record.m_uFormat, record.m_uOffset, slot};
  if (index > m_iHighestAttribute) m_iHighestAttribute = index;
  // One bit per slot: slots 0 and 2 give a mask of 5.
  m_uUsedSlots |= 1u << slot;
}

// Only the counters are reset; the entries of m_aAttributes stay. A highest index of -1 makes
// ConfigureVertexDescriptor describe no attributes until SetVertexStream accepts one.
void CRenderMETAL::ClearVertexLayout() {
  m_uUsedSlots = 0;
  m_uStride = 0;
  m_iHighestAttribute = -1;
}

// Hands out a block of the frame's ring for the caller to fill, or null when the ring gives none.
// Vertex index 1 is used because DrawEntry and the full-screen quad bind their vertices at index
// 0. Without an encoder the block is still returned, just not bound.
u8* CRenderMETAL::AllocUniforms(u32 size) {
  CMetalFrameState& frame = CMetalFrameState::Get();
  u32 start = 0;
  u8* block = frame.AllocRing(size, start);
  if (!block) return nullptr;
  if (IMetalEncoder* encoder = frame.GetEncoder()) {
    encoder->SetVertexBuffer(frame.GetRingBuffer(), start, 1);
    encoder->SetFragmentBuffer(frame.GetRingBuffer(), start, 0);
  }
  return block;
}

// --- Pipelines -------------------------------------------------------------------------------

u64 CRenderMETAL::GetPipelineKey() const {
  // Gathers the state that selects a pipeline: vertex layout, target properties and blending. With
  // no target it falls back to a single-sampled view without depth or stencil.
  IRenderTarget* target = GetDrawTarget();
  SPipelineKeyInput input;
  // The mask is narrowed to 16 bits, so a slot numbered 16 or above would not show in the key.
  input.m_uUsedSlots = u16(m_uUsedSlots);
  input.m_uStride = m_uStride;
  input.m_bDepth = target ? target->HasDepth() : false;
  input.m_bStencil = target ? target->HasStencil() : false;
  input.m_uSampleCount = target ? target->GetSampleCount() : 1;
  input.m_iTargetType = target ? target->GetType() : IRenderTarget::kTypeView;
  input.m_bBlending = m_Encoder.IsBlending();
  input.m_uBlendMode = m_Encoder.GetBlendMode();
  input.m_uWriteMask = m_Encoder.GetWriteMask();
  return MakePipelineKey(input);
}

void CRenderMETAL::ConfigureVertexDescriptor(SMetalVertexDescriptor& descriptor) const {
  descriptor = SMetalVertexDescriptor();
  descriptor.m_uStride = m_uStride;
  descriptor.m_uStepFunction = kMTLStepFunctionPerVertex;
  descriptor.m_uStepRate = 1;
  // Clamped so that the loop stays inside the attribute array.
  const i32 highest = m_iHighestAttribute < i32(kAttributes) ? m_iHighestAttribute : i32(kAttributes) - 1;
  for (i32 i = 0; i <= highest; ++i) {
    descriptor.m_aAttributes[i] = SMetalVertexAttribute{m_aAttributes[i].m_uFormat, m_aAttributes[i].m_uOffset, 0};
  }
  // A highest index of 2 gives a count of 3, and -1 gives 0.
  descriptor.m_uAttributeCount = u32(highest + 1);
}

// Call this after the streams, the target and the blend state are settled, since the key and the
// descriptor are read from them here. It binds nothing if the program, device or encoder is
// missing.
void CRenderMETAL::BindPipelineState() {
  CMETALProgram* program = GetProgramCache().GetCurrent();
  IMetalDevice* device = GetMetalDevice();
  IMetalEncoder* encoder = CMetalFrameState::Get().GetEncoder();
  if (!program || !device || !encoder) return;
  SMetalVertexDescriptor vertex;
  ConfigureVertexDescriptor(vertex);
  m_Encoder.BindPipelineState(*encoder, program->GetPipelineState(*device, GetPipelineKey(), &vertex));
}

// --- Drawing -----------------------------------------------------------------------------------

void CRenderMETAL::DrawEntry(const CRenderCall& record, u32 first, u32 count, u32 primitive) {
  const CVertexStream* vertices = record.m_pVertexStream;
  const CBufferData_METAL* vertexBuffer = vertices ? MetalBuffer(vertices->m_spBuffer.Get()) : nullptr;
  if (!vertexBuffer) return;
  const CIndexStream* indices = record.m_pIndexStream;
  const CBufferData_METAL* indexBuffer = nullptr;
  u32 indexType = 0;
  if (indices) {
    indexBuffer = MetalBuffer(indices->m_spBuffer.Get());
    // An index type that MapIndexType can't translate drops the whole record before any state is
    // touched.
    if (!indexBuffer || !MapIndexType(indices->m_uType, indexType)) return;
  }
  CShader* shader = m_pShaderOverride ? m_pShaderOverride : record.m_pShader;
  if (!shader) return;
  // The world matrix is compared by address, not by content, so consecutive records that share one
  // skip the update.
  if (record.m_pWorld != GetWorld()) SetModelMatrixFrom(record);
  // Must come before BeginMetal, so that attributes of the previous draw don't count towards this
  // one's layout.
  ClearVertexLayout();
  // The shaders take the record as theirs to note per-draw state in; the
  // device only lends it for the draw.
  CRenderCall& lent = const_cast<CRenderCall&>(record);
  // A shader that declines the record gets no EndMetal; once it accepts, EndMetal runs on every
  // path, even when nothing is drawn.
  if (!shader->BeginMetal(lent)) return;

  CMetalFrameState& frame = CMetalFrameState::Get();
  IMetalEncoder* encoder = frame.GetEncoder();
  if (encoder) {
    // Sent after BeginMetal so that changes the shader makes to m_Draw or the vertex layout still
    // reach this draw.
    m_Encoder.BindDepthStencilState(
        *encoder, GetDepthStencilState(m_Draw.m_bDepthWrite, m_Draw.m_uDepthCompare, m_Draw.m_uStencilCompare,
                                       m_Draw.m_uStencilPass, m_Draw.m_uStencilFail));
    m_Encoder.BindStencilReference(*encoder, m_Draw.m_uStencilReference, m_Draw.m_uStencilCompare);
    m_Encoder.BindCullMode(*encoder, m_Draw.m_uCullMode);
    BindPipelineState();
  }
  // A buffer of no bytes has no Metal buffer: there is nothing to draw from.
  const bool drawable = encoder && vertexBuffer->GetMetalBuffer() != 0 &&
                        (!indices || (indexBuffer->IsUploaded() && indexBuffer->GetMetalBuffer() != 0));
  if (drawable) {
    encoder->SetVertexBuffer(vertexBuffer->GetMetalBuffer(), vertexBuffer->GetBindOffset(), 0);
    if (indices) {
      // A nonzero primitive from the caller overrides the stream's own.
      const u32 kind = MapPrimitive(primitive != 0 ? primitive : indices->m_uPrimitive);
      // The run start counts indices while Metal wants a byte offset: a start of 300 with a stride
      // of 2 becomes 600. The product is formed in 64 bits before it is narrowed.
      DrawInChunks(first, count, indices->m_uCount, m_uIndexChunk, [&](u32 from, u32 n) {
        encoder->DrawIndexedPrimitives(kind, n, indexType, indexBuffer->GetMetalBuffer(),
                                       u32(u64(from) * indices->m_uStride));
      });
    } else {
      const u32 kind = MapPrimitive(primitive != 0 ? primitive : vertices->m_uPrimitive);
      // No byte offset is needed here, as Metal takes the first vertex as a number and applies the
      // layout's stride itself.
      DrawInChunks(first, count, vertices->m_uCount, m_uVertexChunk,
                   [encoder, kind](u32 from, u32 n) { encoder->DrawPrimitives(kind, from, n); });
    }
  }
  shader->EndMetal(lent);
}

}  // namespace vost
