#pragma once

// METAL_RenderTarget: the Metal render target: a set of textures and the
// render pass descriptor that draws into them. The device starts a new pass
// with that descriptor whenever the target becomes current, and samples the
// target's colour texture (the depth texture of a depth-only target) when it
// is bound as a texture.
//
// Kinds: 0 colour (BGRA, with a 32-bit float depth texture under flag 0x20),
// 2 cube (a cube colour texture whose face is chosen by the pass's slice,
// with a 2D depth texture under 0x20), 3 depth only; textures are
// multisampled for a sample count of 2 or more. The view's own target (kind
// 4) describes the view's descriptor (InitFromPassDescriptor) and makes
// nothing. Flags 0x18 clamp and 0x6 filter linearly when the target is
// sampled; targets are never mipmapped.
//
// A created target owns its textures and descriptor and releases them when
// destroyed; the view's target uses the view's descriptor, which the view
// keeps. Counted like every render target; the texture that shows it
// (GetAsTexture) is kept. Main thread only.

#include "foundation/Types.h"
#include "metal/MetalInterface.h"
#include "render/RenderTarget.h"
#include "render/Texture.h"

namespace vost {

class METAL_RenderTarget : public IRenderTarget {
  VOST_DECLARE_RTTI()

 public:
  METAL_RenderTarget() = default;
  ~METAL_RenderTarget() override;

  /// The descriptor exists.
  bool IsValid() override { return m_pPass != nullptr; }
  u32 GetWidth() override { return m_width; }
  u32 GetHeight() override { return m_height; }
  /// Kinds 0, 2 and 3; any other answers false and leaves the target
  /// invalid, as does a texture Metal cannot make.
  bool Create(const SRenderTargetDesc& desc) override;
  /// A CTextureMETAL over this target, made on the first call and kept.
  CTexture* GetAsTexture() override;
  u32 GetSampleCount() override { return m_msaaCount; }
  /// BindTextureUnit(0).
  void Finish() override { BindTextureUnit(0); }
  /// The device draws into the target from now on, clearing nothing.
  void Bind() override;
  /// The device draws into cube face `face` (the pass's slice), clearing
  /// colour and depth; answers IsValid.
  bool AttachCubeFace(u32 face) override;
  /// The device binds the target's texture and sampler on its active unit.
  void BindTexture() override;
  /// BindTexture on `unit`, then unit 0 is the active one again.
  void BindTextureUnit(u32 unit) override;
  bool HasDepth() override { return m_bDepth; }
  bool HasStencil() override { return m_bStencil; }
  i32 GetType() override { return m_eType; }
  u32 GetInternalFormat() override { return 0; }

  /// The pass that renders into the target; null before Create.
  SMetalRenderPassDesc* GetPassDescriptor() const { return m_pPass; }
  MetalHandle GetSamplerState() const { return m_hSampler; }
  /// The depth texture of a depth-only target, else colour attachment 0's.
  MetalHandle GetMetalTexture() const;
  /// Describes `pass` (kept by its owner, the view): its colour texture's
  /// size and samples, whether it has depth and stencil; the sampler
  /// clamps and filters linearly.
  void InitFromPassDescriptor(SMetalRenderPassDesc* pass, i32 type);

 private:
  bool CreateCube(u32 width, u32 height, bool depth);
  /// A texture of the target's kind and samples; 0 when Metal makes none.
  MetalHandle MakeTexture(u32 type, u32 format, u32 width, u32 height, u32 samples);
  void ReleaseTextures();

  TSmartPtr<CTexture> m_spAsTexture;
  i32 m_eType = kTypeColor;
  bool m_bCubeMap = false;
  bool m_bDepth = false;
  bool m_bStencil = false;
  u32 m_width = 0;
  u32 m_height = 0;
  u32 m_msaaCount = 1;
  /// The target's own descriptor, or the view's.
  SMetalRenderPassDesc* m_pPass = nullptr;
  SMetalRenderPassDesc m_OwnPass;
  MetalHandle m_hSampler = 0;
};

}  // namespace vost
