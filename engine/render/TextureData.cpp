/*
 * Base texture data: SetImage records the picture with its size, and UploadImage reduces a texture
 * to its flags for the virtual Upload, which makes nothing here and answers false.
 */
#include "render/TextureData.h"

#include "render/Texture.h"

namespace vost {

VOST_DEFINE_RTTI(CTextureData, "CTextureData", IObject);

bool CTextureData::UploadImage(CTextureManager* loader, const CTexture* texture) {
  return Upload(loader, texture ? texture->GetFlags() : 0);
}

bool CTextureData::Upload(CTextureManager*, u32) { return false; }

void CTextureData::SetImage(CImage* image, const String& name, const Rect& uvRect) {
  m_spImage = image;
  m_width = image ? image->GetWidth() : 0;
  m_height = image ? image->GetHeight() : 0;
  m_sName = name;
  m_rcUV = uvRect;
}

}  // namespace vost
