#pragma once

// ITextureBackEnd: how the texture manager makes the render back end's kinds
// of texture data and texture, which live in the back end's library above the
// renderer. The platform hands the back end it runs to the manager it makes
// (Platform::CreateTextureManager); a manager without one makes no textures.
// Back ends are process-wide objects that outlive every manager.

#include "foundation/Types.h"

namespace vost {

class CImage;
class CTexture;
class CTextureData;
class CTextureManager;

class ITextureBackEnd {
 public:
  /// New, empty texture data of the back end's kind (count 0); null when it
  /// cannot be allocated.
  virtual CTextureData* CreateTextureData() = 0;
  /// A new texture over `data` that takes over one reference to it and gives
  /// it back to `manager` when destroyed; null when it cannot be allocated
  /// (the reference then stays the caller's).
  virtual CTexture* CreateTexture(CTextureManager* manager, CTextureData* data, u32 flags) = 0;
  /// Puts an image into a form the back end samples before data is made
  /// over it; nothing by default.
  virtual void PrepareImage(CImage& /*image*/) {}

 protected:
  ~ITextureBackEnd() = default;
};

}  // namespace vost
