// The world's level objects: what the locators spawned and the local player
// leave the world together when a level is read again; the scene's
// animations are collected by one walk; and the slab under the player is
// followed as he moves.

#include "characters/GameCharacter.h"
#include "floors/LevelGenerator.h"
#include "gameworld/GameLocator.h"
#include "gameworld/GameSlab.h"
#include "gameworld/GameWorld.h"
#include "scenegraph/SGAnimation.h"
#include "services/GameServices.h"

namespace vost {

void CGameWorld::RemoveLocatorObject(CDBGameLocator* locator) {
  if (!locator) return;
  TSmartPtr<CWorldObject> object(locator->m_SpawnedObject.Get());
  if (object) Remove(object);
  locator->m_SpawnedObject.Reset();
}

void CGameWorld::RemoveLevelObjects() {
  const CDBNodePtr locators = m_spLocators ? m_spLocators->GetInstanceRoot() : CDBNodePtr();
  for (u32 i = 0; i < locators.GetChildCount(); ++i) {
    RemoveLocatorObject(KindCast<CDBGameLocator>(locators.GetChild(i).Get()));
  }
  TSmartPtr<CWorldObject> player(m_LocalPlayer.Get());
  if (player) Remove(player);
  m_aInteractionCandidates.Clear();
}

void CGameWorld::CollectAnimation(CSGObject* object, void* list) {
  CSGAnimation* animation = KindCast<CSGAnimation>(object);
  if (animation && list) static_cast<TArray<TWeakPtr<CSGAnimation>>*>(list)->Append(TWeakPtr<CSGAnimation>(animation));
}

void CGameWorld::UpdateCurrentSlab() {
  CGameCharacter* player = m_LocalPlayer.Get();
  IGameServices* app = GetServices();
  CLevelGenerator* generator = app ? app->GetLevelGenerator() : nullptr;
  if (!player || player->IsDead() || !generator) return;
  CGameSlab* slab = generator->GetSlabAt(player->GetPosition());
  if (!slab || slab == m_CurrentSlab.Get()) return;
  m_CurrentSlab = TWeakPtr<CGameSlab>(slab);
  slab->Arrive();
}

}  // namespace vost
