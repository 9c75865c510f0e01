/*
 * Replaces the door's blocked and free doorway with a floor that travels between two heights. The
 * door calls StampFootprint and ClearFootprint when it changes state; here both lead to MoveTo,
 * which sets a target for Update to approach, or writes the height at once when there is no speed.
 */
#include "objects/GameBridge.h"

#include "database/DBFactory.h"
#include "database/ObjectRegistry.h"
#include "objects/DBGameObjectDef.h"
#include "objects/InstanceParams.h"
#include "scenegraph/SGAnimation.h"
#include "world/WorldLocator.h"

namespace vost {

VOST_DEFINE_RTTI(CGameBridge, "CGameBridge", CGameDoor);
// Stored in reading order: the bytes 67 6D 42 52.
VOST_DEFINE_CLASS_RECORD(CGameBridge, "gmBR", "game_objbridge");

CGameBridge::~CGameBridge() = default;

void CGameBridge::Register(CDBManager& database) {
  if (CObjectRegistry* registry = CDBFactory::GetRegistry(database, "worldobject")) {
    registry->Insert(&ms_ClassRecord);
  }
}

bool CGameBridge::InitFromDef() {
  if (!CGameDoor::InitFromDef()) return false;
  // The binding at placement looks the door's clip names up again whenever
  // it binds a node, so these only stand for a bridge it leaves alone.
  if (CSGAnimation* node = m_Animation.Get()) {
    if (m_iOpenClip < 0) m_iOpenClip = node->FindClip("anim_elevator_up");
    if (m_iCloseClip < 0) m_iCloseClip = node->FindClip("anim_elevator_down");
  }
  m_bGround = true;
  m_sRemoteAccessText = "ui_bridge_remote_access";
  return true;
}

void CGameBridge::ApplyInstance(const CWorldLocator* instance) {
  m_bGround = true;
  if (instance) {
    const CInstanceParams params(*instance);
    m_fActiveHeight = params.GetReal("active_height", 0.0f);
    m_fInactiveHeight = params.GetReal("inactive_height", 0.0f);
    m_fSpeed = params.GetReal("speed", 0.0f);
  }
  // Must come before the door's placement, which calls ClearFootprint for a bridge that starts
  // open. With a speed, that call moves the target to the inactive height and the bridge travels
  // there from the active one.
  m_fTargetHeight = m_fCurrentHeight = m_fActiveHeight;
  CGameDoor::ApplyInstance(instance);
  m_bGround = true;
}

void CGameBridge::Update(float dt) {
  // Goes first, so a change the door makes in this update already moves the floor below.
  CGameDoor::Update(dt);
  if (m_fCurrentHeight < m_fTargetHeight) {
    m_fCurrentHeight += m_fSpeed * dt;
    // Overshoot is cut to the target: from 1.9 toward 2 with a step of 0.2, 2.1 becomes 2. That
    // height is still written, and the next update returns early.
    if (m_fCurrentHeight > m_fTargetHeight) m_fCurrentHeight = m_fTargetHeight;
  } else if (m_fCurrentHeight > m_fTargetHeight) {
    m_fCurrentHeight -= m_fSpeed * dt;
    if (m_fCurrentHeight < m_fTargetHeight) m_fCurrentHeight = m_fTargetHeight;
  } else {
    return;
  }
  if (m_pDef) WriteFootprint(static_cast<u8>(m_pDef->m_iMaterial), m_fCurrentHeight);
}

void CGameBridge::MoveTo(float height) {
  m_bGround = true;
  if (m_fSpeed > 0.0f) {
    m_fTargetHeight = height;
  } else if (m_pDef) {
    // Target and current height stay equal on this path, so Update has nothing to step.
    WriteFootprint(static_cast<u8>(m_pDef->m_iMaterial), height);
  }
}

void CGameBridge::StampFootprint() { MoveTo(m_fActiveHeight); }

void CGameBridge::ClearFootprint() { MoveTo(m_fInactiveHeight); }

}  // namespace vost
