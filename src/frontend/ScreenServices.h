#pragma once

// IScreenServices: the application's face as the screens see it. Besides
// everything IGameServices offers it holds what only the screens ask for:
// the popups they put on the current state, the rate prompt's moment, the
// purchase confirmation, the rating and elevator pages the application
// keeps, the social pages' switches and the options page's switches and web
// links. It lies in the screens' folder, so the running floor, the profile
// and the social code below cannot reach it; the floor asks for a popup
// through a notice (notices/PlayNotices.h) instead.
//
// The states hand it to the roots they make (the front end, the in-game
// screen), and the roots to their pages in every context record
// (frontend/UIContext.h) or when they make them. CApp (gameapp/App.h)
// implements it. Main thread only.

#include "services/GameServices.h"

namespace vost {

class CApp;
class CDBNode;
class CDBNodePtr;
class UIElevator;
class UIRating;

class IScreenServices : public IGameServices {
 public:
  /// The screen services of `app`; null for null.
  static IScreenServices* Of(CApp* app);

  /// The rating page the application keeps for the stage end and the HUD.
  virtual UIRating* GetRatingScreen() const = 0;
  /// The elevator page the front end, the loading screen and the stage
  /// end share.
  virtual UIElevator* GetElevatorScreen() const = 0;

  /// `popup` on the current state; whether there was a popup and a state.
  virtual bool ShowPopup(const CDBNodePtr& popup, i32 argument) = 0;
  /// Whether the rate prompt is due now.
  virtual bool MaybeShowRateGame() = 0;
  /// Asks the player to confirm buying the item `definition` names, or
  /// tells them they cannot afford it; whether a popup was shown. The
  /// purchase itself follows the confirmation.
  virtual bool ConfirmPurchase(CDBNode* definition) {
    (void)definition;
    return false;
  }

  /// Whether the social pages offer game-network challenges (the challenges
  /// page, its button).
  virtual bool AreChallengesEnabled() { return true; }
  /// Whether a friend's row offers its challenge or invitation button.
  virtual bool CanChallenge() { return true; }

  /// True: the options page offers "achievement" and hides "social".
  virtual bool GetOnlineMode() = 0;
  /// False: the options list offers no web link and nothing opens one.
  virtual bool CanOpenURL() = 0;
  /// `address` to the platform's browser when CanOpenURL allows it.
  virtual void OpenURL(const String& address) = 0;

 protected:
  ~IScreenServices() = default;
};

}  // namespace vost
