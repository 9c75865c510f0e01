#pragma once

// CTextureGLES: the OpenGL ES texture: either a view of CTextureDataGLES
// (shared through the texture manager's cache, uploaded on first use) or of a
// render target's texture (CBackEndTexture). It is the class resource files'
// "TEXT" records become on this back end (Platform::RegisterTextureClass).
// CTextureBackEndGLES is how the texture manager makes this back end's data
// and textures. Main thread only, with the context current.

#include "foundation/Types.h"
#include "gles/TextureDataGLES.h"
#include "render/BackEndTexture.h"
#include "render/TextureBackEnd.h"

namespace vost {

class CTextureGLES : public CBackEndTexture {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// No data, no manager.
  CTextureGLES() : CBackEndTexture(CTextureDataGLES::ms_RTTI) {}
  /// A texture over `data`; `tag` is the back-end value.
  CTextureGLES(CTextureManager* manager, CTextureData* data, u32 flags, u64 tag)
      : CBackEndTexture(CTextureDataGLES::ms_RTTI, manager, data, flags), m_uTag(tag) {}
  /// A texture showing `target`'s texture.
  CTextureGLES(IRenderTarget* target, u32 flags) : CBackEndTexture(CTextureDataGLES::ms_RTTI, nullptr, target, flags) {}

  /// CBackEndTexture::Read; the tag becomes the data's.
  bool Read(CChunkReader& reader) override;

  u64 GetHandle() const override { return m_uTag; }
  /// Binds the target's texture, or the data's GL texture (uploaded first
  /// when it never was and its image is ready), on the active unit.
  void Bind() override;

  CTextureDataGLES* GetData() const { return static_cast<CTextureDataGLES*>(m_pData); }

 private:
  u64 m_uTag = 0;
};

/// Makes CTextureDataGLES and CTextureGLES for the texture manager.
class CTextureBackEndGLES final : public ITextureBackEnd {
 public:
  /// The process's one instance.
  static CTextureBackEndGLES& Get();

  CTextureData* CreateTextureData() override;
  CTexture* CreateTexture(CTextureManager* manager, CTextureData* data, u32 flags) override;
};

}  // namespace vost
