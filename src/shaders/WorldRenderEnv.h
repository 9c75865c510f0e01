#pragma once

// CWorldRenderEnv: what the game world's render passes share with the
// shaders: the quality tier and the sizes it chooses, the shadow and
// light-map passes' camera and targets, the light projector, their matrices,
// and the light, shadow and fog values of the frame's lighting. The world
// makes one with its defaults and fills it when it loads and every frame.
//
// Counted; holds its camera, targets and projector counted and releases them
// before its property bag. Allocates nothing itself. Main thread only.

#include "database/MetaData.h"
#include "foundation/Color.h"
#include "foundation/MathConstants.h"
#include "foundation/Matrix.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "render/RenderTarget.h"
#include "scenegraph/SGCamera.h"

namespace vost {

class CWorldRenderEnv : public CMetaData {
 public:
  /// The shadow camera's view x projection (row-vector order: a world point
  /// p maps to p x V x P); the identity without a camera. The camera's
  /// projection terms are brought up to date first.
  static Mat44 MakeShadowMatrix(CSGCamera* camera);
  /// m_ShadowMatrix for the shadow camera as it is now; the world's shadow
  /// pass calls it before the shadow map is drawn.
  void UpdateShadowMatrix() { m_ShadowMatrix = MakeShadowMatrix(m_spShadowCamera.Get()); }
  /// A light direction of squared length below 0.001 (the lighting gives
  /// none) becomes (0, 1, 1) made unit with FastRSqrt; the shadow pass calls
  /// it before it lights anything.
  void EnsureLightDirection();

  /// 0 low, 1 normal; -1 until the world loads.
  i32 m_iQualityTier = -1;
  /// Sides of the square shadow and light-map targets, in pixels.
  i32 m_iShadowMapSize = 1024;
  i32 m_iLightMapSize = 128;
  /// On at tier 1, off at tier 0.
  bool m_abFeatures[3] = {true, true, true};
  /// The particle limit and emission scale handed to the particle system.
  i32 m_iParticleBudget = 500;
  float m_fParticleRateScale = 1.0f;
  /// Made by the first shadow pass.
  TSmartPtr<CSGCamera> m_spShadowCamera;
  TSmartPtr<IRenderTarget> m_spShadowTarget;
  /// Made by the first light-map pass.
  TSmartPtr<IRenderTarget> m_spLightMapTarget;
  /// The light object's projector, taken by the main pass.
  TSmartPtr<CRefObject> m_spLightProjector;
  /// World x and z to light-map texture coordinates.
  Mat44 m_LightMapTextureMatrix = kMat44Identity;
  /// The shadow camera's view and projection.
  Mat44 m_ShadowMatrix = kMat44Identity;
  /// Unit vector towards the light.
  Vec3 m_vLightDirection;
  Color4 m_LightColour;
  Color4 m_ShadowColour;
  float m_fFogStart = 0;
  /// 1 / the fog span, 10 when the span is below 0.1.
  float m_fFogScale = 0;
  Color4 m_FogColour;
  /// Set to 0 at every update.
  float m_fFrameValue = 0;
  /// 0 to 1, advancing by 0.2 per second and wrapping.
  float m_fAnimationPhase = 0;
};

}  // namespace vost
