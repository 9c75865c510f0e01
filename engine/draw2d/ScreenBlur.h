#pragma once

// CScreenBlur: the blurred, tinted picture that menu screens show behind
// themselves. It blurs the platform's main render target into two small
// offscreen targets with a two-pass Gaussian (horizontal into target A,
// vertical into target B) and draws target B over the whole screen through
// a 2D drawer. The blur is redone only when the radius changes, when forced
// or after MarkDirty; between those the last picture is drawn again.
//
// Target A is shared by every blur object of the same target size through a
// static pool, emptied when the screen size changes or the last blur object
// goes; target B is each object's own. Counted; main thread only.

#include "foundation/Array.h"
#include "foundation/Color.h"
#include "foundation/RefObject.h"
#include "render/RenderTarget.h"
#include "render/ShaderGaussianBlur.h"

namespace vost {

class CDrawBase;

class CScreenBlur : public CRefObject {
  VOST_DECLARE_RTTI()

 public:
  /// Colour without alpha, 8-bit channels, linear, clamped, no depth.
  static constexpr u32 kTargetFlags = 0x5E;
  static constexpr i32 kMaxDownscale = 4;

  /// A new blur object (null when out of memory) whose targets are the
  /// screen size divided by 2^downscale (downscale clamped to 0..4).
  static CScreenBlur* Create(i32 downscale);

  explicit CScreenBlur(i32 downscale);
  ~CScreenBlur() override;
  CScreenBlur(const CScreenBlur&) = delete;
  CScreenBlur& operator=(const CScreenBlur&) = delete;

  /// Blurs when needed (radius rounded to taps), then draws target B over
  /// the drawer's full screen in `tint` (alpha, red, green, blue, each
  /// clamped to 0..1).
  virtual void Draw(CDrawBase* drawer, const Color4& tint, float radius, bool force);
  /// (Re)makes the targets for the current screen size.
  virtual void CreateTargets();
  /// The next Draw blurs again.
  virtual void MarkDirty() { m_bDirty = 1; }

  /// The pooled target of the description's size, made and pooled when
  /// none matches; empty when the device makes none.
  static TSmartPtr<IRenderTarget> GetSharedTarget(const SRenderTargetDesc& desc);
  static u32 GetPoolSize() { return ms_aPool.GetCount(); }

  TSmartPtr<IRenderTarget> m_spTargetA;
  TSmartPtr<IRenderTarget> m_spTargetB;
  CShaderGaussianBlur m_Blur{0};
  i32 m_iDownscale;
  u8 m_bDirty = 0;

 private:
  static void EmptyPool();

  static i32 ms_iInstances;
  static TArray<TSmartPtr<IRenderTarget>> ms_aPool;
  static u32 ms_uPoolWidth;
  static u32 ms_uPoolHeight;
};

}  // namespace vost
