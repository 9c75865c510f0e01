// The game world's life and its tick: construction of its parts, the
// removal of every object before them, the accessors, the collision world
// and the faction defaults. The tick's order is what the rest of the game
// relies on: scripts and objectives act before anything moves, the
// interaction candidates are emptied just before the objects collect this
// frame's, and the slab under the player and the objective tracker see the
// frame's final positions and counts. The lighting advanced there
// (lightning, thunder, the time-of-day clock) is blended at render time.

#include "gameworld/GameWorld.h"

#include "characters/GameCharacter.h"
#include "gameworld/GameCollisionWorld.h"
#include "items/ComboState.h"
#include "particles/ParticleManager.h"
#include "services/GameServices.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace vost {

namespace {

/// The share of the way back to the base level the ambient noise makes each
/// update.
constexpr float kAmbientRelax = 0.01f;
/// The render environment's animation phase grows this much per second.
constexpr float kPhaseRate = 0.2f;

CParticleManager* AppParticles(IGameServices* services) { return services ? services->GetParticleManager() : nullptr; }

}  // namespace

VOST_DEFINE_RTTI(CGameWorld, "CGameWorld", CWorld);

CGameWorld::CGameWorld() : CGameWorld(static_cast<IGameServices*>(nullptr)) {}

CGameWorld::CGameWorld(IGameServices& services) : CGameWorld(&services) {}

CGameCharacter* CGameWorld::GetLocalPlayer() const { return m_LocalPlayer.Get(); }

CDBManager* CGameWorld::GetDatabase() const { return m_pServices ? m_pServices->GetDBManager() : nullptr; }

// The services are in place before the parts made here ask for them (the
// stage stats read the floor's difficulty when made).
CGameWorld::CGameWorld(IGameServices* services) : m_pServices(services) {
  m_NoiseList.Init(this);
  // The chase camera first, then the free and the scene-graph camera.
  m_spChaseCamera = new (std::nothrow) CUICameraChase();
  if (m_spChaseCamera) m_spChaseCamera->SetFov(kChaseFov, 1.0f);
  m_spFreeCamera = new (std::nothrow) CUICameraFree(services);
  m_spSGCamera = new (std::nothrow) CUICameraSG();
  m_pCamera = m_spChaseCamera.Get();

  // The containers in the order of the container list: lights, locators,
  // paths, triggers, effects.
  m_spLights = new (std::nothrow) CGameLights(this);
  m_spLocators = new (std::nothrow) CDBGameLocatorContainer(this);
  m_spPaths = new (std::nothrow) CGamePaths();
  m_spTriggers = new (std::nothrow) CGameTriggers(this);
  m_spEffects = new (std::nothrow) CGameEffects(this);
  for (CDBGameInstanceContainer* container : {static_cast<CDBGameInstanceContainer*>(m_spLights.Get()),
                                              static_cast<CDBGameInstanceContainer*>(m_spLocators.Get()),
                                              static_cast<CDBGameInstanceContainer*>(m_spPaths.Get()),
                                              static_cast<CDBGameInstanceContainer*>(m_spTriggers.Get()),
                                              static_cast<CDBGameInstanceContainer*>(m_spEffects.Get())}) {
    if (container) m_aContainers.Append(container);
  }

  m_spRenderEnv = new (std::nothrow) CWorldRenderEnv();
  m_pShaderEnv = new (std::nothrow) CASInstanceEnv();
  if (m_pShaderEnv) m_pShaderEnv->m_wpRenderEnv = m_spRenderEnv.Get();

  SetDefaultFactionRelations();
  SetSkipPhysics(true);
  m_spComboState = CComboState::Create(this);
  m_spStageStats = CStageStats::Create(this);
}

CGameWorld::~CGameWorld() {
  // Every object leaves while what it may reach (cameras, grid, lists) is
  // still there, those whose removal waits included.
  SetFlags(GetFlags() & ~kFlagPhysicsCallbacks);
  RunDeferredRemovals();
  for (CWorldObjectList* list : {&m_ActiveObjects, &m_InactiveObjects}) {
    while (CWorldObject* first = list->GetFirst()) {
      TSmartPtr<CWorldObject> hold(first);
      UnlinkObject(hold);
      // An object already marked removed is left alone by UnlinkObject.
      if (list->GetFirst() == first) first->Unlink();
    }
  }
  if (m_spRenderEnv) {
    m_spRenderEnv->m_spShadowCamera.Reset();
    m_spRenderEnv->m_spShadowTarget.Reset();
    m_spRenderEnv->m_spLightMapTarget.Reset();
  }
  m_spObjectiveTracker.Reset();
  m_spStageStats.Reset();
  m_spComboState.Reset();
  m_FocusObject.Reset();
  m_aContainers.Clear();
  m_aInteractionCandidates.Clear();
  m_WorldLighting.m_ThunderSound.Reset();
  m_WorldLighting.m_aThunderDelays.Clear();
  m_WorldLighting.m_aLightning.Clear();
  m_WorldLighting.m_aKeyframes.Clear();
  m_spBackdrop.Reset();
  m_CurrentSlab.Reset();
  m_LocalPlayer.Reset();
  m_Renderer.m_spLightMapCamera.Reset();
  m_pCamera = nullptr;
  m_spSGCamera.Reset();
  m_spChaseCamera.Reset();
  m_spFreeCamera.Reset();
  // Scripts first: a running script may reach the containers.
  m_ScriptManager.Clear();
  m_spEffects.Reset();
  m_spPaths.Reset();
  m_spLocators.Reset();
  m_spLights.Reset();
  m_spTriggers.Reset();
  m_ObjectiveList.Clear();
  m_Dialogue.ClearLines();
  m_NoiseList.Clear();
  m_Projectiles.Clear();
  m_Grid.Clear();
  m_Renderer.m_spLightMapDrawer.Reset();
  m_pShaderEnv.Reset();
  m_spRenderEnv.Reset();
  m_WorldNode.Reset();
  m_spLightObject.Reset();
  m_aSceneAnimations.Clear();
}

TSmartPtr<CCollisionWorld> CGameWorld::CreateCollisionWorld() {
  return TSmartPtr<CCollisionWorld>(new (std::nothrow) CGameCollisionWorld(*this));
}

CGameCollisionWorld* CGameWorld::GetCollisionWorld() const {
  // Every collision world of a game world is made by CreateCollisionWorld.
  return static_cast<CGameCollisionWorld*>(CWorld::GetCollisionWorld());
}

void CGameWorld::RenderWithListener(CSGCamera* camera, IWorldRenderListener* listener, u32 flag) {
  m_pRenderListener = listener;
  Render(camera, flag);
  m_pRenderListener = nullptr;
}

void CGameWorld::SetDefaultFactionRelations() {
  for (i32 a = 0; a < kFactionCount; ++a) {
    for (i32 b = 0; b < kFactionCount; ++b) m_aaiRelations[a][b] = a == b ? kRelationNotHostile : kRelationHostile;
  }
  for (i32 other = 0; other < kFactionCount; ++other) {
    m_aaiRelations[kFactionNeutral][other] = kRelationNotHostile;
    m_aaiRelations[other][kFactionNeutral] = kRelationNotHostile;
  }
  m_aaiRelations[kFactionArtemis][kFactionRanger] = kRelationNotHostile;
  m_aaiRelations[kFactionRanger][kFactionArtemis] = kRelationNotHostile;
  m_aaiRelations[kFactionInsane][kFactionInsane] = kRelationHostile;
}

// --- The tick -----------------------------------------------------------------------------------

void CGameWorld::Update(float dt) {
  if (IsUpdateSuspended()) return;
  m_SightGrid.Invalidate();
  // Held: a script or an object may drop the world's own reference.
  TSmartPtr<CSGObject> backdrop = m_spBackdrop;
  if (backdrop) backdrop->Animate(dt);
  m_Dialogue.Update(dt);
  m_ScriptManager.Update(dt);
  m_ObjectiveList.Update(dt);
  m_aInteractionCandidates.Clear();
  CWorld::Update(dt);
  if (TSmartPtr<CLaserSightRenderer> light = m_spLightObject) light->Update(dt);
  if (m_spLights) m_spLights->Update(dt);
  if (m_spEffects) m_spEffects->AddTime(dt);
  m_WorldLighting.Advance(dt);
  m_Projectiles.Update(dt);
  m_fAmbientNoise += (m_fBaseAmbientNoise - m_fAmbientNoise) * kAmbientRelax;
  m_NoiseList.Propagate(dt, m_fAmbientNoise);
  if (m_spRenderEnv) {
    m_spRenderEnv->m_fFrameValue = 0.0f;
    float phase = m_spRenderEnv->m_fAnimationPhase + kPhaseRate * dt;
    if (phase > 1.0f) phase -= 1.0f;
    m_spRenderEnv->m_fAnimationPhase = phase;
  }
  if (CParticleManager* particles = AppParticles(GetServices())) particles->Update(dt);
  if (TSmartPtr<CComboState> combo = m_spComboState) combo->Update(dt);
  UpdateCurrentSlab();
  if (TSmartPtr<CObjectiveTracker> tracker = m_spObjectiveTracker) tracker->Update(dt);
}

}  // namespace vost
