#include "metal/RenderMETAL.h"

#include "metal/VertexAttributesMETAL.h"
#include "render/VertexStream.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CRenderMETAL, "CRenderMETAL", CRenderDevice);

CRenderMETAL* CRenderMETAL::ms_pInstance = nullptr;

CRenderMETAL::CRenderMETAL(IMetalDevice& device, IMetalLibrary& library, u32 ringCapacity)
    : m_Device(device), m_Cache(library, this), m_Ring(ringCapacity), m_pRing(new (std::nothrow) u8[ringCapacity]()) {
  if (!m_pRing) m_Ring = CUniformRing(0);
  ms_pInstance = this;
}

CRenderMETAL::~CRenderMETAL() {
  if (ms_pInstance == this) ms_pInstance = nullptr;
  delete[] m_pRing;
}

void CRenderMETAL::ResetRenderState() {
  m_Encoder.Reset();
  m_Cache.ClearCurrent();
  m_Writer.Reset();
}

void CRenderMETAL::SetTexture(u32 unit, CTexture* texture) {
  if (unit < kTextureUnits) m_apTextures[unit] = texture;
}

u8* CRenderMETAL::AllocUniforms(u32 size) {
  u32 start = 0;
  if (!m_pRing || !m_Ring.Alloc(size, start)) return nullptr;
  return m_pRing + start;
}

void CRenderMETAL::SetVertexStream(const CVertexStream& stream, u32 slot, i32 index, u32 /*flag*/) {
  if (index < 0 || index >= static_cast<i32>(kAttributes) || slot >= kMetalAttributeSlots) return;
  SMetalAttributeRecord records[kMetalAttributeSlots];
  GetMetalAttributeRecords(stream.m_uFormat, records);
  // A component the format lacks has no offset inside the vertex.
  if (records[slot].m_uOffset > 255) return;
  m_aAttributes[index] = SVertexAttribute{records[slot].m_uFormat, records[slot].m_uOffset, slot};
  if (index > m_iHighestAttribute) m_iHighestAttribute = index;
  m_uUsedSlots |= 1u << slot;
}

void CRenderMETAL::ClearVertexLayout() {
  m_uUsedSlots = 0;
  m_iHighestAttribute = -1;
}

CUniformWriterMETAL& CRenderMETAL::Writer() {
  const CMETALProgram* program = m_Cache.GetCurrent();
  m_Writer.SetBlock(program ? program->GetUniformBlock() : nullptr, program ? program->GetUniformSize() : 0);
  return m_Writer;
}

}  // namespace vost
