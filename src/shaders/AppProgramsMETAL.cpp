/*
 * Connects the game's Metal programs to their draw values in two phases. SetupBindings gives each
 * uniform, attribute and skin block its shader name. Apply then uses those bindings on a draw,
 * taking values from the record, the instance block and the environment. Classes with the lit
 * block hand the shared part to m_Common, and skinned variants run their parent's body before
 * adding bones. A false from Apply means the values are incomplete, so derived versions stop there
 * instead of writing their own.
 */
#include "shaders/AppProgramsMETAL.h"

#include "foundation/MathConstants.h"
#include "metal/RenderMETAL.h"
#include "render/RenderCall.h"
#include "shaders/ASInstanceEnv.h"

namespace vost {

// --- Matte and shiny ----------------------------------------------------------------------

bool CAppProgramMETAL_Matte::SetupBindings() {
  // Success is returned without checking that a name exists in the shader. Where an attribute may
  // be missing, Apply asks Resolve() before using it.
  m_Common.Setup();
  return true;
}

bool CAppProgramMETAL_Matte::Apply(CASInstanceEnv&, CWorldRenderEnv& env, CRenderCall& record) {
  return m_Common.Apply(env, record);
}

bool CAppProgramMETAL_MatteGlow::SetupBindings() {
  m_Common.Setup();
  m_ColGlow.Setup("colGlow");
  m_ColHighLight.Setup("colHighLight");
  return true;
}

// The shader name colHighLight receives the tint colour here, while the MatteHilight classes feed
// the same name from m_HighlightColour. Swapping the two instance fields would still compile.
bool CAppProgramMETAL_MatteGlow::Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) {
  if (!m_Common.Apply(env, record)) return false;
  m_ColGlow.Set(instance.m_GlowColour);
  m_ColHighLight.Set(instance.m_TintColour);
  return true;
}

bool CAppProgramMETAL_MatteGlowSkinning::SetupBindings() {
  // The class-qualified call bypasses virtual dispatch; an unqualified one would call this
  // override again without end.
  CAppProgramMETAL_MatteGlow::SetupBindings();
  m_Skin.Setup();
  return true;
}

bool CAppProgramMETAL_MatteGlowSkinning::Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) {
  // Bones are written only once the parent has succeeded, so a failed common block leaves the skin
  // binding untouched.
  if (!CAppProgramMETAL_MatteGlow::Apply(instance, env, record)) return false;
  m_Skin.Apply(record);
  return true;
}

bool CAppProgramMETAL_MatteHilight::SetupBindings() {
  m_Common.Setup();
  m_ColHighLight.Setup("colHighLight");
  return true;
}

bool CAppProgramMETAL_MatteHilight::Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) {
  if (!m_Common.Apply(env, record)) return false;
  m_ColHighLight.Set(instance.m_HighlightColour);
  return true;
}

bool CAppProgramMETAL_MatteHilightSkinning::SetupBindings() {
  CAppProgramMETAL_MatteHilight::SetupBindings();
  m_Skin.Setup();
  return true;
}

bool CAppProgramMETAL_MatteHilightSkinning::Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) {
  if (!CAppProgramMETAL_MatteHilight::Apply(instance, env, record)) return false;
  m_Skin.Apply(record);
  return true;
}

bool CAppProgramMETAL_MatteStroboSkinning::SetupBindings() {
  m_Common.Setup();
  m_Skin.Setup();
  m_ColHighLight.Setup("colHighLight");
  return true;
}

// Uses the tint like the glow programs, not the highlight colour, though the uniform's name
// suggests the latter.
bool CAppProgramMETAL_MatteStroboSkinning::Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) {
  if (!m_Common.Apply(env, record)) return false;
  m_ColHighLight.Set(instance.m_TintColour);
  m_Skin.Apply(record);
  return true;
}

// --- UV-animated skinned defaults --------------------------------------------------------------

bool CAppProgramMETAL_UVAnimSkinning::SetupBindings() {
  m_Skin.Setup();
  m_ModelViewProjection.Setup("ModelViewProjection");
  m_TranslateUV0.Setup("v2TranslateUV0");
  m_ScaleUV0.Setup("v2ScaleUV0");
  m_Color.Setup("v4Color");
  m_Point.Setup("v4Point");
  m_Attenuation.Setup("v3Attenuation");
  m_Ambient.Setup("v3Ambient");
  m_Diffuse.Setup("v3Diffuse");
  m_Specular.Setup("v3Specular");
  m_Position.Setup("position");
  m_AttribColor.Setup("color");
  m_UV0.Setup("uv0");
  return true;
}

// There is no common block here, so this body does its own device check and writes the texture,
// matrix and light values itself.
bool CAppProgramMETAL_UVAnimSkinning::Apply(CASInstanceEnv&, CWorldRenderEnv&, CRenderCall& record) {
  CRenderMETAL* device = CRenderMETAL::Get();
  if (!device) return false;
  device->SetTexture(0, record.m_apTextures[0]);
  m_Position.Bind(record.m_pVertexStream, 0, 0);
  // The single-colour programs have no vertex colour.
  if (m_AttribColor.Resolve() >= 0) m_AttribColor.Bind(record.m_pVertexStream, 2, 1);
  m_UV0.Bind(record.m_pVertexStream, 3, 0);
  m_Skin.Apply(record);
  m_ModelViewProjection.SetModelViewProjection();
  m_ScaleUV0.Set(record.m_vUVScale);
  m_TranslateUV0.Set(record.m_vUVOffset);
  m_Color.Set(record.m_Color);
  // The device fills this temporary with light 0's view vector, which is then passed on as
  // v4Point.
  float point[4];
  device->GetLightViewVector(point, 0);
  m_Point.Set(point);
  m_Attenuation.SetAttenuation(0);
  // Context colours 0, 1 and 2 go with the ambient, diffuse and specular terms in that order, all
  // for light 0.
  m_Ambient.SetAmbient(0, record.m_aContextColors[0]);
  m_Diffuse.SetDiffuse(0, record.m_aContextColors[1]);
  m_Specular.SetSpecular(0, record.m_aContextColors[2]);
  return true;
}

// --- X-ray --------------------------------------------------------------------------------

bool CAppProgramMETAL_XRay::SetupBindings() {
  m_ModelViewProjection.Setup("ModelViewProjection");
  m_ColHighLight.Setup("colHighLight");
  m_Skin.Setup();
  m_Position.Setup("position");
  return true;
}

// The only early return comes before any state change, so a false result leaves the device's
// stencil and depth settings as they were.
bool CAppProgramMETAL_XRay::Apply(CASInstanceEnv& instance, CWorldRenderEnv&, CRenderCall& record) {
  CRenderMETAL* device = CRenderMETAL::Get();
  if (!device) return false;
  m_ModelViewProjection.SetModelViewProjection();
  m_ColHighLight.Set(instance.m_HighlightColour);
  m_Position.Bind(record.m_pVertexStream, 0, 0);
  // The static silhouette has no bones.
  if (m_Skin.m_Index.Resolve() >= 0) m_Skin.Apply(record);
  // Where the depth test fails; the stencil takes the instance's number
  // wherever it drew or was hidden, so each pixel is drawn once.
  const u32 reference = instance.m_uStencilRef;
  // With reference 5, a pixel holding 0 passes and then takes 5; a second triangle over it
  // compares 5 with 5 and fails, so overlapping parts do not blend twice.
  device->GetDrawState().SetStencil(reference != 0 ? kMTLCompareNotEqual : kMTLCompareNever, 2, 0, reference);
  device->SetModeWord(true, 1);
  device->SetFlag(false);
  // If the depth buffer holds 0.4, a silhouette fragment at 0.6 passes and one at 0.3 fails, so
  // visible parts are not tinted.
  device->SetDepthCompare(kMTLCompareGreater);
  return true;
}

// --- Shield and glass -------------------------------------------------------------------------

bool CAppProgramMETAL_Shield::SetupBindings() {
  m_ColorShield.Setup("colorShield");
  m_ColorImpact.Setup("colorImpact");
  m_HitDirections.Setup("hitDirections");
  m_NumHits.Setup("numHits");
  m_Visibility.Setup("visibility");
  m_Common.Setup();
  return true;
}

// A fully faded shield is refused before anything is written. Unlike in the other lit programs,
// the common block comes last and its result decides the return value.
bool CAppProgramMETAL_Shield::Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) {
  if (instance.m_fVisibility <= 0.0f) return false;
  m_ColorShield.Set(instance.m_ShieldColour);
  m_ColorImpact.Set(instance.m_ImpactColour);
  // The functions hold kMaxHits directions; more would run into the
  // members after the array.
  u32 hits = instance.m_pHitDirections ? instance.m_uHitCount : 0;
  // A count of 11 becomes 8, and a null direction pointer has already made it 0 whatever the count
  // says. At 0 the array is not written, and m_NumHits still tells the shader that there are none.
  if (hits > kMaxHits) hits = kMaxHits;
  if (hits > 0) m_HitDirections.Set(hits, instance.m_pHitDirections);
  m_NumHits.Set(i32(hits));
  m_Visibility.Set(instance.m_fVisibility);
  return m_Common.Apply(env, record);
}

bool CAppProgramMETAL_Glass::SetupBindings() {
  m_Common.Setup();
  m_ObjToWorldUp.Setup("vecObjToWorldUp");
  m_ObjToWorldLeft.Setup("vecObjToWorldLeft");
  return true;
}

bool CAppProgramMETAL_Glass::Apply(CASInstanceEnv&, CWorldRenderEnv& env, CRenderCall& record) {
  if (!m_Common.Apply(env, record)) return false;
  // A record without a world matrix counts as untransformed, giving left (1, 0, 0) and up (0, 1,
  // 0). Row 0 is the left axis and row 1 the up axis.
  const Matrix43& world = record.m_pWorld ? *record.m_pWorld : kMatrix43Identity;
  m_ObjToWorldLeft.Set(world.rows[0]);
  m_ObjToWorldUp.Set(world.rows[1]);
  return true;
}

}  // namespace vost
