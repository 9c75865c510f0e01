/*
 * Holds one registration function per slot in a static table; Run fetches the slot's function
 * through Get and calls it with the given database.
 */
#include "database/DBKindRegistry.h"

#include "foundation/Assert.h"

namespace vost {

DBKindRegistrar CDBKindRegistry::ms_aSlots[static_cast<u32>(EDBKindSlot::Count)] = {};

void CDBKindRegistry::Set(EDBKindSlot slot, DBKindRegistrar registrar) {
  VOST_ASSERT(slot < EDBKindSlot::Count);
  if (slot < EDBKindSlot::Count) ms_aSlots[static_cast<u32>(slot)] = registrar;
}

DBKindRegistrar CDBKindRegistry::Get(EDBKindSlot slot) {
  // An out-of-range slot reads as empty, so Run does nothing for it.
  return slot < EDBKindSlot::Count ? ms_aSlots[static_cast<u32>(slot)] : nullptr;
}

void CDBKindRegistry::Clear() {
  for (DBKindRegistrar& registrar : ms_aSlots) registrar = nullptr;
}

void CDBKindRegistry::Run(EDBKindSlot slot, CDBManager& database) {
  if (DBKindRegistrar registrar = Get(slot)) registrar(database);
}

}  // namespace vost
