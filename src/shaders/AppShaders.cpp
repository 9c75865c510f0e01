/*
 * Draws the game's materials on OpenGL ES, as a begin, a program step and an end per record. The
 * begin may switch culling and depth testing off, the program step hands the record to a program
 * object or to the engine's default programs, and the end puts the GL state back. That state
 * outlives the record, so what one step changes must be undone before the next draw. Which program
 * or colour a record gets is decided by steps shared with the other back end, and a false answer
 * from them means nothing is drawn.
 */
#include "shaders/AppShaders.h"

#include "gles/GLES.h"
#include "gles/GLState.h"
#include "render/RenderCall.h"
#include "shaders/ASInstanceEnv.h"
#include "shaders/ASProjectileProperties.h"
#include "shaders/AppProgramGLES.h"
#include "shaders/AppShaderSupport.h"
#include "shaders/WorldRenderEnv.h"

namespace vost {

// The type records of the shader classes and of the two blocks of shader
// inputs, made together.
VOST_DEFINE_RTTI(CAppShader_Default, "CAppShader_Default", CShader);
VOST_DEFINE_RTTI(CAppShader_Solids, "CAppShader_Solids", CAppShader_Default);
VOST_DEFINE_RTTI(CAppShader_Matte, "CAppShader_Matte", CAppShader_Solids);
VOST_DEFINE_RTTI(CAppShader_Ground, "CAppShader_Ground", CAppShader_Solids);
VOST_DEFINE_RTTI(CAppShader_Shield, "CAppShader_Shield", CAppShader_Solids);
VOST_DEFINE_RTTI(CAppShader_Glass, "CAppShader_Glass", CAppShader_Solids);
VOST_DEFINE_RTTI(CAppShader_FlashLight, "CAppShader_FlashLight", CAppShader_Solids);
VOST_DEFINE_RTTI(CAppShader_Projectile, "CAppShader_Projectile", CAppShader_Default);
VOST_DEFINE_RTTI(CAppShader_CharMoodGlow, "CAppShader_CharMoodGlow", CAppShader_Default);
VOST_DEFINE_RTTI(CAppShader_ForceField, "CAppShader_ForceField", CAppShader_Default);
VOST_DEFINE_RTTI(CAppShader_Flare, "CAppShader_Flare", CAppShader_Default);
VOST_DEFINE_RTTI(CAppShader_BoxCircleFadeout, "CAppShader_BoxCircleFadeout", CAppShader_Default);
VOST_DEFINE_RTTI(CAppShader_BoxFadeout, "CAppShader_BoxFadeout", CAppShader_Default);
VOST_DEFINE_RTTI(CAppShader_DefaultSkinning, "CAppShader_DefaultSkinning", CAppShader_Default);
VOST_DEFINE_RTTI(CAppShader_DefaultReskinnable, "CAppShader_DefaultReskinnable", CAppShader_DefaultSkinning);
VOST_DEFINE_RTTI(CAppShader_Windup, "CAppShader_Windup", CAppShader_Default);
// Derives from the engine's depth shader, so the pass-mask handling of CAppShader_Default does not
// apply to it.
VOST_DEFINE_RTTI(CAppShader_DepthSkinning, "CAppShader_DepthSkinning", CShaderDepth);
VOST_DEFINE_RTTI(CASInstanceEnv, "CASInstanceEnv", CMetaData);
VOST_DEFINE_RTTI(CASProjectile_Properties, "CASProjectile_Properties", CMetaData);

namespace {

void DisableCullAndDepth() {
  GLState::Disable(GL_CULL_FACE);
  GLState::Disable(GL_DEPTH_TEST);
}

// The x-ray program's stencil and depth state back to normal.
void EndXRay(const CRenderCall& record) {
  // Tests the instance alone, not its environment, so the state is also reset where the program
  // step declined for want of one.
  if (!IsXRay(record)) return;
  GLState::Disable(GL_STENCIL_TEST);
  GLState::SetDepthMask(1);
  GLState::SetDepthFunc(GL_LEQUAL);
}

}  // namespace

// Callers must check for null: a context of another kind gives no instance.
CASInstanceEnv* CASInstanceEnv::From(const TWeakPtr<CRefObject>& context) {
  return KindCast<CASInstanceEnv>(context.Get());
}

// --- Default ---------------------------------------------------------------------------

bool CAppShader_Default::BeginGL(CRenderCall& record) {
  // The base goes first, so a record it refuses leaves culling and depth testing untouched.
  if (!CShader::BeginGL(record)) return false;
  if (record.m_uPassMask & kPassNoCullNoDepth) DisableCullAndDepth();
  return true;
}

void CAppShader_Default::EndGL(CRenderCall& record) {
  // Tests the same bit as BeginGL, so the mask must not change in between: 6 contains the bit, 3
  // does not. Both states are switched on outright, not restored to earlier values.
  if (record.m_uPassMask & kPassNoCullNoDepth) {
    GLState::Enable(GL_CULL_FACE);
    GLState::Enable(GL_DEPTH_TEST);
  }
  CShader::EndGL(record);
}

// --- Matte and shiny ---------------------------------------------------------------------

void CAppShader_Matte::SetPrograms(IAppProgram* const (&programs)[kPrograms], u32 semantic) {
  // Copies pointers only; the program objects are not owned here.
  for (u32 i = 0; i < kPrograms; ++i) m_apPrograms[i] = programs[i];
  m_aeTextureSemantic[0] = semantic;
}

void CAppShader_Matte::EndGL(CRenderCall& record) {
  EndXRay(record);
  CAppShader_Default::EndGL(record);
}

// The variant is ignored. A highlighted, soft-skinned instance takes entry 6 + 1 = 7; a
// hard-skinned x-ray takes 0 + 2 = 2, whatever its highlight.
bool CAppShader_Matte::UseProgramGL(u32, CRenderCall& record) { return ApplyProgram(record); }

// --- One program per kind -----------------------------------------------------------------

void CAppShader_Shield::EndGL(CRenderCall& record) {
  EndXRay(record);
  CAppShader_Default::EndGL(record);
}

// A visibility of exactly 0 still draws; a negative one does not.
bool CAppShader_Shield::UseProgramGL(u32, CRenderCall& record) { return ApplyInstanceProgram(m_pProgram, record); }

bool CAppShader_Glass::UseProgramGL(u32, CRenderCall& record) { return ApplyInstanceProgram(m_pProgram, record); }

void CAppShader_FlashLight::SetTextureSemantics(u32 semantic) {
  m_aeTextureSemantic[0] = semantic;
  m_aeTextureSemantic[2] = 5;
}

bool CAppShader_FlashLight::UseProgramGL(u32, CRenderCall& record) { return ApplyInstanceProgram(m_pProgram, record); }

// --- Skinned defaults -------------------------------------------------------------------------

void CAppShader_DefaultSkinning::SetPrograms(IAppProgram* const (&programs)[kUVAnimPrograms]) {
  for (u32 i = 0; i < kUVAnimPrograms; ++i) m_apUVAnim[i] = programs[i];
  // Variants not filled below stay null, which sends their skinned records to the engine's default
  // program. ApplySkinned masks the index with 0xB, so 14 is looked up as 10 and entries with bit
  // value 4 are not reached.
  for (u32 i = 0; i < kProgramVariants; ++i) m_apHard[i] = m_apSoft[i] = nullptr;
  // Variants: 2 vertex colours, 8 record colour with UV animation, 9 lit
  // and 10 vertex colours with UV animation, 11 vertex colours added.
  for (u32 variant : {2u, 9u, 10u}) {
    m_apSoft[variant] = programs[2];
    m_apHard[variant] = programs[3];
  }
  m_apSoft[8] = programs[0];
  m_apHard[8] = programs[1];
  m_apSoft[11] = programs[4];
  m_apHard[11] = programs[5];
}

bool CAppShader_DefaultSkinning::UseProgramGL(u32 variant, CRenderCall& record) {
  bool drawn = false;
  // True with `drawn` false ends the draw here, as for an x-ray instance, without falling back to
  // the default program.
  if (ApplySkinned(record, drawn)) return drawn;
  return CShader::UseProgramGL(variant, record);
}

CAppShader_DefaultReskinnable::CAppShader_DefaultReskinnable() { m_aeTextureSemantic[0] = 22; }

// --- Recoloured records ------------------------------------------------------------------------

bool CAppShader_CharMoodGlow::UseProgramGL(u32 variant, CRenderCall& record) {
  // Works on a copy so that the caller's record keeps its own colour.
  CRenderCall copy(record);
  return Recolour(copy) && CShader::UseProgramGL(variant, copy);
}

bool CAppShader_Windup::BeginGL(CRenderCall& record) {
  CRenderCall copy(record);
  // Recolouring happens before the base begin, so that whole step sees the copy's colour and
  // scale. A wind-up scale of 0 declines the record even when `m_bScaled` is off.
  return Recolour(copy) && CAppShader_Default::BeginGL(copy);
}

}  // namespace vost
