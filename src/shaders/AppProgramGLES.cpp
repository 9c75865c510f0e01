/*
 * Selects or reloads a draw's GL program through the device's cache, then sends its attributes,
 * textures and uniforms. EnsureLoadedAndApply runs EnsureLoaded first, and Apply only if that
 * returns true. EnsureLoaded names the bindings while m_bNeedsResolve is set, which has to follow
 * UseById because locations are looked up on the current program. SAppProgramCommonGLES::Apply
 * reads the device's world matrix as it stands, so the object's world must be set before the draw
 * is applied.
 */
#include "shaders/AppProgramGLES.h"

#include "foundation/MathConstants.h"
#include "gles/GLES.h"
#include "gles/ProgramCacheGLES.h"
#include "gles/RenderGLES.h"
#include "platform/Platform.h"
#include "render/RenderCall.h"
#include "render/RenderProjector.h"
#include "render/VertexStream.h"
#include "shaders/AppShaderSupportGLES.h"
#include "shaders/WorldRenderEnv.h"

#include <cstdio>
#include <cstring>

namespace vost {

// --- Loading --------------------------------------------------------------------------

bool CAppProgramGLES::CopyName(char (&field)[kNameSize], const char* name) {
  const size_t length = std::strlen(name);
  // The terminator needs a place too: 255 characters fit the 256-byte field, 256 do not.
  if (length >= kNameSize) return false;
  std::memcpy(field, name, length + 1);
  return true;
}

bool CAppProgramGLES::Store(u32 id, const char* vertexFile, const char* fragmentFile) {
  // Both names are checked before anything is written, so a refusal leaves the id and both stored
  // names as they were.
  for (const char* name : {vertexFile, fragmentFile}) {
    if (name && std::strlen(name) >= kNameSize) {
      char line[96];
      std::snprintf(line, sizeof line, "shader file name of %.40s... is too long; program not loaded", name);
      AppShaderLog(line);
      return false;
    }
  }
  if (id != kKeepId) m_uId = id;
  if (vertexFile) CopyName(m_acVertex, vertexFile);
  if (fragmentFile) CopyName(m_acFragment, fragmentFile);
  return true;
}

void CAppProgramGLES::Load(u32 id, const char* vertexFile, const char* fragmentFile) {
  if (!Store(id, vertexFile, fragmentFile)) return;
  CProgramCacheGLES* cache = AppProgramCache();
  if (!cache) return;
  cache->Load(m_uId, m_acVertex, m_acFragment, !m_bLoadedOnce);
  m_bLoadedOnce = 1;
  m_bNeedsResolve = 1;
  // An empty draw right away lets the driver finish the program now rather
  // than at its first real draw.
  if (cache->UseById(m_uId) != -1) GLES::DrawArrays(GL_TRIANGLES, 0, 0);
}

bool CAppProgramGLES::EnsureLoaded() {
  CProgramCacheGLES* cache = AppProgramCache();
  // Id 0 is no program: this one was never loaded.
  if (!cache || m_uId == 0) return false;
  // UseById answers -1 when it could not make the id current; any other result counts as held.
  bool held = cache->UseById(m_uId) != -1;
  if (!held) {
    m_bNeedsResolve = 1;
    // The kept id and null names make Load work from what an earlier call stored.
    Load(kKeepId, nullptr, nullptr);
    held = cache->UseById(m_uId) != -1;
  }
  if (!held) {
    // Bindings named for an earlier load would send into whatever program
    // is current now.
    NameBindings(false);
    return true;
  }
  if (m_bNeedsResolve) {
    if (!ResolveLocations()) return false;
    m_bNeedsResolve = 0;
  }
  return true;
}

bool CAppProgramGLES::EnsureLoadedAndApply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) {
  return EnsureLoaded() && Apply(instance, env, record);
}

bool CAppProgramGLES::ResolveLocations() {
  CProgramCacheGLES* cache = AppProgramCache();
  if (!cache || !cache->GetCurrent()) return false;
  // Named bindings look their locations up at their first use, on this
  // program, which stays current until then.
  NameBindings(true);
  return true;
}

// --- The common bindings ------------------------------------------------------------------

void SAppProgramCommonGLES::Name(bool named) {
  // One list serves both directions: with `named` false every binding below gets null in place of
  // its name.
  const auto name = [named](const char* text) { return named ? text : nullptr; };
  m_Pos.Rename(name("attribPos"));
  m_Normal.Rename(name("attribNormal"));
  m_UV0.Rename(name("attribUV0"));
  m_Color.Rename(name("attribColor"));
  m_ModelViewProjection.Rename(name("u_ModelViewProjection"));
  m_Texture0.Rename(name("u_texture0"));
  m_TexLightMap.Rename(name("u_texLightMap"));
  m_MtxLightMap.Rename(name("u_mtxLightMap"));
  m_LightNormal.Rename(name("u_vecLightNormal"));
  m_ColLight.Rename(name("u_colLight"));
  m_TexShadowMap.Rename(name("u_texShadowMap"));
  m_MtxShadowMap.Rename(name("u_mtxShadowMap"));
  m_ColShadowMap.Rename(name("u_colShadowMap"));
  m_TexSpotLight.Rename(name("u_texSpotLight"));
  m_ColColor.Rename(name("u_colColor"));
  m_ViewPos.Rename(name("u_vecViewPosL"));
}

bool SAppProgramCommonGLES::Apply(CWorldRenderEnv& env, CRenderCall& record) {
  CRenderGLES* device = CRenderGLES::Get();
  // Tested before the first bind, so a refused draw leaves the device's textures and attributes
  // untouched.
  if (!record.m_pAuxMatrix1 || !device) return false;
  if (const CVertexStream* stream = record.m_pVertexStream) {
    BindAttrib(m_Pos, *stream, 0, false);
    BindAttrib(m_Normal, *stream, 1, false);
    BindAttrib(m_UV0, *stream, 3, false);
    BindAttrib(m_Color, *stream, 2, true);
  }
  // Units 0 to 3 must agree with the sampler values set further down: base, shadow map, light map,
  // spot light.
  device->SetTexture(0, record.m_apTextures[0]);
  device->SetTexture(1, ShadowMapTexture(env));
  device->SetTexture(2, LightMapTexture(env));
  device->SetTexture(3, SpotLightTexture(env));
  m_ViewPos.SetPoint(record.m_pAuxMatrix1->Translation());

  Mat44 shadow, lightMap;
  // The world matrix comes first in the product, so the result takes object-space positions
  // straight to the map.
  Mat44::Multiply(shadow, device->GetWorldMatrix(), env.m_ShadowMatrix);
  Mat44::Multiply(lightMap, device->GetWorldMatrix(), env.m_LightMapTextureMatrix);

  m_ModelViewProjection.Set();
  m_LightNormal.SetDirection(env.m_vLightDirection);
  // Only the part of the light above the shadow colour is sent: light red 0.8 and shadow red 0.3
  // give 0.5.
  m_ColLight.Set(Subtract(env.m_LightColour, env.m_ShadowColour));
  m_ColShadowMap.Set(env.m_ShadowColour);
  m_Texture0.Set(0);
  m_TexShadowMap.Set(1);
  m_TexLightMap.Set(2);
  m_TexSpotLight.Set(3);
  m_MtxShadowMap.Set(shadow, kAppMatrixTolerance);
  m_MtxLightMap.Set(lightMap, kAppMatrixTolerance);
  m_ColColor.Set(record.m_Color);
  return true;
}

}  // namespace vost
