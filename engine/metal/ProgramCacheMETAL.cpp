/*
 * Builds programs from named shader functions, keeps them by id and readies the chosen one for
 * drawing. Build tries the map first, then the library, reflects the uniform block and hands the
 * program to Keep. Use asks the render device for a block of the reflected size, which is why
 * reflection comes before a program is kept. A refused pipeline's reason goes from
 * GetPipelineState through the cache's Report to a log.
 */
#include "metal/ProgramCacheMETAL.h"

#include "foundation/Log.h"
#include "metal/ReflectionMETAL.h"
#include "metal/RenderMETAL.h"
#include "platform/Platform.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace vost {

namespace {

// A function of the wrong stage counts as missing, so Build fails before a pipeline is ever made
// from it.
const SMetalFunction* FindFunction(IMetalLibrary* library, const char* name, u32 type) {
  const SMetalFunction* function = name && library ? library->NewFunctionWithName(name) : nullptr;
  return function && function->m_uType == type ? function : nullptr;
}

}  // namespace

// --- Programs -------------------------------------------------------------------------

CMETALProgram::CMETALProgram(CProgramCache& cache, const SMetalFunction* vertex, const SMetalFunction* fragment, u32 id)
    : m_Cache(cache), m_pVertex(vertex), m_pFragment(fragment), m_uId(id) {}

// The uniform block is the vertex stage's struct argument; the fragment
// stage is bound to the same block. Only a pipeline's reflection tells it,
// so one is made for the vertex function alone and let go at once.
void CMETALProgram::ReflectUniforms(IMetalDevice& device) {
  SMetalPipelineReflection reflection;
  const MetalHandle state = device.NewRenderPipelineStateWithReflection(MakeReflectionPipeline(*m_pVertex),
                                                                        kReflectionOptions, reflection, nullptr);
  if (state == 0) return;
  FindUniformBlock(reflection, m_pUniforms, m_uUniformSize);
  // The reflection's records live as long as the device, not the state, so m_pUniforms stays valid
  // after this release.
  device.ReleaseRenderPipelineState(state);
}

CMETALProgram* CMETALProgram::Build(CProgramCache& cache, u32 id, const char* vertexName, const char* fragmentName) {
  CMETALProgram* held = nullptr;
  if (id != 0 && cache.m_Map.Find(id, held)) return held;
  const SMetalFunction* vertex = FindFunction(cache.m_pLibrary, vertexName, kMTLFunctionTypeVertex);
  if (!vertex) return nullptr;
  const SMetalFunction* fragment = nullptr;
  if (fragmentName) {
    fragment = FindFunction(cache.m_pLibrary, fragmentName, kMTLFunctionTypeFragment);
    if (!fragment) return nullptr;
  }
  auto* program = new (std::nothrow) CMETALProgram(cache, vertex, fragment, id != 0 ? id : cache.m_uNextId);
  if (program && cache.m_pMetal) program->ReflectUniforms(*cache.m_pMetal);
  if (!program || !cache.Keep(program)) {
    delete program;
    return nullptr;
  }
  // Moves on for every program kept, even one with its own id: building with ids 0, 50 and 0 in a
  // new cache gives programs 1, 50 and 3.
  ++cache.m_uNextId;
  return program;
}

i32 CMETALProgram::GetAttributeIndex(const char* name) const {
  if (!name) return -1;
  for (u32 i = 0; i < m_pVertex->m_uAttributeCount; ++i) {
    const char* attribute = m_pVertex->m_ppAttributes[i];
    if (attribute && std::strcmp(attribute, name) == 0) return static_cast<i32>(i);
  }
  return -1;
}

i32 CMETALProgram::GetUniformIndex(const char* name) const { return FindMemberOffset(m_pUniforms, name); }

MetalHandle CMETALProgram::GetPipelineState(IMetalDevice& device, u64 key, const SMetalVertexDescriptor* vertex) {
  SMetalError refusal;
  const MetalHandle state = m_PipelineStates.GetPipelineState(
      device, key, m_pVertex->m_hFunction, m_pFragment ? m_pFragment->m_hFunction : 0, vertex, &refusal);
  if (refusal.IsSet()) m_Cache.Report(refusal);
  return state;
}

// --- The cache ------------------------------------------------------------------------

CProgramCache::CProgramCache(IMetalDevice* metal, IMetalLibrary* library, CRenderMETAL* device)
    : m_pMetal(metal), m_pLibrary(library), m_pDevice(device) {}

CProgramCache::~CProgramCache() {
  for (CMETALProgram* program : m_Programs) delete program;
}

bool CProgramCache::Keep(CMETALProgram* program) {
  // The list comes first because the destructor deletes programs through it; the map only finds
  // them.
  if (!m_Programs.Append(program)) return false;
  // A program the map has no room for stays listed; its id is looked for
  // (and built) again.
  m_Map.Insert(program->m_uId, program);
  return true;
}

void CProgramCache::Report(const SMetalError& error) {
  // The prefix takes 24 characters and the closing quote one, so the extra 32 bytes hold them
  // beside the longest reason.
  char text[sizeof error.m_acDescription + 32];
  std::snprintf(text, sizeof text, ">>CMETALProgram ERROR: '%s'", error.m_acDescription);
  if (m_pLog) {
    // Passed as an argument, so a percent sign in Metal's text is not read as a format.
    m_pLog->Log("%s", text);
  } else if (CPlatform* platform = CPlatform::Get()) {
    platform->Log(text);
  }
}

i32 CProgramCache::UseById(u32 id) {
  CMETALProgram* program = nullptr;
  if (!m_Map.Find(id, program)) return -1;
  return Use(*program);
}

i32 CProgramCache::Use(CMETALProgram& program) {
  // Taken even when the program is already current, so two draws in a row with it do not write
  // their uniforms into the same block.
  program.m_pUniformBlock = m_pDevice ? m_pDevice->AllocUniforms(program.m_uUniformSize) : nullptr;
  if (m_pCurrent == &program) return 0;
  m_pCurrent = &program;
  if (m_pDevice) m_pDevice->SetCurrentProgram(&program);
  return 1;
}

}  // namespace vost
