#include "platform/linux/RecordingMetal.h"

#include <cstring>
#include <new>

namespace vost {

CRecordingMetal::~CRecordingMetal() {
  for (SLibraryEntry* entry : m_Library) delete entry;
}

// Each kind of state numbers its own handles from 1; a description that
// cannot be kept answers nil, as a failed make would.
MetalHandle CRecordingMetal::NewDepthStencilState(const SMetalDepthStencilDesc& desc) {
  return m_DepthStencil.Append(desc) ? m_DepthStencil.GetCount() : 0;
}

MetalHandle CRecordingMetal::NewSamplerState(const SMetalSamplerDesc& desc) {
  return m_Samplers.Append(desc) ? m_Samplers.GetCount() : 0;
}

MetalHandle CRecordingMetal::NewRenderPipelineState(const SMetalPipelineDesc& desc) {
  if (!m_Pipelines.Append(desc)) return 0;
  return m_bRefusePipelines ? 0 : m_Pipelines.GetCount();
}

void CRecordingMetal::Record(EMetalCommand kind, u64 a, u64 b, u64 c, u64 d, u64 e) {
  m_Commands.Append(SMetalCommand{kind, {a, b, c, d, e}});
}

u32 CRecordingMetal::CountCommands(EMetalCommand kind) const {
  u32 count = 0;
  for (const SMetalCommand& command : m_Commands) count += command.m_eKind == kind ? 1 : 0;
  return count;
}

// --- The library ------------------------------------------------------------------

const SMetalFunction* CRecordingMetal::NewFunctionWithName(const char* name) {
  ++m_uFunctionLookups;
  if (!name) return nullptr;
  for (const SLibraryEntry* entry : m_Library) {
    if (std::strcmp(entry->m_Function.m_pName, name) == 0) return &entry->m_Function;
  }
  return nullptr;
}

bool CRecordingMetal::AddFunctions(const SRecordedFunction* rows, u32 count) {
  for (u32 i = 0; i < count; ++i) {
    const SRecordedFunction& row = rows[i];
    auto* entry = new (std::nothrow) SLibraryEntry();
    if (!entry || !m_Library.Append(entry)) {
      delete entry;
      return false;
    }
    SMetalFunction& function = entry->m_Function;
    function.m_hFunction = m_Library.GetCount();
    function.m_pName = row.m_pName;
    function.m_uType = row.m_uType;
    function.m_ppAttributes = row.m_ppAttributes;
    while (row.m_ppAttributes && row.m_ppAttributes[function.m_uAttributeCount]) ++function.m_uAttributeCount;
    if (!row.m_pUniforms) continue;
    // Members one after another, each starting at a multiple of 16 bytes
    // (a float3 takes the room of a float4, as in Metal's structs).
    u32 offset = 0;
    for (const SRecordedUniform* uniform = row.m_pUniforms; uniform->m_pName; ++uniform) {
      if (!entry->m_Members.Append(SMetalStructMember{uniform->m_pName, offset, kMTLDataTypeNone, nullptr})) {
        return false;
      }
      offset += (uniform->m_uSize + 15) & ~15u;
    }
    entry->m_Struct = SMetalStructType{entry->m_Members.GetData(), entry->m_Members.GetCount()};
    function.m_pUniforms = &entry->m_Struct;
    function.m_uUniformSize = offset;
  }
  return true;
}

const SMetalFunction* CRecordingMetal::FindFunction(MetalHandle function) const {
  return function >= 1 && function <= m_Library.GetCount() ? &m_Library[u32(function - 1)]->m_Function : nullptr;
}

}  // namespace vost
