/*
 * Turns render records into OpenGL ES state and a current program for the plain, depth,
 * environment-map, light-map, copy and blur shaders. BuildPrograms fills process-wide binder
 * tables that shader instances share; Begin then sets base state, blending and program in that
 * order, and End puts back part of that state. Plain, depth and light-map draws go through a
 * binder, while copy, blur and the multiplying environment map take a program by id from the
 * device's cache and fill a shared uniform set. Light-map and environment-map draws can fall back
 * to the default table, so a plain shader must have been built as well.
 */
#include "gles/ShaderGLES.h"

#include "foundation/MathConstants.h"
#include "gles/GLES.h"
#include "gles/GLState.h"
#include "gles/ProgramBinderGLES.h"
#include "gles/ProgramCacheGLES.h"
#include "gles/RenderGLES.h"
#include "gles/ShaderUniformGLES.h"
#include "platform/Platform.h"
#include "render/BlendModes.h"
#include "render/RenderCall.h"
#include "render/RenderProjector.h"
#include "render/Shader.h"
#include "render/ShaderCopy.h"
#include "render/ShaderDepth.h"
#include "render/ShaderEnvMap.h"
#include "render/ShaderGaussianBlur.h"
#include "render/ShaderLightMap.h"

#include <cstdio>
#include <new>

namespace vost {

namespace {

// --- Program tables ------------------------------------------------------------------

struct STable {
  CProgramBinderGLES* m_apBinders[CShaderBackEndGLES::kTableSize] = {};
  // Set before the entries are made, so an entry that could not be made stays null and is not
  // tried again until Release.
  bool m_bBuilt = false;

  // Unused entries are null and delete accepts null, so the whole array can be walked. Nulling
  // each entry makes later draws refuse instead of using a deleted binder, and clearing the flag
  // lets the next build fill the table again.
  void Release() {
    for (CProgramBinderGLES*& binder : m_apBinders) {
      delete binder;
      binder = nullptr;
    }
    m_bBuilt = false;
  }
};

STable s_Default;
STable s_LightMap;
STable s_EnvMap;  // never filled: the environment map uses 'EMRP'
CProgramBinderGLES* s_pDepthBinder = nullptr;
CProgramBinderGLES* s_pDropShadowBinder = nullptr;
CProgramBinderGLES* s_pLightMapDropShadowBinder = nullptr;

template <typename T>
CProgramBinderGLES* Make(const char* vertexFile, const char* fragmentFile) {
  // Running out of memory here gives null instead of an exception; ApplyBinder treats that like an
  // empty entry and refuses the draw.
  return new (std::nothrow) T(vertexFile, fragmentFile);
}

// Recipe for one default-table entry. Each Make instantiation fixes a binder class, so rows for
// different classes fit in one constant table. Index 13 is 1 + 4 + 8, dynamic light with alpha
// test and uv animation, and its row pairs default_uvanim_dynlight.vsh with
// default_alphatest_vcolor.fsh.
struct SDefaultEntry {
  CProgramBinderGLES* (*m_pMake)(const char*, const char*);
  const char* m_pszVertex;
  const char* m_pszFragment;
};

// Index = lighting mode (0 record colour, 1 dynamic light, 2 vertex colour,
// 3 vertex colour added) + 4 alpha test + 8 uv animation + 16 untextured.
const SDefaultEntry kDefaultTable[20] = {
    {Make<CProgramBinderGLES_UColor>, "default_ucolor.vsh", "default_ucolor.fsh"},
    {Make<CProgramBinderGLES_DynLight>, "default_dynlight.vsh", "default_vcolor.fsh"},
    {Make<CProgramBinderGLES_VColor>, "default_vcolor.vsh", "default_vcolor.fsh"},
    {Make<CProgramBinderGLES_VColor>, "default_vcolor.vsh", "default_vcolor_add.fsh"},
    {Make<CProgramBinderGLES_UColor>, "default_ucolor.vsh", "default_alphatest_ucolor.fsh"},
    {Make<CProgramBinderGLES_DynLight>, "default_dynlight.vsh", "default_alphatest_vcolor.fsh"},
    {Make<CProgramBinderGLES_VColor>, "default_vcolor.vsh", "default_alphatest_vcolor.fsh"},
    {Make<CProgramBinderGLES_VColor>, "default_vcolor.vsh", "default_alphatest_vcolor_add.fsh"},
    {Make<CProgramBinderGLES_UVAnimUColor>, "default_uvanim_ucolor.vsh", "default_ucolor.fsh"},
    {Make<CProgramBinderGLES_UVAnimDynLight>, "default_uvanim_dynlight.vsh", "default_vcolor.fsh"},
    {Make<CProgramBinderGLES_UVAnimVColor>, "default_uvanim_vcolor.vsh", "default_vcolor.fsh"},
    {Make<CProgramBinderGLES_UVAnimVColor>, "default_uvanim_vcolor.vsh", "default_vcolor_add.fsh"},
    {Make<CProgramBinderGLES_UVAnimUColor>, "default_uvanim_ucolor.vsh", "default_alphatest_ucolor.fsh"},
    {Make<CProgramBinderGLES_UVAnimDynLight>, "default_uvanim_dynlight.vsh", "default_alphatest_vcolor.fsh"},
    {Make<CProgramBinderGLES_UVAnimVColor>, "default_uvanim_vcolor.vsh", "default_alphatest_vcolor.fsh"},
    {Make<CProgramBinderGLES_UVAnimVColor>, "default_uvanim_vcolor.vsh", "default_alphatest_vcolor_add.fsh"},
    {Make<CProgramBinderGLES_UColorNoTex>, "default_ucolor_notex.vsh", "default_ucolor_notex.fsh"},
    {Make<CProgramBinderGLES_DynLightNoTex>, "default_dynlight.vsh", "default_vcolor_notex.fsh"},
    {Make<CProgramBinderGLES_VColorNoTex>, "default_vcolor_notex.vsh", "default_vcolor_notex.fsh"},
    {Make<CProgramBinderGLES_DynLightNoTex>, "default_dynlight.vsh", "default_vcolor_notex.fsh"},
};

void BuildDefaultTable() {
  if (s_Default.m_bBuilt) return;
  s_Default.m_bBuilt = true;
  // 0 to 16, then 18, 19 and 17.
  static const u32 kOrder[20] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 19, 17};
  // kOrder names each of the twenty rows once, so only the order of creation differs from the row
  // order; entries 20 to 31 stay null.
  for (u32 index : kOrder) {
    const SDefaultEntry& e = kDefaultTable[index];
    s_Default.m_apBinders[index] = e.m_pMake(e.m_pszVertex, e.m_pszFragment);
  }
}

// Only lighting modes 1 and 2 get a light-map binder, both with the same fragment shader; the
// other entries stay null and make LightMapApply fall back. The two drop-shadow binders live
// outside the table, so each has its own null check instead of relying on m_bBuilt.
void BuildLightMapTable() {
  if (!s_LightMap.m_bBuilt) {
    s_LightMap.m_bBuilt = true;
    s_LightMap.m_apBinders[1] =
        Make<CProgramBinderGLES_LightMapDynLight>("lightmap_dynlight.vsh", "lightmap_vcolor.fsh");
    s_LightMap.m_apBinders[2] = Make<CProgramBinderGLES_LightMapVColor>("lightmap_vcolor.vsh", "lightmap_vcolor.fsh");
  }
  if (!s_pDropShadowBinder)
    s_pDropShadowBinder = Make<CProgramBinderGLES_DropShadow>("dropshadow.vsh", "dropshadow.fsh");
  if (!s_pLightMapDropShadowBinder) {
    s_pLightMapDropShadowBinder =
        Make<CProgramBinderGLES_LightMapDropShadow>("lightmap_dropshadow.vsh", "lightmap_dropshadow.fsh");
  }
}

void ReleaseLightMapTable() {
  s_LightMap.Release();
  delete s_pDropShadowBinder;
  s_pDropShadowBinder = nullptr;
  delete s_pLightMapDropShadowBinder;
  s_pLightMapDropShadowBinder = nullptr;
}

// --- Helpers ------------------------------------------------------------------------------

CProgramCacheGLES* Cache() {
  CRenderGLES* device = CRenderGLES::Get();
  // Null while no device exists; UseNamed then refuses and BuildPrograms skips the blur's load.
  return device ? device->GetProgramCache() : nullptr;
}

void Log(const char* text) {
  if (CPlatform* platform = CPlatform::Get()) platform->Log(text);
}

// Applies a binder; a binder without program refuses, once logged.
bool ApplyBinder(CProgramBinderGLES* binder, const CRenderCall& record) {
  // An empty entry is refused without a log line; only a binder that exists but cannot apply is
  // reported.
  if (!binder) return false;
  if (binder->Apply(record)) return true;
  // The flag sits in the binder, so a draw repeated every frame logs once per binder, not once per
  // frame.
  if (!binder->m_bFailureReported) {
    binder->m_bFailureReported = true;
    Log("shader program missing: its records are not drawn");
  }
  return false;
}

u32 GLBlendFactor(EBlendFactor factor) {
  switch (factor) {
    case kBlendZero:
      return GL_ZERO;
    case kBlendOne:
      return GL_ONE;
    case kBlendSrcColor:
      return GL_SRC_COLOR;
    case kBlendOneMinusSrcColor:
      return GL_ONE_MINUS_SRC_COLOR;
    case kBlendSrcAlpha:
      return GL_SRC_ALPHA;
    case kBlendOneMinusSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
    case kBlendDstColor:
      return GL_DST_COLOR;
  }
  // Reached only by a value outside the cases above.
  return GL_ONE;
}

// The base restore: depth test, colour and depth writes back on where the
// record turned them off.
void RestoreBase(const CRenderCall& record) {
  if (record.m_uFlags & RCF_NO_DEPTH_TEST) GLState::Enable(GL_DEPTH_TEST);
  if (record.m_uFlags & RCF_NO_COLOR_WRITE) GLState::SetColorMask(1, 1, 1, 1);
  if (record.m_uFlags & RCF_NO_DEPTH_WRITE) GLState::SetDepthMask(1);
  // ApplyBlendMode can switch depth writes off for a record that lacks RCF_NO_DEPTH_WRITE, so the
  // flag test above is not enough for blend word 2.
  if ((record.m_uFlags & RCF_TRANSPARENT) && record.m_eBlendMode == 2) GLState::SetDepthMask(1);
}

// Makes the program with this id current. A result of -1 from UseById is taken to mean that the
// cache lacks it, so it is loaded from the two files and tried once more. The set's
// m_bProgramChanged tells its members whether cached locations and values still hold, so callers
// fill the set only after this returns true.
template <typename Set>
bool UseNamed(u32 id, const char* vertexFile, const char* fragmentFile, Set& set) {
  CProgramCacheGLES* cache = Cache();
  if (!cache) return false;
  if (cache->UseById(id) != -1) {
    // After BuildPrograms m_bStale is 1, so the first use reports a changed program even if the
    // cache already held it. The second use finds 0, and the cached values are trusted again.
    set.m_bProgramChanged = set.m_bStale;
    set.m_bStale = 0;
    return true;
  }
  set.m_bProgramChanged = 1;
  set.m_bStale = 0;
  cache->Load(id, vertexFile, fragmentFile);
  if (cache->UseById(id) != -1) return true;
  // Only the log line is limited: a program that failed is looked up and loaded again on the next
  // call.
  static u32 s_uReported = 0;  // one bit per named program
  const u32 bit = id == CShaderBackEndGLES::kProgramBlur ? 1u : id == CShaderBackEndGLES::kProgramCopy ? 2u : 4u;
  if (!(s_uReported & bit)) {
    s_uReported |= bit;
    char line[96];
    std::snprintf(line, sizeof line, "shader program %s + %s cannot be built", vertexFile, fragmentFile);
    Log(line);
  }
  return false;
}

// --- Class bodies ------------------------------------------------------------------------

bool DepthPass(const CRenderCall& record) {
  // A record that is not accepted leaves before the colour mask is touched.
  if (!s_pDepthBinder || !CShaderDepth::AcceptsGL(record)) return false;
  // This overrides the mask ApplyBaseState chose from the record's flags, so it must come after
  // it; End switches all four channels back on.
  GLState::SetColorMask(0, 0, 0, 0);
  return ApplyBinder(s_pDepthBinder, record);
}

// Only kEnvMultiply uses the named program; the other modes draw with the default table's entry
// for the variant. The program must be current before any member of the set is used, because
// locations are looked up in the current program.
bool EnvMapApply(const CShaderEnvMap& shader, u32 variant, const CRenderCall& record) {
  if (shader.m_eEnvMode != CShaderEnvMap::kEnvMultiply) return CShaderBackEndGLES::ApplyDefault(variant, record);
  CRenderGLES* device = CRenderGLES::Get();
  // Texture slots 0 to 2 go to the units of the same number, which the three samplers below name.
  for (u32 unit = 0; unit < 3; ++unit) device->SetTexture(unit, record.m_apTextures[unit]);
  if (!CShaderBackEndGLES::UseEnvMapProgram()) return false;
  SEnvMapUniformsGLES& set = GetEnvMapUniformsGLES();
  if (record.m_pVertexStream) {
    set.m_Position.Bind(*record.m_pVertexStream, 0, false);
    set.m_UV0.Bind(*record.m_pVertexStream, 3, false);
    set.m_Normal.Bind(*record.m_pVertexStream, 1, false);
  }
  // No value is passed: the device supplies the matrix for this uniform.
  set.m_ModelViewProjection.Set();
  // The eye is the record's first auxiliary matrix (the camera's): its
  // position is a point, its up and left axes are directions.
  const Matrix43& eye = record.m_pAuxMatrix1 ? *record.m_pAuxMatrix1 : kMatrix43Identity;
  set.m_ViewPos.SetPoint(eye.Translation());
  set.m_ViewUp.SetDirection(eye.rows[1]);
  set.m_ViewLeft.SetDirection(eye.rows[0]);
  set.m_Texture0.Set(0);
  set.m_Texture1.Set(1);
  set.m_Texture2.Set(2);
  return true;
}

// The record's first projector decides: none draws as the default table
// would; a light map takes the light-map entry of the variant (lit and
// vertex-coloured records only) with its texture on unit 1; a drop shadow
// draws its own geometry, under a second projector's light map when the
// record names one. The projected textures replace what the binder bound.
bool LightMapApply(u32 variant, const CRenderCall& record) {
  const IRenderProjector* first = IRenderProjector::From(record.m_wpProjector[0].Get());
  CRenderGLES* device = CRenderGLES::Get();
  if (!first || !device) return CShaderBackEndGLES::ApplyDefault(variant, record);
  if (!first->IsDropShadow()) {
    // Variants 1 and 2 have a binder here. Variant 5 (1 + 4, dynamic light with alpha test) finds
    // null and is drawn by default entry 5, without the light map.
    CProgramBinderGLES* binder = CShaderBackEndGLES::GetLightMapBinder(variant);
    if (!binder) return CShaderBackEndGLES::ApplyDefault(variant, record);
    device->SetProjector(0, first);
    if (!ApplyBinder(binder, record)) return false;
    device->SetTexture(1, first->GetProjectedTexture());
    return true;
  }
  const IRenderProjector* second = IRenderProjector::From(record.m_wpProjector[1].Get());
  device->SetProjector(0, first);
  if (!second) {
    if (!ApplyBinder(s_pDropShadowBinder, record)) return false;
    device->SetTexture(0, first->GetProjectedTexture());
    return true;
  }
  // Projector slots and texture units run in parallel: the shadow takes 0, the light map under it
  // takes 1.
  device->SetProjector(1, second);
  if (!ApplyBinder(s_pLightMapDropShadowBinder, record)) return false;
  device->SetTexture(0, first->GetProjectedTexture());
  device->SetTexture(1, second->GetProjectedTexture());
  return true;
}

// The blend mode comes from the shader's own m_Call, not from a scene record. Depth test and
// writes stay off until EndCopy, also when the program is refused and this returns false.
bool CopyBegin(CShaderCopy& shader) {
  CShaderBackEndGLES::ApplyBlendMode(shader.m_Call);
  GLState::SetDepthMask(0);
  GLState::Disable(GL_DEPTH_TEST);
  if (!CShaderBackEndGLES::UseCopyProgram()) return false;
  GetCopyUniformsGLES().m_Texture0.Set(0);
  return true;
}

// Sets the same states as CopyBegin, then fills the blur's uniforms, which needs the blur program
// current.
bool BlurBegin(CShaderGaussianBlur& shader) {
  GLState::SetDepthMask(0);
  GLState::Disable(GL_DEPTH_TEST);
  CShaderBackEndGLES::ApplyBlendMode(shader.m_Call);
  if (!CShaderBackEndGLES::UseBlurProgram()) return false;
  SBlurUniformsGLES& set = GetBlurUniformsGLES();
  set.m_Texture0.Set(0);
  set.m_InvTextureDims.Set(shader.m_vStep);
  // m_uTaps serves twice: as the radius the shader reads and as the number of weights uploaded
  // from m_afWeights.
  set.m_Radius.Set(i32(shader.m_uTaps));
  set.m_Weights.Set(shader.m_uTaps, shader.m_afWeights);
  return true;
}

// Undoes the depth changes of CopyBegin and BlurBegin. Blending is left as it is, since
// ApplyBlendMode sets it either way on the next Begin.
void CopyEnd() {
  GLState::Enable(GL_DEPTH_TEST);
  GLState::SetDepthMask(1);
}

}  // namespace

// --- The back end -------------------------------------------------------------------------

CShaderBackEndGLES& CShaderBackEndGLES::Get() {
  static CShaderBackEndGLES s_BackEnd;
  return s_BackEnd;
}

// Picks the programs by shader kind. Tables and binders that already exist are kept, so further
// instances of a kind can call this cheaply. The copy and environment-map programs are not loaded
// here but by their first UseNamed call.
void CShaderBackEndGLES::BuildPrograms(CShader& shader) {
  // A device's build may load a named program into a new cache (the blur's
  // does): the sets must not trust locations and values of an earlier one.
  GetBlurUniformsGLES().m_bStale = 1;
  GetCopyUniformsGLES().m_bStale = 1;
  GetEnvMapUniformsGLES().m_bStale = 1;
  if (IsKindOf<CShaderGaussianBlur>(&shader)) {
    // Held by the cache from now on; after a release of the named programs
    // the blur's first use loads it again.
    if (CProgramCacheGLES* cache = Cache()) cache->Load(kProgramBlur, "copy.vsh", "gaussian_blur.fsh");
  } else if (IsKindOf<CShaderDepth>(&shader)) {
    if (!s_pDepthBinder) s_pDepthBinder = Make<CProgramBinderGLES_Pos>("default_pos.vsh", "default_pos.fsh");
  } else if (IsKindOf<CShaderEnvMap>(&shader)) {
    s_EnvMap.m_bBuilt = true;
  } else if (IsKindOf<CShaderLightMap>(&shader)) {
    BuildLightMapTable();
  } else {
    BuildDefaultTable();
  }
}

// The binders are shared, so releasing through one instance empties the table for the others of
// its kind too; their draws are refused until BuildPrograms runs again.
void CShaderBackEndGLES::ReleasePrograms(CShader& shader) {
  if (IsKindOf<CShaderDepth>(&shader)) {
    delete s_pDepthBinder;
    s_pDepthBinder = nullptr;
  } else if (IsKindOf<CShaderEnvMap>(&shader)) {
    s_EnvMap.Release();
  } else if (IsKindOf<CShaderLightMap>(&shader)) {
    ReleaseLightMapTable();
  } else {
    s_Default.Release();
  }
}

// The order matters: ApplyBaseState sets the depth mask from the record's flags, and
// ApplyBlendMode may then switch it off. The depth pass likewise overrides the colour mask while
// choosing its program. Swapping the steps would undo those overrides.
bool CShaderBackEndGLES::Begin(CShader& shader, CRenderCall& record) {
  ApplyBaseState(record);
  ApplyBlendMode(record);
  return shader.UseProgramGL(CShader::GetProgramIndex(record), record);
}

void CShaderBackEndGLES::End(CShader& shader, CRenderCall& record) {
  // DepthPass masks colour whatever the record's flags say, so RestoreBase, which looks only at
  // the flags, would miss it.
  if (IsKindOf<CShaderDepth>(&shader)) GLState::SetColorMask(1, 1, 1, 1);
  RestoreBase(record);
  // Both kinds can leave their own texture on unit 1; clearing it keeps that texture from staying
  // bound for later draws.
  if (IsKindOf<CShaderEnvMap>(&shader) || IsKindOf<CShaderLightMap>(&shader)) {
    if (CRenderGLES* device = CRenderGLES::Get()) device->SetTexture(1, nullptr);
  }
}

bool CShaderBackEndGLES::BeginCopy(CShader& shader) {
  // The blur's type record does not name the copy shader as its parent.
  if (auto* blur = KindCast<CShaderGaussianBlur>(&shader)) return BlurBegin(*blur);
  if (auto* copy = KindCast<CShaderCopy>(&shader)) return CopyBegin(*copy);
  return false;
}

void CShaderBackEndGLES::EndCopy(CShader& shader) {
  if (IsKindOf<CShaderGaussianBlur>(&shader) || IsKindOf<CShaderCopy>(&shader)) CopyEnd();
}

// The depth pass ignores the variant, as one position-only binder serves its records; the other
// kinds use it as a table index.
bool CShaderBackEndGLES::UseProgram(CShader& shader, u32 variant, CRenderCall& record) {
  if (IsKindOf<CShaderDepth>(&shader)) return DepthPass(record);
  if (auto* envMap = KindCast<CShaderEnvMap>(&shader)) return EnvMapApply(*envMap, variant, record);
  if (IsKindOf<CShaderLightMap>(&shader)) return LightMapApply(variant, record);
  return ApplyDefault(variant, record);
}

// Each state is set in both directions, so nothing carries over from the previous draw.
void CShaderBackEndGLES::ApplyBaseState(const CRenderCall& record) {
  const u32 flags = record.m_uFlags;
  const u32 rgb = (flags & RCF_NO_COLOR_WRITE) ? 0 : 1;
  // Alpha has its own flag: RCF_NO_COLOR_WRITE alone gives the mask 0, 0, 0, 1.
  GLState::SetColorMask(rgb, rgb, rgb, (flags & RCF_NO_ALPHA_WRITE) ? 0 : 1);
  if (flags & RCF_NO_DEPTH_TEST) {
    GLState::Disable(GL_DEPTH_TEST);
  } else {
    GLState::Enable(GL_DEPTH_TEST);
  }
  GLState::SetDepthMask((flags & RCF_NO_DEPTH_WRITE) ? 0 : 1);
  if (flags & RCF_TWO_SIDED) {
    GLState::Disable(GL_CULL_FACE);
  } else {
    GLState::Enable(GL_CULL_FACE);
  }
  // Two scratch matrices taken in turn: the device takes a world matrix
  // only when its address differs from the current one's.
  static Matrix43 s_aWorld[2];
  static u32 s_uNext = 0;
  Matrix43& world = s_aWorld[s_uNext];
  if (CShader::GetDrawWorld(record, world)) {
    // The slot is given up only when its matrix is handed over. If slot 0 went to the device last,
    // s_uNext is 1, so the next record writes slot 1: the current matrix is not overwritten and
    // the address differs. When GetDrawWorld returns false, the device keeps its world matrix.
    s_uNext ^= 1;
    if (CRenderGLES* device = CRenderGLES::Get()) device->SetWorld(&world);
  }
}

void CShaderBackEndGLES::ApplyBlendMode(const CRenderCall& record) {
  const SBlendMode* mode = (record.m_uFlags & RCF_TRANSPARENT) ? GetBlendMode(record.m_eBlendMode) : nullptr;
  if (!mode) {
    GLState::Disable(GL_BLEND);
    return;
  }
  GLState::Enable(GL_BLEND);
  GLState::SetBlendFuncCached(GLBlendFactor(mode->m_eSource), GLBlendFactor(mode->m_eDestination));
  // Only ever switches depth writes off, so it relies on an earlier step to have set the mask.
  if (mode->m_bNoDepthWrite) GLState::SetDepthMask(0);
}

// Indexes 20 to 31 pass the range test but have no entry: 21 (16 + 4 + 1) reaches a null binder
// and returns false, as 32 does through the test itself.
bool CShaderBackEndGLES::ApplyDefault(u32 index, const CRenderCall& record) {
  if (index >= kTableSize) return false;
  return ApplyBinder(s_Default.m_apBinders[index], record);
}

bool CShaderBackEndGLES::UseCopyProgram() {
  return UseNamed(kProgramCopy, "copy.vsh", "copy.fsh", GetCopyUniformsGLES());
}

// Id and file names must match the load in BuildPrograms, or the program used would depend on
// which of the two ran first.
bool CShaderBackEndGLES::UseBlurProgram() {
  return UseNamed(kProgramBlur, "copy.vsh", "gaussian_blur.fsh", GetBlurUniformsGLES());
}

bool CShaderBackEndGLES::UseEnvMapProgram() {
  return UseNamed(kProgramEnvMap, "envmap.vsh", "envmap_modulate.fsh", GetEnvMapUniformsGLES());
}

CProgramBinderGLES* CShaderBackEndGLES::GetDefaultBinder(u32 index) {
  return index < kTableSize ? s_Default.m_apBinders[index] : nullptr;
}

CProgramBinderGLES* CShaderBackEndGLES::GetLightMapBinder(u32 index) {
  return index < kTableSize ? s_LightMap.m_apBinders[index] : nullptr;
}

}  // namespace vost
