/*
 * Binds a texture for drawing, from a render target or from shared texture data, and gives the
 * texture manager its factory for both data and textures.
 */
#include "gles/TextureGLES.h"

#include "gles/GLState.h"

#include <GLES2/gl2.h>
#include <new>

namespace vost {

VOST_DEFINE_RTTI(CTextureGLES, "CTextureGLES", CBackEndTexture);
VOST_DEFINE_CLASS_RECORD(CTextureGLES, "TEXT", nullptr);

bool CTextureGLES::Read(CChunkReader& reader) {
  if (!CBackEndTexture::Read(reader)) return false;
  // Without data the tag keeps its earlier value.
  if (m_pData) m_uTag = m_pData->GetTag();
  return true;
}

void CTextureGLES::Bind() {
  if (IRenderTarget* target = GetRenderTarget()) {
    target->BindTexture();
    return;
  }
  if (!m_pManager || !m_pData) return;
  // Has to come before the name is read, since a successful upload is what sets it.
  UploadOnFirstUse();
  GLState::BindTexture(GL_TEXTURE_2D, GetData()->GetGLName());
}

CTextureBackEndGLES& CTextureBackEndGLES::Get() {
  static CTextureBackEndGLES s_BackEnd;
  return s_BackEnd;
}

CTextureData* CTextureBackEndGLES::CreateTextureData() { return new (std::nothrow) CTextureDataGLES(); }

CTexture* CTextureBackEndGLES::CreateTexture(CTextureManager* manager, CTextureData* data, u32 flags) {
  return new (std::nothrow) CTextureGLES(manager, data, flags, data ? data->GetTag() : 0);
}

}  // namespace vost
