/*
 * Keeps one process-wide device pointer, null until installed; the create call only returns it.
 */
#include "metal/MetalInterface.h"

namespace vost {

namespace {

IMetalDevice* s_pSystemDevice = nullptr;

}  // namespace

IMetalDevice* CreateSystemDefaultMetalDevice() { return s_pSystemDevice; }

void SetSystemDefaultMetalDevice(IMetalDevice* device) { s_pSystemDevice = device; }

}  // namespace vost
