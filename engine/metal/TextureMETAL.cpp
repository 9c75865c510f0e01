/*
 * Moves texture images into Metal textures and answers which texture and sampler a draw should
 * use. PrepareImage converts an image before upload, Upload creates the texture and drops the
 * image, and Bind triggers that upload on first use. A texture backed by a render target skips
 * this path and takes its handles from the target.
 */
#include "metal/TextureMETAL.h"

#include "metal/FrameStateMETAL.h"
#include "metal/RenderMETAL.h"
#include "metal/RenderTargetMETAL.h"
#include "metal/TextureFormatsMETAL.h"
#include "render/PixelFormat.h"
#include "render/TextureManager.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CTextureDataMETAL, "CTextureDataMETAL", CTextureData);
VOST_DEFINE_RTTI(CTextureMETAL, "CTextureMETAL", CBackEndTexture);
VOST_DEFINE_CLASS_RECORD(CTextureMETAL, "TEXT", nullptr);

namespace {

bool UploadsEnabled(CTextureManager* manager) { return manager && manager->IsUploadEnabled(); }

}  // namespace

// --- Texture data ---------------------------------------------------------------------

void CTextureDataMETAL::ReleaseGPU() {
  IMetalDevice* device = CMetalFrameState::Get().Device();
  if (device && m_hTexture != 0) device->ReleaseTexture(m_hTexture);
  // Both handles are cleared even without a device, so the repeated calls from Upload and the
  // destructor release a texture once.
  m_hTexture = 0;
  m_hSampler = 0;
}

bool CTextureDataMETAL::Upload(CTextureManager* manager, u32 flags) {
  if (!m_spImage || !UploadsEnabled(manager)) return false;
  const CImage& image = *m_spImage;
  if (!image.GetPixels()) return false;
  const SMetalTextureFormat* format = FindMetalTextureFormat(image.GetFormat());
  IMetalDevice* device = CMetalFrameState::GetDevice();
  if (!format || !device) return false;

  const bool mips = image.GetMipCount() > 0;
  SMetalTextureDesc desc;
  desc.m_uPixelFormat = format->m_uPixelFormat;
  desc.m_uWidth = image.GetWidth();
  desc.m_uHeight = image.GetHeight();
  desc.m_uMipmapLevels = mips ? CImage::GetMaxLevelCount(desc.m_uWidth, desc.m_uHeight) : 1;
  // The old texture goes only after the checks above have passed, so an image that fails them
  // leaves it in place. If NewTexture then fails, the data has no texture at all.
  ReleaseGPU();
  const MetalHandle texture = device->NewTexture(desc);
  if (texture == 0) return false;

  device->ReplaceRegion(texture, SMetalRegion{0, 0, desc.m_uWidth, desc.m_uHeight}, 0, image.GetPixels(),
                        MetalRowPitch(*format, desc.m_uWidth));
  // Level 0 is the image itself, so stored mip 0 goes to level 1, mip 1 to level 2 and so on. A
  // missing mip is skipped without moving the later ones.
  for (u32 i = 0; i < image.GetMipCount(); ++i) {
    const CImage* mip = image.GetMipLevel(i);
    if (!mip || !mip->GetPixels()) continue;
    device->ReplaceRegion(texture, SMetalRegion{0, 0, mip->GetWidth(), mip->GetHeight()}, i + 1, mip->GetPixels(),
                          MetalRowPitch(*format, mip->GetWidth()));
  }
  // The new handle is still local here, so giving up leaves m_hTexture at 0 from ReleaseGPU above.
  if (!UploadsEnabled(manager)) {
    device->ReleaseTexture(texture);
    return false;
  }
  m_hTexture = texture;
  CRenderMETAL* renderer = CRenderMETAL::Get();
  m_hSampler = renderer ? renderer->GetSamplerState(mips ? flags : flags & ~u32(kTextureMipFilter)) : 0;
  // The image is let go only on success: after a failure it is still there for another attempt,
  // while a second Upload after success returns false.
  m_spImage.Reset();
  return true;
}

// --- Textures ------------------------------------------------------------------------------

METAL_RenderTarget* CTextureMETAL::GetTarget() const { return KindCast<METAL_RenderTarget>(GetRenderTarget()); }

void CTextureMETAL::Bind() {
  if (IRenderTarget* target = GetRenderTarget()) {
    target->BindTexture();
    return;
  }
  UploadOnFirstUse();
  if (CRenderMETAL* device = CRenderMETAL::Get()) device->BindTextureOnActiveUnit(this);
}

MetalHandle CTextureMETAL::GetMetalTexture() const {
  // Data takes precedence: when it exists without an uploaded texture the answer is 0, and the
  // render target is not consulted.
  if (const CTextureDataMETAL* data = GetData()) return data->GetMetalTexture();
  const METAL_RenderTarget* target = GetTarget();
  return target ? target->GetMetalTexture() : 0;
}

MetalHandle CTextureMETAL::GetSamplerState() const {
  if (const CTextureDataMETAL* data = GetData()) return data->GetSamplerState();
  const METAL_RenderTarget* target = GetTarget();
  return target ? target->GetSamplerState() : 0;
}

// --- The back end -----------------------------------------------------------------------------

CTextureBackEndMETAL& CTextureBackEndMETAL::Get() {
  static CTextureBackEndMETAL s_BackEnd;
  return s_BackEnd;
}

CTextureData* CTextureBackEndMETAL::CreateTextureData() { return new (std::nothrow) CTextureDataMETAL(); }

CTexture* CTextureBackEndMETAL::CreateTexture(CTextureManager* manager, CTextureData* data, u32 flags) {
  return new (std::nothrow) CTextureMETAL(manager, data, flags);
}

void CTextureBackEndMETAL::PrepareImage(CImage& image) {
  const u32 format = image.GetFormat();
  // A conversion that fails leaves the image as it was: it is then not
  // uploaded, and its textures show white.
  if (format == PixelFormat::RGB888 || format == PixelFormat::L8 || format == PixelFormat::LA88) {
    image.Convert(PixelFormat::RGBA8888, true);
  }
}

}  // namespace vost
