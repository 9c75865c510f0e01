#pragma once

// CTexture: the engine's handle to one texture on the device: what materials,
// draw records, the 2D drawer and fonts hold (TSmartPtr<CTexture>) and bind.
// It is a stored class ("TEXT"): a resource file describes a texture by its
// flags and its file name, stored as
//   u32 flags (raw), then the file name (u16 count with the terminator, the
//   bytes, a zero byte),
// and reading one asks the texture manager of the reading factory for the
// file. Files older than stream version 0x10012 get flag 0x10 added.
//
// The base holds what is common; the back ends (CTextureGLES) add the texture
// data, or the render target whose image the texture shows, and the binding.
// The manager is not owned and must outlive the texture; the render target is
// held weakly (the target owns the texture that shows it). A resource node
// that recorded the texture while it loaded asks it whether it is ready
// (IResourceReadiness). Counted like every CSerializable; main thread only.

#include "files/ResourceReadiness.h"
#include "foundation/Rect.h"
#include "foundation/String.h"
#include "foundation/Types.h"
#include "foundation/WeakPtr.h"
#include "render/RenderTarget.h"

namespace vost {

class CTextureManager;

/// The texture flags; the same word is stored in every CTexture.
enum ETextureFlags : u32 {
  kTextureClampU = 0x1,
  kTextureClampV = 0x2,
  kTextureLinear = 0x4,
  kTextureIgnoreAlpha = 0x8,
  /// Sample between mip levels (read by the Metal back end).
  kTextureMipFilter = 0x10,
  kTextureFullColor = 0x20,
  /// Read through the platform's second file system, without search paths.
  kTextureSecondFileSystem = 0x80,
  /// Read through a third file system, which this platform does not have.
  kTextureThirdFileSystem = 0x100,
  kTextureNoSearchPaths = 0x200,
  kTextureLoadFlag = 0x400,
  /// Reach power-of-two sides by padding rather than scaling.
  kTexturePad = 0x800,
  kTexturePowerOfTwo = 0x1000,
};

/// What CTexture::GetSize answers: the size in pixels and the flags.
struct STextureSize {
  u32 m_width = 0;
  u32 m_height = 0;
  u32 m_uFlags = 0;
};

class CTexture : public IResourceReadiness {
  VOST_DECLARE_RTTI()
  VOST_DECLARE_CLASS_RECORD()

 public:
  /// The last stream version whose textures had no mip-filter flag.
  static constexpr u32 kLastVersionWithoutMipFilter = 0x10011;

  /// Size 0, no flags, no name, manager or target; UV (0, 0, 1, 1).
  CTexture() = default;

  /// Flags and file name; the manager comes from the reader's factory. False
  /// when the reader's registry has no factory context, or the stream ends
  /// before the name.
  bool Read(CChunkReader& reader) override;
  bool Write(CChunkWriter& writer) const override;

  /// A back-end value; 0 in the base.
  virtual u64 GetHandle() const { return 0; }
  /// The part of the image that holds the picture, in texture coordinates.
  virtual const Rect& GetUVRect() const { return m_rcUV; }
  virtual void SetUVRect(const Rect& rect) { m_rcUV = rect; }
  /// False for null. A texture showing a render target is the same as
  /// another exactly when both show the same target; otherwise the same
  /// object is the same.
  virtual bool IsSame(const CTexture* other) const;
  /// Binds the texture on the active unit; nothing in the base.
  virtual void Bind() {}
  /// Whether the device texture exists (made now when it can be); true in the
  /// base.
  virtual bool IsValid() { return true; }
  virtual bool IsSpecial() const { return false; }
  /// Whether the image is there to be drawn; always true in the base.
  bool IsReady() override { return true; }

  const STextureSize& GetSize() const { return m_Size; }
  u32 GetWidth() const { return m_Size.m_width; }
  u32 GetHeight() const { return m_Size.m_height; }
  u32 GetFlags() const { return m_Size.m_uFlags; }
  const String& GetFileName() const { return m_sFileName; }
  CTextureManager* GetManager() const { return m_pManager; }
  /// The target the texture shows, or null (also once the target is gone).
  IRenderTarget* GetRenderTarget() const { return m_wpRenderTarget.Get(); }

 protected:
  STextureSize m_Size;
  String m_sFileName;
  CTextureManager* m_pManager = nullptr;
  TWeakPtr<IRenderTarget> m_wpRenderTarget;
  Rect m_rcUV = {0, 0, 1, 1};
};

}  // namespace vost
