// The game world's tick. Its order is what the rest of the game relies on:
// scripts and objectives act before anything moves, the interaction
// candidates are emptied just before the objects collect this frame's, and
// the slab under the player and the objective tracker see the frame's final
// positions and counts. The lighting state advanced here (lightning, thunder,
// the time-of-day clock) is blended into a lighting at render time.

#include "foundation/Random.h"
#include "gameworld/GameWorld.h"
#include "items/ComboState.h"
#include "particles/ParticleManager.h"
#include "platform/Platform.h"
#include "services/GameServices.h"

#include <algorithm>
#include <cmath>

namespace vost {

namespace {

/// A flash lasts this long, seconds.
constexpr float kFlashLength = 1.0f;
/// The share of the way back to the base level the ambient noise makes each
/// update.
constexpr float kAmbientRelax = 0.01f;
/// The render environment's animation phase grows this much per second.
constexpr float kPhaseRate = 0.2f;

IRandom* PlatformRandom() {
  CPlatform* platform = CPlatform::Get();
  return platform ? platform->GetRandom() : nullptr;
}

CParticleManager* AppParticles(IGameServices* services) { return services ? services->GetParticleManager() : nullptr; }

}  // namespace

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
  AdvanceLightning(dt);
  AdvanceThunder(dt);
  AdvanceTimeOfDay(dt);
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

void CGameWorld::AdvanceLightning(float dt) {
  if (m_fFlashTime <= 0.0f) {
    if (m_fLightningCountdown <= 0.0f) return;
    m_fLightningCountdown -= dt;
    if (m_fLightningCountdown > 0.0f) return;
    m_fFlashTime = kFlashLength;
    m_aThunderDelays.Append(m_fThunderDelay);
    return;
  }
  m_fFlashTime -= dt;
  IRandom* random = PlatformRandom();
  if (m_fFlashTime > 0.0f) {
    // The flash flickers: mostly brighter early and late in it.
    const float r = random ? random->RandRangeF(0.0f, 0.5f) : 0.0f;
    if (r <= std::fabs(m_fFlashTime - 0.5f)) {
      m_fFlashIntensity = std::min(1.0f, m_fFlashIntensity + m_fFlashTime);
    } else {
      m_fFlashIntensity = std::max(0.0f, m_fFlashIntensity - m_fFlashTime);
    }
    return;
  }
  const i32 records = static_cast<i32>(m_aLightning.GetCount());
  m_uFlashRecord = random && records > 0 ? static_cast<u32>(random->RandRange(0, records)) : 0;
  m_fFlashTime = 0.0f;
  m_fLightningCountdown = random ? random->RandRangeF(m_fLightningMin, m_fLightningMax) : m_fLightningMin;
  m_fFlashIntensity = 0.0f;
}

void CGameWorld::AdvanceThunder(float dt) {
  u32 i = 0;
  while (i < m_aThunderDelays.GetCount()) {
    m_aThunderDelays[i] -= dt;
    if (m_aThunderDelays[i] > 0.0f) {
      ++i;
      continue;
    }
    m_ThunderSound.Play(-1.0f, 0.0f, 1.0f);
    m_fAmbientNoise += m_fThunderNoise;
    m_aThunderDelays.RemoveAt(i);
  }
}

void CGameWorld::AdvanceTimeOfDay(float dt) {
  m_fZoneBlend = std::min(1.0f, m_fZoneBlend + dt);
  const i32 count = static_cast<i32>(m_aKeyframes.GetCount());
  if (count == 0 || m_iKeyframe >= count) return;
  m_fTimeOfDayClock += dt;
  const i32 start = m_iKeyframe;
  // Durations of 0 or less never end the walk by themselves; every path
  // through it reaches the wrap within count + 1 steps.
  for (i32 steps = 0; steps <= count; ++steps) {
    const float duration = m_aKeyframes[static_cast<u32>(std::max(m_iKeyframe, 0))].m_fDuration;
    if (m_fTimeOfDayClock <= duration) return;
    m_fTimeOfDayClock -= duration;
    ++m_iKeyframe;
    if (m_iKeyframe >= count) {
      m_iKeyframe = m_bLoopTimeOfDay ? 0 : count - 1;
      return;
    }
    if (m_iKeyframe == start) return;
  }
}

}  // namespace vost
