#pragma once

// GetDBNode: how game code reaches a database node by its path text, such as
// "/game.ui.level_end" or "platform". The path is parsed as a node URL and
// resolved from the root of the application's database: every segment is one
// child step (names compare without regard to ASCII letter case), a leading
// ".." a step to the parent, and a relative path starts at the root as an
// absolute one does. No caching: every call parses and walks again. Stateless;
// allocates the parsed URL.

#include "database/DBNodePtr.h"

namespace vost {

class CEngineGameApp;

/// The node `path` names in `app`'s database (null and "" name the root);
/// null when the application has no database or a step finds nothing.
CDBNodePtr GetDBNode(CEngineGameApp* app, const char* path);

}  // namespace vost
