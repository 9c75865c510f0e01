#include "metal/TextureMETAL.h"

#include "files/ResourceList.h"
#include "metal/FrameStateMETAL.h"
#include "metal/RenderMETAL.h"
#include "metal/RenderTargetMETAL.h"
#include "metal/TextureFormatsMETAL.h"
#include "render/PixelFormat.h"
#include "render/TextureManager.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CTextureDataMETAL, "CTextureDataMETAL", CTextureData);
VOST_DEFINE_RTTI(CTextureMETAL, "CTextureMETAL", CTexture);
VOST_DEFINE_CLASS_RECORD(CTextureMETAL, "TEXT", nullptr);

namespace {

bool UploadsEnabled(CTextureManager* manager) { return manager && manager->IsUploadEnabled(); }

// The levels of a full mip chain for a w x h texture.
u32 FullChain(u32 width, u32 height) {
  u32 side = width > height ? width : height;
  u32 levels = 1;
  while (side > 1) {
    side >>= 1;
    ++levels;
  }
  return levels;
}

}  // namespace

// --- Texture data ---------------------------------------------------------------------

void CTextureDataMETAL::ReleaseGPU() {
  IMetalDevice* device = CMetalFrameState::Get().Device();
  if (device && m_hTexture != 0) device->ReleaseTexture(m_hTexture);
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
  desc.m_uMipmapLevels = mips ? FullChain(desc.m_uWidth, desc.m_uHeight) : 1;
  ReleaseGPU();
  const MetalHandle texture = device->NewTexture(desc);
  if (texture == 0) return false;

  device->ReplaceRegion(texture, SMetalRegion{0, 0, desc.m_uWidth, desc.m_uHeight}, 0, image.GetPixels(),
                        MetalRowPitch(*format, desc.m_uWidth));
  for (u32 i = 0; i < image.GetMipCount(); ++i) {
    const CImage* mip = image.GetMipLevel(i);
    if (!mip || !mip->GetPixels()) continue;
    device->ReplaceRegion(texture, SMetalRegion{0, 0, mip->GetWidth(), mip->GetHeight()}, i + 1, mip->GetPixels(),
                          MetalRowPitch(*format, mip->GetWidth()));
  }
  if (!UploadsEnabled(manager)) {
    device->ReleaseTexture(texture);
    return false;
  }
  m_hTexture = texture;
  CRenderMETAL* renderer = CRenderMETAL::Get();
  m_hSampler = renderer ? renderer->GetSamplerState(mips ? flags : flags & ~u32(kTextureMipFilter)) : 0;
  m_spImage.Reset();
  return true;
}

// --- Textures ------------------------------------------------------------------------------

CTextureMETAL::CTextureMETAL(CTextureManager* manager, IRenderTarget* target, u32 flags) {
  m_pManager = manager;
  m_wpRenderTarget = target;
  m_Size.m_uFlags = flags;
  m_Size.m_width = target ? target->GetWidth() : 0;
  m_Size.m_height = target ? target->GetHeight() : 0;
}

CTextureMETAL::CTextureMETAL(CTextureManager* manager, CTextureData* data, u32 flags) {
  m_pManager = manager;
  m_Size.m_uFlags = flags;
  TakeData(data);
}

CTextureMETAL::~CTextureMETAL() {
  if (m_pManager && m_pData) m_pManager->ReleaseTextureData(m_pData);
  m_pData = nullptr;
}

void CTextureMETAL::TakeData(CTextureData* data) {
  m_pData = KindCast<CTextureDataMETAL>(data);
  if (!m_pData) {
    if (data && m_pManager) m_pManager->ReleaseTextureData(data);
    return;
  }
  m_Size.m_width = m_pData->m_width;
  m_Size.m_height = m_pData->m_height;
  m_sFileName = m_pData->m_sName;
}

bool CTextureMETAL::Read(CChunkReader& reader) {
  if (!CTexture::Read(reader) || !m_pManager) return false;
  TakeData(m_pManager->LoadTexture(m_sFileName.GetCStr(), GetFlags()));
  CResourceList::Add(*m_pManager, this);
  m_pManager->AddTexture(this);
  return true;
}

const Rect& CTextureMETAL::GetUVRect() const { return m_pData ? m_pData->m_rcUV : m_rcUV; }

bool CTextureMETAL::IsSame(const CTexture* other) const {
  if (!other) return false;
  IRenderTarget* mine = GetRenderTarget();
  IRenderTarget* theirs = other->GetRenderTarget();
  if (mine || theirs) return mine == theirs;
  const CTextureMETAL* metal = KindCast<CTextureMETAL>(other);
  return metal && metal->m_pData == m_pData;
}

METAL_RenderTarget* CTextureMETAL::GetTarget() const { return KindCast<METAL_RenderTarget>(GetRenderTarget()); }

void CTextureMETAL::UploadOnFirstUse() {
  if (!m_pManager || !m_pData || m_pData->GetMetalTexture() != 0) return;
  if (m_pData->m_spImage && m_pData->m_spImage->IsReady()) m_pData->UploadImage(m_pManager, this);
}

void CTextureMETAL::Bind() {
  if (IRenderTarget* target = GetRenderTarget()) {
    target->BindTexture();
    return;
  }
  UploadOnFirstUse();
  if (CRenderMETAL* device = CRenderMETAL::Get()) device->BindTextureOnActiveUnit(this);
}

bool CTextureMETAL::IsValid() {
  if (!m_pData) return false;
  UploadOnFirstUse();
  return m_pData->GetMetalTexture() != 0;
}

MetalHandle CTextureMETAL::GetMetalTexture() const {
  if (m_pData) return m_pData->GetMetalTexture();
  const METAL_RenderTarget* target = GetTarget();
  return target ? target->GetMetalTexture() : 0;
}

MetalHandle CTextureMETAL::GetSamplerState() const {
  if (m_pData) return m_pData->GetSamplerState();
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
