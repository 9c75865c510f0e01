#pragma once

// The ten classes of the game's program objects (AppProgramGLES.h), one per
// set of bindings: what each binds and how a draw's values come from the
// record, the instance block and the world's render environment.
//
// Each class names its bindings in its list's order (the common block
// first) when its program loads. Owned by the program set; main thread
// only.

#include "shaders/AppProgramGLES.h"

namespace vost {

/// The lit programs of matte, shiny and distance-field kinds, and the
/// flashlight's.
class CAppProgramCommon : public CAppProgramGLES {
 public:
  bool Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override;

 protected:
  void NameBindings(bool named) override { m_Common.Name(named); }
  SAppProgramCommonGLES m_Common;
};

/// Common, with the flashlight beam's smoke texture (the record's slot 2)
/// on unit 4.
class CAppProgramFlashLight : public CAppProgramCommon {
 public:
  static constexpr u32 kSmokeUnit = 4;
  bool Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override;

 protected:
  void NameBindings(bool named) override;
  CShaderUniformSampler m_TexSmoke{nullptr, nullptr};
};

/// Common, with the model's left and up axes for the glass's reflection.
class CAppProgramGlass : public CAppProgramCommon {
 public:
  bool Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override;

 protected:
  void NameBindings(bool named) override;
  CShaderUniformVec3 m_ObjToWorldUp{nullptr, nullptr};
  CShaderUniformVec3 m_ObjToWorldLeft{nullptr, nullptr};
};

/// Common, with the instance's highlight colour.
class CAppProgramHilight : public CAppProgramCommon {
 public:
  bool Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override;

 protected:
  void NameBindings(bool named) override;
  CAppUniformVec4 m_ColHilight{nullptr, nullptr};
};

class CAppProgramHilightSkin : public CAppProgramHilight {
 public:
  bool Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override;

 protected:
  void NameBindings(bool named) override;
  SAppSkinBindingGLES m_Skin;
};

/// Common and bones, with the instance's tint colour ("u_colHilight").
class CAppProgramSkin : public CAppProgramCommon {
 public:
  bool Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override;

 protected:
  void NameBindings(bool named) override;
  SAppSkinBindingGLES m_Skin;
  CAppUniformVec4 m_ColHilight{nullptr, nullptr};
};

/// Common, with the instance's glow and tint colours.
class CAppProgramGlow : public CAppProgramCommon {
 public:
  bool Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override;

 protected:
  void NameBindings(bool named) override;
  CAppUniformVec4 m_ColGlow{nullptr, nullptr};
  CAppUniformVec4 m_ColHilight{nullptr, nullptr};
};

class CAppProgramGlowSkin : public CAppProgramGlow {
 public:
  bool Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override;

 protected:
  void NameBindings(bool named) override;
  SAppSkinBindingGLES m_Skin;
};

/// The silhouette of a hidden instance: its highlight colour where the
/// depth test fails and the stencil does not yet hold its reference. The
/// shader kind's end operation undoes the stencil and depth state.
class CAppProgramXRay : public CAppProgramGLES {
 public:
  bool Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override;

 protected:
  void NameBindings(bool named) override;
  CAppUniformVec4 m_ColHilight{nullptr, nullptr};
  CShaderUniformMatrix m_ModelViewProjection{nullptr, nullptr};
  CShaderAttrib m_Pos{nullptr, nullptr};
  SAppSkinBindingGLES m_Skin;
};

/// The shield: its colour, the rings of up to the instance's hit count of
/// impacts, faded by its visibility, added to what is behind.
class CAppProgramShield : public CAppProgramGLES {
 public:
  bool Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override;

 protected:
  void NameBindings(bool named) override;
  CShaderAttrib m_Pos{nullptr, nullptr};
  CShaderAttrib m_Normal{nullptr, nullptr};
  CShaderAttrib m_UV0{nullptr, nullptr};
  CShaderAttrib m_Color{nullptr, nullptr};
  CShaderUniformMatrix m_ModelViewProjection{nullptr, nullptr};
  CAppUniformVec4 m_ColorShield{nullptr, nullptr};
  CAppUniformVec4 m_ColorImpact{nullptr, nullptr};
  CAppUniform m_HitDirections{nullptr, nullptr};
  CShaderUniformInt m_NumHits{nullptr, nullptr};
  CAppUniformFloat m_Visibility{nullptr, nullptr};
};

/// The engine's UV-animated default programs with bones.
class CAppProgramUVAnimSkin : public CAppProgramGLES {
 public:
  bool Apply(CASInstanceEnv& instance, CWorldRenderEnv& env, CRenderCall& record) override;

 protected:
  void NameBindings(bool named) override;
  CShaderUniformSampler m_Texture0{nullptr, nullptr};
  CAppUniformVec4 m_Color{nullptr, nullptr};
  CShaderUniformMatrix m_ModelViewProjection{nullptr, nullptr};
  CShaderUniformVec2 m_TranslateUV0{nullptr, nullptr};
  CShaderUniformVec2 m_ScaleUV0{nullptr, nullptr};
  CShaderAttrib m_Pos{nullptr, nullptr};
  CShaderAttrib m_AttribColor{nullptr, nullptr};
  CShaderAttrib m_UV0{nullptr, nullptr};
  SAppSkinBindingGLES m_Skin;
};

}  // namespace vost
