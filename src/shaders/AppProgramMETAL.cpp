/*
 * Makes a Metal program current for a draw and sends its attributes, textures, uniforms and bones.
 * EnsureProgram comes first: it selects the program by id, builds it when the cache lacks it, and
 * then has the bindings set up, because each Setup looks its name up on the program current at
 * that moment. Later binds and sets go through Resolve, which repeats the lookup while the byte
 * behind m_pCreated is non-zero. A binding left without an index or offset sends nothing.
 */
#include "shaders/AppProgramMETAL.h"

#include "metal/ProgramCacheMETAL.h"
#include "metal/RenderMETAL.h"
#include "render/RenderCall.h"
#include "scenegraph/RenderMaterial.h"
#include "scenegraph/SGPolyShape.h"
#include "shaders/AppShaderSupport.h"

#include <cstdio>
#include <cstring>

namespace vost {

namespace {

// Null both without a device and without a current program; the Resolve methods treat the two
// alike and try again later.
CMETALProgram* CurrentProgram() {
  CRenderMETAL* device = CRenderMETAL::Get();
  return device ? device->GetProgramCache().GetCurrent() : nullptr;
}

// A binding with no flag to watch counts as not created again, so it keeps its first lookup.
bool JustCreated(const u8* created) { return created && *created != 0; }

// Mesh data comes from files: a bone list the palette cannot serve is said
// once per binding, not once per frame.
void ReportOnce(u8& reported, const char* text) {
  if (reported) return;
  reported = 1;
  AppShaderLog(text);
}

}  // namespace

// --- Attributes -----------------------------------------------------------------------

void SMetalAttrib::Setup(const char* name) {
  // The old index is dropped and the lookup made at once, so the program must already be current.
  // If none is, m_bDirty stays 1 and the next Bind looks again.
  m_pszName = name;
  m_iIndex = -1;
  m_bDirty = 1;
  Resolve();
}

i32 SMetalAttrib::Resolve() {
  if ((m_bDirty || JustCreated(m_pCreated)) && *m_pszName) {
    CMETALProgram* program = CurrentProgram();
    // An index from before may belong to another program: none for now.
    if (!program) return -1;
    m_iIndex = program->GetAttributeIndex(m_pszName);
    // Cleared whatever the lookup gave, so a negative index is kept too and the name is not
    // searched for on every draw.
    m_bDirty = 0;
  }
  return m_iIndex;
}

void SMetalAttrib::Bind(const CVertexStream* stream, u32 component, u32 flag) {
  const i32 index = Resolve();
  CRenderMETAL* device = CRenderMETAL::Get();
  // Index 0 is a valid attribute; only a negative one means there is nothing to bind.
  if (index >= 0 && stream && device) device->SetVertexStream(*stream, component, index, flag);
}

// --- Uniforms -------------------------------------------------------------------------

void CMetalUniform::Setup(const char* name) {
  m_pszName = name;
  m_iOffset = -1;
  m_bDirty = 1;
  Resolve();
}

bool CMetalUniform::Resolve() {
  // A program created again may lay its block out anew (another device,
  // another library): the offset is looked up again then.
  const bool created = JustCreated(m_pCreated);
  // The usual way out on a draw: an offset once found, 0 included, is reused without touching the
  // program cache.
  if (m_iOffset >= 0 && !created) return true;
  if ((m_bDirty || created) && *m_pszName) {
    CMETALProgram* program = CurrentProgram();
    // m_iOffset may still hold an earlier program's offset here; returning false keeps the setters
    // from writing through it.
    if (!program) return false;
    m_iOffset = program->GetUniformIndex(m_pszName);
    m_bDirty = 0;
  }
  return m_iOffset >= 0;
}

void CMetalUniformMatrix::Set(const Mat44& matrix) {
  // The pattern of all the setters below: the device is tested first, then the offset resolved,
  // and if either fails the value is dropped without a message.
  if (CRenderMETAL* device = CRenderMETAL::Get(); device && Resolve()) device->SetMatrixUniform(m_iOffset, matrix);
}

void CMetalUniformMatrix::SetModelViewProjection() {
  // No matrix is passed: the device gets only the offset to write to.
  if (CRenderMETAL* device = CRenderMETAL::Get(); device && Resolve()) device->UpdateMatrices(m_iOffset);
}

void CMetalUniformVec3::Set(const Vec3& value) {
  if (CRenderMETAL* device = CRenderMETAL::Get(); device && Resolve()) device->SetVec3Uniform(m_iOffset, value);
}

void CMetalUniformVec3::SetPoint(const Vec3& point) {
  if (CRenderMETAL* device = CRenderMETAL::Get(); device && Resolve()) {
    device->SetUniformLightViewPos(m_iOffset, point);
  }
}

void CMetalUniformVec3::SetDirection(const Vec3& direction) {
  if (CRenderMETAL* device = CRenderMETAL::Get(); device && Resolve()) {
    device->SetUniformLightViewDir(m_iOffset, direction);
  }
}

void CMetalUniformVec3::SetAttenuation(u32 light) {
  if (CRenderMETAL* device = CRenderMETAL::Get(); device && Resolve()) {
    device->SetUniformLightAttenuation(m_iOffset, light);
  }
}

void CMetalUniformVec3::SetAmbient(u32 light, const Color4& colour) {
  if (CRenderMETAL* device = CRenderMETAL::Get(); device && Resolve()) {
    device->SetUniformLightAmbient(m_iOffset, light, colour);
  }
}

void CMetalUniformVec3::SetDiffuse(u32 light, const Color4& colour) {
  if (CRenderMETAL* device = CRenderMETAL::Get(); device && Resolve()) {
    device->SetUniformLightDiffuse(m_iOffset, light, colour);
  }
}

void CMetalUniformVec3::SetSpecular(u32 light, const Color4& colour) {
  if (CRenderMETAL* device = CRenderMETAL::Get(); device && Resolve()) {
    device->SetUniformLightSpecular(m_iOffset, light, colour);
  }
}

void CMetalUniformColor::Set(const Color4& colour) {
  if (CRenderMETAL* device = CRenderMETAL::Get(); device && Resolve()) device->SetVec4Uniform(m_iOffset, colour);
}

void CMetalUniformVec4::Set(const float (&values)[4]) {
  if (CRenderMETAL* device = CRenderMETAL::Get(); device && Resolve()) {
    device->SetVec2UniformPartial(m_iOffset, values);
  }
}

void CMetalUniformVec2::Set(const Vec2& value) {
  if (CRenderMETAL* device = CRenderMETAL::Get(); device && Resolve()) device->SetVec2Uniform(m_iOffset, value);
}

void CMetalUniformFloat::Set(float value) {
  if (CRenderMETAL* device = CRenderMETAL::Get(); device && Resolve()) device->SetFloatUniform(m_iOffset, value);
}

void CMetalUniformInt::Set(i32 value) {
  if (CRenderMETAL* device = CRenderMETAL::Get(); device && Resolve()) device->SetIntUniform(m_iOffset, value);
}

void CMetalUniformVec4Array::Set(u32 count, const float* values) {
  if (CRenderMETAL* device = CRenderMETAL::Get(); device && Resolve()) {
    device->SetVec4ArrayUniform(m_iOffset, count, values);
  }
}

void CMetalUniformBones::Set(const float* matrices, u32 count) {
  if (CRenderMETAL* device = CRenderMETAL::Get(); device && Resolve()) {
    device->SetMatrix3x4ArrayUniform(m_iOffset, matrices, count);
  }
}

// --- Bones ----------------------------------------------------------------------------

void SMetalSkinBinding::Setup() {
  m_Bones.Setup("mtx34Bone");
  m_Index.Setup("index");
  m_Weight.Setup("weight");
}

void SMetalSkinBinding::Apply(const CRenderCall& record) {
  // Only a poly shape carries a bone palette; for another owner not even the index and weight
  // streams are bound.
  const CSGPolyShape* shape = KindCast<CSGPolyShape>(record.m_pOwner);
  if (!shape) return;
  m_Index.Bind(record.m_pVertexStream, 11, 0);
  m_Weight.Bind(record.m_pVertexStream, 12, 1);
  const auto* bones = static_cast<const SMaterialParams*>(record.m_pMaterialParams);
  if (!bones) return;
  const TArray<SPaletteRow>& palette = shape->GetPalette();
  // A bone takes three palette rows, so 96 rows hold 32 bones; an incomplete bone at the end is
  // not counted.
  const i64 paletteBones = palette.GetCount() / 3;
  // The range's ends are stored unsigned; they are bone numbers.
  const i64 first = i32(bones->m_uFirst);
  const i64 last = i32(bones->m_uSecond);
  // Both ends are included: 4 to 9 is 6 bones. An end before the start gives 0 and uploads
  // nothing. The 64-bit type keeps the subtraction from overflowing for extreme ends.
  const i64 range = last >= first ? last - first + 1 : 0;
  if (range == 0) return;
  // A range that fits is uploaded straight from the palette without a copy: first 4 with 6 bones
  // starts at row 12 and covers 18 rows.
  if (range <= kMaxBones) {
    // With 32 bones in the palette, first 28 and range 6 would need 34 and is refused. A stored
    // 0xFFFFFFFF reads as -1 and fails the first test.
    if (first < 0 || first + range > paletteBones) {
      ReportOnce(m_bReported, "skinned mesh: its bone range lies past the palette; bones not uploaded");
      return;
    }
    m_Bones.Set(palette[u32(first * 3)].m_af, u32(range));
    return;
  }
  // The range is too wide for one upload, but the draw may use few of its bones: the list names
  // those, and they are packed together in list order.
  const u32 count = bones->m_aValues.GetCount();
  // This test also bounds the writes into `gathered`, which has room for kMaxBones bones, so it
  // must stay ahead of the loop.
  if (count > kMaxBones) {
    ReportOnce(m_bReported, "skinned mesh: more than 30 bones in one draw; bones not uploaded");
    return;
  }
  SPaletteRow gathered[kMaxBones * 3];
  for (u32 i = 0; i < count; ++i) {
    const u32 bone = bones->m_aValues[i];
    if (bone >= paletteBones) {
      ReportOnce(m_bReported, "skinned mesh: a bone past the palette; bones not uploaded");
      // Leaving in the middle of the loop uploads nothing, since the only Set for gathered bones
      // comes after it.
      return;
    }
    // For the list 5, 40 the second bone's palette rows 120 to 122 land in rows 3 to 5.
    for (u32 row = 0; row < 3; ++row) gathered[i * 3 + row] = palette[bone * 3 + row];
  }
  // An empty list leaves `gathered` unfilled, so there is nothing to send.
  if (count > 0) m_Bones.Set(gathered[0].m_af, count);
}

// --- The common bindings ------------------------------------------------------------------

void SAppProgramCommon::Setup() {
  m_Position.Setup("position");
  m_Normal.Setup("normal");
  m_UV0.Setup("uv0");
  m_Color.Setup("color");
  m_ModelViewProjection.Setup("ModelViewProjection");
  m_ViewPos.Setup("vecViewPosL");
  m_MtxLightMap.Setup("mtxLightMap");
  m_LightNormal.Setup("vecLightNormal");
  m_ColLight.Setup("colLight");
  m_ColColor.Setup("colColor");
  m_MtxShadowMap.Setup("mtxShadowMap");
  m_ColShadowMap.Setup("colShadowMap");
}

bool SAppProgramCommon::Apply(CWorldRenderEnv& env, CRenderCall& record) {
  CRenderMETAL* device = CRenderMETAL::Get();
  if (!record.m_pAuxMatrix1 || !device) return false;
  m_Position.Bind(record.m_pVertexStream, 0, 0);
  m_Normal.Bind(record.m_pVertexStream, 1, 0);
  m_Color.Bind(record.m_pVertexStream, 2, 1);
  m_UV0.Bind(record.m_pVertexStream, 3, 0);
  // The slots are fixed: 0 the record's own texture, 1 the shadow map, 2 the light map, 3 the spot
  // light.
  device->SetTexture(0, record.m_apTextures[0]);
  device->SetTexture(1, ShadowMapTexture(env));
  device->SetTexture(2, LightMapTexture(env));
  device->SetTexture(3, SpotLightTexture(env));
  m_ViewPos.SetPoint(record.m_pAuxMatrix1->Translation());

  // The maps' matrices go from the object's space when a world is current.
  Mat44 lightMap = env.m_LightMapTextureMatrix;
  Mat44 shadow = env.m_ShadowMatrix;
  // Without a current world the two matrices are sent as the environment holds them.
  if (const Matrix43* world = device->GetWorld()) {
    const Mat44 model = Mat44::FromMatrix43(*world);
    Mat44::Multiply(lightMap, model, env.m_LightMapTextureMatrix);
    Mat44::Multiply(shadow, model, env.m_ShadowMatrix);
  }
  m_ModelViewProjection.SetModelViewProjection();
  m_LightNormal.SetDirection(env.m_vLightDirection);
  // The shadow colour is taken off the light and sent separately below: 0.8 less 0.3 sends 0.5.
  m_ColLight.Set(Subtract(env.m_LightColour, env.m_ShadowColour));
  m_ColShadowMap.Set(env.m_ShadowColour);
  m_MtxShadowMap.Set(shadow);
  m_MtxLightMap.Set(lightMap);
  m_ColColor.Set(record.m_Color);
  return true;
}

// --- Program objects --------------------------------------------------------------------------

namespace {

// Copies `name` when it fits; else the field is left empty and the refusal
// logged.
void CopyName(char (&field)[CAppProgramMETAL::kNameSize], const char* name) {
  // Emptied first, so a null name or one that is too long leaves an empty string, which Build
  // tests for.
  field[0] = 0;
  if (!name) return;
  const size_t length = std::strlen(name);
  if (length >= CAppProgramMETAL::kNameSize) {
    char line[96];
    std::snprintf(line, sizeof line, "Metal function name %.40s... is too long; program not made", name);
    AppShaderLog(line);
    return;
  }
  std::memcpy(field, name, length + 1);
}

}  // namespace

void CAppProgramMETAL::Register(u32 id, const char* vertexFunction, const char* fragmentFunction) {
  m_uId = id;
  CopyName(m_acVertex, vertexFunction);
  CopyName(m_acFragment, fragmentFunction);
  Build();
  // Set whether or not the build succeeded; the bindings are named later, by the first
  // EnsureProgram that finds the program.
  m_bNeedsSetup = 1;
}

void CAppProgramMETAL::Build() {
  CRenderMETAL* device = CRenderMETAL::Get();
  if (!device || m_uId == 0 || !m_acVertex[0]) return;
  // An empty fragment name is passed as null, while an empty vertex name has already stopped the
  // build above.
  CMETALProgram::Build(device->GetProgramCache(), m_uId, m_acVertex, m_acFragment[0] ? m_acFragment : nullptr);
}

bool CAppProgramMETAL::EnsureProgram() {
  CRenderMETAL* device = CRenderMETAL::Get();
  // Id 0: never registered. Making it would add an anonymous program on
  // every draw.
  if (!device || m_uId == 0) return false;
  CProgramCache& cache = device->GetProgramCache();
  if (cache.UseById(m_uId) == -1) {
    // Raised before the build, so it also survives a failed one, and the draw that finally gets
    // the program sets its bindings up against it.
    m_bNeedsSetup = 1;
    Build();
    // Drawn with whatever program is current, the record would get another
    // program's uniforms: it is left out until its own program exists.
    if (cache.UseById(m_uId) == -1) return false;
  }
  if (!m_bNeedsSetup) return true;
  // On failure m_bNeedsSetup stays 1: this draw is left out and the next one tries the setup
  // again.
  if (!SetupBindings()) return false;
  m_bNeedsSetup = 0;
  return true;
}

}  // namespace vost
