/*
 * Shows or hides one part of an object's scene according to a world channel. InitFromDef finds the
 * part and the definition's channel, ApplyInstance may replace the channel, and Update then
 * applies IsStateOn to the part.
 */
#include "objects/GameAlarm.h"

#include "database/DBFactory.h"
#include "database/DBNode.h"
#include "database/ObjectRegistry.h"
#include "gameworld/GameWorld.h"
#include "objects/InstanceParams.h"
#include "scenegraph/SGObject.h"
#include "scenegraph/SGUtil.h"
#include "world/WorldLocator.h"

namespace vost {

VOST_DEFINE_RTTI(CGameAlarm, "CGameAlarm", CGameObject);
// Stored in reading order: the bytes 67 6D 41 4C.
VOST_DEFINE_CLASS_RECORD(CGameAlarm, "gmAL", "game_objalarm");

CGameAlarm::~CGameAlarm() = default;

void CGameAlarm::Register(CDBManager& database) {
  if (CObjectRegistry* registry = CDBFactory::GetRegistry(database, "worldobject")) {
    registry->Insert(&ms_ClassRecord);
  }
}

bool CGameAlarm::InitFromDef() {
  if (!CGameObject::InitFromDef()) return false;
  m_iChannel = CDBNode::GetIntByURL(m_Def, CDBURL("channel"), -1);
  // An empty name skips the search, and a name that is not found leaves the weak pointer empty;
  // neither fails the set-up.
  const String& name = CDBNode::GetStringByURL(m_Def, CDBURL("active_obj"), String::GetEmpty());
  if (CSGObject* part = name.IsEmpty() ? nullptr : SG::FindByName(GetSceneNode(), name.GetCStr())) {
    m_ActiveObject = part;
  }
  return true;
}

void CGameAlarm::OnDestroy() { CGameObject::OnDestroy(); }

void CGameAlarm::ApplyInstance(const CWorldLocator* instance) {
  CGameObject::ApplyInstance(instance);
  if (!instance) return;
  // The current channel is the fallback, so an instance without the key keeps the definition's.
  m_iChannel = CInstanceParams(*instance).GetInt("channel", m_iChannel);
  if (CSGObject* own = GetSceneNode()) own->UpdateTransformRoot(nullptr, 0);
}

void CGameAlarm::Update(float dt) {
  CGameObject::Update(dt);
  // Set again each update, so a channel change shows without any notification. The part may have
  // gone, hence the check.
  if (CSGObject* part = m_ActiveObject.Get()) part->SetHidden(!IsStateOn());
}

bool CGameAlarm::OnScriptCommand(const TArray<String>& words) { return CGameObject::OnScriptCommand(words); }

bool CGameAlarm::OnScriptQuery(const TArray<String>& words) { return CGameObject::OnScriptQuery(words); }

bool CGameAlarm::IsStateOn() const {
  if (m_iChannel == -1) return true;
  const CGameWorld* world = GetGameWorld();
  // Outside 1 to 255 the world reads 0.
  return world && world->GetChannelValue(static_cast<u32>(m_iChannel)) >= kOnThreshold;
}

}  // namespace vost
