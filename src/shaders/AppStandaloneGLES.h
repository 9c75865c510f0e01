#pragma once

// The standalone programs of the game's shader kinds on OpenGL ES: the
// ground, projectile, force field, flare, the two fade-outs and the two
// depth-skinning programs, each selected by id in the device's program cache
// and fed by a set of bindings of its own (made on first use). The draw
// operations that use them are the kinds' own (AppShaders.h).
//
// Main thread only.

#include "foundation/Types.h"

namespace vost {

/// Loads "aGRO", "aDSS", "aDSH", "aPRO", "aFOF", "aFLA" and "aFAD" into the
/// device's cache, in that order, each reporting its errors only the first
/// time; the circular fade "aBCF" waits for its first draw. Every set treats
/// its next use as a reload.
void LoadAppStandaloneProgramsGLES();

}  // namespace vost
