/*
 * Picks between the Metal and OpenGL ES texture code at run time and hands that choice to the
 * resource factory as two callbacks. The callbacks each ask for the Metal device afresh when they
 * run, so the device must not change between them, or the stored texture class and the manager's
 * back end would differ. A separate helper turns a GL extension string into capability bits.
 */
#include "platform/linux/PlatformTextures.h"

#include "database/ObjectRegistry.h"
#include "files/FactoryHolders.h"
#include "gles/TextureGLES.h"
#include "metal/MetalInterface.h"
#include "metal/TextureMETAL.h"
#include "platform/Platform.h"
#include "render/TextureManager.h"

#include <cstring>
#include <new>

namespace vost::Platform {

bool IsMetalAvailable() {
  // The render pass description is always built in; the system's device is
  // whatever was installed as it (none unless a test installs the recorder).
  IMetalDevice* device = CreateSystemDefaultMetalDevice();
  // A device of neither family counts as no Metal, so the GLES classes are used.
  return device && (device->SupportsFeatureSet(kMTLFeatureSetGPUFamily1v1) ||
                    device->SupportsFeatureSet(kMTLFeatureSetGPUFamily2v1));
}

void RegisterTextureClass(CObjectRegistry& registry) {
  registry.Insert(IsMetalAvailable() ? &CTextureMETAL::ms_ClassRecord : &CTextureGLES::ms_ClassRecord);
}

CTextureManagerBase* CreateTextureManager() {
  CPlatform* platform = CPlatform::Get();
  const u32 capabilities = platform ? platform->GetCapabilities() : 0;
  // The cast gives both arms one pointer type, which the conditional needs.
  ITextureBackEnd* backEnd =
      IsMetalAvailable() ? static_cast<ITextureBackEnd*>(&CTextureBackEndMETAL::Get()) : &CTextureBackEndGLES::Get();
  return new (std::nothrow) CTextureManager(capabilities, backEnd);
}

void InstallFactoryHooks() {
  CFactoryHolders::SetTextureManagerCreator(&CreateTextureManager);
  CFactoryHolders::SetTextureClassRegistrar(&RegisterTextureClass);
}

u32 CapabilitiesFromExtensions(const char* extensions) {
  if (!extensions) return 0;
  const auto has = [extensions](const char* name) { return std::strstr(extensions, name) != nullptr; };
  u32 bits = 0;
  if (has("GL_IMG_texture_compression_pvrtc")) bits |= 0x1;
  if (has("GL_OES_compressed_ETC1_RGB8_texture")) bits |= 0x2;
  if (has("GL_ATI_texture_compression_atitc") || has("GL_AMD_compressed_ATC_texture")) bits |= 0x4;
  // The shortened name matches whatever the prefix: "GL_EXT_texture_compression_s3tc GL_EXT_bgra"
  // gives 0x8 | 0x10 = 0x18.
  if (has("compression_s3tc")) bits |= 0x8;
  if (has("GL_EXT_bgra")) bits |= 0x10;
  return bits;
}

}  // namespace vost::Platform
