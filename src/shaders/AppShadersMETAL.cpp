#include "metal/RenderMETAL.h"
#include "render/RenderCall.h"
#include "shaders/ASInstanceEnv.h"
#include "shaders/AppProgram.h"
#include "shaders/AppShaderSupport.h"
#include "shaders/AppShaders.h"

// The Metal group of the game's shader kinds: the device asks a record's
// shader to begin it, draws it with the state the shader left, and asks the
// shader to end it (not when the begin declined). The programs without
// objects and the kinds that draw with them are in AppStandaloneMETAL.cpp.

namespace vost {

namespace {

// Depth test and culling of a record whose pass mask has bit value 4.
void SetCullAndDepth(bool on) {
  CRenderMETAL* device = CRenderMETAL::Get();
  if (!device) return;
  device->SetState(on ? 2 : 0);
  device->EnableDepthTest(on);
}

}  // namespace

// --- Default ---------------------------------------------------------------------------

bool CAppShader_Default::BeginMetal(CRenderCall& record) {
  if (!CShader::BeginMetal(record)) return false;
  if (record.m_uPassMask & kPassNoCullNoDepth) SetCullAndDepth(false);
  return true;
}

void CAppShader_Default::EndMetal(CRenderCall& record) {
  if (record.m_uPassMask & kPassNoCullNoDepth) SetCullAndDepth(true);
  CShader::EndMetal(record);
}

// --- X-ray end, matte selection --------------------------------------------------------------

namespace {

// The x-ray program's stencil and depth state back to normal.
void EndXRay(const CRenderCall& record) {
  CRenderMETAL* device = CRenderMETAL::Get();
  if (!device || !IsXRay(record)) return;
  device->GetDrawState().SetStencil(kMTLCompareNever, 0, 0, 0);
  device->SetFlag(true);
  device->SetDepthCompare(kMTLCompareLessEqual);
}

}  // namespace

void CAppShader_Matte::EndMetal(CRenderCall& record) {
  EndXRay(record);
  CAppShader_Default::EndMetal(record);
}

bool CAppShader_Matte::UseProgramMetal(u32, CRenderCall& record) {
  SAppInstance found(record);
  if (!found) return false;
  const CASInstanceEnv& instance = *found.m_pInstance;
  u32 index = SkinningOf(record);
  if (!instance.m_bXRay) index += instance.m_HighlightColour.a > kAppVisibleAlpha ? kHighlighted : kNormal;
  IAppProgram* program = m_apPrograms[index];
  return program && program->EnsureLoadedAndApply(*found.m_pInstance, *found.m_pEnv, record);
}

// --- One program per kind -----------------------------------------------------------------

void CAppShader_Shield::EndMetal(CRenderCall& record) {
  EndXRay(record);
  CAppShader_Default::EndMetal(record);
}

bool CAppShader_Shield::UseProgramMetal(u32, CRenderCall& record) { return ApplyInstanceProgram(m_pProgram, record); }

bool CAppShader_Glass::UseProgramMetal(u32, CRenderCall& record) { return ApplyInstanceProgram(m_pProgram, record); }

bool CAppShader_FlashLight::UseProgramMetal(u32, CRenderCall& record) {
  // Without its program set up the cone would draw with another program's
  // uniforms: it is left out then.
  if (!ApplyInstanceProgram(m_pProgram, record)) return false;
  if (CRenderMETAL* device = CRenderMETAL::Get()) device->SetTexture(2, record.m_apTextures[2]);
  return true;
}

// --- Skinned defaults -------------------------------------------------------------------------

bool CAppShader_DefaultSkinning::UseProgramMetal(u32 variant, CRenderCall& record) {
  const u32 skinning = SkinningOf(record);
  if (skinning != 0) {
    // Untextured variants map onto the textured ones.
    const u32 entry = GetProgramIndex(record) & 0xB;
    IAppProgram* program = skinning == 1 ? m_apSoft[entry] : m_apHard[entry];
    if (program) {
      SAppInstance found(record);
      if (!found || found.m_pInstance->m_bXRay) return false;
      return program->EnsureLoadedAndApply(*found.m_pInstance, *found.m_pEnv, record);
    }
  }
  if (IsXRay(record)) return false;
  return CShader::UseProgramMetal(variant, record);
}

// --- Recoloured records ------------------------------------------------------------------------

bool CAppShader_CharMoodGlow::UseProgramMetal(u32 variant, CRenderCall& record) {
  const CASInstanceEnv* instance = CASInstanceEnv::From(record.m_wpContextObject);
  if (!instance || instance->m_MoodGlowColour.a < kAppVisibleAlpha) return false;
  CRenderCall copy(record);
  copy.m_Color = instance->m_MoodGlowColour;
  return CShader::UseProgramMetal(variant, copy);
}

bool CAppShader_Windup::BeginMetal(CRenderCall& record) {
  const CASInstanceEnv* instance = CASInstanceEnv::From(record.m_wpContextObject);
  if (!instance || instance->m_fWindupScale <= kAppVisibleAlpha || instance->m_WindupColour.a <= kAppVisibleAlpha) {
    return false;
  }
  CRenderCall copy(record);
  copy.m_Color = instance->m_WindupColour;
  if (m_bScaled) {
    copy.m_uFlags |= RCF_SCALED;
    copy.m_fScale = instance->m_fWindupScale;
  }
  if (!CShader::BeginMetal(copy)) return false;
  if (copy.m_uPassMask & kPassNoCullNoDepth) SetCullAndDepth(false);
  return true;
}

}  // namespace vost
