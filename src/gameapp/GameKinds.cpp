#include "gameapp/GameKinds.h"

#include "characters/DBFXPuppetInputs.h"
#include "characters/GameCharacter.h"
#include "characters/NoiseMessage.h"
#include "effects/DBGameFX.h"
#include "effects/DamageMessage.h"
#include "flow/FlowInstruction.h"
#include "frontend/GameUINodes.h"
#include "gameworld/DBGameSlabDef.h"
#include "gameworld/GameLight.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GamePath.h"
#include "gameworld/GameSlab.h"
#include "gameworld/GameTrigger.h"
#include "items/DBGameEquipmentDef.h"
#include "items/DBGameItemDef.h"
#include "items/DBGameLoadout.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameEquipment.h"
#include "items/GameItem.h"
#include "items/GameWeapon.h"
#include "objects/DBGameObjectDef.h"
#include "objects/GameObject.h"
#include "world/World.h"

namespace vost {

void RegisterGameKinds(CDBManager& database) {
  CDBGameLocator::RegisterKind(database);
  CDBGamePathNode::RegisterKind(database);
  CDBGamePath::RegisterKind(database);
  CDBGameLight::RegisterKind(database);
  CDBGameTrigger::RegisterKind(database);
  CDBGameFX::Register(database);
  CDBGameItemDef::Register(database);
  CDBGameEquipmentDef::Register(database);
  CDBGameWeaponDef::Register(database);
  CDBGameLoadout::Register(database);
  CDBGameObjectDef::Register(database);
  CDBGameSlabDef::Register(database);
  CDBFlowInstruction::RegisterKind(database);
  CDBFXPuppet_BlendTreeInputs::RegisterKind(database);
  RegisterGameUINodes(database);
  CWorld::RegisterFactories(&database);
  CGameCharacter::Register(database);
  CGameItem::Register(database);
  CGameEquipment::Register(database);
  CGameWeapon::Register(database);
  CGameObject::Register(database);
  CGameSlab::Register(database);
  RegisterNoiseMessages(database);
  WMsg_Damage::Register(&database);
}

}  // namespace vost
