// CTextureManager::ConvertForDevice: block-compressed images into a family
// the running device samples.

#include "platform/Platform.h"
#include "render/PixelFormat.h"
#include "render/TextureManager.h"

namespace vost {

namespace {

constexpr u32 kCapabilityATC = 0x4;
constexpr u32 kCapabilityS3TC = 0x8;

/// Asked afresh at each step, as the platform's word may change.
bool DeviceHas(u32 capability) {
  CPlatform* platform = CPlatform::Get();
  return platform && platform->HasCapability(capability);
}

}  // namespace

bool CTextureManager::ConvertForDevice(CImage* image, const String&, u32, u32 requested) {
  if (!image) return false;
  if (DeviceHas(kCapabilityS3TC) && image->Convert(PixelFormat::FAMILY_S3TC, true)) return true;
  if (DeviceHas(kCapabilityATC) && image->Convert(PixelFormat::FAMILY_ATC, true)) return true;
  return image->Convert(requested, true);
}

}  // namespace vost
