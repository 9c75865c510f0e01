/*
 * Turns a render record into Metal device state, a current program and its uniforms. Begin sets
 * the state from the record's flags and passes on the record's program variant; UseProgram then
 * takes the depth, light-map or default path, and End puts state back after the draw. Copies and
 * blurs have no record and go through BeginCopy and EndCopy instead. The program objects sit in
 * file-wide tables shared between shaders, so BuildPrograms must have run before a draw finds its
 * table entry, while the depth, copy and blur objects are made on first use.
 */
#include "metal/ShaderMETAL.h"

#include "foundation/FourCC.h"
#include "foundation/MathConstants.h"
#include "metal/ProgramCacheMETAL.h"
#include "metal/ProgramTablesMETAL.h"
#include "metal/RenderMETAL.h"
#include "render/RenderCall.h"
#include "render/RenderProjector.h"
#include "render/Shader.h"
#include "render/ShaderCopy.h"
#include "render/ShaderDepth.h"
#include "render/ShaderGaussianBlur.h"
#include "render/ShaderLightMap.h"

#include <new>

namespace vost {

namespace {

// Indexed by EUniform, so the two orders must match: kPoint is 5 and finds v4Point, kTexture0 is 8
// and finds mtxTex0. Moving a name alone would send values to the wrong uniform.
constexpr const char* kUniformNames[] = {
    "ModelViewProjection", "v4Color",   "v2TranslateUV0", "v2ScaleUV0", "v3ViewPos", "v4Point",
    "v3Ambient",           "v3Diffuse", "mtxTex0",        "mtxTex1"};
// Indexed by EAttribute, in step with the stream slots below and with the `wanted` list in Use.
constexpr const char* kAttributeNames[] = {"position", "normal", "color", "uv0"};
// The stream component each attribute takes.
constexpr u32 kAttributeSlots[] = {0, 1, 2, 3};

using D = CDefaultProgramMETAL;

// The plain classes take the UV set only when textured, the animated ones regardless. A lit class
// gives 0x1 | 0x4 | 0x20 = 0x25 when textured and 0x21 when not.
u32 BindsOf(EDefaultProgramClass kind, bool textured) {
  const u32 uv = textured ? u32(D::kUV0) : 0u;
  switch (kind) {
    case kProgramUniformColor:
      return uv | D::kRecordColor;
    case kProgramLit:
      return D::kNormal | uv | D::kLighting;
    case kProgramVertexColor:
      return D::kColor | uv | D::kRecordColor;
    case kProgramUVAnimUniformColor:
      return D::kUV0 | D::kRecordColor | D::kUVAnimation;
    case kProgramUVAnimLit:
      return D::kNormal | D::kUV0 | D::kLighting | D::kRecordColor | D::kUVAnimation;
    case kProgramUVAnimVertexColor:
      return D::kColor | D::kUV0 | D::kRecordColor | D::kUVAnimation;
  }
  return 0;
}

// Indexed by ELightMapProgram. The two drop-shadow entries bind no UV set and rely on texture
// matrices; the last needs both matrices because it samples two projected textures.
constexpr u32 kLightMapBinds[kLightMapProgramCount] = {
    D::kNormal | D::kUV0 | D::kLighting | D::kTextureMatrix0,
    D::kColor | D::kUV0 | D::kRecordColor | D::kTextureMatrix0,
    D::kColor | D::kTextureMatrix0,
    D::kColor | D::kTextureMatrix0 | D::kTextureMatrix1,
};

// A null entry means a variant the engine's table leaves empty, a failed allocation or a table not
// built; UseDefault answers false for each of them.
CDefaultProgramMETAL* s_apDefault[kDefaultProgramVariants] = {};
bool s_bDefaultBuilt = false;
CDefaultProgramMETAL* s_apLightMap[kLightMapProgramCount] = {};
CDefaultProgramMETAL* s_pDepth = nullptr;
CDefaultProgramMETAL* s_pCopy = nullptr;
CDefaultProgramMETAL* s_pBlur = nullptr;

CProgramCache* Cache() {
  CRenderMETAL* device = CRenderMETAL::Get();
  return device ? &device->GetProgramCache() : nullptr;
}

void BuildDefaultTable() {
  if (s_bDefaultBuilt) return;
  // Set before the loop, whatever its outcome: an entry that could not be allocated stays null
  // until ReleaseDefaultTable clears the flag and a new build runs.
  s_bDefaultBuilt = true;
  for (u32 variant = 0; variant < kDefaultProgramVariants; ++variant) {
    const SDefaultProgramEntry* entry = vost::GetDefaultProgram(variant);
    if (!entry) continue;
    // Variants 0 to 15 are built as textured, 16 and up as untextured.
    s_apDefault[variant] = new (std::nothrow)
        CDefaultProgramMETAL(entry->m_pVertex, entry->m_pFragment, BindsOf(entry->m_eClass, variant < 16));
  }
}

// The table is shared and not counted: one release empties it for every shader that draws from it,
// until the next BuildPrograms fills it again.
void ReleaseDefaultTable() {
  for (CDefaultProgramMETAL*& program : s_apDefault) {
    delete program;
    program = nullptr;
  }
  s_bDefaultBuilt = false;
  // The named programs belong to the device's cache, which goes with the
  // device that releases its default programs last.
  for (CDefaultProgramMETAL** named : {&s_pDepth, &s_pCopy, &s_pBlur}) {
    delete *named;
    *named = nullptr;
  }
}

void BuildLightMapTable() {
  for (u32 i = 0; i < kLightMapProgramCount; ++i) {
    // Only empty slots are filled, so a repeated build keeps the existing objects and retries
    // those whose allocation failed.
    if (s_apLightMap[i]) continue;
    const SProgramNames& names = GetLightMapProgram(ELightMapProgram(i));
    s_apLightMap[i] = new (std::nothrow) CDefaultProgramMETAL(names.m_pVertex, names.m_pFragment, kLightMapBinds[i]);
  }
}

void ReleaseLightMapTable() {
  for (CDefaultProgramMETAL*& program : s_apLightMap) {
    delete program;
    program = nullptr;
  }
}

// A named program's object, made on first use.
CDefaultProgramMETAL* Named(CDefaultProgramMETAL*& object, u32 id, u32 binds) {
  if (!object) {
    // The id must be one that FindNamedProgram knows, since its entry is read straight away.
    const SNamedProgram* named = FindNamedProgram(id);
    object = new (std::nothrow) CDefaultProgramMETAL(named->m_Names.m_pVertex, named->m_Names.m_pFragment, binds, id);
  }
  return object;
}

bool UseDefault(u32 variant, const CRenderCall& record) {
  CDefaultProgramMETAL* program = variant < kDefaultProgramVariants ? s_apDefault[variant] : nullptr;
  return program && program->Use(record);
}

// The record's first projector decides (its object, when it still lives):
// none draws as the default table would; a drop shadow draws its own
// program, under a second projector's light map when there is one; a light
// map takes the light-map program of variants 1 and 2 with its texture on
// unit 1.
bool LightMapUse(u32 variant, const CRenderCall& record) {
  CRenderMETAL* device = CRenderMETAL::Get();
  const IRenderProjector* first = IRenderProjector::From(record.m_wpProjector[0].Get());
  // The fallback needs the default table, which building a light-map shader does not fill; another
  // shader must have built it.
  if (!first || !device) return UseDefault(variant, record);
  if (first->IsDropShadow()) {
    const IRenderProjector* second = IRenderProjector::From(record.m_wpProjector[1].Get());
    CDefaultProgramMETAL* program = s_apLightMap[second ? kLightMapWithDropShadow : kLightMapDropShadow];
    // Checked before the device's texture matrices are touched, so a missing program leaves them
    // as they were. There is no fallback to the default table here.
    if (!program || !program->GetProgram()) return false;
    // The matrices must be set before Use, which copies them into the program's uniforms.
    device->SetTextureMatrix(0, first);
    if (second) device->SetTextureMatrix(1, second);
    if (!program->Use(record)) return false;
    // Must follow Use, which binds unit 0 to the record's own texture; the shadow's texture
    // replaces it there.
    device->SetTexture(0, first->GetProjectedTexture());
    if (second) device->SetTexture(1, second->GetProjectedTexture());
    return true;
  }
  CDefaultProgramMETAL* program = variant == 1   ? s_apLightMap[kLightMapLit]
                                  : variant == 2 ? s_apLightMap[kLightMapVertexColor]
                                                 : nullptr;
  // Variants other than 1 and 2, and a light-map program that could not be built, draw without the
  // light map.
  if (!program || !program->GetProgram()) return UseDefault(variant, record);
  device->SetTextureMatrix(0, first);
  if (!program->Use(record)) return false;
  // Unit 0 keeps the record's texture that Use bound, so the light map goes beside it on unit 1.
  device->SetTexture(1, first->GetProjectedTexture());
  return true;
}

bool DepthUse(const CRenderCall& record) {
  CRenderMETAL* device = CRenderMETAL::Get();
  if (!device || !CShaderDepth::AcceptsMetal(record)) return false;
  // Overrides what Begin set from the record's flags: a depth draw tests and writes depth even for
  // a record that asks for neither.
  device->EnableDepthTest(true);
  device->SetFlag(true);
  CDefaultProgramMETAL* program = Named(s_pDepth, FourCC("DPTH"), 0);
  return program && program->Use(record);
}

bool CopyBegin(CShader& shader) {
  CRenderMETAL* device = CRenderMETAL::Get();
  if (!device) return false;
  // A full-screen draw neither tests nor writes depth; EndCopy turns both back on.
  device->EnableDepthTest(false);
  device->SetFlag(false);
  auto* blur = KindCast<CShaderGaussianBlur>(&shader);
  if (!blur) {
    CDefaultProgramMETAL* copy = Named(s_pCopy, FourCC("COPY"), 0);
    CMETALProgram* program = copy ? copy->GetProgram() : nullptr;
    return program && device->GetProgramCache().Use(*program) >= 0;
  }
  // With no record to read, blending comes from the blur shader's own call.
  device->SetModeWord((blur->m_Call.m_uFlags & RCF_TRANSPARENT) != 0, blur->m_Call.m_eBlendMode);
  CDefaultProgramMETAL* object = Named(s_pBlur, FourCC("GAUS"), 0);
  CMETALProgram* program = object ? object->GetProgram() : nullptr;
  if (!program) return false;
  // Comes before the uniforms, because the setters take only an offset and so write for the
  // current program.
  device->GetProgramCache().Use(*program);
  // Each uniform is written when the program declares it.
  if (const i32 step = program->GetUniformIndex("vecInvTextureDims"); step >= 0) {
    device->SetVec2Uniform(u32(step), blur->m_vStep);
  }
  if (const i32 taps = program->GetUniformIndex("radius"); taps >= 0)
    device->SetIntUniform(u32(taps), i32(blur->m_uTaps));
  // The tap count is also the array's length, so m_afWeights must hold at least m_uTaps values.
  if (const i32 weights = program->GetUniformIndex("aWeights"); weights >= 0) {
    device->SetFloatArrayUniform(u32(weights), blur->m_uTaps, blur->m_afWeights);
  }
  return true;
}

}  // namespace

// --- Program objects ---------------------------------------------------------------------------

CDefaultProgramMETAL::CDefaultProgramMETAL(const char* vertex, const char* fragment, u32 binds, u32 id)
    : m_pVertex(vertex), m_pFragment(fragment), m_uBinds(binds), m_uId(id) {
  CProgramCache* cache = Cache();
  // The only place an anonymous program is built, so the device must exist by now; otherwise the
  // object stays without a program. A named one is left to GetProgram.
  if (cache && id == 0) m_pProgram = CMETALProgram::Build(*cache, 0, vertex, fragment);
}

CMETALProgram* CDefaultProgramMETAL::GetProgram() {
  if (m_uId == 0) return m_pProgram;
  CProgramCache* cache = Cache();
  // A held id answers its program without looking at the names.
  return cache ? CMETALProgram::Build(*cache, m_uId, m_pVertex, m_pFragment) : nullptr;
}

// A name the program lacks leaves a negative index, which Use tests before it writes a uniform.
void CDefaultProgramMETAL::Resolve(CMETALProgram& program) {
  m_pResolved = &program;
  for (u32 i = 0; i < kAttributeCount; ++i) m_aiAttribute[i] = program.GetAttributeIndex(kAttributeNames[i]);
  for (u32 i = 0; i < kUniformCount; ++i) m_aiUniform[i] = program.GetUniformIndex(kUniformNames[i]);
}

bool CDefaultProgramMETAL::Use(const CRenderCall& record) {
  CRenderMETAL* device = CRenderMETAL::Get();
  CMETALProgram* program = GetProgram();
  if (!device || !program) return false;
  device->GetProgramCache().Use(*program);
  // A named program is fetched anew on each use and may be a different object, so the indices are
  // looked up again whenever the pointer changes.
  if (m_pResolved != program) Resolve(*program);
  // Without a stream no attribute or uniform is written, but the program is current, the texture
  // is still bound and the answer is true.
  if (const CVertexStream* stream = record.m_pVertexStream) {
    // The position is wanted by every program; the others are masked bits, where any non-zero
    // value counts as yes.
    const u32 wanted[kAttributeCount] = {1, m_uBinds & kNormal, m_uBinds & kColor, m_uBinds & kUV0};
    for (u32 i = 0; i < kAttributeCount; ++i) {
      if (wanted[i]) device->SetVertexStream(*stream, kAttributeSlots[i], m_aiAttribute[i]);
    }
    const auto offset = [this](EUniform uniform) { return m_aiUniform[uniform]; };
    if (offset(kMVP) >= 0) device->UpdateMatrices(u32(offset(kMVP)));
    if ((m_uBinds & kRecordColor) && offset(kColorUniform) >= 0) {
      device->SetVec4Uniform(u32(offset(kColorUniform)), record.m_Color);
    }
    if (m_uBinds & kUVAnimation) {
      // A record without RCF_UVANIM still gets values, offset 0,0 and scale 1,1, so that its
      // coordinates stay unchanged.
      const bool animated = (record.m_uFlags & RCF_UVANIM) != 0;
      if (offset(kTranslateUV) >= 0) {
        device->SetVec2Uniform(u32(offset(kTranslateUV)), animated ? record.m_vUVOffset : Vec2{0, 0});
      }
      if (offset(kScaleUV) >= 0)
        device->SetVec2Uniform(u32(offset(kScaleUV)), animated ? record.m_vUVScale : Vec2{1, 1});
    }
    if (m_uBinds & kLighting) {
      // As the OpenGL ES programs are lit: the eye is the record's viewer
      // matrix, it and light 0 in the drawn object's space.
      if (offset(kViewPos) >= 0 && record.m_pAuxMatrix1) {
        device->SetUniformLightViewPos(u32(offset(kViewPos)), record.m_pAuxMatrix1->Translation());
      }
      if (offset(kPoint) >= 0) {
        float point[4];
        device->GetLightViewVector(point, 0);
        device->SetVec2UniformPartial(u32(offset(kPoint)), point);
      }
      // Context colour 0 of the record goes with the ambient term and colour 1 with the diffuse
      // one, both for light 0.
      if (offset(kAmbient) >= 0) device->SetUniformLightAmbient(u32(offset(kAmbient)), 0, record.m_aContextColors[0]);
      if (offset(kDiffuse) >= 0) device->SetUniformLightDiffuse(u32(offset(kDiffuse)), 0, record.m_aContextColors[1]);
    }
    if ((m_uBinds & kTextureMatrix0) && offset(kTexture0) >= 0)
      device->SetUniformTextureMatrix(u32(offset(kTexture0)), 0);
    if ((m_uBinds & kTextureMatrix1) && offset(kTexture1) >= 0)
      device->SetUniformTextureMatrix(u32(offset(kTexture1)), 1);
  }
  device->SetTexture(0, record.m_apTextures[0]);
  return true;
}

// --- The back end -------------------------------------------------------------------------------

CShaderBackEndMETAL& CShaderBackEndMETAL::Get() {
  static CShaderBackEndMETAL s_BackEnd;
  return s_BackEnd;
}

CDefaultProgramMETAL* CShaderBackEndMETAL::GetDefaultProgram(u32 variant) {
  return variant < kDefaultProgramVariants ? s_apDefault[variant] : nullptr;
}

CDefaultProgramMETAL* CShaderBackEndMETAL::GetLightMapProgram(u32 index) {
  return index < kLightMapProgramCount ? s_apLightMap[index] : nullptr;
}

void CShaderBackEndMETAL::BuildPrograms(CShader& shader) {
  // The depth, copy and blur programs are made the first time they draw.
  if (IsKindOf<CShaderDepth>(&shader) || IsKindOf<CShaderGaussianBlur>(&shader)) return;
  if (IsKindOf<CShaderLightMap>(&shader)) {
    BuildLightMapTable();
  } else {
    BuildDefaultTable();
  }
}

void CShaderBackEndMETAL::ReleasePrograms(CShader& shader) {
  if (IsKindOf<CShaderDepth>(&shader) || IsKindOf<CShaderGaussianBlur>(&shader)) return;
  if (IsKindOf<CShaderLightMap>(&shader)) {
    ReleaseLightMapTable();
  } else {
    ReleaseDefaultTable();
  }
}

bool CShaderBackEndMETAL::Begin(CShader& shader, CRenderCall& record) {
  CRenderMETAL* device = CRenderMETAL::Get();
  if (!device) return false;
  const u32 flags = record.m_uFlags;
  // Red, green and blue share one flag while alpha has its own, so a record can write colour and
  // leave the target's alpha alone.
  const bool rgb = !(flags & RCF_NO_COLOR_WRITE);
  device->SetColorWriteMask(rgb, rgb, rgb, !(flags & RCF_NO_ALPHA_WRITE));
  device->EnableDepthTest(!(flags & RCF_NO_DEPTH_TEST));
  device->SetFlag(!(flags & RCF_NO_DEPTH_WRITE));
  device->SetState((flags & RCF_TWO_SIDED) ? kMTLCullModeNone : kMTLCullModeBack);
  // Two scratch matrices taken in turn: the device takes a world matrix
  // only when its address differs from the current one's.
  static Matrix43 s_aWorld[2];
  static u32 s_uNext = 0;
  Matrix43& world = s_aWorld[s_uNext];
  // The turn passes only when the matrix was handed over. After slot 0 is given to the device,
  // later attempts write into slot 1 until one succeeds, so the matrix the device holds is not
  // overwritten.
  if (CShader::GetDrawWorld(record, world)) {
    s_uNext ^= 1;
    device->SetWorld(&world);
  }
  if (flags & RCF_TRANSPARENT) {
    device->SetModeWord(true, record.m_eBlendMode);
  } else {
    // The record's blend mode is ignored unless it is flagged transparent.
    device->SetModeWord(false, kBlendModeNone);
  }
  return shader.UseProgramMetal(CShader::GetProgramIndex(record), record);
}

void CShaderBackEndMETAL::End(CShader& shader, CRenderCall& record) {
  CRenderMETAL* device = CRenderMETAL::Get();
  if (!device) return;
  const u32 flags = record.m_uFlags;
  if (flags & RCF_NO_DEPTH_TEST) device->EnableDepthTest(true);
  if (flags & RCF_NO_COLOR_WRITE) device->SetColorWriteMask(true, true, true, true);
  // Depth writes also come back on after a transparent record of blend mode 2, even when its flags
  // did not turn them off.
  if ((flags & RCF_NO_DEPTH_WRITE) || ((flags & RCF_TRANSPARENT) && record.m_eBlendMode == 2)) device->SetFlag(true);
  // The projectors were set for this record only and may not outlive it.
  if (IsKindOf<CShaderLightMap>(&shader)) {
    device->SetTextureMatrix(0, nullptr);
    device->SetTextureMatrix(1, nullptr);
  }
}

bool CShaderBackEndMETAL::BeginCopy(CShader& shader) {
  // The blur's type record does not name the copy shader as its parent.
  if (!IsKindOf<CShaderGaussianBlur>(&shader) && !IsKindOf<CShaderCopy>(&shader)) return false;
  return CopyBegin(shader);
}

void CShaderBackEndMETAL::EndCopy(CShader& shader) {
  CRenderMETAL* device = CRenderMETAL::Get();
  if (!device || (!IsKindOf<CShaderGaussianBlur>(&shader) && !IsKindOf<CShaderCopy>(&shader))) return;
  device->EnableDepthTest(true);
  device->SetFlag(true);
}

bool CShaderBackEndMETAL::UseProgram(CShader& shader, u32 variant, CRenderCall& record) {
  // The depth shader ignores the variant, having a single program; a shader that is neither depth
  // nor light map draws from the default table.
  if (IsKindOf<CShaderDepth>(&shader)) return DepthUse(record);
  if (IsKindOf<CShaderLightMap>(&shader)) return LightMapUse(variant, record);
  return UseDefault(variant, record);
}

}  // namespace vost
