#pragma once

// CAppContext: the game-wide objects that belong to the application rather
// than to one app state: the app-state manager with the game's states, the
// locale manager, the input state, the UI animations and sounds, the
// notification queue, the floor difficulty, the rating screen, the item
// awaiting purchase (held weakly), and the start time and rate-prompt
// countdown. The
// application (CApp) makes exactly one at its construction and fills it in
// three waves: its constructor, its initialisation (CApp::InitGame) and the
// end of start-up (CApp::FinishStartup). The members are read and written
// directly by the application and its accessors.
//
// The UI animation manager is made here and made the current one; the other
// counted members stay null until their creator runs; the photo cache
// until its first use.
//
// Destruction takes the states first (the current one leaves with null
// arguments, then every state is deleted), while the objects they may still
// use exist, then the members. Counted; main thread only.

#include "app/AppState.h"
#include "draw2d/AnimManager.h"
#include "files/LocaleManager.h"
#include "floors/FloorDifficulty.h"
#include "floors/LevelGenerator.h"
#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"
#include "frontend/UIElevator.h"
#include "frontend/UIRating.h"
#include "input/GameInput.h"
#include "items/PerkTable.h"
#include "notices/UINotifications.h"
#include "sound/UISoundBank.h"

#include <memory>

namespace vost {

class CDBNode;
class CPhotoCache;
class CSocial;

class CAppContext : public CRefObject {
 public:
  /// Seconds from start-up before the rate prompt may appear.
  static constexpr float kRatePromptDelay = 30.0f;

  /// An empty state manager; the UI animation manager made and current;
  /// the countdown at 30 seconds.
  CAppContext();
  CAppContext(const CAppContext&) = delete;
  CAppContext& operator=(const CAppContext&) = delete;

  /// The result of the save's start-up resolution.
  u8 m_uiSaveResolved = 0;
  /// The platform clock's milliseconds when the application was built.
  u32 m_uiStartTime = 0;
  /// The modifier names and weapon classes of equipment effects.
  CPerkTable m_PerkTable;
  CLocaleManager m_Locale;
  /// Lowered by the step every tick while above 0; may end slightly below.
  float m_fRatePromptCountdown = kRatePromptDelay;
  CGameInput m_GameInput;
  /// "/game.ui.sounds"; made at the end of start-up.
  TSmartPtr<CUISoundBank> m_spUISounds;
  /// Made by the game's initialisation over "/game"; ticked by the
  /// application.
  TSmartPtr<CSocial> m_spSocial;
  /// Made on first use (CPhotoCache::Get); its textures go with it, before
  /// the texture manager.
  std::unique_ptr<CPhotoCache> m_pPhotoCache;
  TSmartPtr<UINotifications> m_spNotifications;
  /// Made by the game's initialisation, kept for the whole run.
  TSmartPtr<CLevelGenerator> m_spLevelGenerator;
  /// Made by the game's initialisation, kept for the whole run.
  TSmartPtr<CFloorDifficulty> m_spFloorDifficulty;
  /// The floor the last stage start asked for (IGameServices::GetFloorRequest).
  SFloorRequest m_FloorRequest;
  /// The doors and transitions between screens; made at the end of start-up.
  TSmartPtr<UIElevator> m_spElevator;
  /// The stars of the floor's rating; made at the end of start-up.
  TSmartPtr<UIRating> m_spRatingScreen;
  /// The definition the purchase confirmation popup is about; set by
  /// CApp::ConfirmPurchase.
  TWeakPtr<CDBNode> m_PurchaseItem;
  /// Bound to "/game.ui.anim" at the end of start-up; updated every tick.
  TSmartPtr<CAnimManager> m_spAnimations;
  /// Last, so that the states go first.
  CAppStateManager m_States;

 protected:
  /// Stops being the current animation manager; the members go in reverse
  /// order, the states first.
  ~CAppContext() override;
};

}  // namespace vost
