#pragma once

// CWorldRenderer: draws the game world's frame. The focus point the frame
// centres on, the shadow pass (depth from the lamp's camera), the light-map
// pass (the lights' blobs and a top-down view around the focus point), then
// the main pass into the scaled screen target: noises, the world's objects,
// the backdrop, the render listener, the two extra layers, shots, effects,
// particles and the lamp. Owned by value by the world (m_Renderer), made with
// it and reaching it for the scene, the render environment and everything
// drawn; holds only the light-map pass's drawer and camera, made by its
// first pass. Main thread.

#include "draw2d/Draw2D.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/Vector.h"
#include "render/RenderTarget.h"
#include "scenegraph/SGCamera.h"

namespace vost {

class CGameWorld;
class CWorldObject;

/// Told about the world's main pass: each interaction candidate drawn, then
/// the end of the pass. The in-game screen supplies one for each render; the
/// world itself stands in, doing nothing, when none is given.
class IWorldRenderListener {
 public:
  /// Once per main pass, after the objects are drawn.
  virtual void OnWorldRendered() = 0;
  /// A drawn world object (may be null).
  virtual void OnObjectRendered(CWorldObject* object) = 0;

 protected:
  ~IWorldRenderListener() = default;
};

class CWorldRenderer {
 public:
  /// The layer masks the passes draw (an object's own mask must share a bit,
  /// or be 0).
  static constexpr u32 kLayersMain = 0x7cfffff9;
  static constexpr u32 kLayersFirstExtra = 0x1000000;
  static constexpr u32 kLayersSecondExtra = 0x2000000;
  static constexpr u32 kLayersShadow = 2;
  static constexpr u32 kLayersLightMapWorld = 0x80000004;
  static constexpr u32 kLayersLightMapCombat = 4;
  /// The shadow target: a depth target the game shaders sample.
  static constexpr u32 kShadowTargetKind = IRenderTarget::kTypeDepth;
  /// The light-map target: eight-bit channels, linear, clamped, no depth.
  static constexpr u32 kLightMapTargetFlags = 94;

  explicit CWorldRenderer(CGameWorld& world) : m_World(world) {}
  CWorldRenderer(const CWorldRenderer&) = delete;
  CWorldRenderer& operator=(const CWorldRenderer&) = delete;

  /// One frame through `camera` (the flag goes to the engine world's render
  /// and the effects): focus point, lighting, the shadow and light-map
  /// passes, then the main pass into the scaled screen target, bracketed by
  /// the application's four 3D drawers. The targets are made by the first
  /// frame; while the device has made neither, or without a camera, the
  /// frame ends after the two passes. Nothing without a scene.
  void Render(CSGCamera* camera, u32 flag);

  /// Where the view ray from `eye` along `forward` meets the ground plane
  /// (normal x, y, z, then distance): the hit when the eye and the ray's
  /// direction lie on opposite sides, the eye itself when the ray runs within
  /// 0.0001 of parallel, else `fallback` (the ray points away).
  static Vec3 CutGroundPlane(const Vec3& fallback, const Vec3& eye, const Vec3& forward, const float* plane);
  /// The world's m_vFocusPoint for the frame: with the lighting's
  /// m_bFocusOnCamera half its focus range in front of the camera, else the
  /// ground point the camera looks at, or the living local player's x and z
  /// at height 0 (the origin without one) when it looks away from the
  /// ground. Without a camera the player-based point.
  void UpdateFocusPoint(CSGCamera* camera);

  /// Depth from the shadow camera into the shadow target (made on first
  /// need), every draw through the depth-only shader; the lamp, when the
  /// local player lives, aims the light at the ground ahead of it and gives
  /// the light direction. Nothing without a camera.
  void RenderShadowPass(CSGCamera* camera);
  /// The light blobs and a top-down view of the world around `focus` into
  /// the light-map target (made on first need), and the texture matrix that
  /// maps the world onto it. Nothing without a camera or a target.
  void RenderLightMapPass(CSGCamera* camera, const Vec3& focus);
  /// `focus` moved toward zero to whole texels of a width x height target
  /// covering 1 / k world units; y unchanged.
  static Vec3 SnapToTexels(const Vec3& focus, float k, u32 width, u32 height);
  /// Where the light blobs land on a cw x ch canvas around `origin`: a world
  /// point (x, z) at (x, z) * scale + offset.
  static void GetLightBlobTransform(float k, const Vec3& origin, float cw, float ch, Vec2& scale, Vec2& offset);
  /// World (x, y, z) to light-map (0.5 + k (x - X), 0.5 + k (z - Z), y), v
  /// the other way round on a device whose targets start at the top.
  static Mat44 MakeLightMapTextureMatrix(float k, const Vec3& origin, bool originBottomLeft);

  /// Paints light blobs into the light map; made by the first light-map pass.
  TSmartPtr<CDraw2D> m_spLightMapDrawer;
  /// The light-map pass's top-down camera; made by its first pass.
  TSmartPtr<CSGCamera> m_spLightMapCamera;

 private:
  /// The backdrop around the eye, culled with the world's context.
  void RenderBackdrop(CSGCamera* camera);
  /// The lamp looks at the ground ahead of the player; the light comes
  /// from where it shines.
  void AimLamp();
  /// The light-map camera over `origin`, 1 / k wide and high; null when it
  /// cannot be made.
  CSGCamera* PlaceLightMapCamera(float k, const Vec3& origin);

  CGameWorld& m_World;
};

}  // namespace vost
