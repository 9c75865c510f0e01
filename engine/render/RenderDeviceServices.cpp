#include "render/RenderDeviceServices.h"

#include "app/EngineServices.h"
#include "render/RenderDevice.h"

#include <new>

namespace vost {

namespace {

CRenderDevice* CreateBaseDevice(const CProjectInfo&) {
  CRenderDevice* device = new (std::nothrow) CRenderDevice();
  if (device) CRenderDevice::Set(device);
  return device;
}

// The device's destructor clears the current device when it is this one.
void DestroyDevice(CRenderDevice* device) { delete device; }

}  // namespace

void RegisterRenderDeviceServices() {
  CEngineServices::SetRenderDeviceCreator(ERenderDeviceKind::Base, &CreateBaseDevice);
  CEngineServices::SetRenderDeviceDestroyer(&DestroyDevice);
}

}  // namespace vost
