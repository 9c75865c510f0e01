#pragma once

// What the shell asks of SDL itself, besides SDL's own functions (which
// SDLLibrary.cpp defines, opening the library on the first call).

#include <SDL2/SDL_stdinc.h>

namespace vost::Platform {

/// Whether SDL is open and all of `subsystems` (SDL_INIT_ flags) are
/// started; a program that never called SDL does not open it to find out.
bool IsSDLStarted(Uint32 subsystems);

}  // namespace vost::Platform
