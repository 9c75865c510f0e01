#pragma once

// The platform's texture hooks on Linux: which texture class resource files'
// "TEXT" records become, the texture manager the resource factory owns, and
// the texture-compression capability word read from the GL extension string.
// Drawing is OpenGL ES through EGL here; Metal is never available.
//
// The Linux platform hands the two factory hooks to the resource factory's
// holder list (CFactoryHolders) when it is made. Main thread only.

#include "foundation/Types.h"

namespace vost {

class CObjectRegistry;
class CTextureManagerBase;

namespace Platform {

/// Whether the system has a Metal device (CreateSystemDefaultMetalDevice) of
/// the first or the second GPU family. Linux has none of its own: only a
/// device installed as the system's (the recorder) answers.
bool IsMetalAvailable();
/// Inserts the stored texture class of the back end in use: CTextureMETAL
/// where Metal is available, else CTextureGLES.
void RegisterTextureClass(CObjectRegistry& registry);
/// A new texture manager for that back end, with the platform's capability
/// word (0 without a platform); null when it cannot be allocated.
CTextureManagerBase* CreateTextureManager();
/// Hands the two hooks above to the resource factory's holder list.
void InstallFactoryHooks();

/// The capability bits an OpenGL ES extension string grants: 0x1 PVRTC, 0x2
/// ETC1, 0x4 ATC, 0x8 S3TC (any name containing "compression_s3tc"), 0x10
/// BGRA; 0 for null. Names are matched as substrings of the string.
u32 CapabilitiesFromExtensions(const char* extensions);

}  // namespace Platform
}  // namespace vost
