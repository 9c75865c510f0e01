#pragma once

// CShaderEnvMap: a shader whose slot 1 takes the environment texture from
// the cull context at the material's texture index (semantic 1) beside the
// primary texture in slot 0. The mode says how the environment combines; the
// OpenGL ES back end has a program of its own for it, Metal draws it with
// the default programs.

#include "render/Shader.h"

namespace vost {

class CShaderEnvMap : public CShader {
  VOST_DECLARE_RTTI()

 public:
  enum EEnvMode : u32 {
    kEnvReplace = 1,
    kEnvMultiply = 2,
    kEnvAdd = 3,
    kEnvBlend = 4,
  };

  explicit CShaderEnvMap(u32 mode);

  u32 m_eEnvMode;
};

}  // namespace vost
