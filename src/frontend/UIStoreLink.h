#pragma once

// The link from a page to its own store page: the console command
// "fe_open_store" (id 556 in each page's set) that every page owning a
// store page registers with its own listener, and the check every way into
// a store page makes first, that the platform's store takes payments.
// Main thread only.

#include "database/NamedTable.h"
#include "foundation/Types.h"

namespace vost {

class IGameServices;
class UIStore;

/// The command's name and its id within a page's set.
inline constexpr const char* kOpenStoreCommand = "fe_open_store";
inline constexpr u32 kOpenStoreCommandId = 556;

/// The platform's store device exists and takes payments.
bool StorePaymentsAllowed(IGameServices& services);
/// Shows `store` when payments are allowed; whether it did.
bool OpenStorePage(IGameServices& services, UIStore* store);
/// Adds `listener` (bound to its page) to "fe_open_store" in the services'
/// database, without help; false without a database.
bool RegisterOpenStore(IGameServices& services, CDBCommandListener& listener);
/// Takes `listener` out of every command of the database's table.
void UnregisterCommands(IGameServices& services, CDBCommandListener& listener);

}  // namespace vost
