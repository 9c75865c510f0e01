#pragma once

// The Metal textures:
//
// - CTextureDataMETAL: texture data whose device copy is one Metal texture
//   with the sampler its texture flags ask for. Upload takes the image with
//   its mip levels in one of the formats Metal samples here (RGBA8888, L8,
//   LA88, the 16-bit formats and 2- and 4-bit PVRTC; TextureFormatsMETAL.h)
//   and lets the image go; any other format, a missing image or pixels, or
//   uploads switched off leave the data without a texture, and binding it
//   shows the device's white texture. A texture Metal will not make (size 0)
//   fails the same way. The data releases its texture when destroyed.
// - CTextureMETAL: the texture over such data (shared through the texture
//   manager, uploaded on first use when it was not yet) or over a Metal
//   render target's texture. It is what resource files' "TEXT" records
//   become on this back end.
// - CTextureBackEndMETAL: how the texture manager makes them; it first turns
//   RGB888, L8 and LA88 images into RGBA8888, with their mips.
//
// A texture over data holds one of the data's references and gives it back
// to its manager when destroyed; a texture over a target holds the target
// weakly. Main thread only.

#include "foundation/Types.h"
#include "metal/MetalInterface.h"
#include "render/Texture.h"
#include "render/TextureBackEnd.h"
#include "render/TextureData.h"

namespace vost {

class METAL_RenderTarget;

class CTextureDataMETAL : public CTextureData {
  VOST_DECLARE_RTTI()

 public:
  CTextureDataMETAL() = default;
  ~CTextureDataMETAL() override { ReleaseGPU(); }

  /// Releases the Metal texture; the sampler is the device's.
  void ReleaseGPU() override;
  /// Makes the Metal texture from the image while `manager` allows uploads
  /// (and still does after the levels are written); false otherwise.
  bool Upload(CTextureManager* manager, u32 flags) override;

  MetalHandle GetMetalTexture() const { return m_hTexture; }
  MetalHandle GetSamplerState() const { return m_hSampler; }

 private:
  MetalHandle m_hTexture = 0;
  MetalHandle m_hSampler = 0;
};

class CTextureMETAL : public CTexture {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CTextureMETAL() = default;
  /// Shows `target`'s texture; its size is the target's.
  CTextureMETAL(CTextureManager* manager, IRenderTarget* target, u32 flags);
  /// Over `data`, taking over one of its references; data of another back
  /// end is handed back to `manager` at once.
  CTextureMETAL(CTextureManager* manager, CTextureData* data, u32 flags);
  ~CTextureMETAL() override;

  /// CTexture::Read, then the file's data through the reader's manager; the
  /// texture is listed with the manager. False when the base read fails or
  /// there is no manager; a missing file is no failure.
  bool Read(CChunkReader& reader) override;
  /// The data's rectangle when there is data, else the texture's own.
  const Rect& GetUVRect() const override;
  /// A target against a target; else the same data.
  bool IsSame(const CTexture* other) const override;
  /// Uploads on first use, then binds on the device's active unit.
  void Bind() override;
  /// Uploads as Bind does; true when the data has a Metal texture.
  bool IsValid() override;

  /// Uploads the data when it never was and its image is ready.
  void UploadOnFirstUse();
  /// The data's texture, else the target's; 0 for none.
  MetalHandle GetMetalTexture() const;
  MetalHandle GetSamplerState() const;
  CTextureDataMETAL* GetData() const { return m_pData; }

 private:
  void TakeData(CTextureData* data);
  METAL_RenderTarget* GetTarget() const;

  CTextureDataMETAL* m_pData = nullptr;
};

class CTextureBackEndMETAL final : public ITextureBackEnd {
 public:
  static CTextureBackEndMETAL& Get();

  CTextureData* CreateTextureData() override;
  CTexture* CreateTexture(CTextureManager* manager, CTextureData* data, u32 flags) override;
  /// RGB888, L8 and LA88 become RGBA8888 with their mips.
  void PrepareImage(CImage& image) override;
};

}  // namespace vost
