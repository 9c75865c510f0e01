// The world's tick and its render pass: removals deferred by the last
// physics step, the physics step before or after the walks (or none), the
// player and object walks, the scene's animation; and the render walks, the
// camera and the cull of the scene into the render device's queues with the
// world's statistics record current.

#include "render/RenderDevice.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGGroup.h"
#include "world/PhysicsWorld.h"
#include "world/World.h"

namespace vost {

void CWorld::Update(float dt) {
  m_Stats.NextFrame();
  if (!m_spSceneRoot) return;
  RunDeferredRemovals();
  ReleaseFinishedEmitters();
  const bool stepPhysics = !m_bSkipPhysics && m_pPhysicsWorld;
  if (stepPhysics && !m_bPhysicsAfterObjects) m_pPhysicsWorld->Step(dt);
  WalkPlayers([this, dt](CWorldPlayer* player) {
    m_Stats.CountPlayer(player);
    player->Update(dt);
  });
  WalkObjects([this, dt](CWorldObject* object) {
    m_Stats.CountObject(object);
    object->Update(dt);
  });
  // Held: an animation hook may end the world's hold on the scene.
  TSmartPtr<CSGGroup> root = m_spSceneRoot;
  m_SceneWalk.Animate(*root, dt);
  if (stepPhysics && m_bPhysicsAfterObjects) m_pPhysicsWorld->Step(dt);
}

void CWorld::Render(CSGCamera* camera, u32 flush) {
  if (!m_spSceneRoot) return;
  const u32 saved = m_uiFlags;
  m_uiFlags |= kFlagRendering;
  WalkPlayers([](CWorldPlayer* player) { player->Render(); });
  WalkObjects([](CWorldObject* object) { object->PreRender(); });
  if (camera) camera->Apply();
  for (CStatCounter* c :
       {&m_RenderStats.m_Clears, &m_RenderStats.m_TargetSwitches, &m_RenderStats.m_TargetsDrawn,
        &m_RenderStats.m_Copies, &m_RenderStats.m_ImmediateDraws, &m_RenderStats.m_ImmediatePrimitives,
        &m_RenderStats.m_QueuedDraws, &m_RenderStats.m_QueuedPrimitives}) {
    c->NextFrame(0);
  }
  m_RenderStats.m_bTargetPending = 0;
  CRenderDevice* device = CRenderDevice::Get();
  SRenderStats* previous = device ? device->SetStats(&m_RenderStats) : nullptr;
  TSmartPtr<CSGGroup> root = m_spSceneRoot;
  root->CullFromRoot(camera, &m_CullContext);
  if (device) {
    if (flush) device->FlushQueues(0);
    device->SetStats(previous);
  }
  m_uiFlags = (m_uiFlags & ~kFlagRendering) | (saved & kFlagRendering);
}

}  // namespace vost
