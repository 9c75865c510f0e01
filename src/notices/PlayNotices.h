#pragma once

// PlayNotices: what the running floor and the profile tell those above
// them. The floor is over (the exit elevator's ride has ended): each world
// raises its own (CGameWorld::GetFloorEnd), which its session hears. The
// control settings have changed: one source for the whole program, made at
// first use, which the in-game screen connects a listener to while it lives
// and runs the same operation its script command
// "ui_control_settings_changed" runs. A notice raised with no screen up is
// heard by no one, as a command line with no screen to take it was.
//
// Firing allocates nothing; connecting grows the sources' lists
// (foundation/Event.h). Main thread only.

#include "foundation/Event.h"

namespace vost {

namespace PlayNotices {

/// The floor is over; its session scores and pays it.
struct SFloorEnd {};
/// "/savegame.settings" has been applied; the screen reloads its controls.
struct SControlsChanged {};

TEventHandler<SControlsChanged>& ControlsChanged();

/// Fires ControlsChanged to every listener connected now.
void RaiseControlsChanged();

}  // namespace PlayNotices

}  // namespace vost
