#pragma once

// CTextureData: one image made into a device texture, shared by every texture
// that shows it. The texture manager makes it through its back end, caches it
// by path and counts its users itself (CTextureManager::LoadTexture adds one,
// CTextureManager::ReleaseTextureData takes one off and destroys the data with
// the last): never hold it in a TSmartPtr.
//
// The base keeps the image, its name (the path, or the name given to an image
// made in memory), its size and the part of the image that holds the picture;
// the back ends (CTextureDataGLES) add the device texture, made from the image
// by Upload, after which the image is let go. Main thread only.

#include "foundation/Rect.h"
#include "foundation/RefObject.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "render/Image.h"

namespace vost {

class CTexture;
class CTextureManager;

class CTextureData : public CRefObject {
  VOST_DECLARE_RTTI()

 public:
  CTextureData() = default;

  /// Deletes the device texture; nothing in the base.
  virtual void ReleaseGPU() {}
  /// Upload with the flags of `texture` (0 without one).
  virtual bool UploadImage(CTextureManager* loader, const CTexture* texture);
  /// Makes the device texture from the image while the loader's uploads are
  /// enabled, sampling as the texture flags say; false in the base.
  virtual bool Upload(CTextureManager* loader, u32 flags);
  /// Whether the device texture exists; false in the base.
  virtual bool HasDeviceTexture() const { return false; }
  /// A value of the back end's own, kept with the data.
  virtual u64 GetTag() const { return 0; }
  virtual void SetTag(u64) {}

  /// Takes a counted reference to `image` and its size, the name and the UV
  /// rectangle.
  void SetImage(CImage* image, const String& name, const Rect& uvRect);

  String m_sName;
  u32 m_width = 0;
  u32 m_height = 0;
  /// Null once the device texture was made.
  TSmartPtr<CImage> m_spImage;
  Rect m_rcUV = {0, 0, 1, 1};
};

}  // namespace vost
