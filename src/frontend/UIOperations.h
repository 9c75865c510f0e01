#pragma once

// IUIOperations: what a page asks of the screen it lives on, by name
// instead of a console line: the front end's pages, the floor's start, the
// achievements and the pause. The UI roots implement it and hand it to
// their pages in every context record (SUIContext::m_pOperations); each
// root answers the operations it has and leaves the others doing nothing.
// The console commands of the same names call the same operations, so a
// script and a tap take one road.
//
// Main thread only.

#include "foundation/Types.h"

#include <optional>

namespace vost {

class IUIOperations {
 public:
  // --- The front end ----------------------------------------------------------------------

  /// The world at the overview, the main menu shown ("fe_main").
  virtual void ShowMain() {}
  /// The selected chapter's floors ("fe_levelselect").
  virtual void ShowLevelSelect() {}
  virtual void ShowOptions() {}
  virtual void ShowSocial() {}
  /// The loadout page; with a slot, editing it: 0 the primary, any other
  /// number the secondary ("fe_weaponselect <slot>"). Without one the page
  /// edits the slot its showing chose.
  virtual void ShowWeaponSelect(std::optional<i32> slot) { (void)slot; }
  virtual void ShowArmorSelect() {}
  /// The selected floor, or the active challenge's, once the loadout
  /// allows it ("fe_startstage").
  virtual void StartStage() {}

  // --- Both roots ---------------------------------------------------------------------------

  /// The platform's achievements screen ("show_achievement").
  virtual void ShowAchievements() {}

  // --- Play ---------------------------------------------------------------------------------

  virtual void Pause() {}
  virtual void Resume() {}
  /// The floor left and started again ("restart_stage").
  virtual void RestartStage() {}

 protected:
  ~IUIOperations() = default;
};

}  // namespace vost
