#pragma once

// LocValues: the current values of the named placeholders that the game's
// localised texts embed (the floor number, an item's price and name, ...).
// Each value is a parameter of the node "/game.ui.locvalues", which the
// lexicon's entries point at; the locale manager reads them when it formats
// a text. The values live as long as the node, for the whole run, and are
// not saved.
//
// Main thread only, like the database.

#include "database/DBNodePtr.h"
#include "foundation/String.h"
#include "foundation/Types.h"

namespace vost {
class IGameServices;
}  // namespace vost

namespace vost::LocValues {

/// The values node of `services`' database: the child "locvalues" of
/// "/game.ui", made when missing; null without services or when the database
/// has no "/game.ui".
CDBNodePtr GetNode(IGameServices* services);
/// Sets (or makes) the wide-string value `name`; nothing without the node.
/// `name` is a relative URL: segments before its last name child nodes.
void SetString(IGameServices* services, const char* name, const StringW& value);
/// Sets (or makes) the 32-bit integer value `name`.
void SetInt(IGameServices* services, const char* name, i32 value);
/// The key to look `key` up under on the platform's game network: its
/// variant with the service's suffix when the locale holds that, else `key`
/// (GetServiceTextKey).
String GetServiceKey(const String& key);

}  // namespace vost::LocValues
