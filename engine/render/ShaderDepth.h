#pragma once

// CShaderDepth: the depth-only shader that the shadow pass installs as the
// device's shader override. It wants no textures and draws every record with
// the depth-only program whatever the variant. The two back ends reject
// different records (see the predicates); its program-using bodies belong to
// the back ends, which apply them.

#include "render/Shader.h"

namespace vost {

class CShaderDepth : public CShader {
  VOST_DECLARE_RTTI()

 public:
  /// The pass mask that marks a record as writing no depth.
  static constexpr u32 kNoDepthPassMask = 0x7FFFFFFF;

  /// Every slot semantic 0.
  CShaderDepth();

  /// The OpenGL ES rule: a record is drawn unless it is transparent, has a
  /// blend mode other than 0 and its pass mask is kNoDepthPassMask, all
  /// three at once.
  static bool AcceptsGL(const CRenderCall& record);
  /// The Metal rule: a record is drawn only when it is not transparent, has
  /// blend mode 0 and a pass mask other than kNoDepthPassMask.
  static bool AcceptsMetal(const CRenderCall& record);
};

}  // namespace vost
