#pragma once

// CBareScreenServices: the screens' face over a bare engine application, for
// the screens' tests that run without the game's application. Everything the
// play group's bare services answer (gameworld/BareServices.h), and no
// screen of its own: no popup shows, the rate prompt is never due, nothing
// is bought, the rating and elevator pages are none, no web link opens.

#include "frontend/ScreenServices.h"
#include "gameworld/BareServices.h"

namespace vost::test {

class CBareScreenServices : public TBareServices<IScreenServices> {
 public:
  using TBareServices::TBareServices;

  UIRating* GetRatingScreen() const override { return nullptr; }
  UIElevator* GetElevatorScreen() const override { return nullptr; }
  bool ShowPopup(const CDBNodePtr&, i32) override { return false; }
  bool MaybeShowRateGame() override { return false; }
  bool GetOnlineMode() override { return false; }
  bool CanOpenURL() override { return false; }
  void OpenURL(const String&) override {}
};

}  // namespace vost::test
