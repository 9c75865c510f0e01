/*
 * Keeps process-wide slots for the creators, destroyers and hook that libraries hand in.
 * CEngineGameApp reads them back: creators and the hook during Init, destroyers in its destructor.
 * Filling must therefore come before Init, and Clear only after the application is gone.
 */
#include "app/EngineServices.h"

namespace vost {

RenderDeviceCreator CEngineServices::ms_apfnCreateRenderDevice[static_cast<u32>(ERenderDeviceKind::Count)] = {};
RenderDeviceDestroyer CEngineServices::ms_pfnDestroyRenderDevice = nullptr;
SoundManagerCreator CEngineServices::ms_pfnCreateSoundManager = nullptr;
SoundManagerDestroyer CEngineServices::ms_pfnDestroySoundManager = nullptr;
ParticleManagerCreator CEngineServices::ms_pfnCreateParticleManager = nullptr;
ParticleManagerDestroyer CEngineServices::ms_pfnDestroyParticleManager = nullptr;
WorldInitHook CEngineServices::ms_pfnWorldInitHook = nullptr;

void CEngineServices::SetRenderDeviceCreator(ERenderDeviceKind kind, RenderDeviceCreator creator) {
  const u32 index = static_cast<u32>(kind);
  if (index < static_cast<u32>(ERenderDeviceKind::Count)) ms_apfnCreateRenderDevice[index] = creator;
}

// Count is the array length and also the first value refused: 2 (Base) reads the last slot, 3
// answers null.
RenderDeviceCreator CEngineServices::GetRenderDeviceCreator(ERenderDeviceKind kind) {
  const u32 index = static_cast<u32>(kind);
  return index < static_cast<u32>(ERenderDeviceKind::Count) ? ms_apfnCreateRenderDevice[index] : nullptr;
}

// Creator and destroyer are replaced together, so that the pair in the slots comes from the same
// caller.
void CEngineServices::SetSoundManager(SoundManagerCreator creator, SoundManagerDestroyer destroyer) {
  ms_pfnCreateSoundManager = creator;
  ms_pfnDestroySoundManager = destroyer;
}

void CEngineServices::SetParticleManager(ParticleManagerCreator creator, ParticleManagerDestroyer destroyer) {
  ms_pfnCreateParticleManager = creator;
  ms_pfnDestroyParticleManager = destroyer;
}

void CEngineServices::Clear() {
  for (RenderDeviceCreator& creator : ms_apfnCreateRenderDevice) creator = nullptr;
  ms_pfnDestroyRenderDevice = nullptr;
  SetSoundManager(nullptr, nullptr);
  SetParticleManager(nullptr, nullptr);
  ms_pfnWorldInitHook = nullptr;
}

}  // namespace vost
