// One frame of the game world: the focus point and the lighting, the shadow
// and light-map passes, then the main pass into the scaled screen target:
// noises, the world's objects, the backdrop around the eye, the render
// listener, the two extra layers, shots and effects, particles and the lamp,
// bracketed by the application's four 3D drawers.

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

namespace vost {

namespace {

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

void CGameWorld::Render(CSGCamera* camera, u32 flag) {
  if (!m_spSceneRoot) return;
  // Held: a hook of the frame may end the world's hold on the scene.
  TSmartPtr<CSGGroup> root = m_spSceneRoot;
  // Every mesh without a block of its own draws with the world's; the
  // shield, objects and tracers swap theirs in around their own draws.
  m_CullContext.m_SubmitRef = m_pShaderEnv.Get();

  UpdateFocusPoint(camera);
  // The slab culler keeps the culler's type record: only the C++ type tells
  // it from a plain culler.
  if (auto* slabs = dynamic_cast<CSlabCuller*>(GetSceneGroup())) slabs->SetFocus(m_vFocusPoint);
  UpdateLighting();

  CRenderDevice* device = CRenderDevice::Get();
  if (device) device->DisableScissor();
  RenderShadowPass(camera);
  RenderLightMapPass(camera, m_vFocusPoint);
  BeginScaledRender();

  CWorldRenderEnv* env = m_spRenderEnv.Get();
  if (!camera || !env || !env->m_spShadowTarget || !env->m_spLightMapTarget) {
    // The frame ends without its main pass (nothing to see it through, or
    // a device that made no target); the screen target goes back.
    EndScaledRender();
    return;
  }
  if (!env->m_spLightProjector && m_spLightObject) {
    env->m_spLightProjector = m_spLightObject->GetLightTexture().Get();
  }

  // A developer's key looks through the shadow camera instead.
  IGameServices* app = GetServices();
  if (app && app->ReadButton(kShadowViewKey) && env->m_spShadowCamera) camera = env->m_spShadowCamera.Get();

  m_NoiseList.DrawAll(camera);
  for (u32 i = 0; i < IGameServices::kDraw3DCount; ++i) BeginDrawer3D(app, i, camera);

  m_CullContext.m_uiLayerMask = kLayersMain;
  CWorld::Render(camera, flag);
  RenderBackdrop(camera);

  m_CullContext.m_uiLayerMask = kLayersFirstExtra;
  IWorldRenderListener& listener = GetRenderListener();
  for (u32 i = 0; i < m_aInteractionCandidates.GetCount(); ++i) {
    CWorldObject* object = m_aInteractionCandidates[i].Get();
    if (!KindCast<CGameCharacter>(object)) listener.OnObjectRendered(object);
  }
  listener.OnWorldRendered();

  root->CullFromRoot(camera, &m_CullContext);
  EndDrawer3D(app, 1);
  m_CullContext.m_uiLayerMask = kLayersSecondExtra;
  root->CullFromRoot(camera, &m_CullContext);
  m_CullContext.m_uiLayerMask = kLayersMain;

  m_Projectiles.Render(camera, &m_CullContext);
  if (m_spEffects) m_spEffects->UpdateAndRender(camera, flag);

  if (CParticleManager* particles = app ? app->GetParticleManager() : nullptr) {
    particles->SetCamera(camera);
    particles->SetCuller(KindCast<CSGCuller>(GetSceneGroup()));
    particles->Render(&m_CullContext);
  }
  if (m_spLightObject) m_spLightObject->Render(camera, &m_CullContext);

  if (device) device->FlushQueues(0);
  for (u32 index : {2u, 3u, 0u}) EndDrawer3D(app, index);
  if (device) device->FlushQueue2(0);
  EndScaledRender();
}

void CGameWorld::RenderBackdrop(CSGCamera* camera) {
  if (!m_spBackdrop || !camera) return;
  if (CSGSpatialBlock* spatial = m_spBackdrop->GetSpatial()) {
    Matrix43 transform = kMatrix43Identity;
    transform.Translation() = camera->GetSpatial()->m_World.m_Transform.Translation();
    spatial->SetLocalTransform(transform);
  }
  m_spBackdrop->UpdateTransform(camera, 0);
  m_spBackdrop->Cull(camera, &m_CullContext);
}

}  // namespace vost
