#pragma once

// The fifteen classes of the game's Metal program objects
// (AppProgramMETAL.h), one per set of bindings: what each binds and how a
// draw's values come from the record, the instance block and the world's
// render environment. Classes that bind and write alike share one body.
//
// Bindings are public plain records. Owned by the program set
// (AppProgramSetMETAL.h); main thread only.

#include "shaders/AppProgramMETAL.h"

namespace vost {

/// The lit matte programs: the common bindings only.
class CAppProgramMETAL_Matte : public CAppProgramMETAL {
 public:
  bool SetupBindings() override;
  bool Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override;
  SAppProgramCommon m_Common;
};

/// Common, with the instance's glow ("colGlow") and tint ("colHighLight")
/// colours.
class CAppProgramMETAL_MatteGlow : public CAppProgramMETAL {
 public:
  bool SetupBindings() override;
  bool Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override;
  SAppProgramCommon m_Common;
  CMetalUniformColor m_ColGlow;
  CMetalUniformColor m_ColHighLight;
};

class CAppProgramMETAL_MatteGlowSkinning : public CAppProgramMETAL_MatteGlow {
 public:
  bool SetupBindings() override;
  bool Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override;
  SMetalSkinBinding m_Skin;
};

/// Common, with the instance's highlight colour.
class CAppProgramMETAL_MatteHilight : public CAppProgramMETAL {
 public:
  bool SetupBindings() override;
  bool Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override;
  SAppProgramCommon m_Common;
  CMetalUniformColor m_ColHighLight;
};

class CAppProgramMETAL_MatteHilightSkinning : public CAppProgramMETAL_MatteHilight {
 public:
  bool SetupBindings() override;
  bool Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override;
  SMetalSkinBinding m_Skin;
};

/// Common and bones, with the instance's tint colour (the hit flash).
class CAppProgramMETAL_MatteStroboSkinning : public CAppProgramMETAL {
 public:
  bool SetupBindings() override;
  bool Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override;
  SAppProgramCommon m_Common;
  SMetalSkinBinding m_Skin;
  CMetalUniformColor m_ColHighLight;
};

class CAppProgramMETAL_Shiny : public CAppProgramMETAL_Matte {};
class CAppProgramMETAL_ShinyStroboSkinning : public CAppProgramMETAL_MatteStroboSkinning {};
class CAppProgramMETAL_ShinyHilight : public CAppProgramMETAL_MatteHilight {};
class CAppProgramMETAL_ShinyHilightSkinning : public CAppProgramMETAL_MatteHilightSkinning {};
class CAppProgramMETAL_FlashLight : public CAppProgramMETAL_Matte {};

/// The engine's UV-animated default programs with bones, lit by light 0
/// and the record's context colours. No environment is read.
class CAppProgramMETAL_UVAnimSkinning : public CAppProgramMETAL {
 public:
  bool SetupBindings() override;
  bool Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override;
  SMetalSkinBinding m_Skin;
  CMetalUniformMatrix m_ModelViewProjection;
  CMetalUniformVec2 m_TranslateUV0;
  CMetalUniformVec2 m_ScaleUV0;
  CMetalUniformColor m_Color;
  CMetalUniformVec4 m_Point;
  CMetalUniformVec3 m_Attenuation;
  CMetalUniformVec3 m_Ambient;
  CMetalUniformVec3 m_Diffuse;
  CMetalUniformVec3 m_Specular;
  SMetalAttrib m_Position;
  SMetalAttrib m_AttribColor;
  SMetalAttrib m_UV0;
};

/// The silhouette of a hidden instance in its highlight colour: drawn
/// where something nearer hides it (depth compare greater, no depth
/// writes, alpha blended) and, with a stencil reference, once per pixel. The
/// shader kind's end operation undoes the stencil and depth state.
class CAppProgramMETAL_XRay : public CAppProgramMETAL {
 public:
  bool SetupBindings() override;
  bool Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override;
  CMetalUniformMatrix m_ModelViewProjection;
  CMetalUniformColor m_ColHighLight;
  SMetalSkinBinding m_Skin;
  SMetalAttrib m_Position;
};

/// The shield: its colour and the rings of its hits (at most kMaxHits),
/// faded by its visibility, over the common bindings.
class CAppProgramMETAL_Shield : public CAppProgramMETAL {
 public:
  /// The hit directions the shield's functions declare.
  static constexpr u32 kMaxHits = 8;

  bool SetupBindings() override;
  bool Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override;
  CMetalUniformColor m_ColorShield;
  CMetalUniformColor m_ColorImpact;
  CMetalUniformVec4Array m_HitDirections;
  CMetalUniformInt m_NumHits;
  CMetalUniformFloat m_Visibility;
  SAppProgramCommon m_Common;
};

/// Common, with the model's left and up axes for the glass's reflection.
class CAppProgramMETAL_Glass : public CAppProgramMETAL {
 public:
  bool SetupBindings() override;
  bool Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override;
  SAppProgramCommon m_Common;
  CMetalUniformVec3 m_ObjToWorldUp;
  CMetalUniformVec3 m_ObjToWorldLeft;
};

}  // namespace vost
