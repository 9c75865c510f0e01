/*
 * Hands one database the game's class records, so that nodes, world objects and messages of these
 * kinds can be made from it. Control runs straight through a single function that keeps no state
 * of its own and reports nothing back. Most kinds register themselves through a static call taking
 * the database by reference, while the flow commands are passed in as records and two helpers take
 * a pointer. Definition kinds go in before the world's factories, and the factories before the
 * world objects.
 */
#include "gameapp/GameKinds.h"

#include "characters/DBFXPuppetInputs.h"
#include "characters/GameCharacter.h"
#include "characters/NoiseMessage.h"
#include "database/DBManager.h"
#include "effects/DBGameFX.h"
#include "effects/DBGameFXKeyframe.h"
#include "effects/DBGameFXSequence.h"
#include "effects/DBGameFXSimple.h"
#include "effects/DamageMessage.h"
#include "floors/DBGameSlabDef.h"
#include "flow/FlowCommands.h"
#include "flow/FlowControl.h"
#include "flow/FlowDialogue.h"
#include "flow/FlowInstruction.h"
#include "flow/FlowObjectives.h"
#include "frontend/GameUINodes.h"
#include "gameworld/GameLight.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GamePath.h"
#include "gameworld/GameSlab.h"
#include "gameworld/GameTrigger.h"
#include "items/DBComboPowerDef.h"
#include "items/DBGameEquipmentDef.h"
#include "items/DBGameItemDef.h"
#include "items/DBGameLoadout.h"
#include "items/DBGameWeaponDef.h"
#include "items/GameEquipment.h"
#include "items/GameItem.h"
#include "items/GameWeapon.h"
#include "objects/DBGameDoorDef.h"
#include "objects/DBGameObjectDef.h"
#include "objects/DBGameStationDefs.h"
#include "objects/DBSetPieceDefs.h"
#include "objects/GameAlarm.h"
#include "objects/GameAmmoCache.h"
#include "objects/GameBridge.h"
#include "objects/GameDoor.h"
#include "objects/GameLootChest.h"
#include "objects/GameMedStation.h"
#include "objects/GameObject.h"
#include "objects/GameShip.h"
#include "objects/GorranNest.h"
#include "world/World.h"

namespace vost {

void RegisterGameKinds(CDBManager& database) {
  CDBGameLocator::RegisterKind(database);
  CDBGamePathNode::RegisterKind(database);
  CDBGamePath::RegisterKind(database);
  CDBGameLight::RegisterKind(database);
  CDBGameTrigger::RegisterKind(database);
  CDBGameFX::Register(database);
  CDBGameFX_Simple::Register(database);
  CDBGameFX_Keyframe::Register(database);
  CDBGameFX_Sequence::Register(database);
  // Item, equipment and weapon definitions come in the same order as their world objects further
  // down. CDBGameLoadout and CDBComboSpecialDef have no world object registered here, so a
  // definition without a partner below is normal.
  CDBGameItemDef::Register(database);
  CDBGameEquipmentDef::Register(database);
  CDBGameWeaponDef::Register(database);
  CDBGameLoadout::Register(database);
  CDBGameObjectDef::Register(database);
  CDBGameDoorDef::Register(database);
  CDBGameBridgeDef::Register(database);
  CDBGameAlarmDef::Register(database);
  CDBGorranNestDef::Register(database);
  CDBGameShipDef::Register(database);
  CDBGameAmmoCacheDef::Register(database);
  CDBGameLootChestDef::Register(database);
  CDBGameMedStationDef::Register(database);
  CDBComboSpecialDef::Register(database);
  CDBGameSlabDef::Register(database);
  CDBFlowInstruction::RegisterKind(database);
  // These sixteen kinds are registered through the address of their static class record, not
  // through a call on the class. The braced list holds plain pointers, so no record is copied. A
  // new flow command takes part only once its record is added to this list.
  for (CClassRecord* flowKind :
       {&CDBFlowCmd::ms_ClassRecord, &CDBFlowSyncCmd::ms_ClassRecord, &CDBFlowWait::ms_ClassRecord,
        &CDBFlowCycle::ms_ClassRecord, &CDBFlowSet::ms_ClassRecord, &CDBFlowIf::ms_ClassRecord,
        &CDBFlowElseIf::ms_ClassRecord, &CDBFlowElse::ms_ClassRecord, &CDBFlowActor::ms_ClassRecord,
        &CDBFlowDialog::ms_ClassRecord, &CDBFlowDia::ms_ClassRecord, &CDBFlowComment::ms_ClassRecord,
        &CDBFlowObjectiveNew::ms_ClassRecord, &CDBFlowObjectiveComplete::ms_ClassRecord,
        &CDBFlowObjectiveFail::ms_ClassRecord, &CDBFlowObjectiveRemove::ms_ClassRecord}) {
    database.RegisterClass(flowKind);
  }
  CDBFXPuppet_BlendTreeInputs::RegisterKind(database);
  RegisterGameUINodes(database);
  CWorld::RegisterFactories(&database);
  CGameCharacter::Register(database);
  CGameItem::Register(database);
  CGameEquipment::Register(database);
  CGameWeapon::Register(database);
  // From here to CGameMedStation the order matches the definitions from CDBGameObjectDef to
  // CDBGameMedStationDef, one object for each definition. Adding a kind usually means a line in
  // both runs.
  CGameObject::Register(database);
  CGameDoor::Register(database);
  CGameBridge::Register(database);
  CGameAlarm::Register(database);
  CGorranNest::Register(database);
  CGameShip::Register(database);
  CGameAmmoCache::Register(database);
  CGameLootChest::Register(database);
  CGameMedStation::Register(database);
  CGameSlab::Register(database);
  RegisterNoiseMessages(database);
  WMsg_Damage::Register(&database);
}

}  // namespace vost
