/*
 * Registers a creator that builds the OpenGL ES device, runs Init and applies the configured
 * multisample and discard settings, answering null when allocation fails.
 */
#include "gles/RenderGLESServices.h"

#include "app/EngineServices.h"
#include "gles/RenderGLES.h"
#include "platform/ProjectInfo.h"

#include <new>

namespace vost {

namespace {

CRenderDevice* CreateGLESDevice(const CProjectInfo& config) {
  CRenderGLES* device = new (std::nothrow) CRenderGLES();
  if (!device) return nullptr;
  device->Init();
  // A count of 1 still turns multisampling on, clamped to 2 samples.
  if (config.m_iMultisampleCount > 0) device->SetMultisample(true, config.m_iMultisampleCount);
  if (config.m_uiDiscard) device->EnableDiscard();
  return device;
}

}  // namespace

void RegisterGLESRenderDeviceCreator() {
  CEngineServices::SetRenderDeviceCreator(ERenderDeviceKind::GLES, &CreateGLESDevice);
}

}  // namespace vost
