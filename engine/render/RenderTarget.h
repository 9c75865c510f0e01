#pragma once

// IRenderTarget: something a render device draws into and then reads as a
// texture (the shadow and light-map passes' offscreen targets, the view's own
// framebuffer). Each back end implements it; devices make targets with
// CRenderDevice::CreateRenderTarget from a description. Counted engine
// objects; main thread only.

#include "foundation/RefObject.h"
#include "foundation/Types.h"

namespace vost {

class CTexture;

/// What CRenderDevice::CreateRenderTarget makes.
struct SRenderTargetDesc {
  /// The target type (see IRenderTarget::EType).
  u32 m_uKind = 0;
  /// ETargetFlags.
  u32 m_uFlags = 0;
  u32 m_uWidth = 0;
  u32 m_uHeight = 0;
  /// A depth renderbuffer of another target to share; 0xFFFFFFFF makes one.
  u32 m_uSharedDepthBuffer = 0xFFFFFFFF;
  i32 m_iSampleCount = 0;
};

class IRenderTarget : public CRefObject {
 public:
  enum EType : i32 {
    kTypeColor = 0,
    kTypeCubeMap = 2,
    kTypeDepth = 3,
    kTypeView = 4,
  };

  enum ETargetFlags : u32 {
    kFlagAlpha = 0x1,
    kFlagLinear = 0x6,
    kFlagClamp = 0x18,
    kFlagDepth = 0x20,
    kFlag8Bit = 0x40,
    kFlagDepthStencil = 0x80,
  };

  virtual bool IsValid() = 0;
  virtual u32 GetWidth() = 0;
  virtual u32 GetHeight() = 0;
  /// Width in the low and height in the high 32 bits.
  u64 GetSize() { return static_cast<u64>(GetWidth()) | static_cast<u64>(GetHeight()) << 32; }
  /// Makes the target's device objects from `desc`; false, with none left,
  /// when the kind is not known or the device refuses them.
  virtual bool Create(const SRenderTargetDesc& desc) = 0;
  /// The texture that samples the target, made on first use and kept.
  virtual CTexture* GetAsTexture() = 0;
  virtual u32 GetSampleCount() = 0;
  /// Ends drawing into the target: its texture is bound on unit 0, up to date.
  virtual void Finish() = 0;
  /// Makes the target the one drawn into, over its whole size.
  virtual void Bind() = 0;
  /// Draws a cube-map target's `face` (0 to 5) from now on; false, with the
  /// target's device objects gone, when the device refuses it.
  virtual bool AttachCubeFace(u32 face) = 0;
  /// Binds the target's texture on the active unit.
  virtual void BindTexture() = 0;
  /// Binds the target's texture on `unit`, which becomes the active one.
  virtual void BindTextureUnit(u32 unit) = 0;
  virtual bool HasDepth() = 0;
  virtual bool HasStencil() = 0;
  virtual i32 GetType() = 0;
  /// The device's format of the target's colour texture.
  virtual u32 GetInternalFormat() = 0;
};

}  // namespace vost
