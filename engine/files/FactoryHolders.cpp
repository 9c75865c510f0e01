/*
 * Keeps one process-wide array of class records indexed by slot, plus two function pointers, for
 * CFactoryContext to read while it is being constructed.
 */
#include "files/FactoryHolders.h"

#include "files/CollisionResource.h"

namespace vost {

namespace {

constexpr u32 kSlotCount = static_cast<u32>(EFactoryHolder::Count);
constexpr u32 kCollisionSlot = static_cast<u32>(EFactoryHolder::CollisionResource);
static_assert(kCollisionSlot == 3, "the initialiser below fills the collision slot by position");

}  // namespace

// Constant-initialised: the record's address is known before any code runs.
const CClassRecord* CFactoryHolders::ms_aSlots[kSlotCount] = {nullptr, nullptr, nullptr,
                                                              &CCollisionResource::ms_ClassRecord};
TextureManagerCreator CFactoryHolders::ms_pfnCreateTextureManager = nullptr;
TextureClassRegistrar CFactoryHolders::ms_pfnRegisterTextureClass = nullptr;

void CFactoryHolders::Set(EFactoryHolder slot, const CClassRecord* record) {
  const u32 index = static_cast<u32>(slot);
  // An index of Count or above is dropped silently, and Get answers null for it, so neither
  // reaches past the array.
  if (index < kSlotCount) ms_aSlots[index] = record;
}

const CClassRecord* CFactoryHolders::Get(EFactoryHolder slot) {
  const u32 index = static_cast<u32>(slot);
  return index < kSlotCount ? ms_aSlots[index] : nullptr;
}

void CFactoryHolders::Clear() {
  for (u32 i = 0; i < kSlotCount; ++i) ms_aSlots[i] = nullptr;
  // Has to follow the loop, which nulls slot 3 as well; the array then holds what it was
  // initialised with.
  ms_aSlots[kCollisionSlot] = &CCollisionResource::ms_ClassRecord;
  ms_pfnCreateTextureManager = nullptr;
  ms_pfnRegisterTextureClass = nullptr;
}

}  // namespace vost
