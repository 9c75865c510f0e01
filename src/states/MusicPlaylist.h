#pragma once

// The music playlists the menu and the play state walk: a playlist node's
// children are its tracks in order, each with the links "music_l" and
// "music_r"; the node keeps "last_played", the index of the track played
// last. No allocation; main thread.

#include "database/DBNode.h"

namespace vost {

class IGameServices;

/// The playlist at `playlist` moves on: "last_played" + 1 (0 after none,
/// 0 again past the last track) is stored and its track's pair handed to
/// the sound manager. A null playlist or one without tracks changes
/// nothing.
void PlayNextTrack(IGameServices* app, const CDBNodePtr& playlist);

}  // namespace vost
