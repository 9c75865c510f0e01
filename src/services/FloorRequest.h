#pragma once

// SFloorRequest: the floor a stage start asks for, handed from the
// application's stage start (or a script's "start", which asks for the
// current game's floor) as a value to the load state, which works the
// floor's difficulty out and lays it out with the generator from it, and
// hands it on to the play state's session, whose end rules score, pay, post
// and save that floor and whose restart asks for it again; none of them
// reads it back from the database. A request for a floor its chapter does
// not have is refused before anything of it is recorded or built.
// Used by every folder above the services face.

#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {

struct SFloorRequest {
  /// The chapter definition's name; empty before any stage start.
  String m_sChapter;
  i32 m_iFloor = 0;
  /// The layout's seed: the chapter's "base_level_seed" + the floor.
  u32 m_uSeed = 0;
};

}  // namespace vost
