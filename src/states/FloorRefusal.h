#pragma once

// What the stage start and the loading state do with a floor that cannot be
// played: the log names why ("game: " + why), the alert shows it, and the
// game goes back to "MENU". Allocates the texts; main thread only.

#include "foundation/String.h"
#include "services/FloorRequest.h"

namespace vost {

class CLevelGenerator;
class IGameServices;

/// Names `why` and returns to "MENU"; nothing without an application.
void RefuseFloor(IGameServices* app, const String& why);

/// Whether `request` asks for one of its chapter's floors (a chapter name
/// that is no chapter's is the default chapter's); otherwise it is refused
/// (RefuseFloor), naming the floor and the chapter's floors.
bool AcceptFloorRequest(IGameServices* app, const SFloorRequest& request);

/// "floor <n> of '<chapter>'", as the messages name a requested floor.
String FloorName(const SFloorRequest& request);

/// The name of the slab the generator placed at the floor's entry (where the
/// player starts); empty without a layout.
String EntrySlabName(const CLevelGenerator& generator);

}  // namespace vost
