#pragma once

// PlayNotices: what the running floor and the profile tell those above
// them. The floor is over (the exit elevator's ride has ended): each world
// raises its own (CGameWorld::GetFloorEnd), which its session hears. The
// control settings have changed, and a popup is asked for (a tutorial's
// first pickup): one source of each for the whole program, made at first
// use, which the in-game screen connects a listener to while it lives; it
// runs the same operation its script command "ui_control_settings_changed"
// runs, or shows the popup at once, within the raising call. A notice raised
// with no screen up is heard by no one, as a command line with no screen to
// take it was.
//
// Firing allocates nothing; connecting grows the sources' lists
// (foundation/Event.h). Main thread only.

#include "database/DBNodePtr.h"
#include "foundation/Event.h"
#include "foundation/Types.h"

namespace vost {

namespace PlayNotices {

/// The floor is over; its session scores and pays it.
struct SFloorEnd {};
/// "/savegame.settings" has been applied; the screen reloads its controls.
struct SControlsChanged {};
/// The screen shows `m_Popup` (a popup node; anything else shows nothing)
/// with `m_iArgument`.
struct SPopupAsked {
  CDBNodePtr m_Popup;
  i32 m_iArgument = 0;
};

TEventHandler<SControlsChanged>& ControlsChanged();
TEventHandler<SPopupAsked>& PopupAsked();

/// Fires ControlsChanged to every listener connected now.
void RaiseControlsChanged();
/// Fires PopupAsked for `popup` to every listener connected now.
void RaisePopupAsked(const CDBNodePtr& popup, i32 argument);

}  // namespace PlayNotices

}  // namespace vost
