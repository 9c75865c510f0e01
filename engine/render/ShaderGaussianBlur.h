#pragma once

// CShaderGaussianBlur: the copy shader that blurs: its programs sample
// m_uTaps texels on each side along m_vStep with the weights of a Gaussian.
// Its type record names CShader, not CShaderCopy, as its parent, so a kind
// test for the copy shader does not take it.

#include "foundation/Vector.h"
#include "render/ShaderCopy.h"

namespace vost {

class CShaderGaussianBlur : public CShaderCopy {
  VOST_DECLARE_RTTI()

 public:
  static constexpr u32 kMaxTaps = 100;

  /// One tap of weight 1, step (1/1024, 0).
  explicit CShaderGaussianBlur(u32 blendMode);

  /// Recomputes the weights for `taps` (clamped to 1..100): with sigma =
  /// taps / 3, weight i = exp(-i^2 / (2 sigma^2)) / (sigma sqrt(6.283)),
  /// divided by w0 + 2 (w1 + ... + w(taps-1)) so that the kernel, counted on
  /// both sides, sums to 1; the weights past the taps are 0.
  void SetTaps(u32 taps);

  u32 m_uTaps = 1;
  /// The sampling step in texture coordinates.
  Vec2 m_vStep{1.0f / 1024.0f, 0.0f};
  float m_afWeights[kMaxTaps] = {};
};

}  // namespace vost
