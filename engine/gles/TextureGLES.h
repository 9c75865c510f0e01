#pragma once

// CTextureGLES: the OpenGL ES texture: either a view of texture data (shared
// through the texture manager's cache, uploaded on first use) or of a render
// target's texture. It is the class resource files' "TEXT" records become on
// this back end (Platform::RegisterTextureClass).
//
// A texture over data holds one of the data's references and gives it back to
// its manager when destroyed; a texture over a render target holds the target
// weakly and no data. CTextureBackEndGLES is how the texture manager makes
// this back end's data and textures. Main thread only, with the context
// current.

#include "foundation/Types.h"
#include "gles/TextureDataGLES.h"
#include "render/Texture.h"
#include "render/TextureBackEnd.h"

namespace vost {

class CTextureGLES : public CTexture {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// No data, no manager.
  CTextureGLES() = default;
  /// A texture over `data`, taking over one of its references. Data of
  /// another back end is handed back to `manager` at once and not kept. Size,
  /// name and UV rectangle come from the data; `tag` is the back-end value.
  CTextureGLES(CTextureManager* manager, CTextureData* data, u32 flags, u64 tag);
  /// A texture showing `target`'s texture; its size is the target's.
  CTextureGLES(IRenderTarget* target, u32 flags);
  /// Gives the data back to the manager.
  ~CTextureGLES() override;

  /// CTexture::Read, then the data of the file through the reader's manager;
  /// the texture is recorded in the manager's lists. False when the base
  /// read fails or there is no manager; a missing file is no failure.
  bool Read(CChunkReader& reader) override;

  u64 GetHandle() const override { return m_uTag; }
  /// The data's UV rectangle when there is data, else the texture's own.
  const Rect& GetUVRect() const override;
  /// False for null; a render target against a render target; else the same
  /// data.
  bool IsSame(const CTexture* other) const override;
  /// Binds the target's texture, or the data's GL texture (uploaded first
  /// when it never was and its image is ready), on the active unit.
  void Bind() override;
  /// Uploads as Bind does; true when the data has a GL texture.
  bool IsValid() override;

  CTextureDataGLES* GetData() const { return m_pData; }

 private:
  /// Uploads the data on first use, when its image is there and ready.
  void UploadOnFirstUse();
  /// Keeps `data` when it is this back end's, else hands it back.
  void TakeData(CTextureData* data);

  CTextureDataGLES* m_pData = nullptr;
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
