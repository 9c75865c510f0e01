#pragma once

// VOSTMetalView: the game view for Metal. It is a game view (touches scaled
// from the window into the target resolution) whose backing layer is a
// Metal layer, and it owns everything that belongs to the screen: the layer
// and the drawable of the current frame, the render pass that draws into
// that drawable (with multisample, depth and stencil textures as its formats
// and sample count ask), and the engine render target that stands for the
// screen, which it makes the platform's default target at its first pass.
// The Metal device reaches it only as a VOSTMETALDelegate, through the frame
// state's weak link; the present step calls DrawView once per frame, which
// commits the frame.
//
// The drawable size follows the view's bounds times its content scale; a
// change of layout or scale takes effect at the next DrawView, and the
// depth, stencil and multisample textures are made again at the pass set-up
// after it. The screen pass is single-sampled with 32-bit float depth and
// 8-bit stencil unless a caller changes the formats or the sample count.
//
// On Linux the layer is given (the recorder of RecordingMetal.h), since no
// window system here makes Metal layers. The view owns its textures and its
// target; the layer and the platform are not owned. Main thread only:
// NextDrawable may wait for a free drawable.

#include "foundation/RefObject.h"
#include "foundation/Types.h"
#include "metal/MetalInterface.h"
#include "metal/MetalViewDelegate.h"
#include "metal/RenderTargetMETAL.h"
#include "platform/linux/GameView.h"

namespace vost {

class VOSTMetalView final : public CGameView, public VOSTMETALDelegate {
 public:
  /// initWithFrame:andTargetRes: a view of `frameWidth` x `frameHeight`
  /// points showing a target of `targetWidth` x `targetHeight` on `layer`:
  /// the layer gets the system's device, BGRA pixels, readable drawables and
  /// a drawable size of the frame in pixels; the frame state links to the
  /// view.
  VOSTMetalView(u32 frameWidth, u32 frameHeight, u32 targetWidth, u32 targetHeight, IMetalLayer& layer,
                CPlatform* platform = nullptr);
  /// Releases the textures and unlinks the frame state.
  ~VOSTMetalView();
  VOSTMetalView(const VOSTMetalView&) = delete;
  VOSTMetalView& operator=(const VOSTMetalView&) = delete;

  /// The frame's end: the drawable size follows a layout change, the frame
  /// is committed (presenting the drawable when there is one) and the
  /// drawable let go.
  void DrawView();
  /// The kept drawable; without one the layer's next, kept.
  IMetalDrawable* CurrentDrawable() override;
  /// The pass refilled for the current drawable; the last one when the
  /// layer gives none; null before the first drawable.
  SMetalRenderPassDesc* RenderPassDescriptor();
  SMetalRenderPassDesc* GetRenderPassDescriptor() override { return RenderPassDescriptor(); }
  void SetupRenderPassDescriptorForTexture(MetalHandle texture);
  void AddCustomCommandsToBuffer(IMetalCommandBuffer*) override {}
  IRenderTarget* GetRenderTarget() const { return m_spRenderTarget.Get(); }

  /// The bounds changed (a rotation, a resize): the drawable size follows
  /// at the next DrawView.
  void SetBounds(u32 width, u32 height);
  void LayoutSubviews() { m_bLayerSizeDidUpdate = true; }
  void SetContentScaleFactor(float scale);
  float GetContentScaleFactor() const { return m_fContentScale; }
  /// The view is in a window: its content scale becomes the game's.
  void DidMoveToWindow() { SetContentScaleFactor(m_fGameContentScale); }
  /// The target's width over the frame's landscape width, when the target
  /// is that many times the frame on both sides (by whole parts) and not
  /// the same size; else 1.
  float GetGameContentScale() const { return m_fGameContentScale; }
  bool CreateFramebuffer() { return true; }
  void DestroyFramebuffer() {}
  void Pause(bool) {}

  IMetalDevice* GetDevice() const { return m_pDevice; }
  u32 GetDepthPixelFormat() const { return m_uDepthPixelFormat; }
  void SetDepthPixelFormat(u32 format) { m_uDepthPixelFormat = format; }
  u32 GetStencilPixelFormat() const { return m_uStencilPixelFormat; }
  void SetStencilPixelFormat(u32 format) { m_uStencilPixelFormat = format; }
  u32 GetSampleCount() const { return m_uSampleCount; }
  void SetSampleCount(u32 count) { m_uSampleCount = count; }
  MetalHandle GetDepthTexture() const { return m_hDepthTexture; }
  MetalHandle GetStencilTexture() const { return m_hStencilTexture; }
  MetalHandle GetMultisampleTexture() const { return m_hMultisampleTexture; }

 private:
  /// `texture` again unless it exists with the drawable's size and the
  /// sample count; true when it was made again.
  bool Remake(MetalHandle& texture, u32 type, u32 format, const SMetalTextureDesc& drawable);

  TSmartPtr<METAL_RenderTarget> m_spRenderTarget;
  IMetalLayer* m_pLayer;
  bool m_bLayerSizeDidUpdate = false;
  MetalHandle m_hDepthTexture = 0;
  MetalHandle m_hStencilTexture = 0;
  MetalHandle m_hMultisampleTexture = 0;
  IMetalDrawable* m_pCurrentDrawable = nullptr;
  SMetalRenderPassDesc m_Pass;
  bool m_bPassMade = false;
  IMetalDevice* m_pDevice = nullptr;
  u32 m_uDepthPixelFormat = kMTLPixelDepth32Float;
  u32 m_uStencilPixelFormat = kMTLPixelStencil8;
  u32 m_uSampleCount = 1;
  u32 m_uBoundsWidth;
  u32 m_uBoundsHeight;
  float m_fGameContentScale;
  float m_fContentScale;
  CPlatform* m_pPlatform;
};

}  // namespace vost
