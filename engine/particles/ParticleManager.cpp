#include "particles/ParticleManager.h"

#include "app/EngineServices.h"

#include <new>

namespace vost {

namespace {

CParticleManager* CreateParticleManager() { return new (std::nothrow) CParticleManager(); }

void DestroyParticleManager(CParticleManager* manager) { delete manager; }

}  // namespace

CParticleManager::~CParticleManager() {
  m_iLiveCount = 0;
  m_iWriteIndex = 0;
  for (CParticle& particle : m_aPool) particle.m_pMaterial = nullptr;
  // Zeroed before they are released: a material still held elsewhere must
  // not claim records of a pool that is gone.
  for (TSmartPtr<CParticleMaterial>& material : m_aMaterials) {
    if (material) material->m_uiLiveCount = 0;
  }
  m_aMaterials.Clear();
}

void RegisterParticleManagerCreator() {
  CEngineServices::SetParticleManager(&CreateParticleManager, &DestroyParticleManager);
}

}  // namespace vost
