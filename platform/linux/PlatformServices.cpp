#include "platform/linux/PlatformServices.h"

#include "app/EngineServices.h"
#include "foundation/QuickRand.h"
#include "gles/RenderGLESServices.h"
#include "metal/RenderMETALServices.h"
#include "particles/ParticleManager.h"
#include "render/RenderDeviceServices.h"
#include "sound/SoundServices.h"
#include "world/World.h"

namespace vost::Platform {

void RemoveEngineServices() {
  CEngineServices::Clear();
  // Effects and wandering draw from it, and a network session reseeds it.
  QuickRand::Seed(0);
}

void InstallEngineServices() {
  RegisterRenderDeviceServices();
  RegisterGLESRenderDeviceCreator();
  // Asked for only where the platform has Metal, which this one has not.
  RegisterMETALRenderDeviceCreator();
  RegisterSoundManagerCreator();
  RegisterParticleManagerCreator();
  CWorld::RegisterStartupHook();
}

}  // namespace vost::Platform
