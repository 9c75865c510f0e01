// The two passes before the main one. The shadow pass renders depth from the
// lamp's camera into a square target. The light-map pass paints the lights'
// blobs and a top-down view of the world into a second square target whose
// origin follows the focus point in whole texels, so the map does not
// shimmer as the view moves; its scale follows the camera's distance to the
// focus point, so the map always covers what the view shows.

#include "gameworld/WorldRenderer.h"

#include "characters/GameCharacter.h"
#include "draw2d/Draw2D.h"
#include "gameworld/GameWorld.h"
#include "render/RenderDevice.h"
#include "render/ShaderManager.h"
#include "scenegraph/SGSpatialBlock.h"
#include "services/GameServices.h"

#include <cmath>

namespace vost {

namespace {

/// The light-map scale k is this over the view's half width at the focus
/// point.
constexpr float kLightMapCover = 0.32f;
/// Below this the view's half width leaves no scale to speak of.
constexpr float kLeastHalfWidth = 1e-6f;
/// The light-map camera's distance above the focus point, and its range.
constexpr float kLightMapHeight = 50.0f;
constexpr float kLightMapNear = 1.0f;
constexpr float kLightMapFar = 100.0f;
/// How high above its anchor the lamp sits, and how far ahead it looks.
constexpr float kLampRaise = 0.15f;
constexpr float kLampReach = 5.0f;
/// The drawer that paints the light blobs: its canvas and quad capacity.
constexpr float kBlobCanvas = 1024.0f;
constexpr u32 kBlobQuads = 1024;

/// Alpha, red, green, blue: the sky's glow over the light map during a flash.
constexpr Color4 kFlashClear{0.25f, 0.4f, 0.4f, 0.5f};

SRenderTargetDesc Square(u32 kind, u32 flags, i32 side) {
  SRenderTargetDesc desc;
  desc.m_uKind = kind;
  desc.m_uFlags = flags;
  desc.m_uWidth = side > 0 ? static_cast<u32>(side) : 0;
  desc.m_uHeight = desc.m_uWidth;
  desc.m_uSharedDepthBuffer = 0xFFFFFFFF;
  desc.m_iSampleCount = 1;
  return desc;
}

Color4 Times(const Color4& a, const Color4& b) { return {a.a * b.a, a.r * b.r, a.g * b.g, a.b * b.b}; }

}  // namespace

// --- Shadow pass -----------------------------------------------------------------

void CWorldRenderer::RenderShadowPass(CSGCamera* camera) {
  CSGCullContext& context = m_World.GetCullContext();
  CWorldRenderEnv* env = m_World.m_spRenderEnv.Get();
  CRenderDevice* device = CRenderDevice::Get();
  if (!camera || !env || !device) return;
  if (!env->m_spShadowCamera) env->m_spShadowCamera = new (std::nothrow) CSGCamera();
  if (!env->m_spShadowTarget) {
    env->m_spShadowTarget = device->CreateRenderTarget(Square(kShadowTargetKind, 0, env->m_iShadowMapSize));
  }
  if (!env->m_spShadowTarget) return;

  // A world without a lamp (never loaded) lights with the lighting alone.
  env->m_LightColour = m_World.m_spLightObject
                           ? Times(m_World.m_WorldLighting.m_Lighting.m_Light, m_World.m_spLightObject->GetLightColor())
                           : m_World.m_WorldLighting.m_Lighting.m_Light;
  env->m_ShadowColour = m_World.m_WorldLighting.m_Lighting.m_Shadow;
  env->EnsureLightDirection();
  const CGameCharacter* player = m_World.m_LocalPlayer.Get();
  if (m_World.m_spLightObject && player && !player->IsDead()) AimLamp();
  env->UpdateShadowMatrix();

  device->FlushQueues(0);
  device->SetRenderTarget(env->m_spShadowTarget.Get(), true, true);
  device->SetShaderOverride(CShaderManager::GetShader(CShaderManager::kTypeDepth));
  const u32 mask = context.m_uiLayerMask;
  context.m_uiLayerMask = kLayersShadow;
  TSmartPtr<CSGCamera> shadowCamera = env->m_spShadowCamera;
  m_World.CWorld::Render(shadowCamera.Get(), 0);
  m_World.m_Projectiles.Render(camera, &context);
  device->FlushQueues(0);
  device->FlushQueue2(0);
  device->ResetShaderOverride();
  context.m_uiLayerMask = mask;
}

void CWorldRenderer::AimLamp() {
  const Vec3 eye = m_World.m_spLightObject->GetPosition() + Vec3{0.0f, kLampRaise, 0.0f};
  const Vec3 ahead = m_World.m_spLightObject->GetDirection();
  // At the ground point straight ahead of the lamp.
  m_World.m_spLightObject->UpdateLight(eye, Vec3{kLampReach * ahead.x, -eye.y, kLampReach * ahead.z}, kVec3UnitY);
  m_World.m_spRenderEnv->m_vLightDirection = -m_World.m_spLightObject->GetLightForward();
}

// --- Light-map pass ------------------------------------------------------------------

Vec3 CWorldRenderer::SnapToTexels(const Vec3& focus, float k, u32 width, u32 height) {
  const float perX = k * static_cast<float>(width);
  const float perZ = k * static_cast<float>(height);
  return {perX > 0.0f ? std::trunc(perX * focus.x) / perX : focus.x, focus.y,
          perZ > 0.0f ? std::trunc(perZ * focus.z) / perZ : focus.z};
}

void CWorldRenderer::GetLightBlobTransform(float k, const Vec3& origin, float cw, float ch, Vec2& scale, Vec2& offset) {
  scale = {k * cw, -k * ch};
  offset = {cw * 0.5f - origin.x * k * cw, ch * 0.5f + origin.z * k * ch};
}

Mat44 CWorldRenderer::MakeLightMapTextureMatrix(float k, const Vec3& origin, bool originBottomLeft) {
  // Row vectors: (x, y, z, 1) x M = (u, v, y, 1).
  const float f = originBottomLeft ? 1.0f : -1.0f;
  Mat44 m = kMat44Identity;
  m.m[0][0] = k;
  m.m[1][1] = 0.0f;
  m.m[1][2] = 1.0f;
  m.m[2][1] = f * k;
  m.m[2][2] = 0.0f;
  m.m[3][0] = 0.5f - k * origin.x;
  m.m[3][1] = 0.5f - f * k * origin.z;
  return m;
}

void CWorldRenderer::RenderLightMapPass(CSGCamera* camera, const Vec3& focus) {
  CSGCullContext& context = m_World.GetCullContext();
  CWorldRenderEnv* env = m_World.m_spRenderEnv.Get();
  CRenderDevice* device = CRenderDevice::Get();
  if (!camera || !env || !device) return;
  if (!env->m_spLightMapTarget) {
    env->m_spLightMapTarget = device->CreateRenderTarget(Square(0, kLightMapTargetFlags, env->m_iLightMapSize));
  }
  if (!env->m_spLightMapTarget) return;
  if (!m_spLightMapDrawer) {
    if (IGameServices* app = m_World.GetServices()) {
      m_spLightMapDrawer = app->CreateDraw2D(Rect{0.0f, 0.0f, kBlobCanvas, kBlobCanvas}, true, kBlobQuads);
    }
  }

  const Vec3& eye = camera->GetSpatial()->m_World.m_Transform.Translation();
  camera->UpdateProjection();
  const float halfWidth = Distance(eye, focus) * camera->m_fTanH;
  // A camera standing on the focus point (or without a perspective) sees no
  // ground to cover: the map keeps its last frame.
  if (!(halfWidth > kLeastHalfWidth)) return;
  const float k = kLightMapCover / halfWidth;
  IRenderTarget* target = env->m_spLightMapTarget.Get();
  const Vec3 origin = SnapToTexels(focus, k, target->GetWidth(), target->GetHeight());

  CDraw2D* drawer = m_spLightMapDrawer.Get();
  Vec2 scale, offset;
  if (drawer) {
    GetLightBlobTransform(k, origin, static_cast<float>(drawer->m_rcScreen.w), static_cast<float>(drawer->m_rcScreen.h),
                          scale, offset);
  }

  device->FlushQueues(0);
  device->SetClearColor(m_World.m_WorldLighting.m_fFlashIntensity > 0.0f ? kFlashClear : Color4{});
  device->SetRenderTarget(target, true, true);
  if (drawer) {
    Draw_Begin(drawer);
    drawer->SetPixelSnap(false);
    drawer->SetRenderMode(0, 0);
    if (m_World.m_spLights) m_World.m_spLights->DrawDarkLights(drawer, scale, offset);
    Draw_End(drawer, 0);
  }

  CSGCamera* overhead = PlaceLightMapCamera(k, origin);
  const u32 mask = context.m_uiLayerMask;
  context.m_uiLayerMask = kLayersLightMapWorld;
  m_World.CWorld::Render(overhead, 0);
  context.m_uiLayerMask = kLayersLightMapCombat;
  if (overhead) m_World.m_Projectiles.Render(overhead, &context);
  device->FlushQueues(0);
  device->FlushQueue2(0);
  context.m_uiLayerMask = mask;

  if (drawer) {
    Draw_Begin(drawer);
    drawer->SetPixelSnap(false);
    drawer->SetRenderMode(1, 0);
    if (m_World.m_spLights) m_World.m_spLights->DrawLights(drawer, scale, offset);
    drawer->SetRenderMode(0, 0);
    Draw_End(drawer, 0);
  }
  device->FlushQueues(0);

  env->m_LightMapTextureMatrix = MakeLightMapTextureMatrix(k, origin, device->IsTargetOriginBottomLeft());
}

CSGCamera* CWorldRenderer::PlaceLightMapCamera(float k, const Vec3& origin) {
  if (!m_spLightMapCamera) m_spLightMapCamera = new (std::nothrow) CSGCamera();
  CSGCamera* camera = m_spLightMapCamera.Get();
  if (!camera) return nullptr;
  const float side = 1.0f / k;
  camera->SetOrthographic(true);
  camera->SetAspect(side);
  camera->SetFov(side);
  camera->SetNear(kLightMapNear);
  camera->SetFar(kLightMapFar);
  camera->LookAtUp(origin + Vec3{0.0f, kLightMapHeight, 0.0f}, origin, Vec3{0.0f, 0.0f, 1.0f});
  // Looking down with +z up, the view's x would run against world x; turned
  // round, the image lies as the texture matrix reads it.
  Matrix43 transform = camera->GetSpatial()->m_Local.m_Transform;
  transform.rows[0] = -transform.rows[0];
  camera->GetSpatial()->SetLocalTransform(transform);
  camera->Apply();
  return camera;
}

}  // namespace vost
