#pragma once

// CEngineServices: where the libraries above the engine application hand in
// how its services are made and unmade. The application holds the render
// device, the sound manager and the particle manager only as pointers to
// declared classes; the renderer, the back ends, the sound library and the
// particle library each offer a function that fills their slots here, and
// the platform calls those functions at start-up, before the application is
// initialised. The world library hands in its start-up hook the same way.
//
// An empty slot makes nothing: the application then runs without that
// service (a render device creator that is missing leaves the program
// without a device, as an unsupported graphics type would). There is no
// static-initialisation magic. The slots are process-wide plain words: main
// thread only.

#include "foundation/Types.h"

namespace vost {

class CParticleManager;
class CRenderDevice;
class CSoundManager;
struct CProjectInfo;

/// The render devices the application may make.
enum class ERenderDeviceKind : u32 {
  GLES,   // OpenGL ES, for graphics types 1 and 2
  Metal,  // graphics type 3
  Base,   // the device that renders nothing, graphics type 5
  Count,
};

/// Makes the device, makes it the current one and applies what the
/// configuration asks of it (multisampling, discard); null when it cannot.
using RenderDeviceCreator = CRenderDevice* (*)(const CProjectInfo& config);
/// Unmakes a device a creator made; the current device is cleared with it.
using RenderDeviceDestroyer = void (*)(CRenderDevice* device);
/// Makes and initialises the sound manager; null when it cannot.
using SoundManagerCreator = CSoundManager* (*)();
using SoundManagerDestroyer = void (*)(CSoundManager* manager);
using ParticleManagerCreator = CParticleManager* (*)();
using ParticleManagerDestroyer = void (*)(CParticleManager* manager);
/// The world's start-up hook; the application ignores the answer.
using WorldInitHook = bool (*)();

class CEngineServices {
 public:
  static void SetRenderDeviceCreator(ERenderDeviceKind kind, RenderDeviceCreator creator);
  static RenderDeviceCreator GetRenderDeviceCreator(ERenderDeviceKind kind);
  static void SetRenderDeviceDestroyer(RenderDeviceDestroyer destroyer) { ms_pfnDestroyRenderDevice = destroyer; }
  static RenderDeviceDestroyer GetRenderDeviceDestroyer() { return ms_pfnDestroyRenderDevice; }

  static void SetSoundManager(SoundManagerCreator creator, SoundManagerDestroyer destroyer);
  static SoundManagerCreator GetSoundManagerCreator() { return ms_pfnCreateSoundManager; }
  static SoundManagerDestroyer GetSoundManagerDestroyer() { return ms_pfnDestroySoundManager; }

  static void SetParticleManager(ParticleManagerCreator creator, ParticleManagerDestroyer destroyer);
  static ParticleManagerCreator GetParticleManagerCreator() { return ms_pfnCreateParticleManager; }
  static ParticleManagerDestroyer GetParticleManagerDestroyer() { return ms_pfnDestroyParticleManager; }

  static void SetWorldInitHook(WorldInitHook hook) { ms_pfnWorldInitHook = hook; }
  static WorldInitHook GetWorldInitHook() { return ms_pfnWorldInitHook; }

  /// Empties every slot.
  static void Clear();

 private:
  static RenderDeviceCreator ms_apfnCreateRenderDevice[static_cast<u32>(ERenderDeviceKind::Count)];
  static RenderDeviceDestroyer ms_pfnDestroyRenderDevice;
  static SoundManagerCreator ms_pfnCreateSoundManager;
  static SoundManagerDestroyer ms_pfnDestroySoundManager;
  static ParticleManagerCreator ms_pfnCreateParticleManager;
  static ParticleManagerDestroyer ms_pfnDestroyParticleManager;
  static WorldInitHook ms_pfnWorldInitHook;
};

}  // namespace vost
