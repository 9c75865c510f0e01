#pragma once

// The game's own app states in the application's state-factory table: the
// program fills the table with them before it starts the application (tests
// put in states of their own instead). Main thread only, like the table.

namespace vost {

/// Sets the factories of "INIT", "LOAD", "MENU", "MAP" and "GAME".
void RegisterGameStates();

}  // namespace vost
