#pragma once

// SLocalNetworkState: what the two halves of the local game network share.
// The network's side (CLocalGameNetwork) writes the sign-in state and the
// loads to start as its handlers run; the service's side (CLeaderboardsLocal)
// reads them once per fixed step in its Update and passes them on to the
// engine. One record per network, owned by it, so every network (a test
// makes several) has its own.
//
// Plain values, written and read on the main thread only.

#include "foundation/String.h"

namespace vost {

struct SLocalNetworkState {
  /// The game network can be used; set when the service is made.
  bool m_bAvailable = false;
  /// A local player is signed in.
  bool m_bAuthenticated = false;
  /// The sign-in state changed since the service's last Update.
  bool m_bLoginChanged = false;
  /// The signed-in player's ID; empty when there is none (the network's
  /// player IDs are never empty).
  String m_sPlayerID;
  /// Set at sign-in: the service's Update starts the achievements load.
  bool m_bLoadAchievementsPending = false;
  /// Set at sign-in: the service's Update starts the leaderboard list load.
  bool m_bLoadLeaderboardsPending = false;
};

}  // namespace vost
