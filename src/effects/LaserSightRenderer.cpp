#include "effects/LaserSightRenderer.h"

#include "characters/GameCharacter.h"
#include "characters/GamePuppet.h"
#include "scenegraph/SGAnimation.h"
#include "scenegraph/SGCamera.h"
#include "scenegraph/SGUtil.h"

#include <new>

namespace vost {

CLaserSightRenderer::~CLaserSightRenderer() {
  m_spTarget.Reset();
  m_spCamera.Reset();
}

bool CLaserSightRenderer::SetTarget(CGameCharacter* character, const char* name) {
  if (character) {
    CGamePuppet* puppet = character->m_pPuppet.Get();
    m_spTarget = puppet ? SG::FindByName(puppet->GetScene(), name) : nullptr;
  }
  return m_spTarget.Get() != nullptr;
}

TSmartPtr<CSGCamera> CLaserSightRenderer::GetCamera() {
  if (!m_spCamera) m_spCamera = new (std::nothrow) CSGCamera();
  return m_spCamera;
}

}  // namespace vost
