/*
 * Names the shader inputs of each program class and fills them for one draw from the render record
 * and the instance's values. The lit classes form a chain: each NameBindings and Apply calls its
 * base first and adds its own inputs, and an Apply stops with false as soon as the base fails. The
 * X-ray, shield and UV-animated classes stand outside that chain and bind everything themselves.
 * NameBindings has to come before Apply, which writes through the named bindings. The X-ray and
 * shield classes also set blend, depth or stencil state and do not put it back, so whatever draws
 * next has to set its own.
 */
#include "shaders/AppProgramsGLES.h"
#include "shaders/AppShaderSupportGLES.h"

#include "foundation/MathConstants.h"
#include "gles/GLES.h"
#include "gles/GLState.h"
#include "gles/RenderGLES.h"
#include "render/RenderCall.h"
#include "render/VertexStream.h"
#include "shaders/ASInstanceEnv.h"

namespace vost {

namespace {

// Lets one list of names serve both directions of NameBindings: with true each binding gets its
// name, with false it gets null. An input added to a class therefore needs only one line there.
const char* Named(bool named, const char* name) { return named ? name : nullptr; }

}  // namespace

// --- Lit programs ------------------------------------------------------------------------

bool CAppProgramCommon::Apply(CASInstanceEnv&, CWorldRenderEnv& env, CRenderCall& record) {
  // The instance's values are not used at this level; the derived classes add theirs once this
  // call has succeeded.
  return m_Common.Apply(env, record);
}

void CAppProgramFlashLight::NameBindings(bool named) {
  CAppProgramCommon::NameBindings(named);
  m_TexSmoke.Rename(Named(named, "u_texSmoke"));
}

bool CAppProgramFlashLight::Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) {
  if (!CAppProgramCommon::Apply(instance, env, record)) return false;
  // The texture comes from the record's slot 2, but the sampler uniform takes the unit number it
  // was bound to, so both lines must use the same kSmokeUnit.
  CRenderGLES::Get()->SetTexture(kSmokeUnit, record.m_apTextures[2]);
  m_TexSmoke.Set(i32(kSmokeUnit));
  return true;
}

void CAppProgramGlass::NameBindings(bool named) {
  CAppProgramCommon::NameBindings(named);
  m_ObjToWorldUp.Rename(Named(named, "u_vecObjToWorldUp"));
  m_ObjToWorldLeft.Rename(Named(named, "u_vecObjToWorldLeft"));
}

bool CAppProgramGlass::Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) {
  if (!CAppProgramCommon::Apply(instance, env, record)) return false;
  // A record without a world matrix counts as untransformed: left becomes (1, 0, 0) and up (0, 1,
  // 0), the first two identity rows.
  const Matrix43& world = record.m_pWorld ? *record.m_pWorld : kMatrix43Identity;
  m_ObjToWorldLeft.Set(world.rows[0]);
  m_ObjToWorldUp.Set(world.rows[1]);
  return true;
}

void CAppProgramHilight::NameBindings(bool named) {
  CAppProgramCommon::NameBindings(named);
  m_ColHilight.Rename(Named(named, "u_colHilight"));
}

bool CAppProgramHilight::Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) {
  if (!CAppProgramCommon::Apply(instance, env, record)) return false;
  // Takes the highlight colour, while CAppProgramSkin and CAppProgramGlow feed the uniform of the
  // same name from the tint colour.
  m_ColHilight.Set(instance.m_HighlightColour);
  return true;
}

void CAppProgramHilightSkin::NameBindings(bool named) {
  CAppProgramHilight::NameBindings(named);
  m_Skin.Name(named);
}

bool CAppProgramHilightSkin::Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) {
  // The && keeps the order: bones are uploaded only after the base has succeeded, and a failed
  // upload makes the whole call false.
  return CAppProgramHilight::Apply(instance, env, record) && m_Skin.Upload(record);
}

void CAppProgramSkin::NameBindings(bool named) {
  CAppProgramCommon::NameBindings(named);
  m_Skin.Name(named);
  m_ColHilight.Rename(Named(named, "u_colHilight"));
}

bool CAppProgramSkin::Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) {
  if (!CAppProgramCommon::Apply(instance, env, record)) return false;
  // Written before the upload because the upload's result is the return value.
  m_ColHilight.Set(instance.m_TintColour);
  return m_Skin.Upload(record);
}

void CAppProgramGlow::NameBindings(bool named) {
  CAppProgramCommon::NameBindings(named);
  m_ColGlow.Rename(Named(named, "u_colGlow"));
  m_ColHilight.Rename(Named(named, "u_colHilight"));
}

bool CAppProgramGlow::Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) {
  if (!CAppProgramCommon::Apply(instance, env, record)) return false;
  m_ColGlow.Set(instance.m_GlowColour);
  m_ColHilight.Set(instance.m_TintColour);
  return true;
}

void CAppProgramGlowSkin::NameBindings(bool named) {
  CAppProgramGlow::NameBindings(named);
  m_Skin.Name(named);
}

bool CAppProgramGlowSkin::Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) {
  return CAppProgramGlow::Apply(instance, env, record) && m_Skin.Upload(record);
}

// --- X-ray --------------------------------------------------------------------------------

void CAppProgramXRay::NameBindings(bool named) {
  // No base class is called here, so the position and matrix that the lit programs get from the
  // common part are named here too.
  m_ColHilight.Rename(Named(named, "u_colHilight"));
  m_ModelViewProjection.Rename(Named(named, "u_ModelViewProjection"));
  m_Pos.Rename(Named(named, "attribPos"));
  m_Skin.Name(named);
}

bool CAppProgramXRay::Apply(CASInstanceEnv& instance, CWorldRenderEnv&, CRenderCall& record) {
  m_ColHilight.Set(instance.m_HighlightColour);
  if (record.m_pVertexStream) BindAttrib(m_Pos, *record.m_pVertexStream, 0, false);
  // The static silhouette has no bones.
  if (m_Skin.m_Index.Resolve()) m_Skin.Upload(record);
  m_ModelViewProjection.Set();
  // Drawn only where something nearer hides the instance, once per pixel:
  // the stencil takes the instance's number wherever it drew or was hidden.
  GLState::Enable(GL_STENCIL_TEST);
  // Passes where the stored value differs from the instance's number. With number 5 over a stored
  // 0, the first fragment passes and leaves 5; a second fragment of the same instance then finds 5
  // and is rejected, so overlapping triangles do not blend twice. Instances that overlap on screen
  // need different numbers, or the later one is cut out by the earlier.
  GLES::StencilFunc(GL_NOTEQUAL, instance.m_uStencilRef, 0xFFFFFFFF);
  // The arguments are stencil fail, depth fail and depth pass. The first fragment to reach a pixel
  // marks it whether or not it passes the depth test.
  GLES::StencilOp(GL_KEEP, GL_REPLACE, GL_REPLACE);
  GLState::Enable(GL_BLEND);
  GLState::SetBlendFuncCached(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // With the reversed depth test below, a depth write would replace a nearer value with a farther
  // one and spoil the tests of later draws.
  GLState::SetDepthMask(0);
  // Passes only for fragments behind the stored depth: against a stored 0.4, one at 0.6 is drawn
  // and one at 0.3 is not.
  GLState::SetDepthFunc(GL_GREATER);
  return true;
}

// --- Shield ---------------------------------------------------------------------------------

void CAppProgramShield::NameBindings(bool named) {
  m_Pos.Rename(Named(named, "attribPos"));
  m_Normal.Rename(Named(named, "attribNormal"));
  m_UV0.Rename(Named(named, "attribUV0"));
  m_Color.Rename(Named(named, "attribColor"));
  m_ModelViewProjection.Rename(Named(named, "u_ModelViewProjection"));
  m_ColorShield.Rename(Named(named, "u_colorShield"));
  m_ColorImpact.Rename(Named(named, "u_colorImpact"));
  m_HitDirections.Rename(Named(named, "u_hitDirections"));
  m_NumHits.Rename(Named(named, "u_numHits"));
  m_Visibility.Rename(Named(named, "u_visibility"));
}

bool CAppProgramShield::Apply(CASInstanceEnv& instance, CWorldRenderEnv&, CRenderCall& record) {
  // Comes before any binding or state change, so an invisible shield leaves the device as it was.
  if (instance.m_fVisibility <= 0.0f) return false;
  if (const CVertexStream* stream = record.m_pVertexStream) {
    // The numbers are stream components and not a running count: 0 position, 1 normal, 2 colour, 3
    // first UV set.
    BindAttrib(m_Pos, *stream, 0, false);
    BindAttrib(m_Normal, *stream, 1, false);
    BindAttrib(m_UV0, *stream, 3, false);
    BindAttrib(m_Color, *stream, 2, true);
  }
  if (CRenderGLES* device = CRenderGLES::Get()) device->SetTexture(0, record.m_apTextures[0]);
  m_ModelViewProjection.Set();
  m_ColorShield.Set(instance.m_ShieldColour);
  m_ColorImpact.Set(instance.m_ImpactColour);
  // Without a direction array the count is taken as 0, whatever m_uHitCount says, so the null
  // pointer is never read.
  const u32 hits = instance.m_pHitDirections ? instance.m_uHitCount : 0;
  // Each hit is four floats, so 3 hits read 12 floats from the array, which must hold that many.
  if (hits > 0) m_HitDirections.Set4fv(hits, instance.m_pHitDirections);
  // Written even when it is 0, because a uniform keeps its value between draws and the last
  // shield's count would otherwise remain.
  m_NumHits.Set(i32(hits));
  m_Visibility.Set(instance.m_fVisibility);
  GLState::Enable(GL_BLEND);
  // Adds the shield to the picture: 0.25 over 0.5 gives 0.75, and black changes nothing, so
  // overlapping shields give the same sum in either order.
  GLState::SetBlendFuncCached(GL_ONE, GL_ONE);
  return true;
}

// --- UV-animated skinned defaults --------------------------------------------------------------

void CAppProgramUVAnimSkin::NameBindings(bool named) {
  m_Texture0.Rename(Named(named, "u_texture0"));
  m_Color.Rename(Named(named, "u_color"));
  m_ModelViewProjection.Rename(Named(named, "u_ModelViewProjection"));
  m_TranslateUV0.Rename(Named(named, "u_v2TranslateUV0"));
  m_ScaleUV0.Rename(Named(named, "u_v2ScaleUV0"));
  m_Pos.Rename(Named(named, "attribPos"));
  m_AttribColor.Rename(Named(named, "attribColor"));
  m_UV0.Rename(Named(named, "attribUV0"));
  m_Skin.Name(named);
}

bool CAppProgramUVAnimSkin::Apply(CASInstanceEnv&, CWorldRenderEnv&, CRenderCall& record) {
  if (CRenderGLES* device = CRenderGLES::Get()) device->SetTexture(0, record.m_apTextures[0]);
  if (const CVertexStream* stream = record.m_pVertexStream) {
    BindAttrib(m_Pos, *stream, 0, false);
    // The single-colour programs have no vertex colour.
    if (m_AttribColor.Resolve()) BindAttrib(m_AttribColor, *stream, 2, true);
    BindAttrib(m_UV0, *stream, 3, false);
  }
  m_Skin.Upload(record);
  m_ModelViewProjection.Set();
  // Scale and offset come from the record, so two records drawn with the same program can animate
  // their textures independently.
  m_ScaleUV0.Set(record.m_vUVScale);
  m_TranslateUV0.Set(record.m_vUVOffset);
  m_Color.Set(record.m_Color);
  // The sampler takes the unit number, which has to match the unit 0 used for SetTexture above.
  m_Texture0.Set(0);
  return true;
}

}  // namespace vost
