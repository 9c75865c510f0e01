#pragma once

// CBackEndTexture: what the back ends' textures share. A texture shows either
// texture data of its back end's kind (shared through the texture manager's
// cache, uploaded on first use) or a render target's texture; the back end
// adds how it is bound.
//
// A texture over data holds one of the data's references and gives it back
// to its manager when destroyed; data of another kind is handed back at once
// and not kept. A texture over a target holds the target weakly and no data.
// Main thread only.

#include "foundation/Types.h"
#include "render/Texture.h"

namespace vost {

class CTextureData;

class CBackEndTexture : public CTexture {
  VOST_DECLARE_RTTI()

 public:
  ~CBackEndTexture() override;
  CBackEndTexture(const CBackEndTexture&) = delete;
  CBackEndTexture& operator=(const CBackEndTexture&) = delete;

  /// CTexture::Read, then the file's data through the reader's manager; the
  /// texture is listed with the manager. False when the base read fails or
  /// there is no manager; a missing file is no failure.
  bool Read(CChunkReader& reader) override;
  /// The data's rectangle when there is data, else the texture's own.
  const Rect& GetUVRect() const override;
  /// False for null; a target against a target; else the same data of the
  /// same kind.
  bool IsSame(const CTexture* other) const override;
  /// Uploads as Bind does; true when the data has its device texture.
  bool IsValid() override;

  /// Uploads the data when it never was and its image is ready.
  void UploadOnFirstUse();

 protected:
  /// No data; textures over data of kind `dataKind` (and its descendants).
  explicit CBackEndTexture(const CRTTI& dataKind) : m_pDataKind(&dataKind) {}
  /// Over `data`, taking over one of its references; size, name and UV
  /// rectangle come from the data.
  CBackEndTexture(const CRTTI& dataKind, CTextureManager* manager, CTextureData* data, u32 flags);
  /// Shows `target`'s texture; its size is the target's.
  CBackEndTexture(const CRTTI& dataKind, CTextureManager* manager, IRenderTarget* target, u32 flags);

  /// Null, or data of the texture's kind.
  CTextureData* m_pData = nullptr;

 private:
  /// Keeps `data` when it is of the texture's kind, else hands it back.
  void TakeData(CTextureData* data);

  const CRTTI* m_pDataKind;
};

}  // namespace vost
