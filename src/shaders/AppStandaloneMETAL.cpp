/*
 * Draws the ground, projectile, force field, flare, fade-out and skinned depth records on Metal. A
 * kind's UseProgramMetal checks the record, sets its textures, selects its program through
 * SMetalStandalone::Use, then binds the vertex stream and writes the uniforms; false leaves the
 * draw out. Use builds a program the device's cache lacks and sets the created byte that tells the
 * bindings to look themselves up again. That byte describes just the latest selection, so the
 * bindings must be set right after it and before the same program is selected again. Programs and
 * bindings share one static collection behind Sets().
 */
#include "shaders/AppStandaloneMETAL.h"

#include "database/MetaData.h"
#include "foundation/FourCC.h"
#include "foundation/MathConstants.h"
#include "metal/ProgramCacheMETAL.h"
#include "metal/RenderMETAL.h"
#include "render/RenderCall.h"
#include "render/Texture.h"
#include "render/VertexStream.h"
#include "shaders/ASInstanceEnv.h"
#include "shaders/ASProjectileProperties.h"
#include "shaders/AppProgramMETAL.h"
#include "shaders/AppShaderSupport.h"
#include "shaders/AppShaders.h"

namespace vost {

namespace {

// --- Programs and their sets ----------------------------------------------------------------

struct SMetalStandalone {
  // Just the pointers to the names are kept, and Create may need them again much later, so they
  // must outlive the object; the sets below pass string literals.
  SMetalStandalone(u32 id, const char* vertex, const char* fragment)
      : m_uId(id), m_pszVertex(vertex), m_pszFragment(fragment) {}

  /// The selector.
  bool Use() {
    // The device is fetched on each call and not stored, so a program follows a replaced device to
    // its new cache.
    CRenderMETAL* device = CRenderMETAL::Get();
    if (!device) return false;
    CProgramCache& cache = device->GetProgramCache();
    // A result of -1 means the cache has no program under this id; with any other result the
    // program is ready to be drawn with.
    if (cache.UseById(m_uId) != -1) {
      // The stale mark is moved into the created byte and then cleared. After Register the first
      // use gives created 1 and the second gives 0, so the bindings look themselves up in one draw
      // and not in those after it. Selecting the program without setting its bindings uses up that
      // one draw.
      m_bCreated = m_bStale;
      m_bStale = 0;
      return true;
    }
    // The program has to be built, so its bindings must start over whatever the stale mark said.
    // Clearing that mark keeps the next use from counting as a second creation.
    m_bCreated = 1;
    m_bStale = 0;
    Create();
    // Building does not count as selecting: the id is asked for again, and a build that put
    // nothing in the cache shows up here as false. No failure is remembered, so the next use tries
    // to build again.
    return cache.UseById(m_uId) != -1;
  }
  void Create() {
    // Without a device there is no cache to build into, so nothing happens; the build is tried
    // again when Use next misses the id.
    if (CRenderMETAL* device = CRenderMETAL::Get()) {
      CMETALProgram::Build(device->GetProgramCache(), m_uId, m_pszVertex, m_pszFragment);
    }
  }
  /// Registration: made now, and its next use counts as a creation (a new
  /// device's cache may lay it out anew).
  void Register() {
    Create();
    m_bStale = 1;
  }

  // The id is the cache key, so it must differ between the sets or two of them would select the
  // same program.
  u32 m_uId;
  const char* m_pszVertex;
  const char* m_pszFragment;
  /// Its bindings look themselves up again while set: 1 after the selector
  /// made the program, or found it first after a registration.
  u8 m_bCreated = 1;
  /// The next use counts as a creation.
  u8 m_bStale = 1;
};

// m_Program comes before the bindings because their initialisers take the address of its created
// byte. That address stays inside this object, so a set must not be copied or moved. There are no
// sampler bindings as on OpenGL ES: textures are tied to the shader by unit number alone.
struct SGroundSet {
  SMetalStandalone m_Program{FourCC("aGRO"), "vs_ground", "fs_ground"};
  const u8* Created() const { return &m_Program.m_bCreated; }
  CMetalUniformMatrix m_ModelViewProjection{"ModelViewProjection", Created()};
  CMetalUniformMatrix m_MtxLightMap{"mtxLightMap", Created()};
  CMetalUniformVec3 m_LightNormal{"vecLightNormal", Created()};
  CMetalUniformColor m_ColLight{"colLight", Created()};
  CMetalUniformMatrix m_MtxShadowMap{"mtxShadowMap", Created()};
  CMetalUniformColor m_ColShadowMap{"colShadowMap", Created()};
  SMetalAttrib m_Position{"position", Created()};
  SMetalAttrib m_Normal{"normal", Created()};
  SMetalAttrib m_Color{"color", Created()};
  SMetalAttrib m_UV0{"uv0", Created()};
  SMetalAttrib m_UV1{"uv1", Created()};
};

// The uniform argbColor holds for the whole draw, while the attribute color varies per vertex; two
// members keep them apart.
struct SProjectileSet {
  SMetalStandalone m_Program{FourCC("aPRO"), "vs_projectile", "fs_projectile"};
  const u8* Created() const { return &m_Program.m_bCreated; }
  CMetalUniformMatrix m_ModelViewProjection{"ModelViewProjection", Created()};
  CMetalUniformVec3 m_PrevPos{"vecPrevPosL", Created()};
  CMetalUniformVec3 m_SideNormal{"vecSideNormalL", Created()};
  CMetalUniformColor m_Color{"argbColor", Created()};
  CMetalUniformFloat m_Scale{"fScale", Created()};
  SMetalAttrib m_Position{"position", Created()};
  SMetalAttrib m_Normal{"normal", Created()};
  SMetalAttrib m_UV0{"uv0", Created()};
  SMetalAttrib m_AttribColor{"color", Created()};
};

// Each layer has an offset of its own, since the draw mirrors the x part for the second one.
struct SForceFieldSet {
  SMetalStandalone m_Program{FourCC("aFOF"), "vs_forcefield", "fs_forcefield"};
  const u8* Created() const { return &m_Program.m_bCreated; }
  CMetalUniformMatrix m_ModelViewProjection{"ModelViewProjection", Created()};
  CMetalUniformVec2 m_UV1Offset{"vUV1Offset", Created()};
  CMetalUniformVec2 m_UV2Offset{"vUV2Offset", Created()};
  SMetalAttrib m_Position{"position", Created()};
  SMetalAttrib m_Normal{"normal", Created()};
  SMetalAttrib m_Color{"color", Created()};
  SMetalAttrib m_UV0{"uv0", Created()};
  SMetalAttrib m_UV1{"uv1", Created()};
};

// A single UV offset is enough here, as the record's offset goes out unchanged and no second layer
// runs against it.
struct SFlareSet {
  SMetalStandalone m_Program{FourCC("aFLA"), "vs_flare", "fs_flare"};
  const u8* Created() const { return &m_Program.m_bCreated; }
  CMetalUniformMatrix m_ModelViewProjection{"ModelViewProjection", Created()};
  CMetalUniformVec2 m_UV1Offset{"vUV1Offset", Created()};
  CMetalUniformVec3 m_ViewPos{"vecViewPosL", Created()};
  SMetalAttrib m_Position{"position", Created()};
  SMetalAttrib m_Normal{"normal", Created()};
  SMetalAttrib m_Color{"color", Created()};
  SMetalAttrib m_UV0{"uv0", Created()};
  SMetalAttrib m_UV1{"uv1", Created()};
};

// invRadius is the texture width over the radius, a ratio without units, so the same value suits
// textures of different sizes.
struct SCircleFadeSet {
  SMetalStandalone m_Program{FourCC("aBCF"), "vs_boxcirclefadeout", "fs_boxcirclefadeout"};
  const u8* Created() const { return &m_Program.m_bCreated; }
  CMetalUniformMatrix m_ModelViewProjection{"ModelViewProjection", Created()};
  CMetalUniformFloat m_InvRadius{"invRadius", Created()};
  CMetalUniformVec2 m_Origin{"origin", Created()};
  SMetalAttrib m_Position{"position", Created()};
  SMetalAttrib m_Color{"color", Created()};
  SMetalAttrib m_UV0{"uv0", Created()};
};

// The window is described by an origin and a width-and-height pair, both read from the record at
// each draw.
struct SBoxFadeSet {
  SMetalStandalone m_Program{FourCC("aFAD"), "vs_boxfadeout", "fs_boxfadeout"};
  const u8* Created() const { return &m_Program.m_bCreated; }
  CMetalUniformMatrix m_ModelViewProjection{"ModelViewProjection", Created()};
  CMetalUniformVec2 m_Origin{"origin", Created()};
  CMetalUniformVec2 m_Dims{"dims", Created()};
  SMetalAttrib m_Position{"position", Created()};
  SMetalAttrib m_Color{"color", Created()};
  SMetalAttrib m_UV0{"uv0", Created()};
};

/// "aDSS" and "aDSH". The bone bindings watch no byte: they are set up
/// again whenever the program was just created.
struct SDepthSkinningSet {
  // A null fragment name leaves the program with a vertex stage alone, which is enough to write
  // depth. The OpenGL ES path has a fragment file and masks colour writes instead.
  SDepthSkinningSet(u32 id, const char* vertex) : m_Program(id, vertex, nullptr) {}
  SMetalStandalone m_Program;
  const u8* Created() const { return &m_Program.m_bCreated; }
  CMetalUniformMatrix m_ModelViewProjection{"ModelViewProjection", Created()};
  SMetalAttrib m_Position{"position", Created()};
  SMetalSkinBinding m_Skin;
};

// Made on first use, not before main.
struct SStandaloneSets {
  SGroundSet m_Ground;
  SProjectileSet m_Projectile;
  SForceFieldSet m_ForceField;
  SFlareSet m_Flare;
  SCircleFadeSet m_CircleFade;
  SBoxFadeSet m_BoxFade;
  SDepthSkinningSet m_DepthSoft{FourCC("aDSS"), "vs_depthskinning"};
  SDepthSkinningSet m_DepthHard{FourCC("aDSH"), "vs_depthskinninghard"};
};

// The sets are built together on the first call and never move afterwards, so the byte addresses
// kept by the bindings stay valid.
SStandaloneSets& Sets() {
  static SStandaloneSets s_Sets;
  return s_Sets;
}

// --- Helpers ----------------------------------------------------------------------------------

void SetTexture(u32 unit, CTexture* texture) {
  // This does nothing without a device, so callers need no check of their own.
  if (CRenderMETAL* device = CRenderMETAL::Get()) device->SetTexture(unit, texture);
}

// `matrix` from the current world's space: W x matrix, or the matrix itself
// without a current world.
Mat44 FromWorld(const Mat44& matrix) {
  CRenderMETAL* device = CRenderMETAL::Get();
  // The device and its current world can each be missing; both cases end in a null pointer and
  // share the early return below.
  const Matrix43* world = device ? device->GetWorld() : nullptr;
  if (!world) return matrix;
  Mat44 out;
  // The 4x3 world is widened to 4x4 so that it can be multiplied, and it stands on the left so
  // that it applies to the model's positions ahead of `matrix`.
  Mat44::Multiply(out, Mat44::FromMatrix43(*world), matrix);
  return out;
}

}  // namespace

// --- Selectors and registration -----------------------------------------------------------------

bool UseGroundProgram() { return Sets().m_Ground.m_Program.Use(); }
// This uses up the created byte like any other selection, so the caller has to set the projectile
// bindings before selecting the program again.
bool UseProjectileProgram() { return Sets().m_Projectile.m_Program.Use(); }
bool UseForceFieldProgram() { return Sets().m_ForceField.m_Program.Use(); }
bool UseFlareProgram() { return Sets().m_Flare.m_Program.Use(); }
bool UseBoxCircleFadeoutProgram() { return Sets().m_CircleFade.m_Program.Use(); }
bool UseBoxFadeoutProgram() { return Sets().m_BoxFade.m_Program.Use(); }
bool UseDepthSkinningProgram() { return Sets().m_DepthSoft.m_Program.Use(); }
bool UseDepthSkinningHardProgram() { return Sets().m_DepthHard.m_Program.Use(); }

// This is for a new device: seven programs are built now, and their stale marks make the bindings
// look themselves up again at the next use, even though the cache already holds the programs by
// then.
void RegisterAppStandaloneProgramsMETAL() {
  SStandaloneSets& sets = Sets();
  for (SMetalStandalone* program : {&sets.m_Ground.m_Program, &sets.m_DepthSoft.m_Program, &sets.m_DepthHard.m_Program,
                                    &sets.m_Projectile.m_Program, &sets.m_ForceField.m_Program, &sets.m_Flare.m_Program,
                                    &sets.m_BoxFade.m_Program}) {
    program->Register();
  }
  // The circular fade is not built here. Its first draw misses the id in the cache and builds it;
  // should the cache already hold it, this mark still makes the bindings start over.
  sets.m_CircleFade.m_Program.m_bStale = 1;
}

// --- Ground ------------------------------------------------------------------------------------
// A selector that fails leaves another program current: the draw is left
// out rather than written into that program's block at this one's offsets.

bool CAppShader_Ground::UseProgramMetal(u32 variant, CRenderCall& record) {
  // The test on the next line must stay ahead of the use of m_pEnv, which is dereferenced without
  // a check of its own.
  SAppInstance found(record);
  if (!found) return false;
  const CWorldRenderEnv& env = *found.m_pEnv;
  // A record that is refused here is still drawn, by the base class and with its own variant; the
  // returns of false around it drop the draw.
  if (!Accepts(env, record)) return CShader::UseProgramMetal(variant, record);
  CTexture* textures[4];
  GetTextures(env, record, textures);
  // The position in the array is the unit number, and no uniform can remap it later, so the order
  // GetTextures fills must be the one the fragment function reads.
  for (u32 unit = 0; unit < 4; ++unit) SetTexture(unit, textures[unit]);

  SGroundSet& set = Sets().m_Ground;
  if (!UseGroundProgram()) return false;
  const CVertexStream* stream = record.m_pVertexStream;
  set.m_Position.Bind(stream, 0, 0);
  set.m_Normal.Bind(stream, 1, 0);
  set.m_Color.Bind(stream, 2, 1);
  set.m_UV0.Bind(stream, 3, 0);
  set.m_UV1.Bind(stream, 4, 0);
  set.m_ModelViewProjection.SetModelViewProjection();
  set.m_LightNormal.SetDirection(env.m_vLightDirection);
  // The shadow colour is taken off the light because it is sent on its own below: light 0.9 and
  // shadow 0.3 send 0.6 and 0.3, and their sum is the lit value.
  set.m_ColLight.Set(Subtract(env.m_LightColour, env.m_ShadowColour));
  set.m_ColShadowMap.Set(env.m_ShadowColour);
  // The camera's matrix works from world space, so FromWorld puts the current world in front to
  // let the shader start from model-space positions.
  set.m_MtxShadowMap.Set(FromWorld(CWorldRenderEnv::MakeShadowMatrix(env.m_spShadowCamera.Get())));
  set.m_MtxLightMap.Set(FromWorld(env.m_LightMapTextureMatrix));
  return true;
}

// --- Projectile -----------------------------------------------------------------------------------

bool CAppShader_Projectile::UseProgramMetal(u32, CRenderCall& record) {
  CRenderMETAL* device = CRenderMETAL::Get();
  if (!record.m_pWorld || !device) return false;
  SetTexture(0, record.m_apTextures[0]);
  // Properties are checked before the program is selected, so a record without them does not use
  // up the created byte.
  const auto* properties = KindCast<CASProjectile_Properties>(record.m_wpContextObject.Get());
  if (!properties) return false;
  SProjectileSet& set = Sets().m_Projectile;
  if (!UseProjectileProgram()) return false;
  const CVertexStream* stream = record.m_pVertexStream;
  set.m_Position.Bind(stream, 0, 0);
  set.m_Normal.Bind(stream, 1, 0);
  set.m_UV0.Bind(stream, 3, 0);
  set.m_AttribColor.Bind(stream, 2, 1);
  set.m_ModelViewProjection.SetModelViewProjection();

  // The tracer's width runs across its motion, level with the ground; a
  // vertical motion takes the model's first axis.
  const Matrix43& world = *record.m_pWorld;
  // Motion (0, 0, -2) gives (2, 0, 0), which normalises to (1, 0, 0). The height part drops out of
  // the product, so a climbing projectile gets the same side as a level one.
  Vec3 side = Cross(world.Translation() - properties->m_vPrevPosition, Vec3{0, 1, 0});
  // The limit applies to the squared length, so 0.0001 stands for a sideways move of 0.01. At or
  // below it the direction is too weak to normalise.
  side = side.LengthSquared() > 0.0001f ? Normalise(side) : world.rows[0];
  set.m_PrevPos.SetPoint(properties->m_vPrevPosition);
  set.m_SideNormal.Set(side);
  set.m_Color.Set(properties->m_Colour);
  set.m_Scale.Set(properties->m_fScale);
  device->SetModeWord(true, 3);
  // State 0 is the value that SetCullAndDepth in AppShadersMETAL.cpp sets for records drawn
  // without culling; the strip may face either way.
  device->SetState(0);
  return true;
}

// --- Force field and flare ----------------------------------------------------------------------------

bool CAppShader_ForceField::UseProgramMetal(u32, CRenderCall& record) {
  if (!record.m_pWorld) return false;
  SetTexture(0, record.m_apTextures[0]);
  SetTexture(1, record.m_apTextures[1]);
  SForceFieldSet& set = Sets().m_ForceField;
  if (!UseForceFieldProgram()) return false;
  const CVertexStream* stream = record.m_pVertexStream;
  set.m_Position.Bind(stream, 0, 0);
  set.m_Normal.Bind(stream, 1, 0);
  set.m_Color.Bind(stream, 2, 1);
  set.m_UV0.Bind(stream, 3, 0);
  set.m_UV1.Bind(stream, 4, 0);
  // The two layers scroll against each other sideways.
  const Vec2 offset = record.m_vUVOffset;
  set.m_UV1Offset.Set(offset);
  // An offset of (0.5, 0.2) becomes (-0.5, 0.2) for the second layer, so y is common to both and x
  // alone is mirrored.
  set.m_UV2Offset.Set(Vec2{-offset.x, offset.y});
  set.m_ModelViewProjection.SetModelViewProjection();
  return true;
}

bool CAppShader_Flare::UseProgramMetal(u32, CRenderCall& record) {
  // The viewer's position comes from m_pAuxMatrix1: without it there is
  // nothing to aim the flare at.
  if (!record.m_pWorld || !record.m_pAuxMatrix1) return false;
  SetTexture(0, record.m_apTextures[0]);
  SetTexture(1, record.m_apTextures[1]);
  SFlareSet& set = Sets().m_Flare;
  if (!UseFlareProgram()) return false;
  const CVertexStream* stream = record.m_pVertexStream;
  set.m_Position.Bind(stream, 0, 0);
  set.m_Normal.Bind(stream, 1, 0);
  set.m_Color.Bind(stream, 2, 1);
  set.m_UV0.Bind(stream, 3, 0);
  // The slot of the second UV set depends on the record here, where the force field reads slot 4
  // in any case.
  set.m_UV1.Bind(stream, SecondUVSlot(record), 0);
  set.m_ModelViewProjection.SetModelViewProjection();
  set.m_ViewPos.SetPoint(record.m_pAuxMatrix1->Translation());
  set.m_UV1Offset.Set(record.m_vUVOffset);
  return true;
}

// --- Fade-outs ---------------------------------------------------------------------------------------

bool CAppShader_BoxCircleFadeout::UseProgramMetal(u32, CRenderCall& record) {
  if (!record.m_pWorld) return false;
  SetTexture(0, record.m_apTextures[0]);
  const SWindow window = ReadWindow(record);
  const float width = window.m_fWidth;
  // Here the radius is at most half the texture, however narrow.
  float radius = width * 0.5f;
  // Asking can only make the circle smaller: at width 200, asking for 50 gives radius 50 and sends
  // 4, while asking for 300 keeps 100 and sends 2. An asked radius of zero or less ends in the
  // fallback of 2 below.
  if (window.m_bAsked && window.m_fAsked < radius) radius = window.m_fAsked;
  SCircleFadeSet& set = Sets().m_CircleFade;
  if (!UseBoxCircleFadeoutProgram()) return false;
  const CVertexStream* stream = record.m_pVertexStream;
  set.m_Position.Bind(stream, 0, 0);
  set.m_Color.Bind(stream, 2, 1);
  set.m_UV0.Bind(stream, 3, 0);
  // A zero-wide texture leaves radius 0: half the quad stays the window.
  set.m_InvRadius.Set(radius > 0.0f ? width / radius : 2.0f);
  set.m_Origin.Set(window.m_vOrigin);
  set.m_ModelViewProjection.SetModelViewProjection();
  return true;
}

bool CAppShader_BoxFadeout::UseProgramMetal(u32, CRenderCall& record) {
  if (!record.m_pWorld) return false;
  SetTexture(0, record.m_apTextures[0]);
  const SWindow window = ReadWindow(record);
  SBoxFadeSet& set = Sets().m_BoxFade;
  if (!UseBoxFadeoutProgram()) return false;
  const CVertexStream* stream = record.m_pVertexStream;
  set.m_Position.Bind(stream, 0, 0);
  set.m_Color.Bind(stream, 2, 1);
  set.m_UV0.Bind(stream, 3, 0);
  set.m_Origin.Set(window.m_vOrigin);
  // Both window values come from the one ReadWindow call above, so origin and size belong to the
  // same window.
  set.m_Dims.Set(window.m_vDims);
  set.m_ModelViewProjection.SetModelViewProjection();
  return true;
}

// --- Depth with bones --------------------------------------------------------------------------------

bool CAppShader_DepthSkinning::UseProgramMetal(u32 variant, CRenderCall& record) {
  // Option A is looked at first and wins over B. With neither flag set the record is not a skinned
  // one for this shader, and the plain depth shader takes it.
  const bool soft = (record.m_uFlags & RCF_MATERIAL_OPTION_A) != 0;
  if (!soft && !(record.m_uFlags & RCF_MATERIAL_OPTION_B)) return CShaderDepth::UseProgramMetal(variant, record);
  // Any one of transparency, blending and the no-depth pass mask keeps a
  // skinned record out of the Metal shadow pass.
  if (!AcceptsMetal(record)) return false;
  SDepthSkinningSet& set = soft ? Sets().m_DepthSoft : Sets().m_DepthHard;
  // The set was picked at run time, so its selector is called directly. It has to run before the
  // created byte is read, since that byte still describes the previous selection until then.
  if (!set.m_Program.Use()) return false;
  if (set.m_Program.m_bCreated) set.m_Skin.Setup();
  set.m_Position.Bind(record.m_pVertexStream, 0, 0);
  set.m_ModelViewProjection.SetModelViewProjection();
  // Bones differ from record to record, so they are written for each draw, while Setup above runs
  // just after a creation and must come first.
  set.m_Skin.Apply(record);
  return true;
}

}  // namespace vost
