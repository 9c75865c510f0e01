/*
 * Computes the blur's normalised, one-sided kernel.
 */
#include "render/ShaderGaussianBlur.h"

#include <cmath>

namespace vost {

VOST_DEFINE_RTTI(CShaderGaussianBlur, "CShaderGaussianBlur", CShader);

CShaderGaussianBlur::CShaderGaussianBlur(u32 blendMode) : CShaderCopy(blendMode) { SetTaps(1); }

void CShaderGaussianBlur::SetTaps(u32 taps) {
  // At least one tap keeps sigma above zero for the divisions below.
  const u32 n = taps < 1 ? 1 : (taps > kMaxTaps ? kMaxTaps : taps);
  m_uTaps = n;
  const float sigma = static_cast<float>(n) / 3.0f;
  const float scale = 1.0f / (sigma * std::sqrt(6.283f));
  float total = 0.0f;
  for (u32 i = 0; i < n; ++i) {
    const float x = static_cast<float>(i);
    m_afWeights[i] = std::exp(-(x * x) / (2.0f * sigma * sigma)) * scale;
    // Tap 0 counts once, the others twice, for both sides. Two taps give sigma 2/3 and final
    // weights of about 0.606 and 0.197.
    total += (i == 0 ? 1.0f : 2.0f) * m_afWeights[i];
  }
  for (u32 i = 0; i < n; ++i) m_afWeights[i] /= total;
  for (u32 i = n; i < kMaxTaps; ++i) m_afWeights[i] = 0.0f;
}

}  // namespace vost
