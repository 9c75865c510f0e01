/*
 * Feeds the current GLES program with the values of each draw. Uniforms send only once their
 * location resolves, and the float and the colour also skip a value equal to the last one sent.
 * Skinned draws turn a record's bone list into palette rows. Standalone programs go through Ensure
 * first, whose reload byte tells their bindings to look up their locations again.
 */
#include "shaders/AppUniformsGLES.h"

#include "gles/GLES.h"
#include "gles/ProgramCacheGLES.h"
#include "gles/RenderGLES.h"
#include "platform/Platform.h"
#include "render/RenderCall.h"
#include "scenegraph/RenderMaterial.h"
#include "scenegraph/SGPolyShape.h"
#include "shaders/AppShaderSupportGLES.h"

namespace vost {

namespace {

// Mesh data comes from files: a bone list the palette cannot serve is said
// once per binding, not once per frame.
void ReportOnce(u8& reported, const char* text) {
  if (reported) return;
  reported = 1;
  AppShaderLog(text);
}

}  // namespace

// --- Uniforms ------------------------------------------------------------------------

void CAppUniform::Set4fv(u32 count, const float* values) {
  if (Resolve()) GLES::Uniform4fv(m_iLocation, &count, values);
}

void CAppUniformFloat::Set(float value) {
  if (!Resolve()) return;
  // A uniform's value is stored in its program, so an equal value may be skipped only while the
  // same program is in place.
  if (!ProgramChanged() && value == m_fValue) return;
  m_fValue = value;
  GLES::Uniform1f(m_iLocation, &value);
}

void CAppUniformVec4::Set(const Color4& value) {
  if (!Resolve()) return;
  if (!ProgramChanged() && value == m_Value) return;
  m_Value = value;
  GLES::Uniform4f(m_iLocation, &value);
}

// --- Bones ----------------------------------------------------------------------------

void SAppSkinBindingGLES::Name(bool named) {
  m_Index.Rename(named ? "attribIndex" : nullptr);
  m_Weight.Rename(named ? "attribWeight" : nullptr);
  m_Skin.Rename(named ? "u_mtx34Skin" : nullptr);
}

bool SAppSkinBindingGLES::Upload(const CRenderCall& record) {
  const CSGPolyShape* shape = KindCast<CSGPolyShape>(record.m_pOwner);
  if (!shape) return true;
  if (record.m_pVertexStream) {
    BindAttrib(m_Index, *record.m_pVertexStream, 11, false);
    BindAttrib(m_Weight, *record.m_pVertexStream, 12, true);
  }
  const auto* bones = static_cast<const SMaterialParams*>(record.m_pMaterialParams);
  if (!bones) return true;
  const TArray<SPaletteRow>& palette = shape->GetPalette();
  const i64 paletteBones = palette.GetCount() / 3;
  // The range's ends are stored unsigned; they are bone numbers.
  const i64 first = i32(bones->m_uFirst);
  // Read as signed, a stored 0xFFFFFFFF is -1, so first 0 and last -1 give an empty range; 4 to 6
  // gives 3 bones.
  const i64 last = i32(bones->m_uSecond);
  const i64 range = last >= first ? last - first + 1 : 0;
  if (range == 0) return true;
  if (range <= kMaxBones) {
    // The direct upload reads range * 3 rows in one run, so all of them must exist: with 40 bones,
    // first 38 and range 4 end at 42 and are refused.
    if (first < 0 || first + range > paletteBones) {
      ReportOnce(m_bReported, "skinned mesh: its bone range lies past the palette; bones not uploaded");
      return true;
    }
    m_Skin.Set4fv(u32(range * 3), palette[u32(first * 3)].m_af);
    return true;
  }
  const u32 count = bones->m_aValues.GetCount();
  if (count > kMaxBones) {
    ReportOnce(m_bReported, "skinned mesh: more than 30 bones in one draw; bones not uploaded");
    return true;
  }
  SPaletteRow gathered[kMaxBones * 3];
  for (u32 i = 0; i < count; ++i) {
    const u32 bone = bones->m_aValues[i];
    if (bone >= paletteBones) {
      ReportOnce(m_bReported, "skinned mesh: a bone past the palette; bones not uploaded");
      return true;
    }
    // Slot i holds the i-th listed bone, not bone i: the list {7, 52} puts bone 52 in rows 3 to 5.
    for (u32 row = 0; row < 3; ++row) gathered[i * 3 + row] = palette[bone * 3 + row];
  }
  if (count > 0) m_Skin.Set4fv(count * 3, gathered[0].m_af);
  return true;
}

// --- Standalone programs ----------------------------------------------------------------

bool SAppStandaloneProgram::Ensure() {
  CProgramCacheGLES* cache = AppProgramCache();
  if (!cache) return false;
  if (cache->UseById(m_uId) != -1) {
    // A program found in the cache still counts as reloaded once after construction or MarkStale;
    // the next Ensure that finds it clears the byte.
    m_bReloaded = m_bStale;
    m_bStale = 0;
    return true;
  }
  m_bReloaded = 1;
  m_bStale = 0;
  Load();
  return cache->UseById(m_uId) != -1;
}

void SAppStandaloneProgram::Load() {
  CProgramCacheGLES* cache = AppProgramCache();
  if (!cache) return;
  cache->Load(m_uId, m_pszVertex, m_pszFragment, !m_bLoadedOnce);
  m_bLoadedOnce = 1;
}

}  // namespace vost
