#pragma once

// CTextureManager: turns texture file paths into device textures. It owns the
// image loaders by file extension, finds a file through the search paths of
// its base, prefers the "/etc/" variant of a file on devices whose only
// compressed format is ETC1, decodes the file into a CImage, converts a block-
// compressed image the device cannot sample, rounds its sides up to powers of
// two when asked, wraps it in the back end's texture data and caches that data
// by path (ASCII case and "\\" against "/" ignored), sharing it among all its
// users until the last one gives it back. It also makes textures over that
// data and over images made in memory.
//
// One per process, made by the platform for the resource factory, which owns
// it; it must outlive every texture it made. The cache holds plain pointers
// (the users hold the counts); the list of textures holds weak references.
// The back end is not owned. Allocates loaders at construction, and cache and
// list entries as textures come. Main thread only.

#include "files/TextureManagerBase.h"
#include "foundation/Array.h"
#include "foundation/Map.h"
#include "foundation/MapPolicies.h"
#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"
#include "render/Image.h"
#include "render/ImageLoader.h"
#include "render/Texture.h"
#include "render/TextureData.h"

namespace vost {

class CFileSystem;
class ITextureBackEnd;

class CTextureManager : public CTextureManagerBase {
  VOST_DECLARE_RTTI()

 public:
  /// The largest side that rounding up to powers of two makes.
  static constexpr u32 kMaxPowerOfTwoSide = 2048;
  /// The format a compressed image the device cannot sample turns into when
  /// neither S3TC nor ATC is there: RGB565 when opaque, else RGBA4444.
  static constexpr u32 kFallbackFormat = 0x05200000;

  /// `capabilities`: the device's compression bits (1 PVRTC, 2 ETC1, 4 ATC,
  /// 8 S3TC, 0x10 BGRA, 0x40 ETC2). `backEnd` makes the texture data and
  /// textures; null makes none.
  CTextureManager(u32 capabilities, ITextureBackEnd* backEnd);
  /// Gives back one reference of every cached data.
  ~CTextureManager() override;

  /// A texture over the data of `path` (LoadTexture), recorded in the current
  /// resource list and the manager's list; null when the file gives no data.
  TSmartPtr<CTexture> CreateTexture(const char* path, u32 flags);
  /// Takes one reference off `data`; the last one deletes its device texture,
  /// removes its cache entry and destroys it. Nothing for null.
  void ReleaseTextureData(CTextureData* data) override;
  /// The data of `path` with one reference for the caller: from the cache
  /// when the path (as found through the search paths) was loaded before,
  /// else read, converted for the device, rounded up as the flags ask,
  /// uploaded and cached. Null when the file is not found, has no loader
  /// (by its last three characters) or does not decode, when rounding up
  /// fails, and for flag 0x100 (no third file system here).
  CTextureData* LoadTexture(const char* path, u32 flags) override;
  bool IsUploadEnabled() override { return m_bUploadEnabled; }
  void MarkReload() override { m_eReloadState = kReloadAll; }
  void MarkReloadModified() override { m_eReloadState = kReloadModified; }
  void DisableUpload() override { m_bUploadEnabled = false; }
  void EnableUpload() override { m_bUploadEnabled = true; }
  /// No reload queue is attached here: false.
  bool GetPendingNames(TArray<String>& names) override;
  bool HasPending() override { return false; }
  /// Ends a reload request, since nothing is pending.
  void ProcessPending() override;
  /// The image of `path`, decoded as it is: no "/etc/" variant, conversion,
  /// rounding or cache. Null as for LoadTexture.
  TSmartPtr<CImage> LoadImage(const char* path, u32 flags);
  /// A texture over `image` (rounded up as the flags ask; padding narrows the
  /// UV rectangle), uploaded, not cached and not listed; null on failure.
  TSmartPtr<CTexture> CreateTextureFromImage(CImage* image, const String& name, const Rect& uvRect, u32 flags);
  /// The back end's data over `image`, with no reference; null without a
  /// back end or image.
  CTextureData* CreateTextureData(CImage* image, const String& name, const Rect& uvRect) override;

  /// Converts a block-compressed image, with its mips, for the running device
  /// (CPlatform's capability word): to S3TC when it has S3TC, else to ATC
  /// when it has ATC, else (or when those fail) to `requested`. True when a
  /// step succeeded. `name` and `reserved` are not read.
  static bool ConvertForDevice(CImage* image, const String& name, u32 reserved, u32 requested);

  /// 0 none, 1 every texture, 2 the textures modified since their load.
  u32 GetReloadState() const { return m_eReloadState; }
  /// The loader of a lower-case extension, or null.
  IImageLoader* FindLoader(const String& extension) const;
  /// The textures made by CreateTexture or read from files, while they live.
  u32 GetTextureCount() const { return m_aTextures.GetCount(); }
  CTexture* GetTexture(u32 index) const { return m_aTextures[index].Get(); }
  /// Records a texture read from a file in the manager's list.
  void AddTexture(CTexture* texture);
  /// The cached data of `path` (no reference added), or null.
  CTextureData* FindCached(const String& path) const;

 private:
  static constexpr u32 kReloadNone = 0;
  static constexpr u32 kReloadAll = 1;
  static constexpr u32 kReloadModified = 2;

  using Cache = TMap<String, CTextureData*, TStdHashString<7>, TStdAllocator<256, 64>, TPathCompare<String>>;
  using Loaders = TMap<String, TSmartPtr<IImageLoader>, TStdHash<8, String>, TStdAllocator<256, 64>>;

  /// The file system a load with `flags` reads from; null when there is none.
  static CFileSystem* ChooseFileSystem(u32 flags);
  /// Opens `name` on `fileSystem` and decodes it with the loader of its
  /// extension; null when any step fails.
  TSmartPtr<CImage> ReadImage(CFileSystem& fileSystem, const String& name, const String& imageName) const;
  /// The "/etc/" variant of `name` when the device has only ETC1 and the
  /// variant exists, else `name`.
  String PreferEtcVariant(const String& name) const;
  /// Device conversion of a freshly loaded image; true when it must then be
  /// rounded up to powers of two whatever the flags say.
  bool ConvertLoaded(CImage& image, const String& name) const;
  /// Rounds the image up to powers of two as the flags ask; false on failure.
  static bool RoundUp(CImage& image, u32 flags, bool forced, Rect& uvRect);
  /// Makes the back end's texture over `data` (one reference of which it
  /// takes over); on failure gives the reference back.
  TSmartPtr<CTexture> WrapData(CTextureData* data, u32 flags);
  void AddLoader(const char* extension, IImageLoader* loader);

  u32 m_eReloadState = kReloadNone;
  Cache m_mapCache;
  Loaders m_mapLoaders;
  bool m_bUploadEnabled = true;
  TArray<TWeakPtr<CTexture>> m_aTextures;
  ITextureBackEnd* m_pBackEnd;
};

}  // namespace vost
