// CTextureManager: reading texture files into texture data.

#include "database/DBPath.h"
#include "files/FileSystem.h"
#include "foundation/File.h"
#include "platform/Platform.h"
#include "render/PixelFormat.h"
#include "render/TextureManager.h"

namespace vost {

namespace {

constexpr u32 kCapabilityPVRTC = 0x1;
constexpr u32 kCapabilityETC1 = 0x2;
constexpr u32 kCapabilityETC2 = 0x40;

/// The last three characters of `name`, lowered; empty for a shorter name.
String GetExtension(const String& name) {
  if (name.GetLength() < 3) return String();
  String extension = name.Mid(name.GetLength() - 3, 3);
  extension.ToLower();
  return extension;
}

}  // namespace

CFileSystem* CTextureManager::ChooseFileSystem(u32 flags) {
  CPlatform* platform = CPlatform::Get();
  if (!platform || (flags & kTextureThirdFileSystem)) return nullptr;
  return (flags & kTextureSecondFileSystem) ? platform->GetSaveFileDevice() : platform->GetFileDevice();
}

TSmartPtr<CImage> CTextureManager::ReadImage(CFileSystem& fileSystem, const String& name,
                                             const String& imageName) const {
  // Content that does not load says so once, with the file and the reason:
  // a texture missing from the screen says nothing itself.
  String why("it cannot be opened");
  TSmartPtr<CImage> image;
  if (TSmartPtr<IFile> file = fileSystem.Open(name.GetCStr(), false)) {
    IImageLoader* loader = FindLoader(GetExtension(name));
    why = "no image loader takes its extension";
    if (loader) image = loader->LoadExplained(file->GetStream(), imageName, why);
  }
  if (!image) {
    if (CPlatform* platform = CPlatform::Get()) {
      String line;
      line.Format("texture: cannot load %s: %s", fileSystem.NameForMessage(name.GetCStr()).GetCStr(), why.GetCStr());
      platform->Log(line.GetCStr());
    }
  }
  return image;
}

String CTextureManager::PreferEtcVariant(const String& name) const {
  if (!IsEtc1Only()) return name;
  CPlatform* platform = CPlatform::Get();
  CFileSystem* fileSystem = platform ? platform->GetFileDevice() : nullptr;
  if (!fileSystem) return name;
  const String path = Path_Normalize(name.GetCStr());
  String variant = Path_GetFolder(path, false);
  variant.Append("/etc/");
  variant.Append(Path_GetFileName(path, true));
  return fileSystem->Exists(variant.GetCStr(), false) ? variant : name;
}

bool CTextureManager::ConvertLoaded(CImage& image, const String& name) const {
  const u32 format = image.GetFormat();
  if (!PixelFormat::IsCompressed(format)) return false;
  const u32 capabilities = GetMode();
  bool convert = true;
  bool forceRoundUp = false;
  if (PixelFormat::IsPVRTC(format)) {
    convert = forceRoundUp = (capabilities & kCapabilityPVRTC) == 0;
  } else if (PixelFormat::IsETC1(format)) {
    convert = (capabilities & kCapabilityETC1) == 0;
  } else if (PixelFormat::IsETC2(format)) {
    convert = (capabilities & kCapabilityETC2) == 0;
  }
  if (convert) {
    // Not ready until converted: a failed conversion is not sent again on
    // first use (the load's own upload tries it once as it is).
    image.ClearReady();
    if (ConvertForDevice(&image, name, 0, kFallbackFormat)) image.SetReady();
  }
  return forceRoundUp;
}

bool CTextureManager::RoundUp(CImage& image, u32 flags, bool forced, Rect& uvRect) {
  if (!(flags & kTexturePowerOfTwo) && !forced) return true;
  if (image.IsPowerOfTwo()) return true;
  if (flags & kTexturePad) return image.PadToPowerOfTwo(kMaxPowerOfTwoSide, uvRect);
  return image.ScaleToPowerOfTwo(kMaxPowerOfTwoSide);
}

CTextureData* CTextureManager::LoadTexture(const char* path, u32 flags) {
  if (!path) return nullptr;
  CFileSystem* fileSystem = ChooseFileSystem(flags);
  if (!fileSystem) return nullptr;

  String name(path);
  if (!(flags & (kTextureSecondFileSystem | kTextureNoSearchPaths))) {
    String found;
    if (!FindFile(*fileSystem, path, found)) return nullptr;
    name = found;
  }
  if (CTextureData* cached = FindCached(name)) {
    cached->AddRef();
    return cached;
  }

  // The cache key and the data's name never carry "/etc/".
  const String fileName = PreferEtcVariant(name);
  TSmartPtr<CImage> image = ReadImage(*fileSystem, fileName, name);
  if (!image) return nullptr;

  const bool forceRoundUp = ConvertLoaded(*image, name);
  Rect uvRect = {0, 0, 1, 1};
  if (!RoundUp(*image, flags, forceRoundUp, uvRect)) return nullptr;

  CTextureData* data = CreateTextureData(image.Get(), name, uvRect);
  if (!data) return nullptr;
  data->AddRef();
  // Sent whether or not its conversion worked: the device may sample the
  // format as it is. Only the upload on first use skips an image not ready.
  data->Upload(this, flags);
  m_mapCache.Add(name, data);
  return data;
}

TSmartPtr<CImage> CTextureManager::LoadImage(const char* path, u32 flags) {
  if (!path) return {};
  CFileSystem* fileSystem = ChooseFileSystem(flags);
  if (!fileSystem) return {};
  String name(path);
  if (!(flags & kTextureSecondFileSystem)) {
    String found;
    if (!FindFile(*fileSystem, path, found)) return {};
    name = found;
  }
  return ReadImage(*fileSystem, name, name);
}

}  // namespace vost
