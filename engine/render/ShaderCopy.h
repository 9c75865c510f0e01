#pragma once

// CShaderCopy: the shader of full-screen copies between render targets. It
// embeds the draw record the copy is drawn with: transparent, with the blend
// mode given at construction. CShaderCopyRadialBlur exists as a type record
// only; nothing makes one.

#include "render/RenderCall.h"
#include "render/Shader.h"

namespace vost {

class CShaderCopy : public CShader {
  VOST_DECLARE_RTTI()

 public:
  explicit CShaderCopy(u32 blendMode);

  CRenderCall m_Call;
};

class CShaderCopyRadialBlur : public CShaderCopy {
  VOST_DECLARE_RTTI()
};

}  // namespace vost
