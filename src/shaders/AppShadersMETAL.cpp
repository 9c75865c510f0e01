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

bool CAppShader_Matte::UseProgramMetal(u32, CRenderCall& record) { return ApplyProgram(record); }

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
  bool drawn = false;
  if (ApplySkinned(record, drawn)) return drawn;
  return CShader::UseProgramMetal(variant, record);
}

// --- Recoloured records ------------------------------------------------------------------------

bool CAppShader_CharMoodGlow::UseProgramMetal(u32 variant, CRenderCall& record) {
  CRenderCall copy(record);
  return Recolour(copy) && CShader::UseProgramMetal(variant, copy);
}

bool CAppShader_Windup::BeginMetal(CRenderCall& record) {
  CRenderCall copy(record);
  return Recolour(copy) && CAppShader_Default::BeginMetal(copy);
}

}  // namespace vost
