// CRenderGLES: vertex and index buffers, vertex attributes and the draw of
// one record.

#include "gles/BufferDataGLES20.h"
#include "gles/GLES.h"
#include "gles/GLState.h"
#include "gles/RenderGLES.h"
#include "platform/Platform.h"
#include "render/IndexStream.h"
#include "render/RenderTypes.h"
#include "render/Shader.h"
#include "render/VertexStream.h"

#include <cstdio>
#include <new>

namespace vost {

namespace {

// The vertex colour among a stream's attributes (CVertexStream's table).
constexpr u32 kColorAttribute = 2;

// Goes through KindCast rather than a plain cast, and the callers treat a null result as a buffer
// this device cannot draw from.
CBufferData_GLES20* GLBuffer(IRenderBufferData* buffer) { return KindCast<CBufferData_GLES20>(buffer); }

// Maps the renderer's primitive kind to the GL mode; a kind with no case of its own is drawn as
// points rather than rejected.
u32 PrimitiveMode(u32 kind) {
  switch (kind) {
    case kPrimitiveLines:
      return GL_LINES;
    case kPrimitiveLineStrip:
      return GL_LINE_STRIP;
    case kPrimitiveLineLoop:
      return GL_LINE_LOOP;
    case kPrimitiveTriangles:
      return GL_TRIANGLES;
    case kPrimitiveTriangleStrip:
      return GL_TRIANGLE_STRIP;
    case kPrimitiveTriangleFan:
      return GL_TRIANGLE_FAN;
    default:
      return GL_POINTS;
  }
}

}  // namespace

// --- Buffers ----------------------------------------------------------------------------

CRenderBufferData* CRenderGLES::MakeVertexBufferData(u32 size, const CVertexStream& stream) {
  return new (std::nothrow) CBufferData_GLES20(GL_ARRAY_BUFFER, size, stream.m_uUsage & 7u);
}

CRenderBufferData* CRenderGLES::MakeIndexBufferData(u32 size, const CIndexStream& stream) {
  return new (std::nothrow) CBufferData_GLES20(GL_ELEMENT_ARRAY_BUFFER, size, stream.m_uUsage & 1u);
}

const CRTTI& CRenderGLES::GetBufferKind() const { return CBufferData_GLES20::ms_RTTI; }

// --- Vertex attributes ------------------------------------------------------------------------

void CRenderGLES::BindVertexAttrib(const CVertexStream& stream, u32 attribute, u32 location, bool normalised) {
  if (location >= m_uAttributeLimit) return;
  CBufferData_GLES20* buffer = GLBuffer(stream.m_spBuffer.Get());
  // Leaves the location as DrawEntry reset it, with its array disabled and no constant asked for.
  if (!buffer || !buffer->IsUploaded()) return;
  SVertexAttrib& wanted = m_aWanted[location];
  const u32 type = stream.GetAttributeType(attribute);
  if (type == 0) {
    // The type, buffer and pointer keep their earlier values here. The comparison in
    // ApplyAttributes still covers them, so a leftover difference costs at most a redundant send.
    wanted.m_bEnabled = false;
    wanted.m_eConstant = attribute == kColorAttribute ? EConstantAttrib::kWhite : EConstantAttrib::kZero;
    return;
  }
  wanted.m_bEnabled = true;
  wanted.m_eConstant = EConstantAttrib::kNone;
  wanted.m_uType = u16(type);
  wanted.m_uCount = stream.GetAttributeComponents(attribute);
  wanted.m_uBuffer = buffer->GetGLName();
  const uintptr_t offset = stream.GetAttributeOffset(attribute);
  // GL reads the pointer as an offset when a buffer is bound and as an address when buffer 0 is,
  // so the two forms must follow the name stored above.
  if (wanted.m_uBuffer != 0) {
    wanted.m_pPointer = reinterpret_cast<const void*>(offset);
  } else {
    wanted.m_pPointer = buffer->GetData() ? buffer->GetData() + offset : nullptr;
  }
  wanted.m_uStride = stream.m_uStride;
  wanted.m_bNormalised = normalised;
}

void CRenderGLES::ForgetBuffer(u32 buffer) {
  CRenderGLES* device = ms_pInstance;
  // Name 0 marks client memory and entries never filled, so it must not count as a match.
  if (!device || buffer == 0) return;
  for (u32 i = 0; i < device->m_uAttributeLimit; ++i) {
    // One match drops the whole applied table, since a single flag covers it; the next
    // ApplyAttributes then sends every location again.
    if (device->m_aApplied[i].m_uBuffer == buffer) device->InvalidateAppliedAttributes();
  }
}

void CRenderGLES::ApplyAttributes() {
  for (u32 i = 0; i < m_uAttributeLimit; ++i) {
    const SVertexAttrib& wanted = m_aWanted[i];
    if (m_bAppliedValid && wanted == m_aApplied[i]) continue;
    if (wanted.m_bEnabled) {
      // VertexAttribPointer records whichever buffer is bound to GL_ARRAY_BUFFER at the time of
      // the call, so the bind has to come first.
      GLState::BindBuffer(GL_ARRAY_BUFFER, wanted.m_uBuffer);
      GLState::EnableVertexAttribArray(i);
      GLES::VertexAttribPointer(i, i32(wanted.m_uCount), wanted.m_uType, wanted.m_bNormalised, i32(wanted.m_uStride),
                                wanted.m_pPointer);
    } else {
      GLState::DisableVertexAttribArray(i);
      if (wanted.m_eConstant != EConstantAttrib::kNone) {
        // Only x, y and z vary: white gives 1, 1, 1, 1 and zero gives 0, 0, 0, 1.
        const float v = wanted.m_eConstant == EConstantAttrib::kWhite ? 1.0f : 0.0f;
        GLES::VertexAttrib4f(i, v, v, v, 1.0f);
      }
    }
    m_aApplied[i] = wanted;
  }
  m_bAppliedValid = true;
}

// --- Drawing ------------------------------------------------------------------------------------

u32 CRenderGLES::GetIndexType(u32 code) {
  // Signed codes share the unsigned GL type of their width, so the bits are read as unsigned: a
  // 16-bit -1 becomes index 65535.
  switch (code) {
    case kDataInt8:
    case kDataUInt8:
      return GL_UNSIGNED_BYTE;
    case kDataInt16:
    case kDataUInt16:
      return GL_UNSIGNED_SHORT;
    case kDataInt32:
    case kDataUInt32:
      return GL_UNSIGNED_INT;
    default:
      break;
  }
  // GL ES has no signed, fixed-point or float indices. Reported once per
  // code, since the record comes back every frame.
  const u32 bit = 1u << (code < 31 ? code : 31);
  // Code 9 uses bit 9 (512), while codes from 31 up share the last bit, so after one of them is
  // logged the others stay silent.
  if (!(m_uReportedIndexTypes & bit)) {
    m_uReportedIndexTypes |= bit;
    char line[96];
    std::snprintf(line, sizeof line, "index element type %u cannot be drawn", code);
    if (CPlatform* platform = CPlatform::Get()) platform->Log(line);
  }
  return 0;
}

void CRenderGLES::DrawEntry(const CRenderCall& record, u32 first, u32 count, u32 primitive) {
  const CVertexStream* vertices = record.m_pVertexStream;
  if (!vertices || !GLBuffer(vertices->m_spBuffer.Get())) return;
  const CIndexStream* indices = record.m_pIndexStream;
  CBufferData_GLES20* indexBuffer = nullptr;
  u32 indexType = 0;
  if (indices) {
    indexBuffer = GLBuffer(indices->m_spBuffer.Get());
    if (!indexBuffer) return;
    indexType = GetIndexType(indices->m_uType);
    if (indexType == 0) return;
  }
  CShader* shader = m_pShaderOverride ? m_pShaderOverride : record.m_pShader;
  if (!shader) return;
  // Compared by address, and done before BeginGL so that matrix uniforms sent there see this
  // record's world matrix.
  if (record.m_pWorld != m_pWorldSource) SetModelMatrixFrom(record);

  // Start from nothing wanted, so an input this shader does not bind is disabled instead of
  // inherited from the record before.
  for (u32 i = 0; i < m_uAttributeLimit; ++i) {
    m_aWanted[i].m_bEnabled = false;
    m_aWanted[i].m_eConstant = EConstantAttrib::kNone;
  }
  // The shaders take the record as theirs to note per-draw state in; the
  // device only lends it for the draw.
  CRenderCall& lent = const_cast<CRenderCall&>(record);
  // A refusal leaves before any attribute is sent, and EndGL is not called for it.
  if (!shader->BeginGL(lent)) return;
  // Has to follow BeginGL, during which the shader's binders fill the wanted table.
  ApplyAttributes();

  // A nonzero primitive from the caller wins, then the index stream's, then the vertex stream's.
  const u32 mode = PrimitiveMode(primitive != 0 ? primitive : indices ? indices->m_uPrimitive : vertices->m_uPrimitive);
  if (indices) {
    // A buffer GL never received, or a client copy that is gone, holds no
    // indices to read.
    const bool inGL = indexBuffer->GetGLName() != 0;
    // Zeroing the count instead of returning keeps EndGL paired with the BeginGL that already
    // succeeded.
    if (!indexBuffer->IsUploaded() || (!inGL && !indexBuffer->GetData())) count = 0;
    GLState::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer->GetGLName());
    DrawInChunks(first, count, indices->m_uCount, m_uIndicesPerCall, [&](u32 from, u32 n) {
      // Byte position of the chunk's first index: from 300 with a stride of 2 gives 600, used as a
      // buffer offset or added to the client address.
      const uintptr_t offset = uintptr_t(from) * indices->m_uStride;
      const void* pointer =
          inGL ? reinterpret_cast<const void*>(offset) : static_cast<const void*>(indexBuffer->GetData() + offset);
      GLES::DrawElements(mode, i32(n), indexType, pointer);
    });
  } else {
    DrawInChunks(first, count, vertices->m_uCount, m_uVerticesPerCall,
                 [mode](u32 from, u32 n) { GLES::DrawArrays(mode, i32(from), i32(n)); });
  }
  shader->EndGL(lent);
}

}  // namespace vost
