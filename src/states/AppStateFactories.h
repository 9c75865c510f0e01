#pragma once

// The factories of the game's app states, by name: "INIT", "LOAD", "MENU",
// "GAME" and "MAP", in the order the game's initialisation makes and
// registers them. Each state's own code fills its entry; a name without a
// factory, or a factory that answers null, gives no state, and the game then
// runs without it (without "INIT" no state is current at all).
//
// Process-wide plain words, filled before the application starts; main
// thread only, like the registries.

#include "foundation/Types.h"

namespace vost {

class CApp;
class CAppState;

/// Makes the state `name` for `app`; null when it cannot.
using AppStateFactory = CAppState* (*)(const char* name, CApp* app);

class CAppStateFactories {
 public:
  /// The state names, in making order.
  static constexpr const char* kNames[] = {"INIT", "LOAD", "MENU", "GAME", "MAP"};
  static constexpr u32 kCount = sizeof(kNames) / sizeof(kNames[0]);

  /// Fills the entry of `name` (null empties it); false for a name that is
  /// not one of kNames (exact, letter case counts).
  static bool Set(const char* name, AppStateFactory factory);
  /// The factory of `name`; null for none or an unknown name.
  static AppStateFactory Get(const char* name);
  /// The state `name` made by its factory; null without one.
  static CAppState* Create(const char* name, CApp* app);
  /// Empties every entry.
  static void Clear();

 private:
  static i32 IndexOf(const char* name);

  static AppStateFactory ms_apfnFactories[kCount];
};

}  // namespace vost
