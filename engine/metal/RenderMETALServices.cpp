/*
 * Registers a creator for the Metal device kind that hands out a device only once Init has
 * succeeded; if Init fails, the object is deleted and null returned.
 */
#include "metal/RenderMETALServices.h"

#include "app/EngineServices.h"
#include "metal/RenderMETAL.h"
#include "platform/ProjectInfo.h"

#include <new>

namespace vost {

namespace {

CRenderDevice* CreateMETALDevice(const CProjectInfo&) {
  CRenderMETAL* device = new (std::nothrow) CRenderMETAL();
  if (device && !device->Init()) {
    delete device;
    return nullptr;
  }
  return device;
}

}  // namespace

void RegisterMETALRenderDeviceCreator() {
  CEngineServices::SetRenderDeviceCreator(ERenderDeviceKind::Metal, &CreateMETALDevice);
}

}  // namespace vost
