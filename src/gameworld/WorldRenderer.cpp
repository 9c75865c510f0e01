// One frame of the game world: the focus point and the lighting, the shadow
// and light-map passes, then the main pass into the scaled screen target:
// noises, the world's objects, the backdrop around the eye, the render
// listener, the two extra layers, shots and effects, particles and the lamp,
// bracketed by the application's four 3D drawers.
//
// The focus point is the ground point the view is centred on. The light map,
// the lighting zone and the level culler all centre on it, so it stays on the
// ground under the view even when the camera tilts towards the horizon, and
// falls back to the player when the camera looks up.

#include "gameworld/WorldRenderer.h"

#include "characters/GameCharacter.h"
#include "draw2d/Draw3D.h"
#include "floors/SlabCuller.h"
#include "gameworld/GameWorld.h"
#include "particles/ParticleManager.h"
#include "render/RenderDevice.h"
#include "render/RenderScale.h"
#include "scenegraph/SGCuller.h"
#include "scenegraph/SGGroup.h"
#include "scenegraph/SGSpatialBlock.h"
#include "services/GameServices.h"

#include <cmath>

namespace vost {

namespace {

/// Below this the view ray counts as parallel to the ground.
constexpr float kParallel = 0.0001f;
/// The key code of the developer's view through the shadow camera.
constexpr u32 kShadowViewKey = 75;

/// The application's 3D drawer `index` (0 to 3); null without services or
/// drawer.
CDraw3D* Drawer3D(IGameServices* services, u32 index) { return services ? services->GetDraw3D(index) : nullptr; }

void BeginDrawer3D(IGameServices* services, u32 index, CSGCamera* camera) {
  if (CDraw3D* drawer = Drawer3D(services, index)) drawer->Begin3D(camera);
}

void EndDrawer3D(IGameServices* services, u32 index) {
  if (CDraw3D* drawer = Drawer3D(services, index)) drawer->End3D();
}

}  // namespace

void CWorldRenderer::Render(CSGCamera* camera, u32 flag) {
  CSGCullContext& context = m_World.GetCullContext();
  if (!m_World.GetSceneRoot()) return;
  // Held: a hook of the frame may end the world's hold on the scene.
  TSmartPtr<CSGGroup> root = m_World.GetSceneRoot();
  // Every mesh without a block of its own draws with the world's; the
  // shield, objects and tracers swap theirs in around their own draws.
  context.m_SubmitRef = m_World.m_pShaderEnv.Get();

  UpdateFocusPoint(camera);
  // The slab culler keeps the culler's type record: only the C++ type tells
  // it from a plain culler.
  if (auto* slabs = dynamic_cast<CSlabCuller*>(m_World.GetSceneGroup())) slabs->SetFocus(m_World.m_vFocusPoint);
  m_World.m_WorldLighting.UpdateLighting();

  CRenderDevice* device = CRenderDevice::Get();
  if (device) device->DisableScissor();
  RenderShadowPass(camera);
  RenderLightMapPass(camera, m_World.m_vFocusPoint);
  BeginScaledRender();

  CWorldRenderEnv* env = m_World.m_spRenderEnv.Get();
  if (!camera || !env || !env->m_spShadowTarget || !env->m_spLightMapTarget) {
    // The frame ends without its main pass (nothing to see it through, or
    // a device that made no target); the screen target goes back.
    EndScaledRender();
    return;
  }
  if (!env->m_spLightProjector && m_World.m_spLightObject) {
    env->m_spLightProjector = m_World.m_spLightObject->GetLightTexture().Get();
  }

  // A developer's key looks through the shadow camera instead.
  IGameServices* app = m_World.GetServices();
  if (app && app->ReadButton(kShadowViewKey) && env->m_spShadowCamera) camera = env->m_spShadowCamera.Get();

  m_World.m_NoiseList.DrawAll(camera);
  for (u32 i = 0; i < IGameServices::kDraw3DCount; ++i) BeginDrawer3D(app, i, camera);

  context.m_uiLayerMask = kLayersMain;
  m_World.CWorld::Render(camera, flag);
  RenderBackdrop(camera);

  context.m_uiLayerMask = kLayersFirstExtra;
  IWorldRenderListener& listener = m_World.GetRenderListener();
  for (u32 i = 0; i < m_World.m_aInteractionCandidates.GetCount(); ++i) {
    CWorldObject* object = m_World.m_aInteractionCandidates[i].Get();
    if (!KindCast<CGameCharacter>(object)) listener.OnObjectRendered(object);
  }
  listener.OnWorldRendered();

  root->CullFromRoot(camera, &context);
  EndDrawer3D(app, 1);
  context.m_uiLayerMask = kLayersSecondExtra;
  root->CullFromRoot(camera, &context);
  context.m_uiLayerMask = kLayersMain;

  m_World.m_Projectiles.Render(camera, &context);
  if (m_World.m_spEffects) m_World.m_spEffects->UpdateAndRender(camera, flag);

  if (CParticleManager* particles = app ? app->GetParticleManager() : nullptr) {
    particles->SetCamera(camera);
    particles->SetCuller(KindCast<CSGCuller>(m_World.GetSceneGroup()));
    particles->Render(&context);
  }
  if (m_World.m_spLightObject) m_World.m_spLightObject->Render(camera, &context);

  if (device) device->FlushQueues(0);
  for (u32 index : {2u, 3u, 0u}) EndDrawer3D(app, index);
  if (device) device->FlushQueue2(0);
  EndScaledRender();
}

void CWorldRenderer::RenderBackdrop(CSGCamera* camera) {
  if (!m_World.m_spBackdrop || !camera) return;
  if (CSGSpatialBlock* spatial = m_World.m_spBackdrop->GetSpatial()) {
    Matrix43 transform = kMatrix43Identity;
    transform.Translation() = camera->GetSpatial()->m_World.m_Transform.Translation();
    spatial->SetLocalTransform(transform);
  }
  m_World.m_spBackdrop->UpdateTransform(camera, 0);
  m_World.m_spBackdrop->Cull(camera, &m_World.GetCullContext());
}

Vec3 CWorldRenderer::CutGroundPlane(const Vec3& fallback, const Vec3& eye, const Vec3& forward, const float* plane) {
  const Vec3 normal{plane[0], plane[1], plane[2]};
  const float denominator = Dot(normal, forward);
  const float numerator = plane[3] + Dot(normal, eye);
  const bool towards = (numerator > 0.0f && denominator < 0.0f) || (numerator < 0.0f && denominator > 0.0f);
  if (!towards) return fallback;
  if (std::fabs(denominator) <= kParallel) return eye;
  return eye + forward * (-numerator / denominator);
}

void CWorldRenderer::UpdateFocusPoint(CSGCamera* camera) {
  Vec3 point;
  const CGameCharacter* player = m_World.m_LocalPlayer.Get();
  if (player && !player->IsDead()) {
    point = player->GetPosition();
    point.y = 0.0f;
  }
  if (camera) {
    const Matrix43& view = camera->GetSpatial()->m_World.m_Transform;
    const Vec3& eye = view.Translation();
    const Vec3& forward = view[2];
    point = m_World.m_WorldLighting.m_bFocusOnCamera
                ? eye + forward * (m_World.m_WorldLighting.m_Lighting.m_fFocusRange * 0.5f)
                : CutGroundPlane(point, eye, forward, m_World.m_Grid.GetGroundPlane());
  }
  m_World.m_vFocusPoint = point;
}

}  // namespace vost
