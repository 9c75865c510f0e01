/*
 * Blurs the platform's default render target in two passes and draws the result over the full
 * screen. The horizontal pass writes to a target that instances of equal size share through a
 * static pool; the vertical pass reads it into a target of the instance's own. That second target
 * keeps its picture, so Draw blurs again only when the tap count differs, the caller forces it or
 * the instance is dirty. The pool is emptied when a new instance finds the device size changed, or
 * when the last instance dies.
 */
#include "draw2d/ScreenBlur.h"

#include "draw2d/DrawBase.h"
#include "foundation/Saturate.h"
#include "platform/Platform.h"
#include "render/RenderDevice.h"

#include <new>

namespace vost {

VOST_DEFINE_RTTI(CScreenBlur, "CScreenBlur", IObject);

i32 CScreenBlur::ms_iInstances = 0;
TArray<TSmartPtr<IRenderTarget>> CScreenBlur::ms_aPool;
u32 CScreenBlur::ms_uPoolWidth = 0;
u32 CScreenBlur::ms_uPoolHeight = 0;

namespace {

u32 ColorByte(float v) { return static_cast<u32>((v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v)) * 255.0f); }

}  // namespace

CScreenBlur* CScreenBlur::Create(i32 downscale) { return new (std::nothrow) CScreenBlur(downscale); }

CScreenBlur::CScreenBlur(i32 downscale) : m_iDownscale(downscale) {
  ++ms_iInstances;
  m_Blur.SetTaps(1);
  CreateTargets();
}

CScreenBlur::~CScreenBlur() {
  if (--ms_iInstances == 0) {
    EmptyPool();
    ms_uPoolWidth = 0;
    ms_uPoolHeight = 0;
  }
}

void CScreenBlur::EmptyPool() { ms_aPool.Clear(); }

void CScreenBlur::CreateTargets() {
  CRenderDevice* device = CRenderDevice::Get();
  const u32 width = device ? device->GetWidth() : 0;
  const u32 height = device ? device->GetHeight() : 0;
  if (width != ms_uPoolWidth || height != ms_uPoolHeight) {
    // Drops only the pool's counts; a target still held by an instance lives on.
    EmptyPool();
    ms_uPoolWidth = width;
    ms_uPoolHeight = height;
  }
  const i32 shift = m_iDownscale < 0 ? 0 : (m_iDownscale > kMaxDownscale ? kMaxDownscale : m_iDownscale);
  SRenderTargetDesc desc;
  desc.m_uKind = IRenderTarget::kTypeColor;
  desc.m_uFlags = kTargetFlags;
  // Each step of the shift halves both sides: a shift of 1 makes 1920 x 1080 into 960 x 540.
  desc.m_uWidth = width >> shift;
  desc.m_uHeight = height >> shift;
  desc.m_uSharedDepthBuffer = 0xFFFFFFFF;
  desc.m_iSampleCount = 1;
  m_spTargetA = GetSharedTarget(desc);
  m_spTargetB = device ? device->CreateRenderTarget(desc) : TSmartPtr<IRenderTarget>();
}

TSmartPtr<IRenderTarget> CScreenBlur::GetSharedTarget(const SRenderTargetDesc& desc) {
  // Size alone decides a match, which is enough while CreateTargets varies nothing else in the
  // description.
  for (u32 i = 0; i < ms_aPool.GetCount(); ++i) {
    IRenderTarget* target = ms_aPool[i].Get();
    if (target && target->GetWidth() == desc.m_uWidth && target->GetHeight() == desc.m_uHeight) return ms_aPool[i];
  }
  CRenderDevice* device = CRenderDevice::Get();
  TSmartPtr<IRenderTarget> target = device ? device->CreateRenderTarget(desc) : TSmartPtr<IRenderTarget>();
  if (target && !ms_aPool.Append(target)) return TSmartPtr<IRenderTarget>();
  return target;
}

void CScreenBlur::Draw(CDrawBase* drawer, const Color4& tint, float radius, bool force) {
  CRenderDevice* device = CRenderDevice::Get();
  IRenderTarget* source = CPlatform::Get() ? CPlatform::Get()->GetDefaultRenderTarget() : nullptr;
  const i32 taps = SaturatingCast<i32>(radius + 0.5f);
  if (device && m_spTargetA && m_spTargetB && (taps != static_cast<i32>(m_Blur.m_uTaps) || force || m_bDirty)) {
    m_bDirty = 0;
    m_Blur.SetTaps(taps < 0 ? 0u : static_cast<u32>(taps));
    // The steps are one texel of the shared target, first across, then down. The second pass reads
    // what the first wrote, so their order is fixed.
    m_Blur.m_vStep = {1.0f / static_cast<float>(m_spTargetA->GetWidth()), 0.0f};
    device->CopyTarget(source, m_spTargetA.Get(), &m_Blur);
    m_Blur.m_vStep = {0.0f, 1.0f / static_cast<float>(m_spTargetA->GetHeight())};
    device->CopyTarget(m_spTargetA.Get(), m_spTargetB.Get(), &m_Blur);
  }
  if (!drawer || !m_spTargetB) return;

  // Red lies in the low byte and alpha in the high one: r 1, g 0.5, b 0, a 1 packs to 0xFF007FFF.
  drawer->m_uColor0 = ColorByte(tint.a) << 24 | ColorByte(tint.b) << 16 | ColorByte(tint.g) << 8 | ColorByte(tint.r);
  drawer->SetRenderMode(0, 0);
  drawer->m_iAlign = 0;
  const SDrawIntRect& full = drawer->m_rcFullScreen;
  // With a bottom-left origin the target's rows run the other way, so the picture is mirrored to
  // stand upright.
  const bool flip = device && device->IsTargetOriginBottomLeft();
  drawer->DrawTextureUV(Rect{static_cast<float>(full.x), static_cast<float>(full.y), static_cast<float>(full.w),
                             static_cast<float>(full.h)},
                        Rect{0.0f, 0.0f, 1.0f, 1.0f}, m_spTargetB->GetAsTexture(),
                        flip ? static_cast<u32>(kTileMirrorY) : 0u);
}

}  // namespace vost
