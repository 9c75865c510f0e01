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
//   render target's texture (CBackEndTexture). It is what resource files'
//   "TEXT" records become on this back end.
// - CTextureBackEndMETAL: how the texture manager makes them; it first turns
//   RGB888, L8 and LA88 images into RGBA8888, with their mips.
//
// Main thread only.

#include "foundation/Types.h"
#include "metal/MetalInterface.h"
#include "render/BackEndTexture.h"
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
  bool HasDeviceTexture() const override { return m_hTexture != 0; }

  MetalHandle GetMetalTexture() const { return m_hTexture; }
  MetalHandle GetSamplerState() const { return m_hSampler; }

 private:
  MetalHandle m_hTexture = 0;
  MetalHandle m_hSampler = 0;
};

class CTextureMETAL : public CBackEndTexture {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  CTextureMETAL() : CBackEndTexture(CTextureDataMETAL::ms_RTTI) {}
  /// Shows `target`'s texture.
  CTextureMETAL(CTextureManager* manager, IRenderTarget* target, u32 flags)
      : CBackEndTexture(CTextureDataMETAL::ms_RTTI, manager, target, flags) {}
  /// Over `data`.
  CTextureMETAL(CTextureManager* manager, CTextureData* data, u32 flags)
      : CBackEndTexture(CTextureDataMETAL::ms_RTTI, manager, data, flags) {}

  /// Uploads on first use, then binds on the device's active unit.
  void Bind() override;

  /// The data's texture, else the target's; 0 for none.
  MetalHandle GetMetalTexture() const;
  MetalHandle GetSamplerState() const;
  CTextureDataMETAL* GetData() const { return static_cast<CTextureDataMETAL*>(m_pData); }

 private:
  METAL_RenderTarget* GetTarget() const;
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
