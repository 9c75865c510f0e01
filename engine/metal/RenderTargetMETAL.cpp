/*
 * Gives render targets their textures and the pass descriptor that the device draws through.
 * Create builds textures into m_OwnPass and points m_pPass at it, while InitFromPassDescriptor
 * borrows a descriptor held elsewhere. Whether m_pPass points at m_OwnPass is therefore the mark
 * of ownership, and it decides what ReleaseTextures may free. The bind methods hand the target
 * back to the current render device, and do nothing while IsValid is false.
 */
#include "metal/RenderTargetMETAL.h"

#include "metal/FrameStateMETAL.h"
#include "metal/RenderMETAL.h"
#include "metal/TextureMETAL.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(METAL_RenderTarget, "METAL_RenderTarget", IRenderTarget);

namespace {

// Texture flags of the sampler a target is read with.
constexpr u32 kClampLinear = kTextureClampU | kTextureClampV | kTextureLinear;

MetalHandle SamplerFor(u32 textureFlags) {
  CRenderMETAL* device = CRenderMETAL::Get();
  return device ? device->GetSamplerState(textureFlags) : 0;
}

}  // namespace

METAL_RenderTarget::~METAL_RenderTarget() { ReleaseTextures(); }

// Frees only textures this target made; those of a borrowed pass are left alone. Resetting the
// descriptor zeroes the handles, so a second call, such as the destructor's after a failed Create,
// releases nothing twice.
void METAL_RenderTarget::ReleaseTextures() {
  IMetalDevice* device = CMetalFrameState::Get().Device();
  if (device && m_pPass == &m_OwnPass) {
    for (MetalHandle texture : {m_OwnPass.m_Color.m_hTexture, m_OwnPass.m_Depth.m_hTexture}) {
      if (texture != 0) device->ReleaseTexture(texture);
    }
  }
  m_OwnPass = SMetalRenderPassDesc();
  m_pPass = nullptr;
}

MetalHandle METAL_RenderTarget::MakeTexture(u32 type, u32 format, u32 width, u32 height, u32 samples) {
  IMetalDevice* device = CMetalFrameState::GetDevice();
  if (!device) return 0;
  SMetalTextureDesc desc;
  desc.m_uType = type;
  desc.m_uPixelFormat = format;
  desc.m_uWidth = width;
  desc.m_uHeight = height;
  desc.m_uSampleCount = samples;
  return device->NewTexture(desc);
}

bool METAL_RenderTarget::Create(const SRenderTargetDesc& desc) {
  ReleaseTextures();
  // Counts of 1, 0 or below all mean a single sample.
  m_msaaCount = desc.m_iSampleCount > 1 ? u32(desc.m_iSampleCount) : 1;
  m_bDepth = (desc.m_uFlags & kFlagDepth) != 0;
  m_hSampler = SamplerFor(((desc.m_uFlags & kFlagClamp) ? u32(kTextureClampU | kTextureClampV) : 0u) |
                          ((desc.m_uFlags & kFlagLinear) ? u32(kTextureLinear) : 0u));
  if (desc.m_uKind == u32(kTypeCubeMap)) {
    m_eType = kTypeCubeMap;
    return CreateCube(desc.m_uWidth, desc.m_uHeight, m_bDepth);
  }
  // The old textures are already gone by now, so an unknown kind leaves the target without a pass.
  if (desc.m_uKind != u32(kTypeColor) && desc.m_uKind != u32(kTypeDepth)) return false;
  m_width = desc.m_uWidth;
  m_height = desc.m_uHeight;
  m_eType = i32(desc.m_uKind);
  const u32 type = m_msaaCount < 2 ? u32(kMTLTextureType2D) : u32(kMTLTextureType2DMultisample);
  SMetalRenderPassDesc pass;
  if (m_eType == kTypeColor) {
    pass.m_Color.m_hTexture = MakeTexture(type, kMTLPixelBGRA8Unorm, m_width, m_height, m_msaaCount);
    pass.m_Color.m_uLoadAction = kMTLLoadActionClear;
    if (m_bDepth) {
      pass.m_Depth.m_hTexture = MakeTexture(type, kMTLPixelDepth32Float, m_width, m_height, m_msaaCount);
      pass.m_Depth.m_uLoadAction = kMTLLoadActionClear;
      // Depth here only serves drawing within the pass and is dropped at its end; a depth target
      // stores it, because depth is its result.
      pass.m_Depth.m_uStoreAction = kMTLStoreActionDontCare;
    }
  } else {
    // A depth target has depth whatever its flags say, which also makes the check below demand the
    // texture.
    m_bDepth = true;
    pass.m_Depth.m_hTexture = MakeTexture(type, kMTLPixelDepth32Float, m_width, m_height, m_msaaCount);
    pass.m_Depth.m_uLoadAction = kMTLLoadActionClear;
    pass.m_Depth.m_uStoreAction = kMTLStoreActionStore;
  }
  m_OwnPass = pass;
  // Ownership is taken before the check, so that if colour was made but depth was not,
  // ReleaseTextures still frees the colour texture.
  m_pPass = &m_OwnPass;
  // A texture Metal would not make (size 0) leaves nothing to draw into.
  const bool made =
      (m_eType == kTypeDepth || pass.m_Color.m_hTexture != 0) && (!m_bDepth || pass.m_Depth.m_hTexture != 0);
  if (!made) ReleaseTextures();
  return IsValid();
}

bool METAL_RenderTarget::CreateCube(u32 width, u32 height, bool depth) {
  m_width = width;
  m_height = height;
  m_bCubeMap = true;
  m_bDepth = depth;
  // Cube targets are single-sampled, overriding the count Create took from the description.
  m_msaaCount = 1;
  SMetalRenderPassDesc pass;
  // Metal's cube faces are square, so the width is used for both sides.
  pass.m_Color.m_hTexture = MakeTexture(kMTLTextureTypeCube, kMTLPixelBGRA8Unorm, width, width, 1);
  pass.m_Color.m_uLoadAction = kMTLLoadActionClear;
  if (depth) {
    // One plain 2D depth texture serves all the faces, as its contents are not kept after a pass.
    pass.m_Depth.m_hTexture = MakeTexture(kMTLTextureType2D, kMTLPixelDepth32Float, width, height, 1);
    pass.m_Depth.m_uLoadAction = kMTLLoadActionClear;
    pass.m_Depth.m_uStoreAction = kMTLStoreActionDontCare;
  }
  m_OwnPass = pass;
  m_pPass = &m_OwnPass;
  // Keeps a sampler chosen by Create's flags and falls back to clamped, linear reading only when
  // there is none.
  if (m_hSampler == 0) m_hSampler = SamplerFor(kClampLinear);
  if (pass.m_Color.m_hTexture == 0 || (depth && pass.m_Depth.m_hTexture == 0)) ReleaseTextures();
  return IsValid();
}

// Borrows the pass without copying it, so the descriptor must outlive its use here. Textures the
// target owned are released first, while m_pPass still marks them as its own.
void METAL_RenderTarget::InitFromPassDescriptor(SMetalRenderPassDesc* pass, i32 type) {
  if (m_pPass == &m_OwnPass) ReleaseTextures();
  m_pPass = pass;
  m_eType = type;
  m_hSampler = SamplerFor(kClampLinear);
  if (!pass) return;
  m_bDepth = pass->m_Depth.m_hTexture != 0;
  m_bStencil = pass->m_Stencil.m_hTexture != 0;
  SMetalTextureDesc desc;
  IMetalDevice* device = CMetalFrameState::Get().Device();
  // Size and sample count come from the colour texture; if it can't be described, the earlier
  // values stay.
  if (device && device->GetTextureDesc(pass->m_Color.m_hTexture, desc)) {
    m_width = desc.m_uWidth;
    m_height = desc.m_uHeight;
    m_msaaCount = desc.m_uSampleCount;
  }
}

MetalHandle METAL_RenderTarget::GetMetalTexture() const {
  if (!m_pPass) return 0;
  return m_eType == kTypeDepth ? m_pPass->m_Depth.m_hTexture : m_pPass->m_Color.m_hTexture;
}

CTexture* METAL_RenderTarget::GetAsTexture() {
  // Made on first request and kept; after a failed allocation the next call tries again.
  if (!m_spAsTexture) m_spAsTexture = new (std::nothrow) CTextureMETAL(nullptr, this, 0);
  return m_spAsTexture.Get();
}

void METAL_RenderTarget::Bind() {
  if (!IsValid()) return;
  // No clear is asked for, so unless this is the view, the device starts the pass with DontCare
  // and earlier contents can't be relied on.
  if (CRenderDevice* device = CRenderDevice::Get()) device->SetRenderTarget(this, false, false);
}

bool METAL_RenderTarget::AttachCubeFace(u32 face) {
  if (CRenderMETAL* device = CRenderMETAL::Get(); device && IsValid())
    device->SwitchRenderTarget(this, true, true, face);
  return IsValid();
}

void METAL_RenderTarget::BindTexture() {
  if (CRenderMETAL* device = CRenderMETAL::Get(); device && IsValid()) device->BindTargetTexture(*this);
}

void METAL_RenderTarget::BindTextureUnit(u32 unit) {
  CRenderMETAL* device = CRenderMETAL::Get();
  if (!device || !IsValid()) return;
  device->SetActiveTextureUnit(unit);
  BindTexture();
  device->SetActiveTextureUnit(0);
}

}  // namespace vost
