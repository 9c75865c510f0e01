/*
 * Feeds render calls to GLES shader programs, with one binder class for each combination of
 * inputs. A constructor loads the program through the device's cache and looks up the locations
 * its Apply will need. Apply makes the program current with Use(), then sends the matrix, colours,
 * vertex attributes and textures of one record, and returns false if the program cannot be used.
 * The dynamic-light binders leave matrix, attributes and light to a shared SDynLightUniformsGLES
 * block. Values that seldom change, such as sampler units and the UV animation, are remembered in
 * the binder and sent only when needed.
 */
#include "gles/ProgramBinderGLES.h"

#include "gles/GLES.h"
#include "gles/ProgramCacheGLES.h"
#include "render/RenderCall.h"
#include "render/VertexStream.h"

namespace vost {

namespace {

// Attribute kinds of a vertex stream's format.
constexpr u32 kAttribPosition = 0;
constexpr u32 kAttribNormal = 1;
constexpr u32 kAttribColor = 2;
constexpr u32 kAttribUV0 = 3;

// Asks for the device on each call and keeps no pointer; null when there is no device or it has no
// cache.
CProgramCacheGLES* Cache() {
  CRenderGLES* device = CRenderGLES::Get();
  return device ? device->GetProgramCache() : nullptr;
}

// Gives -1 without a program or cache. That is also GL's answer for a uniform the program lacks,
// and GL ignores uniform calls at location -1.
i32 UniformOf(const CProgramGLES* program, const char* name) {
  CProgramCacheGLES* cache = Cache();
  return program && cache ? cache->GetUniformLocation(program, name) : -1;
}

i32 AttribOf(const CProgramGLES* program, const char* name) {
  CProgramCacheGLES* cache = Cache();
  return program && cache ? cache->GetAttribLocation(program, name) : -1;
}

// An attribute the program lacks, or a record without a vertex stream, is passed over. The sign
// test has to come before the cast, which would turn -1 into 4294967295. The device is used
// unchecked here, so one must exist by the time a record is applied.
void Bind(const CRenderCall& record, u32 kind, i32 location, bool normalised) {
  if (location < 0 || !record.m_pVertexStream) return;
  CRenderGLES::Get()->BindVertexAttrib(*record.m_pVertexStream, kind, u32(location), normalised);
}

}  // namespace

// --- The dynamic-light block ------------------------------------------------------------

void SDynLightUniformsGLES::Init(const CProgramGLES* program, bool uv) {
  m_iModelViewProjection = UniformOf(program, "u_ModelViewProjection");
  m_iPosition = AttribOf(program, "attribPos");
  // Without uv the location stays -1, so Apply can bind UV0 unconditionally and Bind skips it.
  m_iUV0 = uv ? AttribOf(program, "attribUV0") : -1;
  m_iNormal = AttribOf(program, "attribNormal");
  m_iViewPos = UniformOf(program, "u_v3ViewPos");
  m_Light.m_iPoint = UniformOf(program, "u_v4Point");
  m_Light.m_iAttenuation = UniformOf(program, "u_v3Attenuation");
  m_Light.m_iSpecular = UniformOf(program, "u_v3Specular");
  m_Light.m_iDiffuse = UniformOf(program, "u_v3Diffuse");
  m_Light.m_iAmbient = UniformOf(program, "u_v3Ambient");
  // The copy handed to SetMatrixUniform starts from known values.
  for (float& f : m_afModelViewProjection) f = 0.0f;
}

// Needs the owning binder's program to be current, so the binders call Use() first. A record
// without an auxiliary matrix leaves the eye uniform at whatever the program last received.
void SDynLightUniformsGLES::Apply(const CRenderCall& record) {
  CRenderGLES* device = CRenderGLES::Get();
  device->SetMatrixUniform(m_iModelViewProjection, m_afModelViewProjection);
  Bind(record, kAttribPosition, m_iPosition, false);
  Bind(record, kAttribUV0, m_iUV0, false);
  // Context colours 0, 1 and 2 are the ambient, diffuse and specular materials. They go into
  // m_Light before SetLightUniforms, which gets the locations and the materials in that one
  // argument.
  m_Light.m_AmbientMaterial = record.m_aContextColors[0];
  m_Light.m_DiffuseMaterial = record.m_aContextColors[1];
  m_Light.m_SpecularMaterial = record.m_aContextColors[2];
  // The eye is the record's first auxiliary matrix (the camera's).
  if (record.m_pAuxMatrix1) GLES::Uniform3fCached(m_iViewPos, record.m_pAuxMatrix1->Translation(), nullptr);
  device->SetLightUniforms(m_Light, 0);
  // Normals are bound as normalised, unlike positions and UVs, so GL scales integer components to
  // the unit range; float components are not affected.
  Bind(record, kAttribNormal, m_iNormal, true);
}

// --- The base ----------------------------------------------------------------------------

CProgramBinderGLES::CProgramBinderGLES(const char* vertexFile, const char* fragmentFile)
    : m_pProgram(Cache() ? Cache()->Load(vertexFile, fragmentFile) : nullptr) {}

// Derived constructors call this once per name and keep the result, so Apply does no lookups by
// name.
i32 CProgramBinderGLES::Uniform(const char* name) const { return UniformOf(m_pProgram, name); }

i32 CProgramBinderGLES::Attrib(const char* name) const { return AttribOf(m_pProgram, name); }

// The program is tested first, so a binder whose load failed never reaches the cache. Every Apply
// starts here because GL writes uniforms into the current program: sent earlier, they would land
// in another binder's.
bool CProgramBinderGLES::Use() { return m_pProgram && Cache()->Use(m_pProgram) != -1; }

// With everyTime, null is passed in place of the binder's own copy of the matrix. The two
// drop-shadow binders ask for that; the others pass the copy.
void CProgramBinderGLES::SendModelViewProjection(bool everyTime) {
  CRenderGLES::Get()->SetMatrixUniform(m_iModelViewProjection, everyTime ? nullptr : m_afModelViewProjection);
}

void CProgramBinderGLES::BindAttrib(const CRenderCall& record, u32 kind, i32 location, bool normalised) {
  Bind(record, kind, location, normalised);
}

// A record without RCF_UVANIM counts as offset 0, 0 and scale 1, 1, which undoes what an animated
// record left in the program. After an offset of 0.5, 0 a plain record sends 0, 0 once, and the
// plain records after it send nothing.
void CProgramBinderGLES::SendUVAnimation(const CRenderCall& record) {
  const bool animated = (record.m_uFlags & RCF_UVANIM) != 0;
  const Vec2 offset = animated ? record.m_vUVOffset : Vec2{0, 0};
  const Vec2 scale = animated ? record.m_vUVScale : Vec2{1, 1};
  // Uniform values stay with the program between draws, so an unchanged offset needs no call.
  // Offset and scale are tested apart, since either can change alone.
  if (!(offset == m_vTranslateCache)) {
    m_vTranslateCache = offset;
    GLES::Uniform2f(m_iTranslateUV, &offset);
  }
  if (!(scale == m_vScaleCache)) {
    m_vScaleCache = scale;
    GLES::Uniform2f(m_iScaleUV, &scale);
  }
}

// Sampler i reads texture unit i, the same pairing BindTextures uses. The assignment stays in the
// program, so one pass is enough, but it must run after Use(). The count of later calls is
// ignored, so each binder has to pass its full number of textures the first time.
void CProgramBinderGLES::SendSamplersOnce(u32 count) {
  if (m_bSamplersSet) return;
  for (u32 i = 0; i < count; ++i) GLES::Uniform1i(m_aiSampler[i], i32(i));
  m_bSamplersSet = true;
}

// Texture slot i of the record goes to unit i. The count should match the one given to
// SendSamplersOnce, or a sampler would read whatever an earlier draw left on its unit.
void CProgramBinderGLES::BindTextures(const CRenderCall& record, u32 count) {
  for (u32 i = 0; i < count; ++i) CRenderGLES::Get()->SetTexture(i, record.m_apTextures[i]);
}

// --- Uniform and vertex colours ---------------------------------------------------------------

CProgramBinderGLES_UColor::CProgramBinderGLES_UColor(const char* vertexFile, const char* fragmentFile)
    : CProgramBinderGLES(vertexFile, fragmentFile) {
  // Without a program there is nothing to look up. The locations are not needed either, as Apply
  // stops at Use(). The other constructors follow the same rule.
  if (!m_pProgram) return;
  m_iModelViewProjection = Uniform("u_ModelViewProjection");
  m_iColor = Uniform("u_color");
  m_aiSampler[0] = Uniform("u_texture0");
  m_iPosition = Attrib("attribPos");
  m_iUV0 = Attrib("attribUV0");
}

// False comes back before anything of the record is sent, so a failed program changes no attribute
// or texture. The order after Use() is free, as each step sets separate state.
bool CProgramBinderGLES_UColor::Apply(const CRenderCall& record) {
  if (!Use()) return false;
  SendModelViewProjection();
  BindAttrib(record, kAttribPosition, m_iPosition, false);
  BindAttrib(record, kAttribUV0, m_iUV0, false);
  SendSamplersOnce(1);
  GLES::Uniform4f(m_iColor, &record.m_Color);
  BindTextures(record, 1);
  return true;
}

CProgramBinderGLES_VColor::CProgramBinderGLES_VColor(const char* vertexFile, const char* fragmentFile)
    : CProgramBinderGLES(vertexFile, fragmentFile) {
  if (!m_pProgram) return;
  m_iModelViewProjection = Uniform("u_ModelViewProjection");
  m_iColor = Uniform("u_color");
  m_aiSampler[0] = Uniform("u_texture0");
  m_iPosition = Attrib("attribPos");
  m_iColorAttrib = Attrib("attribColor");
  m_iUV0 = Attrib("attribUV0");
}

bool CProgramBinderGLES_VColor::Apply(const CRenderCall& record) {
  if (!Use()) return false;
  SendModelViewProjection();
  GLES::Uniform4f(m_iColor, &record.m_Color);
  BindAttrib(record, kAttribPosition, m_iPosition, false);
  // Normalised, so a colour stored as unsigned bytes arrives as 0 to 1, with 255 as 1.0. The
  // record's uniform colour is sent as well.
  BindAttrib(record, kAttribColor, m_iColorAttrib, true);
  BindAttrib(record, kAttribUV0, m_iUV0, false);
  SendSamplersOnce(1);
  BindTextures(record, 1);
  return true;
}

CProgramBinderGLES_UVAnimUColor::CProgramBinderGLES_UVAnimUColor(const char* vertexFile, const char* fragmentFile)
    : CProgramBinderGLES(vertexFile, fragmentFile) {
  if (!m_pProgram) return;
  m_iModelViewProjection = Uniform("u_ModelViewProjection");
  m_iColor = Uniform("u_color");
  // These two locations are what SendUVAnimation writes to; a binder that calls it has to fill
  // them in first.
  m_iTranslateUV = Uniform("u_v2TranslateUV0");
  m_iScaleUV = Uniform("u_v2ScaleUV0");
  m_aiSampler[0] = Uniform("u_texture0");
  m_iPosition = Attrib("attribPos");
  m_iUV0 = Attrib("attribUV0");
}

bool CProgramBinderGLES_UVAnimUColor::Apply(const CRenderCall& record) {
  if (!Use()) return false;
  SendModelViewProjection();
  BindAttrib(record, kAttribPosition, m_iPosition, false);
  BindAttrib(record, kAttribUV0, m_iUV0, false);
  // Called for plain records too, so that an earlier animation does not carry over to them.
  SendUVAnimation(record);
  SendSamplersOnce(1);
  GLES::Uniform4f(m_iColor, &record.m_Color);
  BindTextures(record, 1);
  return true;
}

CProgramBinderGLES_UVAnimVColor::CProgramBinderGLES_UVAnimVColor(const char* vertexFile, const char* fragmentFile)
    : CProgramBinderGLES(vertexFile, fragmentFile) {
  if (!m_pProgram) return;
  m_iModelViewProjection = Uniform("u_ModelViewProjection");
  m_iColor = Uniform("u_color");
  m_iTranslateUV = Uniform("u_v2TranslateUV0");
  m_iScaleUV = Uniform("u_v2ScaleUV0");
  m_aiSampler[0] = Uniform("u_texture0");
  m_iPosition = Attrib("attribPos");
  m_iColorAttrib = Attrib("attribColor");
  m_iUV0 = Attrib("attribUV0");
}

bool CProgramBinderGLES_UVAnimVColor::Apply(const CRenderCall& record) {
  if (!Use()) return false;
  SendModelViewProjection();
  GLES::Uniform4f(m_iColor, &record.m_Color);
  BindAttrib(record, kAttribPosition, m_iPosition, false);
  BindAttrib(record, kAttribColor, m_iColorAttrib, true);
  BindAttrib(record, kAttribUV0, m_iUV0, false);
  // Comes after Use() because it may write uniforms; its cached pair belongs to this binder alone.
  SendUVAnimation(record);
  SendSamplersOnce(1);
  BindTextures(record, 1);
  return true;
}

// --- Dynamic light ------------------------------------------------------------------------------

CProgramBinderGLES_DynLight::CProgramBinderGLES_DynLight(const char* vertexFile, const char* fragmentFile)
    : CProgramBinderGLES(vertexFile, fragmentFile) {
  if (!m_pProgram) return;
  // The block does its own lookups of matrix, position, normal and UV0, so the binder's own
  // members for those are not set. True asks for UV0, which the texture needs.
  m_Block.Init(m_pProgram, true);
  m_aiSampler[0] = Uniform("u_texture0");
}

bool CProgramBinderGLES_DynLight::Apply(const CRenderCall& record) {
  if (!Use()) return false;
  // Stands in for SendModelViewProjection and the BindAttrib calls of the unlit binders; only the
  // textures are left to do.
  m_Block.Apply(record);
  SendSamplersOnce(1);
  BindTextures(record, 1);
  return true;
}

CProgramBinderGLES_UVAnimDynLight::CProgramBinderGLES_UVAnimDynLight(const char* vertexFile, const char* fragmentFile)
    : CProgramBinderGLES(vertexFile, fragmentFile) {
  if (!m_pProgram) return;
  m_Block.Init(m_pProgram, true);
  m_iTranslateUV = Uniform("u_v2TranslateUV0");
  m_iScaleUV = Uniform("u_v2ScaleUV0");
  m_aiSampler[0] = Uniform("u_texture0");
}

bool CProgramBinderGLES_UVAnimDynLight::Apply(const CRenderCall& record) {
  if (!Use()) return false;
  m_Block.Apply(record);
  // The block knows nothing of UV animation, so the binder adds it with the locations from its own
  // constructor.
  SendUVAnimation(record);
  SendSamplersOnce(1);
  BindTextures(record, 1);
  return true;
}

// --- Untextured ---------------------------------------------------------------------------------

CProgramBinderGLES_UColorNoTex::CProgramBinderGLES_UColorNoTex(const char* vertexFile, const char* fragmentFile)
    : CProgramBinderGLES(vertexFile, fragmentFile) {
  if (!m_pProgram) return;
  m_iModelViewProjection = Uniform("u_ModelViewProjection");
  m_iColor = Uniform("u_color");
  m_iPosition = Attrib("attribPos");
}

// No samplers or textures are touched, so the units keep what the last textured draw bound.
bool CProgramBinderGLES_UColorNoTex::Apply(const CRenderCall& record) {
  if (!Use()) return false;
  SendModelViewProjection();
  GLES::Uniform4f(m_iColor, &record.m_Color);
  BindAttrib(record, kAttribPosition, m_iPosition, false);
  return true;
}

CProgramBinderGLES_VColorNoTex::CProgramBinderGLES_VColorNoTex(const char* vertexFile, const char* fragmentFile)
    : CProgramBinderGLES(vertexFile, fragmentFile) {
  if (!m_pProgram) return;
  m_iModelViewProjection = Uniform("u_ModelViewProjection");
  m_iColor = Uniform("u_color");
  m_iPosition = Attrib("attribPos");
  m_iColorAttrib = Attrib("attribColor");
}

bool CProgramBinderGLES_VColorNoTex::Apply(const CRenderCall& record) {
  if (!Use()) return false;
  SendModelViewProjection();
  GLES::Uniform4f(m_iColor, &record.m_Color);
  BindAttrib(record, kAttribPosition, m_iPosition, false);
  BindAttrib(record, kAttribColor, m_iColorAttrib, true);
  return true;
}

CProgramBinderGLES_DynLightNoTex::CProgramBinderGLES_DynLightNoTex(const char* vertexFile, const char* fragmentFile)
    : CProgramBinderGLES(vertexFile, fragmentFile) {
  // False leaves the block's UV0 location at -1, and its Apply then binds position and normal
  // only.
  if (m_pProgram) m_Block.Init(m_pProgram, false);
}

bool CProgramBinderGLES_DynLightNoTex::Apply(const CRenderCall& record) {
  if (!Use()) return false;
  m_Block.Apply(record);
  return true;
}

CProgramBinderGLES_Pos::CProgramBinderGLES_Pos(const char* vertexFile, const char* fragmentFile)
    : CProgramBinderGLES(vertexFile, fragmentFile) {
  if (!m_pProgram) return;
  m_iModelViewProjection = Uniform("u_ModelViewProjection");
  m_iPosition = Attrib("attribPos");
}

// Sends the matrix and positions and nothing else; a colour in the record has no effect here.
bool CProgramBinderGLES_Pos::Apply(const CRenderCall& record) {
  if (!Use()) return false;
  SendModelViewProjection();
  BindAttrib(record, kAttribPosition, m_iPosition, false);
  return true;
}

// --- Projected textures -------------------------------------------------------------------------

CProgramBinderGLES_LightMapVColor::CProgramBinderGLES_LightMapVColor(const char* vertexFile, const char* fragmentFile)
    : CProgramBinderGLES(vertexFile, fragmentFile) {
  if (!m_pProgram) return;
  m_iModelViewProjection = Uniform("u_ModelViewProjection");
  m_iColor = Uniform("u_color");
  // The index follows the texture: entry 1 goes with u_texture1. Entry 0 is not filled in, as
  // texture 0 uses the UV0 attribute.
  m_aiTextureMatrix[1] = Uniform("u_mtxTex1");
  m_aiSampler[0] = Uniform("u_texture0");
  m_aiSampler[1] = Uniform("u_texture1");
  m_iPosition = Attrib("attribPos");
  m_iColorAttrib = Attrib("attribColor");
  m_iUV0 = Attrib("attribUV0");
}

bool CProgramBinderGLES_LightMapVColor::Apply(const CRenderCall& record) {
  if (!Use()) return false;
  SendModelViewProjection();
  GLES::Uniform4f(m_iColor, &record.m_Color);
  // The location is that of u_mtxTex1, yet the index passed is 0: this binder has a single texture
  // matrix. The binder with two of them passes 0 and 1.
  CRenderGLES::Get()->SetTextureMatrixUniform(m_aiTextureMatrix[1], 0, nullptr);
  BindAttrib(record, kAttribPosition, m_iPosition, false);
  BindAttrib(record, kAttribColor, m_iColorAttrib, true);
  BindAttrib(record, kAttribUV0, m_iUV0, false);
  SendSamplersOnce(2);
  BindTextures(record, 2);
  return true;
}

CProgramBinderGLES_LightMapDynLight::CProgramBinderGLES_LightMapDynLight(const char* vertexFile,
                                                                         const char* fragmentFile)
    : CProgramBinderGLES(vertexFile, fragmentFile) {
  if (!m_pProgram) return;
  m_Block.Init(m_pProgram, true);
  m_aiTextureMatrix[1] = Uniform("u_mtxTex1");
  m_aiSampler[0] = Uniform("u_texture0");
  m_aiSampler[1] = Uniform("u_texture1");
}

bool CProgramBinderGLES_LightMapDynLight::Apply(const CRenderCall& record) {
  if (!Use()) return false;
  m_Block.Apply(record);
  // The block sends no texture matrix, so this one is sent here, again with index 0 as the
  // binder's only one.
  CRenderGLES::Get()->SetTextureMatrixUniform(m_aiTextureMatrix[1], 0, nullptr);
  SendSamplersOnce(2);
  BindTextures(record, 2);
  return true;
}

CProgramBinderGLES_DropShadow::CProgramBinderGLES_DropShadow(const char* vertexFile, const char* fragmentFile)
    : CProgramBinderGLES(vertexFile, fragmentFile) {
  if (!m_pProgram) return;
  m_iModelViewProjection = Uniform("u_ModelViewProjection");
  // Takes the place of a UV0 attribute, which this binder neither looks up nor binds.
  m_aiTextureMatrix[0] = Uniform("u_mtxTex0");
  m_aiSampler[0] = Uniform("u_texture0");
  m_iPosition = Attrib("attribPos");
  m_iColorAttrib = Attrib("attribColor");
}

bool CProgramBinderGLES_DropShadow::Apply(const CRenderCall& record) {
  if (!Use()) return false;
  // True keeps the binder's own matrix copy out of the call, so the matrix is not measured against
  // the previous record's.
  SendModelViewProjection(true);
  CRenderGLES::Get()->SetTextureMatrixUniform(m_aiTextureMatrix[0], 0, nullptr);
  BindAttrib(record, kAttribPosition, m_iPosition, false);
  BindAttrib(record, kAttribColor, m_iColorAttrib, true);
  SendSamplersOnce(1);
  BindTextures(record, 1);
  return true;
}

CProgramBinderGLES_LightMapDropShadow::CProgramBinderGLES_LightMapDropShadow(const char* vertexFile,
                                                                             const char* fragmentFile)
    : CProgramBinderGLES(vertexFile, fragmentFile) {
  if (!m_pProgram) return;
  m_iModelViewProjection = Uniform("u_ModelViewProjection");
  m_aiTextureMatrix[0] = Uniform("u_mtxTex0");
  m_aiTextureMatrix[1] = Uniform("u_mtxTex1");
  m_aiSampler[0] = Uniform("u_texture0");
  m_aiSampler[1] = Uniform("u_texture1");
  m_iPosition = Attrib("attribPos");
  m_iColorAttrib = Attrib("attribColor");
}

bool CProgramBinderGLES_LightMapDropShadow::Apply(const CRenderCall& record) {
  if (!Use()) return false;
  SendModelViewProjection(true);
  CRenderGLES::Get()->SetTextureMatrixUniform(m_aiTextureMatrix[0], 0, nullptr);
  // Locations and indices run in step here: u_mtxTex0 with 0, u_mtxTex1 with 1. Swapping either
  // pair would give each texture the other's matrix.
  CRenderGLES::Get()->SetTextureMatrixUniform(m_aiTextureMatrix[1], 1, nullptr);
  BindAttrib(record, kAttribPosition, m_iPosition, false);
  BindAttrib(record, kAttribColor, m_iColorAttrib, true);
  // Both textures are covered, with the same count as BindTextures below: u_texture0 reads unit 0
  // and u_texture1 unit 1.
  SendSamplersOnce(2);
  BindTextures(record, 2);
  return true;
}

}  // namespace vost
