#include "platform/linux/PlatformServices.h"

#include "gles/RenderGLESServices.h"
#include "particles/ParticleManager.h"
#include "render/RenderDeviceServices.h"
#include "sound/SoundServices.h"
#include "world/World.h"

namespace vost::Platform {

void InstallEngineServices() {
  RegisterRenderDeviceServices();
  RegisterGLESRenderDeviceCreator();
  RegisterSoundManagerCreator();
  RegisterParticleManagerCreator();
  CWorld::RegisterStartupHook();
}

}  // namespace vost::Platform
