#pragma once

// What the character targets share: an application whose database holds the
// engine's and the game's kinds (made once per process: its kinds and root
// are not an input's allocations, and ended at the process's exit, so that
// the leak report that ends a fuzzing run names only what inputs leaked),
// and the end of one input's world, whose order the characters' references
// to the world and the database need.

#include "app/EngineGameApp.h"
#include "characters/GameCharacter.h"
#include "database/DBManager.h"
#include "database/DBNodePtr.h"
#include "gameapp/GameKinds.h"
#include "gameworld/GameWorld.h"
#include "kinds/EngineDBKinds.h"

#include <cstdlib>

namespace vost::fuzz {

/// The application the world's look-ups go through, with the game's kinds.
class CGameKindsApp : public CEngineGameApp {
 public:
  CGameKindsApp() : CEngineGameApp(nullptr) {
    RegisterEngineDBKinds();
    m_pDatabase = new CDBManager();
    RegisterGameKinds(*m_pDatabase);
  }
  /// The database goes with the application.
  ~CGameKindsApp() override { delete m_pDatabase; }
  CGameKindsApp(const CGameKindsApp&) = delete;
  CGameKindsApp& operator=(const CGameKindsApp&) = delete;
  CDBManager* GetDBManager() override { return m_pDatabase; }

 private:
  CDBManager* m_pDatabase = nullptr;
};

/// The process's one application of type App, made on first use and deleted
/// at the process's exit, before the statics made until then go (its
/// database's nodes live in their storage).
template <typename App>
App& KeptApp() {
  static App* const app = [] {
    App* made = new App();
    std::atexit([] { delete app; });
    return made;
  }();
  return *app;
}

/// Ends one input's world: the character the input drove (its AI first, and
/// no longer the local player), the other character, the world, then the
/// node `source` the world's containers read, so that the input keeps
/// nothing allocated.
template <typename Character>
void EndCharacterWorld(TSmartPtr<Character>& character, TSmartPtr<CGameCharacter>& other, TSmartPtr<CGameWorld>& world,
                       CDBNodePtr& source) {
  character->SetAI(nullptr);
  world->m_LocalPlayer = nullptr;
  character->OnDestroy();
  other->OnDestroy();
  character.Reset();
  other.Reset();
  world.Reset();
  CDBNodePtr::RemoveFromParent(source);
}

}  // namespace vost::fuzz
