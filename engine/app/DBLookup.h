#pragma once

// GetDBNode: the database node at a path text, the way every screen and game
// module reaches its data. The path is a node URL ("/game.ui.level_end",
// "current_game"): segments separated by ".", names compared without regard
// to letter case, resolved from the root of the application's database with
// or without the leading "/". No caching: every call parses and walks again.
// Main thread only.

#include "database/DBNodePtr.h"

namespace vost {

class CDBManager;
class CEngineGameApp;

/// The node `path` names in `app`'s database (a null or empty path and "/"
/// name the root); null when the application, its database or a step of the
/// path is missing, and when the last segment names a parameter rather than
/// a child.
CDBNodePtr GetDBNode(CEngineGameApp* app, const char* path);
/// The same lookup in `database`; null for a null database. A node kind
/// that resolves a path it holds passes its own database (CDBNode::GetDatabase),
/// so it finds the nodes it was loaded beside without reaching for the
/// application.
CDBNodePtr GetDBNodeIn(CDBManager* database, const char* path);

}  // namespace vost
