// CRenderMETAL: construction, set-up, fixed-function state, textures on
// units and the state caches. Frames, targets, clears, full-screen passes and
// capture are in RenderMETALFrame.cpp; buffers, vertex streams, pipelines and
// the draw of one record in RenderMETALDraw.cpp.

#include "metal/RenderMETAL.h"

#include "metal/FrameStateMETAL.h"
#include "metal/RenderTargetMETAL.h"
#include "metal/ShaderMETAL.h"
#include "metal/TextureMETAL.h"
#include "platform/Platform.h"
#include "render/RenderProjector.h"
#include "render/Shader.h"
#include "render/ShaderManager.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CRenderMETAL, "CRenderMETAL", CRenderDevice);

CRenderMETAL* CRenderMETAL::ms_pInstance = nullptr;

CRenderMETAL::CRenderMETAL() { ms_pInstance = this; }

// Shaders release their programs while the program cache still exists, and the frame state goes
// last. The back end, the frame state and the installed device are each global, so they are only
// cleared when this object is the one in use.
CRenderMETAL::~CRenderMETAL() {
  CShaderManager::ForEachShader([](CShader& shader) { shader.ReleaseProgramsMetal(); });
  if (CShader::GetBackEndMetal() == &CShaderBackEndMETAL::Get()) CShader::SetBackEndMetal(nullptr);
  delete m_pCache;
  m_pCache = nullptr;
  if (ms_pInstance == this) {
    ms_pInstance = nullptr;
    CMetalFrameState::Get().Destroy();
  }
  if (CRenderDevice::Get() == this) CRenderDevice::Set(nullptr);
}

bool CRenderMETAL::Init() {
  // Comes first so that a failure returns before any global is changed.
  if (!CMetalFrameState::Get().Create()) return false;
  CRenderDevice::Set(this);
  ms_pInstance = this;
  m_uVertexChunk = kChunkLimit;
  m_uIndexChunk = kChunkLimit;
  m_Encoder.Reset();
  // Depth writes on and compare always, as a new depth-stencil descriptor has them.
  m_Draw.m_bDepthWrite = true;
  m_Draw.m_uDepthCompare = kMTLCompareAlways;
  // Compare value 0 stands for stencil off.
  m_Draw.SetStencil(kMTLCompareNever, 0, 0, 0);
  // The back end has to be in place before the shaders build their programs through it.
  CShader::SetBackEndMetal(&CShaderBackEndMETAL::Get());
  CShaderManager::ForEachShader([](CShader& shader) { shader.BuildProgramsMetal(); });
  return true;
}

IMetalDevice* CRenderMETAL::GetMetalDevice() const { return CMetalFrameState::Get().Device(); }

// Made on demand because both the shaders' builds and the uniform writers come through here. If
// the allocation fails, the member stays null and the next call tries again.
CProgramCache& CRenderMETAL::GetProgramCache() {
  if (!m_pCache) {
    IMetalLibrary* library = CMetalFrameState::GetLibrary();
    m_pCache = new (std::nothrow) CProgramCache(CMetalFrameState::Get().Device(), library, this);
  }
  // Without memory for the cache there is nothing to draw with: a program
  // cache over no library builds nothing.
  static CProgramCache s_Empty(nullptr, nullptr, nullptr);
  return m_pCache ? *m_pCache : s_Empty;
}

// The encoder record, the current program and the writer are reset together: leaving one behind
// would let a later draw skip a binding that the new encoder doesn't have.
void CRenderMETAL::ResetRenderState() {
  m_Encoder.Reset();
  GetProgramCache().ClearCurrent();
  m_Writer.Reset();
}

// --- Sizes ---------------------------------------------------------------------------

IRenderTarget* CRenderMETAL::GetDrawTarget() const {
  // Null here means the view's target, so the platform is asked for it; without a platform the
  // size getters fall back to the screen size.
  if (m_pCurrentTarget) return m_pCurrentTarget;
  CPlatform* platform = CPlatform::Get();
  return platform ? platform->GetDefaultRenderTarget() : nullptr;
}

u32 CRenderMETAL::GetTargetWidth() {
  IRenderTarget* target = GetDrawTarget();
  return target ? target->GetWidth() : GetWidth();
}

u32 CRenderMETAL::GetTargetHeight() {
  IRenderTarget* target = GetDrawTarget();
  return target ? target->GetHeight() : GetHeight();
}

// --- Scissor ---------------------------------------------------------------------------

void CRenderMETAL::SetScissor(i32 x, i32 y, i32 w, i32 h) {
  if (IMetalEncoder* encoder = CMetalFrameState::Get().GetEncoder()) m_Encoder.SetScissor(*encoder, x, y, w, h);
}

void CRenderMETAL::DisableScissor() { SetScissor(0, 0, i32(GetTargetWidth()), i32(GetTargetHeight())); }

// --- Textures ----------------------------------------------------------------------------

void CRenderMETAL::SetTexture(u32 unit, CTexture* texture) {
  // Reset even when the unit is rejected below. BindTextureOnActiveUnit passes the old value as an
  // argument, so it is read before this.
  m_uActiveUnit = 0;
  if (unit >= kTextureUnits) return;
  // Keeps what was asked for, even if the white texture ends up bound.
  m_apTextures[unit] = texture;
  CMetalFrameState& frame = CMetalFrameState::Get();
  MetalHandle handle = 0, sampler = 0;
  if (auto* metal = KindCast<CTextureMETAL>(texture)) {
    // The upload must precede the handle query, since a texture not yet uploaded may have no
    // handle to give.
    metal->UploadOnFirstUse();
    handle = metal->GetMetalTexture();
    sampler = metal->GetSamplerState();
  }
  // The white texture replaces the handle and drops the sampler too, so both fall back to the
  // defaults together.
  if (handle == 0) {
    handle = frame.GetWhiteTexture();
    sampler = 0;
  }
  if (sampler == 0) sampler = frame.GetDefaultSampler();
  if (IMetalEncoder* encoder = frame.GetEncoder()) m_Encoder.BindFragmentTexture(*encoder, unit, handle, sampler);
}

void CRenderMETAL::BindTargetTexture(METAL_RenderTarget& target) {
  // SetActiveTextureUnit stores any number, so the range is checked here before it indexes the
  // array.
  if (m_uActiveUnit >= kTextureUnits) return;
  m_apTextures[m_uActiveUnit] = target.GetAsTexture();
  IMetalEncoder* encoder = CMetalFrameState::Get().GetEncoder();
  const SMetalRenderPassDesc* pass = target.GetPassDescriptor();
  if (encoder && pass)
    m_Encoder.BindFragmentTexture(*encoder, m_uActiveUnit, pass->m_Color.m_hTexture, target.GetSamplerState());
}

// The matrix is passed by address, so the projector has to outlive the draws that use it.
void CRenderMETAL::SetTextureMatrix(u32 n, const IRenderProjector* projector) {
  m_Writer.SetTextureProjector(n, projector ? &projector->GetTextureMatrix() : nullptr,
                               projector ? projector->GetMatrixMode() : 0);
}

// --- State objects ----------------------------------------------------------------------------

MetalHandle CRenderMETAL::GetDepthStencilState(bool depthWrite, u64 compare, u64 stencilCompare, u64 passOperation,
                                               u64 failOperation) {
  IMetalDevice* device = GetMetalDevice();
  return device
             ? m_States.GetDepthStencilState(*device, depthWrite, compare, stencilCompare, passOperation, failOperation)
             : 0;
}

MetalHandle CRenderMETAL::GetSamplerState(u32 textureFlags) {
  IMetalDevice* device = GetMetalDevice();
  return device ? m_States.GetSamplerState(*device, textureFlags) : 0;
}

// For a view looking down negative z, depth is (a * z + b) / -z. With near 1 and far 101 both
// terms are -1.01: z = -1 gives 0 and z = -101 gives 1. Near and far must differ, as their
// difference is the divisor.
void CRenderMETAL::GetPerspectiveDepthTerms(float& a, float& b, float zNear, float zFar) {
  a = -zFar / (zFar - zNear);
  b = a * zNear;
}

// The near distance is ignored: depth is 0 at the eye and 1 at the far plane. With far 200, z =
// -50 gives 0.25.
void CRenderMETAL::GetOrthoDepthTerms(float& a, float& b, float, float zFar) {
  a = -1.0f / zFar;
  b = 0.0f;
}

// The block is aimed anew on every call because the current program can change between two uniform
// writes. Without a program the block is null and its size 0, which makes the write answer false.
CUniformWriterMETAL& CRenderMETAL::Writer() {
  const CMETALProgram* program = GetProgramCache().GetCurrent();
  m_Writer.SetBlock(program ? program->GetUniformBlock() : nullptr, program ? program->GetUniformSize() : 0);
  return m_Writer;
}

}  // namespace vost
