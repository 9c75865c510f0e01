/*
 * Redirects drawing into a smaller offscreen target and then draws that target onto the platform's
 * main one. The begin and end calls share g_spScaledTarget: begin refreshes and binds it, and end
 * switches back and copies it. When it is empty, at full scale or after a failed creation, drawing
 * goes straight to the main target and the end call does nothing.
 */
#include "render/RenderScale.h"

#include "foundation/Color.h"
#include "platform/Platform.h"
#include "render/RenderDevice.h"

namespace vost {

float g_fRenderScale = 1.0f;
TSmartPtr<IRenderTarget> g_spScaledTarget;

namespace {

float ClampedScale() { return g_fRenderScale < 0.0f ? 0.0f : (g_fRenderScale > 1.0f ? 1.0f : g_fRenderScale); }

IRenderTarget* MainTarget() { return CPlatform::Get() ? CPlatform::Get()->GetDefaultRenderTarget() : nullptr; }

}  // namespace

void GetScaledSize(u32& width, u32& height) {
  CRenderDevice* device = CRenderDevice::Get();
  const float s = ClampedScale();
  // Adding 0.5 before the cast rounds to the nearest pixel: 0.75 of 1334 is 1000.5, which becomes
  // 1001.
  width = device ? static_cast<u32>(s * static_cast<float>(device->GetWidth()) + 0.5f) : 0;
  height = device ? static_cast<u32>(s * static_cast<float>(device->GetHeight()) + 0.5f) : 0;
}

TSmartPtr<IRenderTarget> CreateScaledTarget() {
  CRenderDevice* device = CRenderDevice::Get();
  if (!device) return TSmartPtr<IRenderTarget>();
  SRenderTargetDesc desc;
  desc.m_uKind = IRenderTarget::kTypeColor;
  desc.m_uFlags = kScaledTargetFlags;
  GetScaledSize(desc.m_uWidth, desc.m_uHeight);
  desc.m_uSharedDepthBuffer = 0xFFFFFFFF;
  desc.m_iSampleCount = 1;
  TSmartPtr<IRenderTarget> target = device->CreateRenderTarget(desc);
  if (!target) {
    desc.m_uFlags = kScaledTargetFallbackFlags;
    target = device->CreateRenderTarget(desc);
  }
  return target;
}

void UpdateScaledTarget() {
  // Full scale needs no offscreen target, so the reference is dropped, which also turns
  // EndScaledRender into a no-op.
  if (g_fRenderScale >= 1.0f) {
    g_spScaledTarget.Reset();
    return;
  }
  u32 width = 0;
  u32 height = 0;
  GetScaledSize(width, height);
  // A target of the right size is reused. After a failed creation the pointer is empty, so the
  // next call tries again.
  if (g_spScaledTarget && g_spScaledTarget->GetWidth() == width && g_spScaledTarget->GetHeight() == height) return;
  g_spScaledTarget = CreateScaledTarget();
}

void BeginScaledRender() {
  CRenderDevice* device = CRenderDevice::Get();
  if (!device) return;
  device->SetClearColor(Color4{1.0f, 0.0f, 0.0f, 0.0f});
  UpdateScaledTarget();
  device->SetRenderTarget(g_spScaledTarget ? g_spScaledTarget.Get() : MainTarget(), true, true);
}

void EndScaledRender() {
  CRenderDevice* device = CRenderDevice::Get();
  if (!device || !g_spScaledTarget) return;
  // The main target has to be bound before the copy, since the scaled target is the source and
  // cannot also be the one drawn into.
  device->SetRenderTarget(MainTarget(), true, true);
  device->DrawTarget(g_spScaledTarget.Get(), nullptr);
}

bool IsHighDetailDevice() {
  const u32 type = CPlatform::Get() ? CPlatform::Get()->GetDeviceId() : CPlatform::kUnknownDeviceId;
  // This is an exclusion list, so an id not named here counts as high detail.
  return !(type == 3 || type == 4 || type == 5 || type == 12 || type == 13);
}

bool IsRenderScaleOptionAvailable() { return false; }

void ApplyRenderScaleSetting() {}

}  // namespace vost
