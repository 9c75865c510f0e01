#pragma once

// The game's shader classes: how the materials of the game's kinds are
// drawn. Each class overrides both back ends' groups of the engine's shader
// (CShader): Begin sets a record's state and picks its program, End undoes
// what the class changed, UseProgram runs the program. The matte,
// shiny, glow, shield, glass, flashlight and skinned kinds draw through the
// program objects their tables hold (AppProgramGLES.h) and read the
// instance block of the record (CASInstanceEnv); the ground, projectile,
// force field, flare, fade-out and depth-skinning kinds run standalone
// programs of their own; the mood glow and wind-up kinds recolour the
// record and draw it with the engine's default programs. Operations answer
// false, and the device skips the record, when an input they need is
// missing. What a kind reads of a record is one step for both back ends
// (AppShaderRecords.cpp); the GL or Metal call is made after it.
//
// The OpenGL ES group's programs are in AppProgramGLES.h and
// AppStandaloneGLES.h, the Metal group's in AppProgramMETAL.h and
// AppStandaloneMETAL.h; the tables hold whichever back end's objects the
// manager's subclass put there. Shader objects are held by value by the
// shader manager (AppShaderManager.h); the tables point at program objects
// that live for the process. Main thread only.

#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "render/Shader.h"
#include "render/ShaderDepth.h"

namespace vost {

class CTexture;
class CWorldRenderEnv;
class IAppProgram;

/// The base of the game's kinds: a record whose pass mask has bit value 4
/// is drawn without face culling and depth test.
class CAppShader_Default : public CShader {
  VOST_DECLARE_RTTI()

 public:
  static constexpr u32 kPassNoCullNoDepth = 4;

  bool BeginGL(CRenderCall& record) override;
  void EndGL(CRenderCall& record) override;
  bool BeginMetal(CRenderCall& record) override;
  void EndMetal(CRenderCall& record) override;
};

/// The lit kinds.
class CAppShader_Solids : public CAppShader_Default {
  VOST_DECLARE_RTTI()
};

/// The eleven matte and shiny kinds: nine programs, indexed by pass (x-ray
/// 0, normal 3, highlighted 6) plus skinning (static 0, soft 1, hard 2).
class CAppShader_Matte : public CAppShader_Solids {
  VOST_DECLARE_RTTI()

 public:
  static constexpr u32 kPrograms = 9;
  static constexpr u32 kXRay = 0;
  static constexpr u32 kNormal = 3;
  static constexpr u32 kHighlighted = 6;

  /// Stores the nine programs (empty entries allowed) and slot 0's texture
  /// semantic.
  void SetPrograms(IAppProgram* const (&programs)[kPrograms], u32 semantic);
  /// Ends the x-ray state of an x-ray instance, then the default end.
  void EndGL(CRenderCall& record) override;
  bool UseProgramGL(u32 variant, CRenderCall& record) override;
  void EndMetal(CRenderCall& record) override;
  /// By the instance's pass (x-ray, highlighted or normal) and the record's
  /// skinning; false for an empty entry.
  bool UseProgramMetal(u32 variant, CRenderCall& record) override;

  IAppProgram* m_apPrograms[kPrograms] = {};

 private:
  /// The program of the instance's pass and the record's skinning applied;
  /// false without an instance and for an empty entry.
  bool ApplyProgram(CRenderCall& record);
};

class CAppShader_Ground : public CAppShader_Solids {
  VOST_DECLARE_RTTI()

 public:
  CAppShader_Ground();
  bool UseProgramGL(u32 variant, CRenderCall& record) override;
  bool UseProgramMetal(u32 variant, CRenderCall& record) override;

 private:
  /// Whether the ground program draws the record: the environment has its
  /// shadow camera and target, the record its light-map matrix and a vertex
  /// format with normals, colours and two UV sets. Else the engine's
  /// default program draws it.
  static bool Accepts(const CWorldRenderEnv& env, const CRenderCall& record);
  /// The four textures the program samples: the record's first, the shadow
  /// map, the light map and the record's second.
  static void GetTextures(const CWorldRenderEnv& env, const CRenderCall& record, CTexture* (&textures)[4]);
};

/// The kinds drawn by one program object, each for a visible instance that
/// is not an x-ray.
class CAppShader_Shield : public CAppShader_Solids {
  VOST_DECLARE_RTTI()

 public:
  void EndGL(CRenderCall& record) override;
  bool UseProgramGL(u32 variant, CRenderCall& record) override;
  void EndMetal(CRenderCall& record) override;
  bool UseProgramMetal(u32 variant, CRenderCall& record) override;
  IAppProgram* m_pProgram = nullptr;
};

class CAppShader_Glass : public CAppShader_Solids {
  VOST_DECLARE_RTTI()

 public:
  bool UseProgramGL(u32 variant, CRenderCall& record) override;
  bool UseProgramMetal(u32 variant, CRenderCall& record) override;
  IAppProgram* m_pProgram = nullptr;
};

class CAppShader_FlashLight : public CAppShader_Solids {
  VOST_DECLARE_RTTI()

 public:
  /// Slot 0 takes `semantic`, slot 2 semantic 5.
  void SetTextureSemantics(u32 semantic);
  /// The cone leaves the state as its draw set it.
  void EndGL(CRenderCall&) override {}
  bool UseProgramGL(u32 variant, CRenderCall& record) override;
  void EndMetal(CRenderCall&) override {}
  bool UseProgramMetal(u32 variant, CRenderCall& record) override;
  IAppProgram* m_pProgram = nullptr;
};

/// A tracer from the projectile's previous position to its current one.
class CAppShader_Projectile : public CAppShader_Default {
  VOST_DECLARE_RTTI()

 public:
  void EndGL(CRenderCall& record) override;
  bool UseProgramGL(u32 variant, CRenderCall& record) override;
  bool UseProgramMetal(u32 variant, CRenderCall& record) override;
};

/// The character's alert glow: the record in the instance's mood colour.
class CAppShader_CharMoodGlow : public CAppShader_Default {
  VOST_DECLARE_RTTI()

 public:
  bool UseProgramGL(u32 variant, CRenderCall& record) override;
  bool UseProgramMetal(u32 variant, CRenderCall& record) override;

 private:
  /// `copy` (of the record) in its instance's mood colour; false, drawing
  /// nothing, when the instance shows none.
  static bool Recolour(CRenderCall& copy);
};

class CAppShader_ForceField : public CAppShader_Default {
  VOST_DECLARE_RTTI()

 public:
  CAppShader_ForceField();
  bool UseProgramGL(u32 variant, CRenderCall& record) override;
  bool UseProgramMetal(u32 variant, CRenderCall& record) override;
};

class CAppShader_Flare : public CAppShader_Default {
  VOST_DECLARE_RTTI()

 public:
  CAppShader_Flare();
  bool UseProgramGL(u32 variant, CRenderCall& record) override;
  bool UseProgramMetal(u32 variant, CRenderCall& record) override;
};

/// A circular window onto a texture (the owner bag's "mmap_radius" and
/// "mmap_origin").
class CAppShader_BoxCircleFadeout : public CAppShader_Default {
  VOST_DECLARE_RTTI()

 public:
  CAppShader_BoxCircleFadeout();
  bool UseProgramGL(u32 variant, CRenderCall& record) override;
  bool UseProgramMetal(u32 variant, CRenderCall& record) override;

 private:
  /// The window as the record asks for it: the texture's width (64 without
  /// a texture; half of it is the radius), the window's origin and, when
  /// the owner has a bag, the radius it asks for (at least 1), which each
  /// back end bounds by the texture in its own way.
  struct SWindow {
    float m_fWidth = 0.0f;
    bool m_bAsked = false;
    float m_fAsked = 0.0f;
    Vec2 m_vOrigin{0.5f, 0.5f};
  };
  static SWindow ReadWindow(const CRenderCall& record);
};

/// A rectangular window onto a texture (the owner bag's "mmap_origin" and
/// "mmap_dims"): the minimap's map.
class CAppShader_BoxFadeout : public CAppShader_Default {
  VOST_DECLARE_RTTI()

 public:
  CAppShader_BoxFadeout();
  bool UseProgramGL(u32 variant, CRenderCall& record) override;
  bool UseProgramMetal(u32 variant, CRenderCall& record) override;

 private:
  /// The window onto the texture: its origin and size, from the owner's bag
  /// or (0.5, 0.5).
  struct SWindow {
    Vec2 m_vOrigin{0.5f, 0.5f};
    Vec2 m_vDims{0.5f, 0.5f};
  };
  static SWindow ReadWindow(const CRenderCall& record);
};

/// The default kind with skinned meshes: a skinned record draws with the
/// UV-animated skinned program of its variant; anything else with the
/// engine's default programs.
class CAppShader_DefaultSkinning : public CAppShader_Default {
  VOST_DECLARE_RTTI()

 public:
  static constexpr u32 kUVAnimPrograms = 6;

  /// In the order soft and hard single-colour, soft and hard vertex-colour,
  /// soft and hard additive vertex-colour; fills both variant tables.
  void SetPrograms(IAppProgram* const (&programs)[kUVAnimPrograms]);
  bool UseProgramGL(u32 variant, CRenderCall& record) override;
  bool UseProgramMetal(u32 variant, CRenderCall& record) override;

  IAppProgram* m_apUVAnim[kUVAnimPrograms] = {};
  IAppProgram* m_apHard[kProgramVariants] = {};
  IAppProgram* m_apSoft[kProgramVariants] = {};

 private:
  /// A skinned record with a program of its variant is drawn by it
  /// (`drawn` says whether it applied), an x-ray instance is declined: true
  /// for both. False when the engine's default program draws the record.
  bool ApplySkinned(CRenderCall& record, bool& drawn);
};

/// Slot 0 takes the cull context's first reskin texture.
class CAppShader_DefaultReskinnable : public CAppShader_DefaultSkinning {
  VOST_DECLARE_RTTI()

 public:
  CAppShader_DefaultReskinnable();
};

/// A weapon's wind-up: the record in the instance's wind-up colour, and
/// with `scaled` also enlarged by its wind-up scale.
class CAppShader_Windup : public CAppShader_Default {
  VOST_DECLARE_RTTI()

 public:
  explicit CAppShader_Windup(bool scaled) : m_bScaled(scaled ? 1 : 0) {}
  bool BeginGL(CRenderCall& record) override;
  bool BeginMetal(CRenderCall& record) override;

  u8 m_bScaled;

 private:
  /// `copy` (of the record) in its instance's wind-up colour, and enlarged
  /// when scaled; false, drawing nothing, when the wind-up does not show.
  bool Recolour(CRenderCall& copy) const;
};

/// The shadow pass's depth-only kind with skinned meshes.
class CAppShader_DepthSkinning : public CShaderDepth {
  VOST_DECLARE_RTTI()

 public:
  bool UseProgramGL(u32 variant, CRenderCall& record) override;
  bool UseProgramMetal(u32 variant, CRenderCall& record) override;
};

}  // namespace vost
