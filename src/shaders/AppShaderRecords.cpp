// The record steps of the game's shader kinds that both back ends share:
// what a kind reads of a record (its instance, its environment, its owner's
// bag, its vertex format) and which program or colour that asks for. The GL
// or Metal call is made after the step (AppShaders.cpp, AppShadersMETAL.cpp,
// AppStandaloneGLES.cpp, AppStandaloneMETAL.cpp).

#include "database/MetaData.h"
#include "render/RenderCall.h"
#include "render/RenderTypes.h"
#include "render/Texture.h"
#include "shaders/ASInstanceEnv.h"
#include "shaders/AppProgram.h"
#include "shaders/AppShaderSupport.h"
#include "shaders/AppShaders.h"
#include "shaders/WorldRenderEnv.h"

#include <algorithm>

namespace vost {

bool CAppShader_Matte::ApplyProgram(CRenderCall& record) {
  SAppInstance found(record);
  if (!found) return false;
  const CASInstanceEnv& instance = *found.m_pInstance;
  u32 index = SkinningOf(record);
  if (!instance.m_bXRay) index += instance.m_HighlightColour.a > kAppVisibleAlpha ? kHighlighted : kNormal;
  IAppProgram* program = m_apPrograms[index];
  return program && program->EnsureLoadedAndApply(*found.m_pInstance, *found.m_pEnv, record);
}

bool CAppShader_Ground::Accepts(const CWorldRenderEnv& env, const CRenderCall& record) {
  const u32 format = VertexFormatOf(record);
  const bool complete =
      (format & kFormatNormal) && (format & kFormatColor) && (format & kFormatUV0) && (format & kFormatUV1);
  return env.m_spShadowCamera && env.m_spShadowTarget && record.m_pAuxMatrix1 && complete;
}

void CAppShader_Ground::GetTextures(const CWorldRenderEnv& env, const CRenderCall& record, CTexture* (&textures)[4]) {
  textures[0] = record.m_apTextures[0];
  textures[1] = ShadowMapTexture(env);
  textures[2] = LightMapTexture(env);
  textures[3] = record.m_apTextures[1];
}

bool CAppShader_CharMoodGlow::Recolour(CRenderCall& copy) {
  const CASInstanceEnv* instance = CASInstanceEnv::From(copy.m_wpContextObject);
  if (!instance || instance->m_MoodGlowColour.a < kAppVisibleAlpha) return false;
  copy.m_Color = instance->m_MoodGlowColour;
  return true;
}

CAppShader_BoxCircleFadeout::SWindow CAppShader_BoxCircleFadeout::ReadWindow(const CRenderCall& record) {
  SWindow window;
  const CTexture* texture = record.m_apTextures[0];
  window.m_fWidth = texture ? float(texture->GetSize().m_width) : 64.0f;
  if (const CMetaData* bag = OwnerBag(record)) {
    window.m_bAsked = true;
    window.m_fAsked = std::max(bag->GetReal("mmap_radius", window.m_fWidth * 0.5f), 1.0f);
    // The same fractions of the texture's size as the box fade's (divided
    // by the size, the default centre would land in a corner).
    window.m_vOrigin = bag->GetVec2("mmap_origin", window.m_vOrigin);
  }
  return window;
}

CAppShader_BoxFadeout::SWindow CAppShader_BoxFadeout::ReadWindow(const CRenderCall& record) {
  SWindow window;
  if (const CMetaData* bag = OwnerBag(record)) {
    window.m_vOrigin = bag->GetVec2("mmap_origin", window.m_vOrigin);
    window.m_vDims = bag->GetVec2("mmap_dims", window.m_vDims);
  }
  return window;
}

bool CAppShader_DefaultSkinning::ApplySkinned(CRenderCall& record, bool& drawn) {
  drawn = false;
  const u32 skinning = SkinningOf(record);
  if (skinning != 0) {
    // Untextured variants map onto the textured ones.
    const u32 entry = GetProgramIndex(record) & 0xB;
    IAppProgram* program = skinning == 1 ? m_apSoft[entry] : m_apHard[entry];
    if (program) {
      SAppInstance found(record);
      drawn = found && !found.m_pInstance->m_bXRay &&
              program->EnsureLoadedAndApply(*found.m_pInstance, *found.m_pEnv, record);
      return true;
    }
  }
  return IsXRay(record);
}

bool CAppShader_Windup::Recolour(CRenderCall& copy) const {
  const CASInstanceEnv* instance = CASInstanceEnv::From(copy.m_wpContextObject);
  if (!instance || instance->m_fWindupScale <= kAppVisibleAlpha || instance->m_WindupColour.a <= kAppVisibleAlpha) {
    return false;
  }
  copy.m_Color = instance->m_WindupColour;
  if (m_bScaled) {
    copy.m_uFlags |= RCF_SCALED;
    copy.m_fScale = instance->m_fWindupScale;
  }
  return true;
}

}  // namespace vost
