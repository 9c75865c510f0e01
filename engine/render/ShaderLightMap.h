#pragma once

// CShaderLightMap: the shader of records that receive the light-map pass.
// Its program choice takes the record's projectors into account, which is
// the back ends' business; here it is a plain shader with the primary
// texture in slot 0.

#include "render/Shader.h"

namespace vost {

class CShaderLightMap : public CShader {
  VOST_DECLARE_RTTI()
};

}  // namespace vost
