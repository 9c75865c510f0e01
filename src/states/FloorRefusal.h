#pragma once

// What the loading and play states do with a floor that cannot be played:
// the log names why ("game: " + why), the alert shows it, and the game goes
// back to "MENU". Allocates the texts; main thread only.

#include "foundation/String.h"

namespace vost {

class CLevelGenerator;
class IGameServices;

/// Names `why` and returns to "MENU"; nothing without an application.
void RefuseFloor(IGameServices* app, const String& why);

/// The name of the slab the generator placed at the floor's entry (where the
/// player starts); empty without a layout.
String EntrySlabName(const CLevelGenerator& generator);

}  // namespace vost
