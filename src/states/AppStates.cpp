/*
 * Ties five state names to the static Create functions of their classes, so that the factory table
 * can make each state by name; no state is constructed here.
 */
#include "states/AppStates.h"

#include "states/AppStateFactories.h"
#include "states/AppStateGame.h"
#include "states/AppStateInit.h"
#include "states/AppStateLoad.h"
#include "states/AppStateMap.h"
#include "states/AppStateMenu.h"

namespace vost {

void RegisterGameStates() {
  CAppStateFactories::Set("INIT", &CAppStateInit::Create);
  CAppStateFactories::Set("LOAD", &CAppStateLoad::Create);
  CAppStateFactories::Set("MENU", &CAppStateMenu::Create);
  CAppStateFactories::Set("MAP", &CAppStateMap::Create);
  CAppStateFactories::Set("GAME", &CAppStateGame::Create);
}

}  // namespace vost
