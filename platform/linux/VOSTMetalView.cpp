/*
 * Builds a render pass around the layer's next drawable and commits the frame drawn through it.
 * Asking for the pass takes a drawable if none is held, points the colour attachment at it and
 * remakes stale depth, stencil or multisample textures; DrawView then commits and drops the
 * drawable, so the next request takes a new one. Changes of bounds or scale only raise a flag that
 * DrawView acts on. The constructor links the view to the frame state, and the destructor undoes
 * that link.
 */
#include "platform/linux/VOSTMetalView.h"

#include "metal/FrameStateMETAL.h"
#include "metal/RenderMETAL.h"
#include "platform/Platform.h"

#include <cmath>
#include <new>

namespace vost {

namespace {

// The frame's sides are put in landscape order first, so a 320 x 480 frame with a 960 x 640 target
// gives 960/480 = 2 and 640/320 = 2, hence 2. Only the whole parts must agree, and the width's
// ratio is returned with its fraction: a 1136 x 640 target gives about 2.37.
float GameContentScale(u32 frameWidth, u32 frameHeight, u32 targetWidth, u32 targetHeight) {
  const u32 landscapeWidth = frameWidth > frameHeight ? frameWidth : frameHeight;
  const u32 landscapeHeight = frameWidth > frameHeight ? frameHeight : frameWidth;
  // The landscape height is the smaller side, so testing it also keeps the width's division from
  // zero.
  if (targetWidth == 0 || targetHeight == 0 || landscapeHeight == 0) return 1.0f;
  const float sx = float(targetWidth) / float(landscapeWidth);
  const float sy = float(targetHeight) / float(landscapeHeight);
  return std::trunc(sx) == std::trunc(sy) && sx != 1.0f ? sx : 1.0f;
}

}  // namespace

VOSTMetalView::VOSTMetalView(u32 frameWidth, u32 frameHeight, u32 targetWidth, u32 targetHeight, IMetalLayer& layer,
                             CPlatform* platform)
    : CGameView(targetWidth, targetHeight, frameWidth, frameHeight, platform),
      m_spRenderTarget(new (std::nothrow) METAL_RenderTarget()),
      m_pLayer(&layer),
      m_uBoundsWidth(frameWidth),
      m_uBoundsHeight(frameHeight),
      m_fGameContentScale(GameContentScale(frameWidth, frameHeight, targetWidth, targetHeight)),
      m_fContentScale(m_fGameContentScale),
      m_pPlatform(platform) {
  m_pLayer->SetOpaque(true);
  m_pDevice = CreateSystemDefaultMetalDevice();
  m_pLayer->SetDevice(m_pDevice);
  m_pLayer->SetPixelFormat(kMTLPixelBGRA8Unorm);
  CMetalFrameState::SetView(this);
  // Drawable textures are read back and sampled.
  m_pLayer->SetFramebufferOnly(false);
  // As a view's own layer does, the layer starts at the frame's size in pixels.
  m_pLayer->SetDrawableSize(u32(frameWidth * m_fContentScale), u32(frameHeight * m_fContentScale));
}

VOSTMetalView::~VOSTMetalView() {
  // Another view may have linked itself since, and its link must stay; the default target below is
  // compared for the same reason.
  if (CMetalFrameState::Get().GetView() == this) CMetalFrameState::SetView(nullptr);
  CPlatform* platform = m_pPlatform ? m_pPlatform : CPlatform::Get();
  if (platform && m_bPassMade && platform->GetDefaultRenderTarget() == m_spRenderTarget.Get()) {
    platform->SetDefaultRenderTarget(nullptr);
  }
  if (m_spRenderTarget) m_spRenderTarget->InitFromPassDescriptor(nullptr, IRenderTarget::kTypeView);
  if (m_pDevice) {
    for (MetalHandle texture : {m_hMultisampleTexture, m_hStencilTexture, m_hDepthTexture}) {
      if (texture != 0) m_pDevice->ReleaseTexture(texture);
    }
  }
}

void VOSTMetalView::SetBounds(u32 width, u32 height) {
  m_uBoundsWidth = width;
  m_uBoundsHeight = height;
  Resize(width, height);
  LayoutSubviews();
}

void VOSTMetalView::SetContentScaleFactor(float scale) {
  m_fContentScale = scale;
  m_bLayerSizeDidUpdate = true;
}

void VOSTMetalView::DrawView() {
  if (m_bLayerSizeDidUpdate) {
    // The drawable being committed was taken at the old size; the new size counts from the next
    // one taken.
    m_pLayer->SetDrawableSize(u32(m_uBoundsWidth * m_fContentScale), u32(m_uBoundsHeight * m_fContentScale));
    m_bLayerSizeDidUpdate = false;
  }
  // The drawable this frame took, if any: without one the frame is
  // committed without presenting.
  if (CRenderMETAL* device = CRenderMETAL::Get()) device->CommitFrame(m_pCurrentDrawable);
  // While this pointer is set CurrentDrawable keeps returning it, so it must be cleared for the
  // next frame to get its own drawable.
  m_pCurrentDrawable = nullptr;
}

IMetalDrawable* VOSTMetalView::CurrentDrawable() {
  if (!m_pCurrentDrawable) m_pCurrentDrawable = m_pLayer->NextDrawable();
  return m_pCurrentDrawable;
}

SMetalRenderPassDesc* VOSTMetalView::RenderPassDescriptor() {
  if (IMetalDrawable* drawable = CurrentDrawable()) SetupRenderPassDescriptorForTexture(drawable->GetTexture());
  return m_bPassMade ? &m_Pass : nullptr;
}

// Needs a device, which the caller has checked. When the sample count goes from 1 to 4, the held
// texture no longer matches and is released before its successor is made. The handle is replaced
// in place, so a pass attachment naming the old one must be set again.
bool VOSTMetalView::Remake(MetalHandle& texture, u32 type, u32 format, const SMetalTextureDesc& drawable) {
  SMetalTextureDesc held;
  if (texture != 0 && m_pDevice->GetTextureDesc(texture, held) && held.m_uWidth == drawable.m_uWidth &&
      held.m_uHeight == drawable.m_uHeight && held.m_uSampleCount == m_uSampleCount) {
    return false;
  }
  if (texture != 0) m_pDevice->ReleaseTexture(texture);
  SMetalTextureDesc desc;
  desc.m_uType = type;
  desc.m_uPixelFormat = format;
  desc.m_uWidth = drawable.m_uWidth;
  desc.m_uHeight = drawable.m_uHeight;
  desc.m_uSampleCount = m_uSampleCount;
  texture = m_pDevice->NewTexture(desc);
  return true;
}

void VOSTMetalView::SetupRenderPassDescriptorForTexture(MetalHandle texture) {
  if (!m_pDevice) return;
  if (!m_bPassMade) {
    m_bPassMade = true;
    CPlatform* platform = m_pPlatform ? m_pPlatform : CPlatform::Get();
    if (platform) platform->SetDefaultRenderTarget(m_spRenderTarget.Get());
  }
  SMetalTextureDesc drawable;
  m_pDevice->GetTextureDesc(texture, drawable);
  SMetalColorAttachment& color = m_Pass.m_Color;
  color.m_hTexture = texture;
  color.m_uLoadAction = kMTLLoadActionClear;
  color.m_adClearColor[0] = color.m_adClearColor[1] = color.m_adClearColor[2] = 0.0;
  color.m_adClearColor[3] = 1.0;
  const bool multisampled = m_uSampleCount >= 2;
  if (!multisampled) {
    color.m_uStoreAction = kMTLStoreActionStore;
  } else {
    // The result can be ignored because the colour attachment is rewritten at every set-up, unlike
    // depth and stencil.
    Remake(m_hMultisampleTexture, kMTLTextureType2DMultisample, kMTLPixelBGRA8Unorm, drawable);
    color.m_hTexture = m_hMultisampleTexture;
    color.m_hResolveTexture = texture;
    color.m_uStoreAction = kMTLStoreActionMultisampleResolve;
  }
  const u32 type = multisampled ? u32(kMTLTextureType2DMultisample) : u32(kMTLTextureType2D);
  // A texture of the right size keeps its attachment as it was set.
  if (m_uDepthPixelFormat != 0 && Remake(m_hDepthTexture, type, m_uDepthPixelFormat, drawable)) {
    m_Pass.m_Depth.m_hTexture = m_hDepthTexture;
    m_Pass.m_Depth.m_uLoadAction = kMTLLoadActionClear;
    m_Pass.m_Depth.m_uStoreAction = kMTLStoreActionDontCare;
    m_Pass.m_Depth.m_dClearDepth = 1.0;
  }
  if (m_uStencilPixelFormat != 0 && Remake(m_hStencilTexture, type, m_uStencilPixelFormat, drawable)) {
    m_Pass.m_Stencil.m_hTexture = m_hStencilTexture;
    m_Pass.m_Stencil.m_uLoadAction = kMTLLoadActionClear;
    m_Pass.m_Stencil.m_uStoreAction = kMTLStoreActionDontCare;
    m_Pass.m_Stencil.m_uClearStencil = 0;
  }
  // Repeated at every set-up, since the colour texture can change with each drawable.
  if (m_spRenderTarget) m_spRenderTarget->InitFromPassDescriptor(&m_Pass, IRenderTarget::kTypeView);
}

}  // namespace vost
