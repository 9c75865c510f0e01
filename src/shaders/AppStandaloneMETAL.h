#pragma once

// The game's Metal programs that no program object drives: the ground
// ("aGRO"), projectile ("aPRO"), force field ("aFOF"), flare ("aFLA"), the
// circular and box fade-outs ("aBCF", "aFAD") and the soft and hard
// depth-skinning programs ("aDSS", "aDSH", vertex only). Each has a
// selector that makes it current in the device's cache, making it when the
// cache lacks it, and a set of bindings of its own (made on first use)
// that watch the program's created byte. The draw operations that use them
// are the shader kinds' own (AppShaders.h).
//
// Main thread only.

#include "foundation/Types.h"

namespace vost {

/// Each: true when the program is current afterwards. A program made now,
/// or used first after a registration, makes its bindings look themselves
/// up again.
bool UseGroundProgram();
bool UseProjectileProgram();
bool UseForceFieldProgram();
bool UseFlareProgram();
bool UseBoxCircleFadeoutProgram();
bool UseBoxFadeoutProgram();
bool UseDepthSkinningProgram();
bool UseDepthSkinningHardProgram();

/// Makes "aGRO", "aDSS", "aDSH", "aPRO", "aFOF", "aFLA" and "aFAD" in the
/// device's cache, in that order; "aBCF" waits for its first draw.
void RegisterAppStandaloneProgramsMETAL();

}  // namespace vost
