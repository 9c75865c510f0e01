#pragma once

// CAppShaderManager: the game's shader manager. It derives from the
// engine's manager, so it also holds the engine's own shaders, and holds one
// object of the game's shader classes per kind that materials name by a
// four-character tag. Tags are u32 values in reading order (FourCC: the
// first character in the lowest byte, "aMAT" is 0x54414D61); the engine's
// own kinds are the numbers 0 to 14 and never collide with them.
//
// GetShaderByType answers a listed tag with its member, 0 and 13 with the
// game's default-with-skinning and depth-with-skinning members, and any
// other number as the engine manager does, except that the engine's plain
// default becomes the default-with-skinning member: a tag nobody knows draws
// with that. The base constructor sets the texture semantics every back end
// shares; a back end's subclass (CAppShaderManagerGLES for OpenGL ES,
// CGameShaderManager for Metal) fills the program tables with its program
// objects and sets the rest.
//
// The application makes one, installs it (CShaderManager::Set) for its whole
// life, calls BuildAppShaders once, and at shutdown installs the built-in
// manager again before destroying it and calling ReleaseAppShaders. Members
// are held by value and destroyed in reverse order; the program objects
// their tables point at live for the process. Main thread only.

#include "foundation/Types.h"
#include "render/ShaderManager.h"
#include "shaders/AppShaders.h"

namespace vost {

class CAppShaderManager : public CShaderManager {
 public:
  /// Every member with empty tables; the ground, force field, flare,
  /// fade-outs and reskinnable default take their texture semantics from
  /// their own constructors.
  CAppShaderManager() = default;

  /// Never null.
  CShader* GetShaderByType(u32 type) override;

  // --- Members, in construction order -------------------------------------------

  CAppShader_Matte m_DistanceFieldMatte;               // "aMDF"
  CAppShader_Matte m_Matte;                            // "aMAT"
  CAppShader_Matte m_MatteNoShadowMap;                 // "aNSM"
  CAppShader_Matte m_DistanceFieldMatteNoShadowMap;    // "aNSD"
  CAppShader_Matte m_MatteReskin;                      // "aMTX"
  CAppShader_Matte m_MatteGlowMap;                     // "aMTG"
  CAppShader_Matte m_MatteBloom;                       // "aMBL"
  CAppShader_Matte m_MatteHitBlink;                    // "aMHB"
  CAppShader_Matte m_Shiny;                            // "aSHI"
  CAppShader_Matte m_ShinyNoShadowMap;                 // "aNSS"
  CAppShader_Matte m_ShinyReskin;                      // "aSTX"
  CAppShader_Ground m_Ground;                          // "aGRO"
  CAppShader_Projectile m_Projectile;                  // "aPRO"
  CAppShader_CharMoodGlow m_CharMoodGlow;              // "aCMG"
  CAppShader_ForceField m_ForceField;                  // "aFOF"
  CAppShader_Flare m_Flare;                            // "aFLA"
  CAppShader_BoxCircleFadeout m_BoxCircleFadeout;      // "aBCF"
  CAppShader_DepthSkinning m_DepthSkinning;            // kind 13
  CAppShader_DefaultSkinning m_DefaultSkinning;        // "aPLA", kind 0, any other tag
  CAppShader_Shield m_Shield;                          // "aSHL"
  CAppShader_Glass m_Glass;                            // "aGLA"
  CAppShader_Windup m_WindupColour{false};             // "aWUC"
  CAppShader_Windup m_WindupScale{true};               // "aWUS"
  CAppShader_DefaultReskinnable m_DefaultReskinnable;  // "aPRS"
  CAppShader_FlashLight m_FlashLight;                  // "aFLI"
  CAppShader_BoxFadeout m_BoxFadeout;                  // "aFAD"

 protected:
  /// Fills every program table with the objects `program` answers for the
  /// ids of the catalogue (empty where it answers null), and the texture
  /// semantics of the matte kinds (slot 0: 3, 22 for the reskin kinds) and
  /// of the flashlight (slots 0 and 2: 3 and 5).
  void FillTables(IAppProgram* (*program)(u32 id));

 private:
  /// The member of a listed tag; null for any other value.
  CShader* Member(u32 tag);
};

/// The OpenGL ES manager: the tables filled from the program objects
/// (AppProgramSetGLES.h).
class CAppShaderManagerGLES : public CAppShaderManager {
 public:
  CAppShaderManagerGLES();
};

/// The Metal manager: the same tables filled from the Metal program objects
/// (AppProgramSetMETAL.h).
class CGameShaderManager : public CAppShaderManager {
 public:
  CGameShaderManager();

  /// Registers the 35 program objects in registry order (each makes its
  /// program in the Metal device's cache under its id; an id the cache
  /// holds keeps its program), then makes the programs without objects
  /// "aGRO", "aDSS", "aDSH", "aPRO", "aFOF", "aFLA" and "aFAD"; "aBCF" is
  /// made at its first draw. Without a Metal device only the objects' ids
  /// and names are stored: each makes its program at its first use.
  static void RegisterPrograms();
};

/// Builds the game's programs for the platform's graphics: on OpenGL ES
/// (graphics type 1) loads the 35 program objects, then the standalone
/// programs, into the device's cache; on Metal (graphics type 3)
/// CGameShaderManager::RegisterPrograms. Without a platform it does
/// nothing.
void BuildAppShaders();
/// The counterpart of BuildAppShaders: the programs stay with the device's
/// cache, so there is nothing to release.
void ReleaseAppShaders();

}  // namespace vost
