/*
 * Resolves shader types to the manager's own shaders, gives those shaders their program objects,
 * and starts program loading for the graphics API in use. The program tables are written once in
 * FillTables; the GLES and Metal managers each call it from their constructor with their own
 * lookup from id to program. BuildAppShaders is separate from the managers and picks one back end.
 */
#include "shaders/AppShaderManager.h"

#include "foundation/FourCC.h"
#include "foundation/ScopedTimer.h"
#include "platform/Platform.h"
#include "platform/ProjectInfo.h"
#include "shaders/AppProgramSetGLES.h"
#include "shaders/AppProgramSetMETAL.h"
#include "shaders/AppStandaloneGLES.h"
#include "shaders/AppStandaloneMETAL.h"

namespace vost {

// --- The manager ------------------------------------------------------------------------

CShader* CAppShaderManager::Member(u32 tag) {
  // The result points into the manager, so it is valid only as long as the manager lives. An
  // unknown tag gives null, which lets GetShaderByType try its other sources.
  switch (tag) {
    case FourCC("aMDF"):
      return &m_DistanceFieldMatte;
    case FourCC("aMAT"):
      return &m_Matte;
    case FourCC("aNSM"):
      return &m_MatteNoShadowMap;
    case FourCC("aNSD"):
      return &m_DistanceFieldMatteNoShadowMap;
    case FourCC("aMTX"):
      return &m_MatteReskin;
    case FourCC("aMTG"):
      return &m_MatteGlowMap;
    case FourCC("aMBL"):
      return &m_MatteBloom;
    case FourCC("aMHB"):
      return &m_MatteHitBlink;
    case FourCC("aSHI"):
      return &m_Shiny;
    case FourCC("aNSS"):
      return &m_ShinyNoShadowMap;
    case FourCC("aSTX"):
      return &m_ShinyReskin;
    case FourCC("aGRO"):
      return &m_Ground;
    case FourCC("aPRO"):
      return &m_Projectile;
    case FourCC("aCMG"):
      return &m_CharMoodGlow;
    case FourCC("aFOF"):
      return &m_ForceField;
    case FourCC("aFLA"):
      return &m_Flare;
    case FourCC("aBCF"):
      return &m_BoxCircleFadeout;
    case FourCC("aPLA"):
      return &m_DefaultSkinning;
    case FourCC("aSHL"):
      return &m_Shield;
    case FourCC("aGLA"):
      return &m_Glass;
    case FourCC("aWUC"):
      return &m_WindupColour;
    case FourCC("aWUS"):
      return &m_WindupScale;
    case FourCC("aPRS"):
      return &m_DefaultReskinnable;
    case FourCC("aFLI"):
      return &m_FlashLight;
    case FourCC("aFAD"):
      return &m_BoxFadeout;
    default:
      return nullptr;
  }
}

// The game's tags come first, then the skinned replacements for the default and depth types, and
// the engine's lookup last.
CShader* CAppShaderManager::GetShaderByType(u32 type) {
  if (CShader* member = Member(type)) return member;
  if (type == kTypeDefault) return &m_DefaultSkinning;
  if (type == kTypeDepth) return &m_DepthSkinning;
  CShader* engine = CShaderManager::GetShaderByType(type);
  // Whenever the engine answers with its plain default shader, the skinned default takes its
  // place, so m_Default is not handed out by this method.
  return engine == &m_Default ? &m_DefaultSkinning : engine;
}

// --- Program tables -----------------------------------------------------------------------------

namespace {

// These say which texture semantic a shader takes its material texture from; the reskin shaders
// differ from the ordinary ones in this value.
constexpr u32 kMaterialSemantic = 3;
constexpr u32 kReskinSemantic = 22;
constexpr u32 kXRay = FourCC("aXRA");
constexpr u32 kXRaySoft = FourCC("aXSS");
constexpr u32 kXRayHard = FourCC("aXSH");

/// A table of program ids in CAppShader_Matte's order; 0 is an empty entry.
struct SMatteTable {
  // Position carries the meaning: 0 to 2 are the x-ray programs, 3 is the main program and 6 to 8
  // are the highlighted ones. Reordering ids compiles but makes a shader draw with the wrong
  // program.
  u32 m_auIds[CAppShader_Matte::kPrograms];
};

// Only entry 3 varies. MatteTable(FourCC("aNSM")) differs from the aMAT table there and shares the
// other eight ids.
SMatteTable MatteTable(u32 main) {
  return {{kXRay, kXRaySoft, kXRayHard, main, FourCC("aMAD"), FourCC("aMAC"), FourCC("aMAH"), FourCC("aMAA"),
           FourCC("aMAB")}};
}

// Same layout as MatteTable, with the same three x-ray ids but the shiny family's own programs in
// entries 4 to 8.
SMatteTable ShinyTable(u32 main) {
  return {{kXRay, kXRaySoft, kXRayHard, main, FourCC("aSHA"), FourCC("aSHB"), FourCC("aSHH"), FourCC("aSHC"),
           FourCC("aSHD")}};
}

using ProgramOf = IAppProgram* (*)(u32 id);

void FillMatte(ProgramOf program, CAppShader_Matte& shader, const SMatteTable& table, u32 semantic) {
  IAppProgram* programs[CAppShader_Matte::kPrograms] = {};
  for (u32 i = 0; i < CAppShader_Matte::kPrograms; ++i) {
    // An id of 0 is never looked up, so an empty entry reaches the shader as null.
    programs[i] = table.m_auIds[i] ? program(table.m_auIds[i]) : nullptr;
  }
  shader.SetPrograms(programs, semantic);
}

// The six programs are positional too, so their order must match what SetPrograms expects.
void FillSkinning(ProgramOf program, CAppShader_DefaultSkinning& shader) {
  IAppProgram* const programs[CAppShader_DefaultSkinning::kUVAnimPrograms] = {
      program(FourCC("aUVC")), program(FourCC("aUVD")), program(FourCC("aUVG")),
      program(FourCC("aUVH")), program(FourCC("aUVA")), program(FourCC("aUVB"))};
  shader.SetPrograms(programs);
}

}  // namespace

void CAppShaderManager::FillTables(IAppProgram* (*program)(u32 id)) {
  FillMatte(program, m_DistanceFieldMatte, MatteTable(FourCC("aMDF")), kMaterialSemantic);
  FillMatte(program, m_Matte, MatteTable(FourCC("aMAT")), kMaterialSemantic);
  FillMatte(program, m_MatteNoShadowMap, MatteTable(FourCC("aNSM")), kMaterialSemantic);
  FillMatte(program, m_DistanceFieldMatteNoShadowMap, MatteTable(FourCC("aNSD")), kMaterialSemantic);
  // Uses the same program ids as m_Matte, so the semantic is the only difference between the two
  // calls.
  FillMatte(program, m_MatteReskin, MatteTable(FourCC("aMAT")), kReskinSemantic);
  // Glow has its own programs in entries 3 to 5 and borrows matte's highlighted ones, so a
  // highlighted glow material draws with aMAH, aMAA or aMAB.
  FillMatte(program, m_MatteGlowMap,
            {{kXRay, kXRaySoft, kXRayHard, FourCC("aMTG"), FourCC("aMTA"), FourCC("aMTB"), FourCC("aMAH"),
              FourCC("aMAA"), FourCC("aMAB")}},
            kMaterialSemantic);
  // Bloom and hit blink have neither x-ray nor highlighted programs.
  FillMatte(program, m_MatteBloom, {{0, 0, 0, FourCC("aMBL"), FourCC("aMBA"), FourCC("aMBB"), 0, 0, 0}},
            kMaterialSemantic);
  // Only the main program exists, so the other eight entries become null.
  FillMatte(program, m_MatteHitBlink, {{0, 0, 0, FourCC("aMHB"), 0, 0, 0, 0, 0}}, kMaterialSemantic);
  FillMatte(program, m_Shiny, ShinyTable(FourCC("aSHI")), kMaterialSemantic);
  FillMatte(program, m_ShinyNoShadowMap, ShinyTable(FourCC("aNSS")), kMaterialSemantic);
  FillMatte(program, m_ShinyReskin, ShinyTable(FourCC("aSHI")), kReskinSemantic);
  FillSkinning(program, m_DefaultSkinning);
  FillSkinning(program, m_DefaultReskinnable);
  // Shaders with a single program take the pointer directly. The flashlight's semantic is set by a
  // separate call because it does not pass through FillMatte.
  m_Shield.m_pProgram = program(FourCC("aSHL"));
  m_Glass.m_pProgram = program(FourCC("aGLA"));
  m_FlashLight.m_pProgram = program(FourCC("aFLI"));
  m_FlashLight.SetTextureSemantics(kMaterialSemantic);
}

// --- The back ends' managers ---------------------------------------------------------------------

CAppShaderManagerGLES::CAppShaderManagerGLES() { FillTables(GetAppProgram); }

CGameShaderManager::CGameShaderManager() { FillTables(GetAppProgramForMetal); }

void CGameShaderManager::RegisterPrograms() {
  RegisterAppProgramsMETAL();
  RegisterAppStandaloneProgramsMETAL();
}

// --- Building ------------------------------------------------------------------------------------

void BuildAppShaders() {
  // Without a platform nothing is loaded or registered, and the caller gets no sign of it.
  CPlatform* platform = CPlatform::Get();
  if (!platform) return;
  // The scopes measure; nothing is reported.
  CScopedTimer create(String("Create"), platform->GetTimer());
  // GLES2 wins when both APIs are supported, and Metal is tried only without it. With neither, no
  // programs are set up.
  if (platform->IsGfxApiSupported(kGraphicsGLES2)) {
    {
      // The inner braces end the build timer before the make timer starts, so the two times do not
      // overlap; the Create timer spans both.
      CScopedTimer build(String("\"shader_build\""), platform->GetTimer());
      LoadAppProgramsGLES();
    }
    CScopedTimer make(String("\"shader_make\""), platform->GetTimer());
    LoadAppStandaloneProgramsGLES();
  } else if (platform->IsGfxApiSupported(kGraphicsMetal)) {
    CScopedTimer build(String("\"shader_build\""), platform->GetTimer());
    CGameShaderManager::RegisterPrograms();
  }
}

// Does nothing, so it may be called repeatedly or without an earlier build.
void ReleaseAppShaders() {}

}  // namespace vost
