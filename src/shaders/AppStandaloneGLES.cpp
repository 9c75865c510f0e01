/*
 * Draws the ground, projectile, force field, flare, fade-out and skinned depth records on OpenGL
 * ES. A kind's UseProgramGL takes a render record, puts its textures on units, readies its program
 * with Ensure, binds the vertex stream and sends the uniforms; a false result leaves the draw out.
 * Programs and bindings live in one static collection reached through Sets(), and most bindings
 * point at their program's reloaded byte, so the collection must stay where it was made. The draws
 * also share the device's textures and world matrix and the cached GL state, so what one sets can
 * reach the next.
 */
#include "shaders/AppStandaloneGLES.h"

#include "database/MetaData.h"
#include "foundation/FourCC.h"
#include "foundation/MathConstants.h"
#include "gles/GLES.h"
#include "gles/GLState.h"
#include "gles/ShaderUniformGLES.h"
#include "render/RenderCall.h"
#include "render/Texture.h"
#include "render/VertexStream.h"
#include "shaders/ASInstanceEnv.h"
#include "shaders/ASProjectileProperties.h"
#include "shaders/AppProgramGLES.h"
#include "shaders/AppShaderSupportGLES.h"
#include "shaders/AppShaders.h"
#include "shaders/AppUniformsGLES.h"

#include <algorithm>

namespace vost {

namespace {

// --- The sets ---------------------------------------------------------------------------
// Every binding watches its program's reloaded byte, so a reload makes it
// look itself up again and forget what it sent.

struct SGroundSet {
  // m_Program stands first because members are built in declaration order and the initialisers
  // below call Flag(), which takes an address inside it. The bindings hold that address, so a
  // copied set would go on watching the original's byte.
  SAppStandaloneProgram m_Program{FourCC("aGRO"), "Ground.vsh", "Ground.fsh"};
  u8* Flag() { return &m_Program.m_bReloaded; }
  CShaderUniformMatrix m_ModelViewProjection{"u_ModelViewProjection", Flag()};
  CShaderUniformSampler m_Texture0{"u_texture0", Flag()};
  CShaderUniformSampler m_Texture1{"u_texture1", Flag()};
  CShaderUniformSampler m_TexLightMap{"u_texLightMap", Flag()};
  CShaderUniformMatrix m_MtxLightMap{"u_mtxLightMap", Flag()};
  CShaderUniformVec3 m_LightNormal{"u_vecLightNormal", Flag()};
  CAppUniformVec4 m_ColLight{"u_colLight", Flag()};
  CShaderUniformSampler m_TexShadowMap{"u_texShadowMap", Flag()};
  CShaderUniformMatrix m_MtxShadowMap{"u_mtxShadowMap", Flag()};
  CAppUniformVec4 m_ColShadowMap{"u_colShadowMap", Flag()};
  CShaderAttrib m_Pos{"attribPos", Flag()};
  CShaderAttrib m_Normal{"attribNormal", Flag()};
  CShaderAttrib m_UV0{"attribUV0", Flag()};
  CShaderAttrib m_UV1{"attribUV1", Flag()};
  CShaderAttrib m_Color{"attribColor", Flag()};
};

// Two colours meet here: m_Color is one uniform for the whole draw, taken from the projectile's
// properties, while m_AttribColor is read per vertex from the stream.
struct SProjectileSet {
  SAppStandaloneProgram m_Program{FourCC("aPRO"), "Projectile.vsh", "Projectile.fsh"};
  u8* Flag() { return &m_Program.m_bReloaded; }
  CShaderUniformMatrix m_ModelViewProjection{"u_ModelViewProjection", Flag()};
  CShaderUniformVec3 m_PrevPos{"u_vecPrevPosL", Flag()};
  CShaderUniformVec3 m_SideNormal{"u_vecSideNormalL", Flag()};
  CAppUniformVec4 m_Color{"u_argbColor", Flag()};
  CAppUniformFloat m_Scale{"u_fScale", Flag()};
  CShaderAttrib m_Pos{"attribPos", Flag()};
  CShaderAttrib m_Normal{"attribNormal", Flag()};
  CShaderAttrib m_UV0{"attribUV0", Flag()};
  CShaderAttrib m_AttribColor{"attribColor", Flag()};
};

// The two UV offsets are separate uniforms because the draw sends them with opposite signs in x,
// one for each layer.
struct SForceFieldSet {
  SAppStandaloneProgram m_Program{FourCC("aFOF"), "ForceField.vsh", "ForceField.fsh"};
  u8* Flag() { return &m_Program.m_bReloaded; }
  CShaderUniformMatrix m_ModelViewProjection{"u_ModelViewProjection", Flag()};
  CShaderUniformSampler m_Texture0{"u_texture0", Flag()};
  CShaderUniformSampler m_Texture1{"u_texture1", Flag()};
  CShaderUniformVec2 m_UV1Offset{"u_vUV1Offset", Flag()};
  CShaderUniformVec2 m_UV2Offset{"u_vUV2Offset", Flag()};
  CShaderAttrib m_Pos{"attribPos", Flag()};
  CShaderAttrib m_Normal{"attribNormal", Flag()};
  CShaderAttrib m_UV0{"attribUV0", Flag()};
  CShaderAttrib m_UV1{"attribUV1", Flag()};
  CShaderAttrib m_Color{"attribColor", Flag()};
};

// m_ViewPos is filled from the record's m_pAuxMatrix1, so a record without that matrix is refused
// before this set is touched.
struct SFlareSet {
  SAppStandaloneProgram m_Program{FourCC("aFLA"), "Flare.vsh", "Flare.fsh"};
  u8* Flag() { return &m_Program.m_bReloaded; }
  CShaderUniformMatrix m_ModelViewProjection{"u_ModelViewProjection", Flag()};
  CShaderUniformSampler m_Texture0{"u_texture0", Flag()};
  CShaderUniformVec2 m_UV1Offset{"u_vUV1Offset", Flag()};
  CShaderUniformVec3 m_ViewPos{"u_vecViewPosL", Flag()};
  CShaderAttrib m_Pos{"attribPos", Flag()};
  CShaderAttrib m_Normal{"attribNormal", Flag()};
  CShaderAttrib m_UV0{"attribUV0", Flag()};
  CShaderAttrib m_UV1{"attribUV1", Flag()};
  CShaderAttrib m_Color{"attribColor", Flag()};
};

// The circle's size goes out as the texture width divided by the radius, so it does not depend on
// the texture's resolution.
struct SCircleFadeSet {
  SAppStandaloneProgram m_Program{FourCC("aBCF"), "BoxCircleFadeout.vsh", "BoxCircleFadeout.fsh"};
  u8* Flag() { return &m_Program.m_bReloaded; }
  CShaderUniformMatrix m_ModelViewProjection{"u_ModelViewProjection", Flag()};
  CAppUniformFloat m_InvRadius{"u_invRadius", Flag()};
  CShaderUniformVec2 m_Origin{"u_origin", Flag()};
  CShaderAttrib m_Pos{"attribPos", Flag()};
  CShaderAttrib m_UV0{"attribUV0", Flag()};
  CShaderAttrib m_Color{"attribColor", Flag()};
};

// A box needs a size along both axes, so m_Dims carries a pair where SCircleFadeSet has a single
// float.
struct SBoxFadeSet {
  SAppStandaloneProgram m_Program{FourCC("aFAD"), "BoxFadeout.vsh", "BoxFadeout.fsh"};
  u8* Flag() { return &m_Program.m_bReloaded; }
  CShaderUniformMatrix m_ModelViewProjection{"u_ModelViewProjection", Flag()};
  CShaderUniformVec2 m_Dims{"u_dims", Flag()};
  CShaderUniformVec2 m_Origin{"u_origin", Flag()};
  CShaderAttrib m_Pos{"attribPos", Flag()};
  CShaderAttrib m_UV0{"attribUV0", Flag()};
  CShaderAttrib m_Color{"attribColor", Flag()};
};

/// "aDSS" and "aDSH". The bone bindings watch no flag: they are named
/// again whenever the program was reloaded.
struct SDepthSkinningSet {
  // The body runs once the members are built, so the bone bindings have their names before the
  // first Upload. After a reload the draw has to repeat this call itself.
  SDepthSkinningSet(u32 id, const char* vertexFile, const char* fragmentFile)
      : m_Program(id, vertexFile, fragmentFile) {
    m_Skin.Name(true);
  }
  SAppStandaloneProgram m_Program;
  u8* Flag() { return &m_Program.m_bReloaded; }
  CShaderUniformMatrix m_ModelViewProjection{"u_ModelViewProjection", Flag()};
  CShaderAttrib m_Pos{"attribPos", Flag()};
  SAppSkinBindingGLES m_Skin;
};

// Made on first use, not before main.
struct SStandaloneSets {
  SGroundSet m_Ground;
  SProjectileSet m_Projectile;
  SForceFieldSet m_ForceField;
  SFlareSet m_Flare;
  SCircleFadeSet m_CircleFade;
  SBoxFadeSet m_BoxFade;
  SDepthSkinningSet m_DepthSoft{FourCC("aDSS"), "DepthSkinning.vsh", "DepthSkinning.fsh"};
  SDepthSkinningSet m_DepthHard{FourCC("aDSH"), "DepthSkinningHard.vsh", "DepthSkinningHard.fsh"};
};

// The static is built once, on the first call, and keeps its address until exit, which the
// pointers held inside the sets rely on.
SStandaloneSets& Sets() {
  static SStandaloneSets s_Sets;
  return s_Sets;
}

// --- Helpers ------------------------------------------------------------------------------------

void SetTexture(u32 unit, CTexture* texture) {
  if (CRenderGLES* device = CRenderGLES::Get()) device->SetTexture(unit, texture);
}

// The identity stands in when there is no device, so TimesWorld then gives back its argument's
// value.
const Mat44& World() {
  CRenderGLES* device = CRenderGLES::Get();
  return device ? device->GetWorldMatrix() : kMat44Identity;
}

// The world matrix is the left factor, the same order as FromWorld uses on Metal. The shader can
// then go from model space to shadow or light-map space with one matrix; swapping the factors
// would give a different transform.
Mat44 TimesWorld(const Mat44& matrix) {
  Mat44 out;
  Mat44::Multiply(out, World(), matrix);
  return out;
}

}  // namespace

// This can run again: a call marks all eight programs stale, so their bindings drop the locations
// and values remembered from before.
void LoadAppStandaloneProgramsGLES() {
  SStandaloneSets& sets = Sets();
  for (SAppStandaloneProgram* program :
       {&sets.m_Ground.m_Program, &sets.m_DepthSoft.m_Program, &sets.m_DepthHard.m_Program,
        &sets.m_Projectile.m_Program, &sets.m_ForceField.m_Program, &sets.m_Flare.m_Program,
        &sets.m_BoxFade.m_Program}) {
    program->MarkStale();
    program->Load();
  }
  // Just the mark is set here. Ensure makes this program when a circular fade is drawn, so errors
  // in its sources show up then and not during loading.
  sets.m_CircleFade.m_Program.MarkStale();
}

// --- Ground ------------------------------------------------------------------------------------

CAppShader_Ground::CAppShader_Ground() {
  m_aeTextureSemantic[0] = 3;
  m_aeTextureSemantic[1] = 4;
}

// There are two ways out before the ground program: without an instance or its render environment
// the draw is dropped, while a record that Accepts refuses goes to the base class with its
// variant. Both tests come before any texture is set, so the base class does not inherit ground
// textures from this call.
bool CAppShader_Ground::UseProgramGL(u32 variant, CRenderCall& record) {
  const CASInstanceEnv* instance = CASInstanceEnv::From(record.m_wpContextObject);
  CWorldRenderEnv* env = instance ? instance->m_wpRenderEnv.Get() : nullptr;
  if (!env) return false;
  if (!Accepts(*env, record)) return CShader::UseProgramGL(variant, record);
  CTexture* textures[4];
  GetTextures(*env, record, textures);
  // The array is in unit order, and the sampler values sent below must match it: u_texture0 reads
  // unit 0, the shadow map 1, the light map 2 and u_texture1 unit 3.
  for (u32 unit = 0; unit < 4; ++unit) SetTexture(unit, textures[unit]);

  SGroundSet& set = Sets().m_Ground;
  if (!set.m_Program.Ensure()) return false;
  const CVertexStream& stream = *record.m_pVertexStream;
  BindAttrib(set.m_Pos, stream, 0, false);
  BindAttrib(set.m_Normal, stream, 1, false);
  BindAttrib(set.m_UV0, stream, 3, false);
  // The second UV set has no fixed stream slot here; SecondUVSlot chooses it from the record,
  // whereas the force field takes slot 4 directly.
  BindAttrib(set.m_UV1, stream, SecondUVSlot(record), false);
  BindAttrib(set.m_Color, stream, 2, true);

  set.m_ModelViewProjection.Set();
  set.m_LightNormal.SetDirection(env->m_vLightDirection);
  // What goes out is the light above the shadow level, with the shadow colour sent separately. A
  // channel with light 200 and shadow 50 sends 150 and 50, which add up to the full light again.
  set.m_ColLight.Set(Subtract(env->m_LightColour, env->m_ShadowColour));
  set.m_ColShadowMap.Set(env->m_ShadowColour);
  set.m_Texture0.Set(0);
  set.m_TexShadowMap.Set(1);
  set.m_TexLightMap.Set(2);
  set.m_Texture1.Set(3);
  // The shadow matrix is built from the camera on each draw and then joined with the world,
  // because it depends on both the camera and the object being drawn.
  set.m_MtxShadowMap.Set(TimesWorld(CWorldRenderEnv::MakeShadowMatrix(env->m_spShadowCamera.Get())),
                         kAppMatrixTolerance);
  set.m_MtxLightMap.Set(TimesWorld(env->m_LightMapTextureMatrix), kAppMatrixTolerance);
  return true;
}

// --- Projectile -----------------------------------------------------------------------------------

void CAppShader_Projectile::EndGL(CRenderCall& record) {
  // Depth writes are switched on before the base class ends the record, so the records that follow
  // can write depth.
  GLState::SetDepthMask(1);
  CAppShader_Default::EndGL(record);
}

bool CAppShader_Projectile::UseProgramGL(u32, CRenderCall& record) {
  if (!record.m_pWorld) return false;
  // Drawn without rotation: the model matrix's axes become the identity's
  // for this draw (a copy; the record's matrix is not written).
  static Matrix43 s_aWorld[2];
  // The index flips 0, 1, 0, 1, so two draws in a row hand the device different addresses. The
  // slots are static because the device is given a pointer, which must not refer to a local that
  // is gone after the return.
  static u32 s_uNext = 0;
  Matrix43& world = s_aWorld[s_uNext];
  s_uNext ^= 1;
  world = kMatrix43Identity;
  world.Translation() = record.m_pWorld->Translation();
  CRenderGLES* device = CRenderGLES::Get();
  // This has to precede m_ModelViewProjection.Set(), which is given no matrix and so depends on
  // the world the device holds.
  if (device) device->SetWorld(&world);
  SetTexture(0, record.m_apTextures[0]);

  // The previous position, colour and scale come from the record's context object. A missing
  // object or one of another kind ends in a null here, and the draw is left out.
  const auto* properties = KindCast<CASProjectile_Properties>(record.m_wpContextObject.Get());
  if (!properties) return false;
  SProjectileSet& set = Sets().m_Projectile;
  if (!set.m_Program.Ensure()) return false;
  if (const CVertexStream* stream = record.m_pVertexStream) {
    BindAttrib(set.m_Pos, *stream, 0, false);
    BindAttrib(set.m_Normal, *stream, 1, false);
    BindAttrib(set.m_UV0, *stream, 3, false);
    BindAttrib(set.m_AttribColor, *stream, 2, true);
  }
  set.m_ModelViewProjection.Set();

  // Crossing the motion with the up axis gives a level vector at right angles to it: motion (3, 0,
  // 4) gives (-4, 0, 3), and normalised (-0.8, 0, 0.6).
  Vec3 side = Cross(world.Translation() - properties->m_vPrevPosition, Vec3{0, 1, 0});
  // The squared length equals x² + z² of the motion, so a sideways move of 0.01 or less, including
  // a projectile at rest or moving straight up, takes the fallback instead of normalising a vector
  // near zero. The fallback is the identity's first axis, as the rotation was dropped above.
  side = side.LengthSquared() <= 0.0001f ? world.rows[0] : Normalise(side);
  set.m_PrevPos.SetPoint(properties->m_vPrevPosition);
  // The side vector needs no conversion: with identity axes a direction has the same components in
  // world and model space. The previous position is a point and does depend on the translation,
  // hence SetPoint above.
  set.m_SideNormal.Set(side);
  set.m_Color.Set(properties->m_Colour);
  set.m_Scale.Set(properties->m_fScale);
  GLState::Enable(GL_BLEND);
  // The colour is weighted by its alpha and added to what is already there, so a tracer brightens
  // the background and never darkens it.
  GLState::SetBlendFuncCached(GL_SRC_ALPHA, GL_ONE);
  // The side vector turns with the motion, so the strip may show either face to the viewer.
  GLState::Disable(GL_CULL_FACE);
  return true;
}

// --- Force field and flare ----------------------------------------------------------------------------

CAppShader_ForceField::CAppShader_ForceField() {
  m_aeTextureSemantic[0] = 3;
  m_aeTextureSemantic[1] = 4;
}

bool CAppShader_ForceField::UseProgramGL(u32, CRenderCall& record) {
  if (!record.m_pWorld) return false;
  SetTexture(0, record.m_apTextures[0]);
  SetTexture(1, record.m_apTextures[1]);
  SForceFieldSet& set = Sets().m_ForceField;
  if (!set.m_Program.Ensure()) return false;
  if (const CVertexStream* stream = record.m_pVertexStream) {
    BindAttrib(set.m_Pos, *stream, 0, false);
    BindAttrib(set.m_Normal, *stream, 1, false);
    BindAttrib(set.m_UV0, *stream, 3, false);
    BindAttrib(set.m_UV1, *stream, 4, false);
    BindAttrib(set.m_Color, *stream, 2, true);
  }
  // The two layers scroll against each other sideways.
  const Vec2 offset = record.m_vUVOffset;
  set.m_UV1Offset.Set(offset);
  // An offset of (0.25, 0.1) sends (0.25, 0.1) to the first layer and (-0.25, 0.1) to the second:
  // they part by 0.5 in x and move together in y.
  set.m_UV2Offset.Set(Vec2{-offset.x, offset.y});
  set.m_Texture0.Set(0);
  set.m_Texture1.Set(1);
  set.m_ModelViewProjection.Set();
  return true;
}

CAppShader_Flare::CAppShader_Flare() { m_aeTextureSemantic[0] = 3; }

bool CAppShader_Flare::UseProgramGL(u32, CRenderCall& record) {
  if (!record.m_pWorld || !record.m_pAuxMatrix1) return false;
  SetTexture(0, record.m_apTextures[0]);
  SetTexture(1, record.m_apTextures[1]);
  SFlareSet& set = Sets().m_Flare;
  if (!set.m_Program.Ensure()) return false;
  if (const CVertexStream* stream = record.m_pVertexStream) {
    BindAttrib(set.m_Pos, *stream, 0, false);
    BindAttrib(set.m_Normal, *stream, 1, false);
    BindAttrib(set.m_UV0, *stream, 3, false);
    BindAttrib(set.m_UV1, *stream, SecondUVSlot(record), false);
    BindAttrib(set.m_Color, *stream, 2, true);
  }
  // The translation of m_pAuxMatrix1 serves as the viewer's position; the early return above
  // guarantees that the pointer is set.
  set.m_ViewPos.SetPoint(record.m_pAuxMatrix1->Translation());
  set.m_UV1Offset.Set(record.m_vUVOffset);
  set.m_Texture0.Set(0);
  set.m_ModelViewProjection.Set();
  return true;
}

// --- Fade-outs ---------------------------------------------------------------------------------------

CAppShader_BoxCircleFadeout::CAppShader_BoxCircleFadeout() { m_aeTextureSemantic[0] = 3; }

bool CAppShader_BoxCircleFadeout::UseProgramGL(u32, CRenderCall& record) {
  if (!record.m_pWorld) return false;
  SetTexture(0, record.m_apTextures[0]);
  const SWindow window = ReadWindow(record);
  const float width = window.m_fWidth;
  // An asked radius can shrink the circle but not take it past the cap, which is half the width
  // and at least 1. At width 256, asking for 64 gives 64, asking for 500 gives 128, and not asking
  // gives 128.
  const float radius = window.m_bAsked ? std::min(window.m_fAsked, std::max(width * 0.5f, 1.0f)) : width * 0.5f;
  SCircleFadeSet& set = Sets().m_CircleFade;
  if (!set.m_Program.Ensure()) return false;
  if (const CVertexStream* stream = record.m_pVertexStream) {
    BindAttrib(set.m_Pos, *stream, 0, false);
    BindAttrib(set.m_UV0, *stream, 3, false);
    BindAttrib(set.m_Color, *stream, 2, true);
  }
  // Width 256 with radius 64 sends 4, and a radius of half the width sends 2. A radius of zero or
  // less also sends 2, which avoids the division and acts like the half-width circle.
  set.m_InvRadius.Set(radius > 0.0f ? width / radius : 2.0f);
  set.m_Origin.Set(window.m_vOrigin);
  set.m_ModelViewProjection.Set();
  return true;
}

CAppShader_BoxFadeout::CAppShader_BoxFadeout() { m_aeTextureSemantic[0] = 3; }

bool CAppShader_BoxFadeout::UseProgramGL(u32, CRenderCall& record) {
  if (!record.m_pWorld) return false;
  SetTexture(0, record.m_apTextures[0]);
  const SWindow window = ReadWindow(record);
  SBoxFadeSet& set = Sets().m_BoxFade;
  if (!set.m_Program.Ensure()) return false;
  if (const CVertexStream* stream = record.m_pVertexStream) {
    BindAttrib(set.m_Pos, *stream, 0, false);
    BindAttrib(set.m_UV0, *stream, 3, false);
    BindAttrib(set.m_Color, *stream, 2, true);
  }
  set.m_Dims.Set(window.m_vDims);
  set.m_Origin.Set(window.m_vOrigin);
  set.m_ModelViewProjection.Set();
  return true;
}

// --- Depth with bones --------------------------------------------------------------------------------

bool CAppShader_DepthSkinning::UseProgramGL(u32 variant, CRenderCall& record) {
  // Option A wins when both flags are set, and a record with neither goes to the plain depth
  // shader before AcceptsGL is asked.
  const bool soft = (record.m_uFlags & RCF_MATERIAL_OPTION_A) != 0;
  if (!soft && !(record.m_uFlags & RCF_MATERIAL_OPTION_B)) return CShaderDepth::UseProgramGL(variant, record);
  // A blended, transparent record that the shadow pass marks casts no shadow.
  if (!AcceptsGL(record)) return false;
  // This pass is after depth alone, so writes to the four colour channels are masked off.
  GLState::SetColorMask(0, 0, 0, 0);
  SDepthSkinningSet& set = soft ? Sets().m_DepthSoft : Sets().m_DepthHard;
  if (!set.m_Program.Ensure()) return false;
  // The bone bindings do not see the reloaded byte, so it is read for them here, after Ensure and
  // before Upload uses their names.
  if (set.m_Program.m_bReloaded) set.m_Skin.Name(true);
  if (record.m_pVertexStream) BindAttrib(set.m_Pos, *record.m_pVertexStream, 0, false);
  set.m_ModelViewProjection.Set();
  // The result of the bone upload decides the draw: when it reports false, the mesh is left out of
  // the depth pass.
  return set.m_Skin.Upload(record);
}

}  // namespace vost
